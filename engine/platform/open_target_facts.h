#pragma once

#include <optional>
#include <string>

namespace virelo {

// What the system knows about the target of an Open step. Paths and names are UTF-8.
class OpenTargetFacts {
 public:
  enum class PathKind { Missing, Folder, ExecutableFile, OtherFile, Other };

  virtual ~OpenTargetFacts() = default;
  // What a path names, links followed; a relative path counts from the current folder.
  virtual PathKind KindOf(const std::string& path) const = 0;
  // The executable regular file that the bare name stands for in the program search path.
  virtual std::optional<std::string> FindProgram(const std::string& name) const = 0;
  // Whether the desktop entry id ("firefox.desktop") names an application that can start.
  virtual bool HasDesktopEntry(const std::string& id) const = 0;
};

// The running system's facts.
const OpenTargetFacts& SystemOpenTargetFacts();

}  // namespace virelo
