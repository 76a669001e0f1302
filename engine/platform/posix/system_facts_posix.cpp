/*
 * Answers the questions whose answer depends on the system, here with fixed Linux names and
 * folders and a test for a leading slash, which an empty path fails.
 */
#include "engine/platform/system_facts.h"

namespace virelo {

std::u16string SpeechLibraryFileName() { return u"libvosk.so"; }

std::u16string GazeLibraryFileName() { return u"libtobii_stream_engine.so"; }

std::vector<std::u16string> GazeVendorFolders() {
  return {u"/opt/tobii", u"/opt/Tobii", u"/usr/lib/tobii", u"/usr/local/lib/tobii", u"/usr/lib/x86_64-linux-gnu/tobii"};
}

std::u16string ConfigFolderName() { return u"virelo"; }

bool IsAbsolutePath(std::u16string_view path) { return path.starts_with(u'/'); }

}  // namespace virelo
