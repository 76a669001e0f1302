#include "engine/platform/atspi/visible_children.h"

#include <atspi/atspi-constants.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "engine/platform/atspi/bus_replies.h"
#include "engine/platform/atspi/reported_rects.h"

namespace virelo {

namespace {

// First the index of a child that shows is found; the children are then read by index from there,
// both ways, for as long as they lie within view. A container that makes its children up (a list,
// table or tree view) is asked by hit tests on a lattice over the visible area, one round of calls;
// a plain panel of many children is bisected by index instead, as a toolkit answers a hit test
// there by asking every child in turn (Qt does, once per child: quadratic). A lattice alone would
// need a point for every child (of unknown size), and a table's row interface is not offered by
// every container that holds many children, while every container answers by index.
constexpr int kProbeColumns = 2;
constexpr int kProbeRows = 4;
// How far up the hit test's answer is followed to reach a child of the container (some
// toolkits answer with the deepest object under the point).
constexpr int kMaxAncestors = 3;
// Read by index in batches, all of a batch in flight at once; backwards first, usually only to
// learn that the child before the first one found is out of view. Forwards the children are
// handed over batch by batch, so reading stops once the scan has labels enough.
constexpr int kForwardBatch = 24;
constexpr int kBackwardBatch = 8;
constexpr int kMaxForward = 4000;
constexpr int kMaxBackward = 48;
// Without a child under any hit test, a container this small is read from its first child.
constexpr int kReadAllWithoutHits = 200;
// A container this small is read from its first child without hit tests.
constexpr int kReadAllBelow = 48;

constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kComponent[] = "org.a11y.atspi.Component";

class Search : public std::enable_shared_from_this<Search> {
 public:
  Search(BusCalls& calls, const ObjectRef& container, const ReportedRect& visible, int childCount, bool managed,
         ScreenPoint offset, std::function<void(std::vector<VisibleChild>, bool last)> found)
      : calls_(calls), container_(container), visible_(visible), childCount_(childCount), managed_(managed),
        offset_(offset), found_(std::move(found)) {}

  void Start() {
    if (!HasArea(visible_) || childCount_ == 0) return Hand({}, true);
    if (childCount_ > 0 && childCount_ < kReadAllBelow) return ReadFrom(0);
    if (!managed_ && childCount_ > 0) return Bisect(0, childCount_);
    probes_ = kProbeColumns * kProbeRows;
    const int64_t width = visible_.right - visible_.left, height = visible_.bottom - visible_.top;
    for (int row = 0; row < kProbeRows; ++row) {
      for (int column = 0; column < kProbeColumns; ++column) {
        const int64_t x = visible_.left + width * (2 * column + 1) / (2 * kProbeColumns) - offset_.x;
        const int64_t y = visible_.top + height * (2 * row + 1) / (2 * kProbeRows) - offset_.y;
        calls_.Call(container_.bus, container_.path, kComponent, "GetAccessibleAtPoint",
                    g_variant_new("(iiu)", static_cast<int32_t>(x), static_cast<int32_t>(y), ATSPI_COORD_TYPE_SCREEN),
                    "((so))", [self = shared_from_this()](GVariant* body) { self->Resolve(self->Own(RefReply(body)), 0); });
      }
    }
  }

 private:
  struct Read {
    bool ended = false;  // no child at this index
    std::optional<ReportedRect> extents;
  };

  ObjectRef Own(ObjectRef ref) const {
    if (ref.bus.empty() && !ref.path.empty()) ref.bus = container_.bus;
    return ref;
  }

  // Climbs from the object under a point to the child of the container that holds it.
  void Resolve(const ObjectRef& ref, int level) {
    if (IsNullRef(ref) || level > kMaxAncestors) return ProbeDone(std::nullopt);
    auto index = std::make_shared<std::optional<int>>();
    auto parent = std::make_shared<std::optional<ObjectRef>>();
    auto both = [self = shared_from_this(), index, parent, level] {
      if (!index->has_value() || !parent->has_value()) return;
      const ObjectRef& up = **parent;
      if (up.bus == self->container_.bus && up.path == self->container_.path) {
        self->ProbeDone(**index >= 0 ? std::optional<int>(**index) : std::nullopt);
      } else {
        self->Resolve(up, level + 1);
      }
    };
    calls_.Call(ref.bus, ref.path, kAccessible, "GetIndexInParent", nullptr, "(i)", [index, both](GVariant* body) {
      int32_t value = -1;
      if (body != nullptr) g_variant_get(body, "(i)", &value);
      *index = value;
      both();
    });
    calls_.Call(ref.bus, ref.path, "org.freedesktop.DBus.Properties", "Get",
                g_variant_new("(ss)", kAccessible, "Parent"), "(v)",
                [self = shared_from_this(), parent, both](GVariant* body) {
                  *parent = self->Own(RefProperty(body));
                  both();
                });
  }

  // The first child in [low, high) that reaches below the top of the visible area, supposing the
  // children come in reading order.
  void Bisect(int low, int high) {
    if (low >= high) return ReadFrom(low);
    const int middle = low + (high - low) / 2;
    ReadChild(middle, [self = shared_from_this(), low, high, middle] {
      const Read& child = self->reads_[middle];
      if (child.ended) return self->Bisect(low, middle);
      const bool above = !child.extents || !HasArea(*child.extents) || child.extents->bottom <= self->visible_.top;
      if (above) return self->Bisect(middle + 1, high);
      self->Bisect(low, middle);
    });
  }

