#pragma once

#include <QByteArray>
#include <string>
#include <vector>

namespace virelo::test {

// One member of an archive a test makes.
struct ArchiveEntry {
  enum class Kind { File, Folder, SymbolicLink, HardLink, Device };
  std::string path;
  Kind kind = Kind::File;
  QByteArray data;
  // What a link points to.
  std::string target;
};

// Made with libarchive's writer, as zip or as a gzip-compressed tar.
QByteArray MakeZip(const std::vector<ArchiveEntry>& entries);
QByteArray MakeTarGz(const std::vector<ArchiveEntry>& entries);
// A tar whose one file's header announces size bytes that never follow.
QByteArray MakeTarAnnouncing(const std::string& path, qint64 size);

// The members of a model as the Polish small model has them, below folder.
std::vector<ArchiveEntry> ModelEntries(const std::string& folder);

}  // namespace virelo::test
