#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace virelo {

struct UnpackResult {
  enum class Outcome {
    Unpacked,
    Cancelled,
    // Not an archive this reader knows (zip, or tar with or without gzip, bzip2 or xz), or damaged.
    NotAnArchive,
    // An absolute path, "..", a link, a device or any other entry that is no file or folder.
    UnsafeEntry,
    // An entry, or all of them together, past the size cap, or too many entries.
    TooLarge,
    DiskFull,
    WriteFailed,
  };
  Outcome outcome = Outcome::Unpacked;
  // The entry's name or the system's reason, for the message.
  std::string detail;
};

// Unpacks the archive file into folder, which must exist and be empty and private to this user,
// writing only plain files and folders below it. On any failure part of it may be there; the
// caller removes folder. cancel is looked at between blocks.
UnpackResult UnpackArchive(const std::string& archive, const std::string& folder, uint64_t capBytes,
                           const std::atomic<bool>& cancel);

// Where the unpacked model lies: folder itself or its one subfolder, holding am/, conf/ and graph/.
std::optional<std::string> FindUnpackedModel(const std::string& folder);

}  // namespace virelo
