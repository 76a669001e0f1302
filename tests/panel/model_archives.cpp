/*
 * Builds archives in memory for tests. MakeZip() and MakeTarGz() share Write(), which hands the
 * members to libarchive and collects its output in a QByteArray. MakeTarAnnouncing() fills in a
 * tar header by hand instead, so that the size it states need not match the bytes behind it.
 * ModelEntries() supplies a ready list of members for the first two.
 */
#include "tests/panel/model_archives.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace virelo::test {

namespace {

// libarchive calls this with each finished block. The return value is the number of bytes taken; a
// smaller one would make it offer the rest again.
la_ssize_t Append(archive*, void* output, const void* bytes, size_t size) {
  static_cast<QByteArray*>(output)->append(static_cast<const char*>(bytes), static_cast<qsizetype>(size));
  return static_cast<la_ssize_t>(size);
}

QByteArray Write(const std::vector<ArchiveEntry>& entries, bool zip) {
  QByteArray output;
  // Declared after output and so destroyed before it: freeing a writer that is still open may
  // append once more. This also covers the exceptions thrown below.
  std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
  if (zip) {
    archive_write_set_format_zip(writer.get());
  } else {
    // Writes plain ustar headers unless a member needs more than they can hold.
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_add_filter_gzip(writer.get());
  }
  if (archive_write_open2(writer.get(), &output, nullptr, Append, nullptr, nullptr) != ARCHIVE_OK) {
    throw std::runtime_error("cannot make an archive");
  }
  for (const ArchiveEntry& member : entries) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), member.path.c_str());
    archive_entry_set_perm(entry.get(), 0644);
    switch (member.kind) {
      case ArchiveEntry::Kind::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // The size goes into the header, which is written before the data, so it must be set
        // first.
        archive_entry_set_size(entry.get(), member.data.size());
        break;
      case ArchiveEntry::Kind::Folder:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        archive_entry_set_perm(entry.get(), 0755);
        break;
      case ArchiveEntry::Kind::SymbolicLink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), member.target.c_str());
        break;
      case ArchiveEntry::Kind::HardLink:
        // A hard link is stored as a regular file with a target and carries no data of its own.
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_hardlink(entry.get(), member.target.c_str());
        break;
      case ArchiveEntry::Kind::Device:
        archive_entry_set_filetype(entry.get(), AE_IFCHR);
        // This just fills a header field. No device is created, so the tests need no special
        // rights.
        archive_entry_set_rdev(entry.get(), makedev(1, 3));
        break;
    }
    // Warnings count as failures too, so a member that libarchive had to alter does not slip into
    // a test.
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
      throw std::runtime_error(std::string("cannot add ") + member.path + ": " + archive_error_string(writer.get()));
    }
    if (member.kind == ArchiveEntry::Kind::File && !member.data.isEmpty()) {
      archive_write_data(writer.get(), member.data.constData(), static_cast<size_t>(member.data.size()));
    }
  }
  // The zip directory and the end of the gzip stream are written here, so output is incomplete
  // until this has run.
  archive_write_close(writer.get());
  return output;
}

}  // namespace

QByteArray MakeZip(const std::vector<ArchiveEntry>& entries) { return Write(entries, true); }
QByteArray MakeTarGz(const std::vector<ArchiveEntry>& entries) { return Write(entries, false); }

// Makes one 512-byte ustar header followed by 4096 filler bytes, so the file is cut short for any
// size above 4096. The size field holds 11 octal digits: 1073741824 becomes 10000000000, and sizes
// from 8 GiB up do not fit.
QByteArray MakeTarAnnouncing(const std::string& path, qint64 size) {
  QByteArray header(512, '\0');
  char* h = header.data();
  // Copies at most 99 of the field's 100 bytes, so a longer path is cut and the name still ends in
  // a zero byte.
  std::strncpy(h, path.c_str(), 99);
  std::memcpy(h + 100, "0000644", 7);
  std::memcpy(h + 108, "0000000", 7);
  std::memcpy(h + 116, "0000000", 7);
  std::snprintf(h + 124, 12, "%011llo", static_cast<unsigned long long>(size));
  std::memcpy(h + 136, "00000000000", 11);
  h[156] = '0';
  std::memcpy(h + 257, "ustar", 6);
  std::memcpy(h + 263, "00", 2);
  // The checksum is defined with its own field read as eight spaces, so they must be in place
  // before the sum is taken.
  std::memset(h + 148, ' ', 8);
  unsigned sum = 0;
  // Summed as unsigned bytes. The largest possible sum, 512 × 255 = 130560, fits the six octal
  // digits.
  for (unsigned char c : header) sum += c;
  std::snprintf(h + 148, 8, "%06o", sum);
  h[155] = ' ';
  return header + QByteArray(4096, 'x');
}

// Pass folder without a trailing slash. Each folder is listed before the files in it, so members
// can be unpacked in order.
std::vector<ArchiveEntry> ModelEntries(const std::string& folder) {
  using Kind = ArchiveEntry::Kind;
  return {
      {folder + "/", Kind::Folder, {}, {}},
      {folder + "/am/", Kind::Folder, {}, {}},
      {folder + "/am/final.mdl", Kind::File, QByteArray(40000, 'm'), {}},
      {folder + "/conf/", Kind::Folder, {}, {}},
      {folder + "/conf/model.conf", Kind::File, "--min-active=200\n", {}},
      {folder + "/graph/", Kind::Folder, {}, {}},
      {folder + "/graph/HCLr.fst", Kind::File, QByteArray(30000, 'g'), {}},
      {folder + "/ivector/", Kind::Folder, {}, {}},
      {folder + "/ivector/final.ie", Kind::File, "ivector", {}},
      {folder + "/README", Kind::File, "Polish small model\n", {}},
  };
}

}  // namespace virelo::test
