#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform/accessibility.h"
#include "engine/platform/atspi/tree_walk.h"

namespace virelo {

// The cells of a tree (a file list in detail view) that share a row: only the row's first
// usable cell is labelled, as the row is one thing to click and its cells would use up the numbers.
class TreeRows {
 public:
  explicit TreeRows(const ToolkitQuirks& quirks) : tablesPickRows_(quirks.tablesPickRows) {}
  // Whether the node, handed over in the walk's order, is a further cell of a row already
  // labelled; notes the trees it enters.
  bool Repeats(const WalkedNode& node, const AccessibleControl& control);

 private:
  struct Tree {
    int depth = 0;
    bool labelled = false;
    int64_t top = 0, bottom = 0;
  };
  const bool tablesPickRows_;
  std::vector<Tree> trees_;
};

}  // namespace virelo
