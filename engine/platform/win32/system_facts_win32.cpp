#include "engine/platform/system_facts.h"

namespace virelo {

std::u16string SpeechLibraryFileName() { return u"libvosk.dll"; }

std::u16string GazeLibraryFileName() { return u"tobii_stream_engine.dll"; }

std::vector<std::u16string> GazeVendorFolders() {
  return {u"C:\\Program Files\\Tobii", u"C:\\Program Files (x86)\\Tobii", u"C:\\Program Files\\Tobii Experience",
          u"C:\\Program Files (x86)\\Tobii Experience", u"C:\\ProgramData\\Tobii"};
}

std::u16string ConfigFolderName() { return u"Virelo"; }

bool IsAbsolutePath(std::u16string_view path) {
  const auto isSeparator = [](char16_t c) { return c == u'\\' || c == u'/'; };
  // "C:\…" or "C:/…", and network paths "\\server\share"; "C:model" is relative to a drive's
  // current folder and so not absolute.
  if (path.size() >= 3 && ((path[0] | 0x20) >= u'a' && (path[0] | 0x20) <= u'z') && path[1] == u':' &&
      isSeparator(path[2])) {
    return true;
  }
  return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
}

}  // namespace virelo
