#include "engine/platform/atspi/tree_walk.h"

#include <atspi/atspi-constants.h>

#include <memory>
#include <utility>

#include "engine/platform/atspi/atspi_roles.h"
#include "engine/platform/atspi/bus_replies.h"
#include "engine/platform/atspi/reported_rects.h"
#include "engine/platform/atspi/visible_children.h"

namespace virelo {

namespace {

// Another program's tree is outside input: cycles, depth and size are all bounded.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxNodes = 20000;
// How many objects past the first unknown one are asked for at once.
constexpr int kLookahead = 64;
// Past this many children only the ones that show are read. Below it one call lists them all,
// which costs less than reading the shown ones by index, even when all of them show.
constexpr int kManyChildren = 2000;

// From this many siblings on, most are controls that hold nothing: their child count is not asked
// for by role (a call an object each), while in a deep tree of few siblings it is asked for at
// once, so that it costs no round trip.
constexpr size_t kManySiblings = 8;

// Roles whose objects' children, if any, are never labelled apart from them.
bool LeafRole(uint32_t role) {
  switch (role) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_SEPARATOR:
    case ATSPI_ROLE_ICON:
    case ATSPI_ROLE_IMAGE: return true;
    default: return false;
  }
}

// Objects whose children show only within their own extents.
bool ClipsChildren(uint32_t role, const ToolkitQuirks& quirks) {
  switch (role) {
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_PANEL: return quirks.panelsClipChildren;
    case ATSPI_ROLE_VIEWPORT:
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE: return true;
    default: return false;
  }
}

constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kComponent[] = "org.a11y.atspi.Component";

}  // namespace

bool HasState(uint64_t states, int state) { return (states >> state & 1) != 0; }

bool IsEnabledState(uint64_t states) {
  return HasState(states, ATSPI_STATE_ENABLED) || HasState(states, ATSPI_STATE_SENSITIVE);
}

TreeWalk::TreeWalk(BusCalls& calls, const ToolkitQuirks& quirks) : calls_(calls), quirks_(quirks) {}

TreeWalk::~TreeWalk() { calls_.Abandon(); }

void TreeWalk::Walk(const ObjectRef& root, const ReportedRect& visible,
                    const std::function<bool(const WalkedNode&)>& visit) {
  if (!Add(root, 0, kEnd, visible)) return;
  size_t cursor = 0;
  while (true) {
    while (cursor != kEnd && Complete(entries_[cursor])) {
      if (cursor != 0 && !entries_[cursor].placeholder && !visit(entries_[cursor].node)) return;
      cursor = entries_[cursor].next;
    }
    if (cursor == kEnd) return;
    RequestAhead(cursor);
    if (!calls_.WaitForAny()) return;
  }
}

std::optional<size_t> TreeWalk::Add(const ObjectRef& ref, int depth, size_t next, const ReportedRect& visible) {
  if (entries_.size() >= kMaxNodes || !visited_.insert(ref.bus + '\n' + ref.path).second) return std::nullopt;
  Entry& entry = entries_.emplace_back();
  entry.node.ref = ref;
  entry.node.depth = depth;
  entry.node.visible = visible;
  entry.next = next;
  return entries_.size() - 1;
}

size_t TreeWalk::AddPlaceholder(size_t next) {
  Entry& entry = entries_.emplace_back();
  entry.placeholder = true;
  entry.requested = true;
  entry.next = next;
  return entries_.size() - 1;
}

void TreeWalk::RequestAhead(size_t from) {
  int ahead = 0;
  for (size_t index = from; index != kEnd && ahead < kLookahead; index = entries_[index].next, ++ahead) {
    if (!entries_[index].requested) Request(index);
  }
}

bool TreeWalk::Complete(const Entry& entry) const {
  if (entry.placeholder) return entry.childrenKnown;
  return entry.answers == 3 && (!entry.needsExtents || entry.extentsKnown) &&
         (!entry.needsChildren || entry.childrenKnown);
}