  void ProbeDone(std::optional<int> index) {
    if (index) first_ = std::min(first_.value_or(*index), *index);
    if (--probes_ > 0) return;
    if (first_) return ReadFrom(*first_);
    // Nothing under any point: a short container may still hold children that show.
    if (childCount_ >= 0 && childCount_ < kReadAllWithoutHits) return ReadFrom(0);
    Hand({}, true);
  }

  void ReadFrom(int first) {
    first_ = first;
    if (first > 0) return ReadBatch(first - 1, -1, 0);
    ReadBatch(first, +1, 0);
  }

  // Reads a batch of children from start in direction step; read is how many it has read so far.
  void ReadBatch(int start, int step, int read) {
    const int limit = step > 0 ? kMaxForward : kMaxBackward;
    const int batch = step > 0 ? kForwardBatch : kBackwardBatch;
    std::vector<int> indexes;
    for (int index = start; static_cast<int>(indexes.size()) < batch && read + static_cast<int>(indexes.size()) < limit &&
                            index >= 0 && (childCount_ < 0 || index < childCount_);
         index += step) {
      indexes.push_back(index);
    }
    if (indexes.empty()) return DirectionDone(step);
    auto pending = std::make_shared<int>(static_cast<int>(indexes.size()));
    auto batchDone = [self = shared_from_this(), indexes, step, read, pending] {
      if (--*pending == 0) self->BatchDone(indexes, step, read);
    };
    for (const int index : indexes) ReadChild(index, batchDone);
  }

  // The child at index and its extents, into reads_ and refs_; then done.
  void ReadChild(int index, std::function<void()> done) {
    if (reads_.contains(index)) return done();
    calls_.Call(container_.bus, container_.path, kAccessible, "GetChildAtIndex", g_variant_new("(i)", index), "((so))",
                [self = shared_from_this(), index, done = std::move(done)](GVariant* body) {
                  const ObjectRef child = self->Own(RefReply(body));
                  if (IsNullRef(child)) {
                    self->reads_[index].ended = true;
                    return done();
                  }
                  self->refs_[index] = child;
                  self->calls_.Call(child.bus, child.path, kComponent, "GetExtents",
                                    g_variant_new("(u)", ATSPI_COORD_TYPE_SCREEN), "((iiii))",
                                    [self, index, done](GVariant* extents) {
                                      Read& read = self->reads_[index];
                                      if (extents != nullptr) {
                                        int32_t x = 0, y = 0, width = 0, height = 0;
                                        g_variant_get(extents, "((iiii))", &x, &y, &width, &height);
                                        const int64_t left = int64_t{x} + self->offset_.x;
                                        const int64_t top = int64_t{y} + self->offset_.y;
                                        read.extents = ReportedRect{left, top, left + width, top + height};
                                      }
                                      done();
                                    });
                });
  }

  // Children come in reading order: once one lies wholly past the visible area in the direction
  // of reading, so do the rest.
  void BatchDone(const std::vector<int>& indexes, int step, int read) {
    std::vector<VisibleChild> shown;
    bool past = false;
    for (const int index : indexes) {
      const Read& child = reads_[index];
      if (child.ended) {
        past = true;
        break;
      }
      if (child.extents && HasArea(*child.extents)) {
        if (step > 0 ? child.extents->top >= visible_.bottom : child.extents->bottom <= visible_.top) {
          past = true;
          break;
        }
        if (Overlaps(*child.extents, visible_)) shown.push_back({refs_[index], *child.extents});
      }
    }
    // Past the visible area some toolkits give no place at all (GTK's rows that do not show):
    // a whole batch without a child in view, after some were, ends the reading too.
    if (shown.empty() && (step > 0 ? shownAfter_ : shownBefore_)) past = true;
    (step > 0 ? shownAfter_ : shownBefore_) |= !shown.empty();
    if (step < 0) {
      before_.insert(before_.begin(), shown.rbegin(), shown.rend());
    } else if (!shown.empty()) {
      Hand(std::move(shown), false);
    }
    if (past) return DirectionDone(step);
    ReadBatch(indexes.back() + step, step, read + static_cast<int>(indexes.size()));
  }

  // Backwards done, the children before the first one go first; forwards done, the search is.
  void DirectionDone(int step) {
    if (step > 0) return Hand({}, true);
    if (!before_.empty()) Hand(std::move(before_), false);
    ReadBatch(*first_, +1, 0);
  }

  void Hand(std::vector<VisibleChild> children, bool last) {
    if (last) {
      auto found = std::move(found_);
      return found(std::move(children), true);
    }
    found_(std::move(children), false);
  }

  BusCalls& calls_;
  const ObjectRef container_;
  const ReportedRect visible_;
  const int childCount_;
  const bool managed_;
  const ScreenPoint offset_;
  std::function<void(std::vector<VisibleChild>, bool last)> found_;
  int probes_ = 0;
  std::optional<int> first_;
  std::map<int, Read> reads_;
  std::map<int, ObjectRef> refs_;
  std::vector<VisibleChild> before_;
  bool shownBefore_ = false;
  bool shownAfter_ = false;
};

}  // namespace

void FindVisibleChildren(BusCalls& calls, const ObjectRef& container, const ReportedRect& visible, int childCount,
                         bool managed, ScreenPoint offset,
                         std::function<void(std::vector<VisibleChild>, bool last)> found) {
  std::make_shared<Search>(calls, container, visible, childCount, managed, offset, std::move(found))->Start();
}

}  // namespace virelo
