#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/platform/accessibility.h"
#include "engine/platform/atspi/bus_calls.h"

namespace virelo {

struct ObjectRef {
  std::string bus;
  std::string path;
};

// What a toolkit reports differently from the others.
struct ToolkitQuirks {
  // Added to every extent: GTK 4 gives extents relative to its window even when asked for the
  // screen's, so there it is the window's position.
  ScreenPoint extentsOffset;
  // GTK 4 marks only its windows as showing; its visible objects are the showing ones.
  bool visibleIsShowing = false;
};

// One accessible object as far as the walk has read it.
struct WalkedNode {
  ObjectRef ref;
  int depth = 0;
  uint32_t role = 0;
  uint64_t states = 0;  // bit n for state n
  std::optional<ReportedRect> extents;
};

// The objects below a root in pre-order, the order of the tree, handed over one by one as soon as
// everything before them is known. Requests run ahead of that point by a window of objects, all
// in flight at once, so that replies may come in any order; nothing beyond the window is asked
// for, and once visit has had enough the walk asks for nothing more.
class TreeWalk {
 public:
  // Extents are read for the candidates of the filters, and for pages when pages is set.
  TreeWalk(BusCalls& calls, bool pages, const ToolkitQuirks& quirks);
  // Replies still on their way find the walk gone and are dropped.
  ~TreeWalk();
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;
  // visit gets every object below root (root itself excluded) and returns false to stop.
  void Walk(const ObjectRef& root, const std::function<bool(const WalkedNode&)>& visit);

 private:
  struct Entry {
    WalkedNode node;
    int answers = 0;  // of role and state
    bool requested = false;
    bool needsChildren = false;
    bool childrenKnown = false;
    bool needsExtents = false;
    bool extentsKnown = false;
    size_t next;  // the following object in pre-order, kEnd at the end
  };
  static constexpr size_t kEnd = SIZE_MAX;

  std::optional<size_t> Add(const ObjectRef& ref, int depth, size_t next);
  void Request(size_t index);
  void Answered(size_t index);
  void LoadExtents(size_t index);
  void LoadChildren(size_t index);
  bool Complete(const Entry& entry) const;
  void RequestAhead(size_t from);

  BusCalls& calls_;
  const bool pages_;
  const ToolkitQuirks quirks_;
  std::vector<Entry> entries_;
  std::unordered_set<std::string> visited_;
};

bool HasState(uint64_t states, int state);
// Enabled, or sensitive where a toolkit (GTK 4) marks its usable objects only so.
bool IsEnabledState(uint64_t states);

}  // namespace virelo