void TreeWalk::Request(size_t index) {
  entries_[index].requested = true;
  const ObjectRef ref = entries_[index].node.ref;
  calls_.Call(ref.bus, ref.path, kAccessible, "GetRole", nullptr, "(u)", [this, index](GVariant* body) {
    if (body != nullptr) g_variant_get(body, "(u)", &entries_[index].node.role);
    if (entries_[index].countByRole) {
      if (!LeafRole(entries_[index].node.role)) {
        RequestChildCount(index);
      } else {
        entries_[index].childCount = 0;
        Answered(index);
      }
    }
    Answered(index);
  });
  calls_.Call(ref.bus, ref.path, kAccessible, "GetState", nullptr, "(au)", [this, index](GVariant* body) {
    uint64_t states = StateSet(body);
    if (quirks_.visibleIsShowing && HasState(states, ATSPI_STATE_VISIBLE)) states |= uint64_t{1} << ATSPI_STATE_SHOWING;
    entries_[index].node.states = states;
    Answered(index);
  });
  if (!entries_[index].countByRole) RequestChildCount(index);
}

void TreeWalk::RequestChildCount(size_t index) {
  const ObjectRef ref = entries_[index].node.ref;
  calls_.Call(ref.bus, ref.path, "org.freedesktop.DBus.Properties", "Get",
              g_variant_new("(ss)", kAccessible, "ChildCount"), "(v)", [this, index](GVariant* body) {
                entries_[index].childCount = IntegerProperty(body);
                Answered(index);
              });
}

// Extents are read for the candidates of the filters, for pages, and for what holds children, so
// that a subtree out of view is not entered.
void TreeWalk::Answered(size_t index) {
  Entry& entry = entries_[index];
  if (++entry.answers < 3) return;
  // GTK 3 judges a viewport against the area it is scrolled to, so one scrolled further than its
  // height says it does not show and has no place; what it holds tells for itself.
  if (entry.node.role == ATSPI_ROLE_VIEWPORT && HasState(entry.node.states, ATSPI_STATE_VISIBLE)) {
    entry.node.states |= uint64_t{1} << ATSPI_STATE_SHOWING;
  }
  const uint64_t states = entry.node.states;
  if (!HasState(states, ATSPI_STATE_SHOWING)) return;
  const ControlType type = ControlTypeOfRole(entry.node.role);
  const bool candidate = IsEnabledState(states) &&
                         (IsClickableControl(type) ||
                          (HasState(states, ATSPI_STATE_FOCUSABLE) && !IsContainerControl(type)));
  const bool holds = entry.childCount != 0 || HasState(states, ATSPI_STATE_MANAGES_DESCENDANTS);
  if (entry.node.extents || !(candidate || holds || entry.node.role == ATSPI_ROLE_DOCUMENT_WEB)) {
    return Decide(index);
  }
  entry.needsExtents = true;
  // Each level of the tree would otherwise cost two round trips after its objects are known: the
  // extents, then the children. Lists the walk may read whole are asked for at once; one that
  // turns out to lie out of view is dropped unread.
  const bool listed = entry.childCount > 0 && entry.childCount <= kManyChildren &&
                      !HasState(states, ATSPI_STATE_MANAGES_DESCENDANTS) && entry.node.depth < kMaxDepth;
  if (listed) AskChildren(index);
  // A call past the deadline answers at once, which may add entries and move this one.
  LoadExtents(index);
}

// Children are asked for only below what shows within the visible area, and only of objects that
// tell they have some: most objects have none, and telling so costs a toolkit less than listing
// none (Qt).
void TreeWalk::Decide(size_t index) {
  Entry& entry = entries_[index];
  const WalkedNode& node = entry.node;
  const uint64_t states = node.states;
  if (!HasState(states, ATSPI_STATE_SHOWING) || node.depth >= kMaxDepth) return;
  // Objects without extents of their own (no area) are entered: their children may still show.
  const bool measured = node.extents && HasArea(*node.extents);
  if (measured && !Overlaps(*node.extents, node.visible)) return;
  // A table that manages its descendants would make up an object for every cell on request.
  const bool managed = HasState(states, ATSPI_STATE_MANAGES_DESCENDANTS);
  const bool many = entry.childCount > kManyChildren;
  if (entry.childCount == 0 && !managed) return;
  const ReportedRect visible =
      measured && (managed || many || ClipsChildren(node.role, quirks_)) ? Intersection(node.visible, *node.extents)
                                                                       : node.visible;
  entry.needsChildren = true;
  // A call past the deadline answers at once, which may add entries and move this one.
  if (managed || many) {
    LoadVisibleChildren(index, visible, managed);
  } else {
    LoadChildren(index, visible);
  }
}

