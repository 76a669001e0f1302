#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace virelo {

// Where the speech library is looked for, in order: voiceDllPath when set, the program folder,
// then the bare name for the system's ordinary search.
std::vector<std::string> SpeechLibraryPaths(std::u16string_view programFolder, std::u16string_view voiceDllPath);
// An absolute voiceModel is used unchanged; any other names a folder in the configuration folder
// (an empty one that folder itself).
std::u16string ModelFolder(std::u16string_view configFolder, std::u16string_view voiceModel);

}  // namespace virelo
