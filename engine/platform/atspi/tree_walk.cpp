#include "engine/platform/atspi/tree_walk.h"

#include <atspi/atspi-constants.h>

#include "engine/platform/atspi/atspi_roles.h"
#include "engine/platform/atspi/bus_replies.h"

namespace virelo {

namespace {

// Another program's tree is outside input: cycles, depth and size are all bounded.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxNodes = 20000;
// How many objects past the first unknown one are asked for at once.
constexpr int kLookahead = 64;

constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kComponent[] = "org.a11y.atspi.Component";

}  // namespace

bool HasState(uint64_t states, int state) { return (states >> state & 1) != 0; }

bool IsEnabledState(uint64_t states) {
  return HasState(states, ATSPI_STATE_ENABLED) || HasState(states, ATSPI_STATE_SENSITIVE);
}

TreeWalk::TreeWalk(BusCalls& calls, bool pages, const ToolkitQuirks& quirks)
    : calls_(calls), pages_(pages), quirks_(quirks) {}

TreeWalk::~TreeWalk() { calls_.Abandon(); }

void TreeWalk::Walk(const ObjectRef& root, const std::function<bool(const WalkedNode&)>& visit) {
  if (!Add(root, 0, kEnd)) return;
  size_t cursor = 0;
  while (true) {
    while (cursor != kEnd && Complete(entries_[cursor])) {
      if (cursor != 0 && !visit(entries_[cursor].node)) return;
      cursor = entries_[cursor].next;
    }
    if (cursor == kEnd) return;
    RequestAhead(cursor);
    if (!calls_.WaitForAny()) return;
  }
}

std::optional<size_t> TreeWalk::Add(const ObjectRef& ref, int depth, size_t next) {
  if (entries_.size() >= kMaxNodes || !visited_.insert(ref.bus + '\n' + ref.path).second) return std::nullopt;
  Entry& entry = entries_.emplace_back();
  entry.node.ref = ref;
  entry.node.depth = depth;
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
  return entry.answers == 2 && (!entry.needsChildren || entry.childrenKnown) &&
         (!entry.needsExtents || entry.extentsKnown);
}

void TreeWalk::Request(size_t index) {
  entries_[index].requested = true;
  const ObjectRef ref = entries_[index].node.ref;
  calls_.Call(ref.bus, ref.path, kAccessible, "GetRole", nullptr, "(u)", [this, index](GVariant* body) {
    if (body != nullptr) g_variant_get(body, "(u)", &entries_[index].node.role);
    Answered(index);
  });
  calls_.Call(ref.bus, ref.path, kAccessible, "GetState", nullptr, "(au)", [this, index](GVariant* body) {
    uint64_t states = StateSet(body);
    if (quirks_.visibleIsShowing && HasState(states, ATSPI_STATE_VISIBLE)) states |= uint64_t{1} << ATSPI_STATE_SHOWING;
    entries_[index].node.states = states;
    Answered(index);
  });
}

// Only what the filters read is asked for, and only below what shows.
void TreeWalk::Answered(size_t index) {
  Entry& entry = entries_[index];
  if (++entry.answers < 2) return;
  const uint64_t states = entry.node.states;
  if (!HasState(states, ATSPI_STATE_SHOWING)) return;
  const ControlType type = ControlTypeOfRole(entry.node.role);
  const bool candidate = IsEnabledState(states) &&
                         (IsClickableControl(type) ||
                          (HasState(states, ATSPI_STATE_FOCUSABLE) && !IsContainerControl(type)));
  const bool extents = candidate || (pages_ && entry.node.role == ATSPI_ROLE_DOCUMENT_WEB);
  // A table that manages its descendants would make up an object for every cell on request.
  const bool children = entry.node.depth < kMaxDepth && !HasState(states, ATSPI_STATE_MANAGES_DESCENDANTS);
  entry.needsExtents = extents;
  entry.needsChildren = children;
  // A call past the deadline answers at once, which may add entries and move this one.
  if (extents) LoadExtents(index);
  if (children) LoadChildren(index);
}

void TreeWalk::LoadExtents(size_t index) {
  const ObjectRef ref = entries_[index].node.ref;
  calls_.Call(ref.bus, ref.path, kComponent, "GetExtents", g_variant_new("(u)", ATSPI_COORD_TYPE_SCREEN), "((iiii))",
              [this, index](GVariant* body) {
                Entry& entry = entries_[index];
                entry.extentsKnown = true;
                if (body == nullptr) return;
                int32_t x = 0, y = 0, width = 0, height = 0;
                g_variant_get(body, "((iiii))", &x, &y, &width, &height);
                const int64_t left = int64_t{x} + quirks_.extentsOffset.x;
                const int64_t top = int64_t{y} + quirks_.extentsOffset.y;
                entry.node.extents = ReportedRect{left, top, left + width, top + height};
              });
}

// The children go right after their parent, so the list stays in pre-order.
void TreeWalk::LoadChildren(size_t index) {
  const ObjectRef ref = entries_[index].node.ref;
  calls_.Call(ref.bus, ref.path, kAccessible, "GetChildren", nullptr, "(a(so))", [this, index](GVariant* body) {
    entries_[index].childrenKnown = true;
    const int depth = entries_[index].node.depth + 1;
    size_t last = index;
    for (const ObjectRef& child : RefList(body)) {
      if (const std::optional<size_t> added = Add(child, depth, entries_[last].next)) {
        entries_[last].next = *added;
        last = *added;
      }
    }
  });
}

}  // namespace virelo
