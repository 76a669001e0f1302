#pragma once

#include <string>
#include <string_view>

namespace virelo {

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);
// The folder part of a path: up to, not including, the last separator; "." without one.
std::u16string FolderOfPath(std::u16string_view path);
// Whether anything (a file, a folder, even a dangling link) has that name.
bool PathExists(const std::u16string& path);
// Whether path names a folder (or a link to one).
bool FolderExists(const std::u16string& path);
// All bytes of a regular file of at most maxBytes. False for anything else - missing, a folder, a
// FIFO or a device (refused at once, never waited for), a larger file, a read error.
bool ReadFileBytes(const std::u16string& path, size_t maxBytes, std::string& bytes);
// The full path of the running executable.
std::u16string ExecutablePath();
// Whether this user may create files in folder.
bool FolderIsWritable(const std::u16string& folder);
// The folder under which this user's programs keep their settings: $XDG_CONFIG_HOME when it is
// an absolute path, otherwise .config in the home folder; empty for a user without a home.
std::u16string UserConfigBase();
// Creates folder and the missing folders above it, private to the user (0700). Folders that
// exist already are left as they are.
void CreatePrivateFolder(const std::u16string& folder);
// Creates path holding exactly bytes, or leaves everything as it was: the bytes go to a
// temporary file in the same folder that is moved into place only when complete, and never
// over a file of that name. False when the file was not created.
bool WriteBytesFile(const std::u16string& path, std::string_view bytes);
// Puts a file holding exactly bytes at path, over an existing regular file of that name, in one
// step: readers see the old file or the new one, never a part. False, with nothing changed, when
// the bytes cannot all be written or path names something other than a regular file.
bool ReplaceBytesFile(const std::u16string& path, std::string_view bytes);

}  // namespace virelo
