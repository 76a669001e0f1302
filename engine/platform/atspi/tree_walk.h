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
  // Widget toolkits draw a widget only inside its parent, so a panel's children show only
  // within it (a web page's boxes may overflow theirs).
  bool panelsClipChildren = false;
  // GTK's tables are tree views, whose rows are picked whole.
  bool tablesPickRows = false;
};

// One accessible object as far as the walk has read it.
struct WalkedNode {
  ObjectRef ref;
  int depth = 0;
  uint32_t role = 0;
  uint64_t states = 0;  // bit n for state n
  std::optional<ReportedRect> extents;
  // The part of the screen where it can show: its window, narrowed by the scrolled views and
  // lists around it.
  ReportedRect visible;
};

// The objects below a root in pre-order, the order of the tree, handed over one by one as soon as
// everything before them is known. Requests run ahead of that point by a window of objects, all
// in flight at once, so that replies may come in any order; nothing beyond the window is asked
// for, and once visit has had enough the walk asks for nothing more. A subtree that lies wholly
// outside the visible area is not entered, and of a container with very many children (or one
// that makes its children up on request) only the children that show are read.
class TreeWalk {
 public:
  TreeWalk(BusCalls& calls, const ToolkitQuirks& quirks);
  // Replies still on their way find the walk gone and are dropped.
  ~TreeWalk();
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;
  // visit gets every object below root (root itself excluded) and returns false to stop; nothing
  // outside visible is entered.
  void Walk(const ObjectRef& root, const ReportedRect& visible, const std::function<bool(const WalkedNode&)>& visit);

 private:
  struct Entry {
    WalkedNode node;
    int answers = 0;  // of role, state and child count
    int childCount = -1;  // -1 when the object does not tell
    // One of many siblings: its child count is asked for only when its role may have children.
    bool countByRole = false;
    bool requested = false;
    bool needsExtents = false;
    bool extentsKnown = false;
    bool needsChildren = false;
    bool childrenKnown = false;
    // The children list asked for together with the extents, before it is known whether it is
    // wanted; held until it is.
    bool childrenAsked = false;
    bool childrenArrived = false;
    std::vector<ObjectRef> children;
    std::optional<ReportedRect> childrenVisible;  // set once the children are wanted
    // Stands after the children handed over so far by a search for the ones that show, until it
    // is done; never visited.
    bool placeholder = false;
    size_t next;  // the following object in pre-order, kEnd at the end
  };
  static constexpr size_t kEnd = SIZE_MAX;

  std::optional<size_t> Add(const ObjectRef& ref, int depth, size_t next, const ReportedRect& visible);
  size_t AddPlaceholder(size_t next);
  void Request(size_t index);
  void RequestChildCount(size_t index);
  void Answered(size_t index);
  void Decide(size_t index);
  void LoadExtents(size_t index);
  void AskChildren(size_t index);
  void LoadChildren(size_t index, const ReportedRect& visible);
  void InsertChildren(size_t index);
  void LoadVisibleChildren(size_t index, const ReportedRect& visible, bool managed);
  bool Complete(const Entry& entry) const;
  void RequestAhead(size_t from);

  BusCalls& calls_;
  const ToolkitQuirks quirks_;
  std::vector<Entry> entries_;
  std::unordered_set<std::string> visited_;
};

bool HasState(uint64_t states, int state);
// Enabled, or sensitive where a toolkit (GTK 4) marks its usable objects only so.
bool IsEnabledState(uint64_t states);

}  // namespace virelo
