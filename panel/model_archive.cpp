/*
 * Unpacks an archive entry by entry through libarchive, then finds the model folder in the result.
 * An entry's path and type are checked before anything is created for it, its parent folders are
 * made next, and its data is copied block by block while the running total is held against the
 * cap. The first problem ends the whole run with an outcome and a detail text; nothing already
 * written is removed here. Reader and file descriptors are released by their owners on each of
 * those early returns.
 */
#include "panel/model_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace virelo {

namespace {

using Outcome = UnpackResult::Outcome;

// A model has a few hundred files at most.
constexpr size_t kMaxEntries = 10000;
// Used both for libarchive's reads and for the copy buffer, so it also sets how much data is
// handled between two looks at cancel.
constexpr size_t kBlockBytes = 64 * 1024;

// Lets unique_ptr close and free the reader on every way out of UnpackArchive.
struct ArchiveFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};

// Owns one descriptor and closes it once; copying is deleted because two owners would close the
// same number twice. A negative fd, from a failed open, is held but not closed.
struct Descriptor {
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

UnpackResult Failure(Outcome outcome, std::string detail) { return {outcome, std::move(detail)}; }

UnpackResult WriteFailure(int error, const std::string& name) {
  // A file where the entry needs a folder, or a second entry of one name.
  if (error == EEXIST) return Failure(Outcome::UnsafeEntry, name);
  // A file size limit or an exhausted quota is reported like a full disk.
  const bool full = error == ENOSPC || error == EFBIG || error == EDQUOT;
  return Failure(full ? Outcome::DiskFull : Outcome::WriteFailed, name + ": " + std::generic_category().message(error));
}

// The entry's path as parts below the folder; nothing when it is absolute, climbs with "..", or
// names the folder itself.
std::optional<std::vector<std::string>> SafeParts(std::string_view path) {
  if (path.empty() || path.front() == '/') return std::nullopt;
  std::vector<std::string> parts;
  while (!path.empty()) {
    // "a//b/./c" gives a, b, c, while "a/../b" is refused even though it would stay below the
    // folder.
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.emplace_back(part);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  // Paths such as "./" leave no name to create.
  if (parts.empty()) return std::nullopt;
  return parts;
}

// Creates the folders down to parts[0..count) below path; only folders and files of ours can be met
// there, since no entry but a file or folder is ever written. EEXIST when a file is in the way.
bool MakeFolders(std::string& path, const std::vector<std::string>& parts, size_t count, int& error) {
  for (size_t i = 0; i < count; ++i) {
    // path grows in place and ends at the deepest folder, ready for the caller to append a file
    // name. With parts a, b, c and count 2, "/tmp/m" becomes "/tmp/m/a/b".
    path += "/" + parts[i];
    if (mkdir(path.c_str(), 0755) == 0) continue;
    struct stat info {};
    // A folder made for an earlier entry is reused. lstat does not follow links, so a link to a
    // folder is not taken for one.
    if (errno == EEXIST && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    error = errno;
    return false;
  }
  return true;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
// interrupted by a signal is repeated.
bool WriteAll(int fd, const char* bytes, size_t size, int& error) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

UnpackResult UnpackArchive(const std::string& archivePath, const std::string& folder, uint64_t capBytes,
                           const std::atomic<bool>& cancel) {
  std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
  if (!reader) return Failure(Outcome::WriteFailed, "libarchive");
  // libarchive recognises just the formats and filters enabled here, and they must be enabled
  // before the file is opened.
  archive_read_support_format_zip(reader.get());
  archive_read_support_format_tar(reader.get());
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_filter_bzip2(reader.get());
  archive_read_support_filter_xz(reader.get());
  if (archive_read_open_filename(reader.get(), archivePath.c_str(), kBlockBytes) != ARCHIVE_OK) {
    return Failure(Outcome::NotAnArchive, archive_error_string(reader.get()) ? archive_error_string(reader.get()) : "");
  }
  std::vector<char> block(kBlockBytes);
  uint64_t total = 0;
  size_t entries = 0;
  while (true) {
    if (cancel.load()) return Failure(Outcome::Cancelled, {});
    // The reader owns the entry and reuses it for the next header, so it is not freed here and its
    // name is copied.
    archive_entry* entry = nullptr;
    const int next = archive_read_next_header(reader.get(), &entry);
    if (next == ARCHIVE_EOF) break;
    // A mere warning still leaves a usable entry, so the run goes on.
    if (next < ARCHIVE_WARN) {
      const char* reason = archive_error_string(reader.get());
      return Failure(Outcome::NotAnArchive, reason ? reason : "");
    }
    if (++entries > kMaxEntries) return Failure(Outcome::TooLarge, std::to_string(kMaxEntries) + "+");
    const char* rawName = archive_entry_pathname(entry);
    const std::string name = rawName ? rawName : "";
    const std::optional<std::vector<std::string>> parts = SafeParts(name);
    const mode_t type = archive_entry_filetype(entry);
    const bool link = archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr;
    // A missing name became an empty one above, which SafeParts refuses. Links are tested apart
    // from the type because a hard link need not carry a link type.
    if (!parts || link || (type != AE_IFREG && type != AE_IFDIR)) return Failure(Outcome::UnsafeEntry, name);
    // Refuses on the declared size before a file is created: with a cap of 100 and 60 bytes
    // written, a declared 50 is too much, 40 just fits. The size may be absent or untrue, so the
    // bytes read are counted as well.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0 &&
        total + static_cast<uint64_t>(archive_entry_size(entry)) > capBytes) {
      return Failure(Outcome::TooLarge, name);
    }

    std::string path = folder;
    int error = 0;
    if (type == AE_IFDIR) {
      if (!MakeFolders(path, *parts, parts->size(), error)) return WriteFailure(error, name);
      continue;
    }
    // The last part is the file itself, so folders are made for the parts before it.
    if (!MakeFolders(path, *parts, parts->size() - 1, error)) return WriteFailure(error, name);
    path += "/" + parts->back();
    // A second entry of the same name is refused, never written over the first.
    const Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.fd < 0) return WriteFailure(errno, name);
    while (true) {
      if (cancel.load()) return Failure(Outcome::Cancelled, {});
      const la_ssize_t read = archive_read_data(reader.get(), block.data(), block.size());
      if (read == 0) break;
      if (read < 0) {
        const char* reason = archive_error_string(reader.get());
        return Failure(Outcome::NotAnArchive, name + ": " + (reason ? reason : ""));
      }
      total += static_cast<uint64_t>(read);
      // Checked before the block is written, so the files never hold more than capBytes together.
      if (total > capBytes) return Failure(Outcome::TooLarge, name);
      if (!WriteAll(file.fd, block.data(), static_cast<size_t>(read), error)) return WriteFailure(error, name);
    }
    // On disk before the model is moved into place, so that a crash never leaves a model of empty files.
    if (fsync(file.fd) != 0) return WriteFailure(errno, name);
  }
  // The default result means Unpacked with no detail, also when the archive had no entries.
  return {};
}

std::optional<std::string> FindUnpackedModel(const std::string& folder) {
  const auto isModel = [](const std::filesystem::path& candidate) {
    std::error_code error;
    for (const char* member : {"am", "conf", "graph"}) {
      // symlink_status does not follow links, so a linked am, conf or graph does not count; a
      // missing one gives false as well.
      if (!std::filesystem::is_directory(std::filesystem::symlink_status(candidate / member, error))) return false;
    }
    return true;
  };
  // Tried first, because a folder that is itself the model has at least three entries and would
  // fail the single-entry rule below.
  if (isModel(folder)) return folder;
  std::error_code error;
  std::optional<std::string> only;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, error)) {
    // A second entry of any kind, even a text file beside the model's folder, means no model is
    // reported.
    if (only) return std::nullopt;
    only = entry.path().string();
  }
  if (only && isModel(*only)) return only;
  return std::nullopt;
}

}  // namespace virelo