void TreeWalk::LoadExtents(size_t index) {
  const ObjectRef ref = entries_[index].node.ref;
  calls_.Call(ref.bus, ref.path, kComponent, "GetExtents", g_variant_new("(u)", ATSPI_COORD_TYPE_SCREEN), "((iiii))",
              [this, index](GVariant* body) {
                entries_[index].extentsKnown = true;
                entries_[index].node.extents = ExtentsReply(body, quirks_.extentsOffset);
                Decide(index);
              });
}

void TreeWalk::LoadVisibleChildren(size_t index, const ReportedRect& visible, bool managed) {
  const size_t first = AddPlaceholder(entries_[index].next);
  entries_[index].next = first;
  entries_[index].childrenKnown = true;
  const Entry& entry = entries_[index];
  auto waiting = std::make_shared<size_t>(first);
  FindVisibleChildren(calls_, entry.node.ref, entry.node.extents, visible, entry.childCount, managed,
                      quirks_.extentsOffset,
                      [this, index, waiting, visible](std::vector<VisibleChild> children, bool done) {
                        const int depth = entries_[index].node.depth + 1;
                        const size_t placeholder = *waiting;
                        size_t last = placeholder;
                        for (VisibleChild& child : children) {
                          const size_t after = entries_[last].next;
                          if (const std::optional<size_t> added = Add(child.ref, depth, after, visible)) {
                            entries_[*added].node.extents = child.extents;
                            entries_[last].next = *added;
                            last = *added;
                          }
                        }
                        if (!done && last != placeholder) {
                          const size_t next = AddPlaceholder(entries_[last].next);
                          entries_[last].next = next;
                          *waiting = next;
                        }
                        if (done || last != placeholder) entries_[placeholder].childrenKnown = true;
                        // Asked for before the search reads on, so that the program answers them
                        // first and the walk has its labels sooner, with fewer reads wasted.
                        for (size_t k = entries_[placeholder].next; k != kEnd && !entries_[k].requested;
                             k = entries_[k].next) {
                          if (!entries_[k].placeholder) Request(k);
                        }
                      });
}

void TreeWalk::AskChildren(size_t index) {
  entries_[index].childrenAsked = true;
  const ObjectRef ref = entries_[index].node.ref;
  calls_.Call(ref.bus, ref.path, kAccessible, "GetChildren", nullptr, "(a(so))", [this, index](GVariant* body) {
    Entry& entry = entries_[index];
    entry.childrenArrived = true;
    entry.children = RefList(body);
    if (entry.childrenVisible) InsertChildren(index);
  });
}

void TreeWalk::LoadChildren(size_t index, const ReportedRect& visible) {
  entries_[index].childrenVisible = visible;
  // A list on its way is taken in when it comes.
  if (!entries_[index].childrenAsked) {
    AskChildren(index);
  } else if (entries_[index].childrenArrived) {
    InsertChildren(index);
  }
}

// The children go right after their parent, so the list stays in pre-order.
void TreeWalk::InsertChildren(size_t index) {
  const std::vector<ObjectRef> children = std::move(entries_[index].children);
  const ReportedRect visible = *entries_[index].childrenVisible;
  entries_[index].childrenKnown = true;
  const int depth = entries_[index].node.depth + 1;
  size_t last = index;
  for (const ObjectRef& child : children) {
    if (const std::optional<size_t> added = Add(child, depth, entries_[last].next, visible)) {
      entries_[*added].countByRole = children.size() >= kManySiblings;
      entries_[last].next = *added;
      last = *added;
    }
  }
}

}  // namespace virelo
