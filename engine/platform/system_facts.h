#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace virelo {

// Facts of the operating system that portable code must not hard-code.

// The speech library's file name ("libvosk.so", "libvosk.dll").
std::u16string SpeechLibraryFileName();
// The eye-tracker library's file name.
std::u16string GazeLibraryFileName();
// The folders where the eye-tracker vendor installs its library, searched in this order.
std::vector<std::u16string> GazeVendorFolders();
// The name of Virelo's folder in the user's settings folder ("virelo" on Linux, "Virelo" on
// Windows, as each system's programs name theirs).
std::u16string ConfigFolderName();
// Whether a path from the settings names a place by itself, not relative to a folder.
bool IsAbsolutePath(std::u16string_view path);

}  // namespace virelo
