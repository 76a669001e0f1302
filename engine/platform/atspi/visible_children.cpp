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
#include "engine/pointing/element_filter.h"

namespace virelo {

namespace {

// First the index of a child that shows is found; the children are then read by index from there,
// both ways, for as long as they lie within view. A container that makes its children up (a list,
// table or tree view) is asked by hit tests on a lattice over the visible area, one round of calls.
// A plain panel of many children is never hit-tested: both Qt and GTK 3 answer that by reading
// their children one by one, and each read rebuilds the list of all of them (seconds for 10 000
// buttons). Every request made of such a panel costs that list once (a child by index, the count,
// a child's index in it); requests made of a child cost next to nothing. So the panel is asked only
// for children by index, as few as can be: the index at the top of the view is guessed from where
// the panel's extents put it, children lying in rows, and each child read narrows the guess (a
// grid needs one or two), bisection taking over if guesses go astray. The panel's requests are then
// at most a few guesses and log2 of its children, plus one per child that shows up to the labels'
// limit and the few past the edges, whatever the number of children. A lattice alone would need a
// point for every child (of unknown size), and a table's row interface is not offered by every
// container that holds many children, while every container answers by index.
constexpr int kProbeColumns = 2;
constexpr int kProbeRows = 4;
// How far up the hit test's answer is followed to reach a child of the container (some
// toolkits answer with the deepest object under the point).
constexpr int kMaxAncestors = 3;
// Read by index in batches, all of a batch in flight at once; backwards first, usually only to
// learn that the child before the first one found is out of view (never past a child known to
// be). Forwards the children are handed over batch by batch, so reading stops once the scan has
// labels enough. Every read asked for past what was needed is wasted, which in a plain panel costs
// as much as reading all its children: there batches are smaller, and backwards they grow from
// one. Smaller still would leave the program idle between batches, each read then costing more
// (its list of children no longer in the processor's cache).
constexpr int kForwardBatch = 24;
constexpr int kBackwardBatch = 8;
constexpr int kPanelForwardBatch = 8;
constexpr int kFirstBackwardBatch = 1;
constexpr int kMaxForward = 4000;
constexpr int kMaxBackward = 48;
// Without a child under any hit test, a container this small is read from its first child.
constexpr int kReadAllWithoutHits = 200;
// A container this small is read from its first child without hit tests.
constexpr int kReadAllBelow = 48;
// Guesses of a panel's index from positions before bisection takes over.
constexpr int kGuesses = 4;
// Where a toolkit gives no place to the children out of view (GTK), a guess that lands on one
// is followed by this many reads spread over the indexes that may show, all in flight at once.
constexpr int kSpread = 8;

constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kComponent[] = "org.a11y.atspi.Component";

class Search : public std::enable_shared_from_this<Search> {
 public:
  Search(BusCalls& calls, const ObjectRef& container, const std::optional<ReportedRect>& extents,
         const ReportedRect& visible, int childCount, bool managed, ScreenPoint offset,
         std::function<void(std::vector<VisibleChild>, bool last)> found)
      : calls_(calls), container_(container), extents_(extents), visible_(visible), childCount_(childCount),
        managed_(managed), offset_(offset), found_(std::move(found)) {}

  void Start() {
    if (!HasArea(visible_) || childCount_ == 0) return Hand({}, true);
    if (childCount_ > 0 && childCount_ < kReadAllBelow) return ReadFrom(0, false);
    if (!managed_ && childCount_ > 0) {
      high_ = childCount_;
      if (extents_ && HasArea(*extents_)) {
        lowEdge_ = extents_->top;
        highEdge_ = extents_->bottom;
      }
      return Guess();
    }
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

  // Along the rows, children show less of themselves than the element filter's minimum before or
  // after the view: they get no label, and neither do those after (or before) them in reading order.
  bool Before(const ReportedRect& child) const { return child.bottom < visible_.top + kMinElementSize; }
  bool After(const ReportedRect& child) const { return child.top > visible_.bottom - kMinElementSize; }
  bool Shows(const ReportedRect& child) const {
    return !Before(child) && !After(child) &&
           std::min(child.right, visible_.right) - std::max(child.left, visible_.left) >= kMinElementSize;
  }

  // The index in [low_, high_) whose child is guessed to lie at y, from the places known at both
  // ends; the middle when they are not known.
  int IndexAt(int64_t y) const {
    if (!lowEdge_ || !highEdge_ || *highEdge_ <= *lowEdge_) return low_ + (high_ - low_) / 2;
    const double part =
        std::clamp(static_cast<double>(y - *lowEdge_) / static_cast<double>(*highEdge_ - *lowEdge_), 0.0, 1.0);
    return std::clamp(low_ + static_cast<int>(part * (high_ - low_)), low_, high_ - 1);
  }

  // Reads a child at a guessed index until one lies in the rows that show, supposing the
  // children come in reading order.
  void Guess() {
    if (low_ >= high_) return Hand({}, true);
    const int index = guesses_++ < kGuesses
                          ? std::clamp(std::max(IndexAt(visible_.top + kMinElementSize), rowEnd_), low_, high_ - 1)
                          : low_ + (high_ - low_) / 2;
    ReadChild(index, [self = shared_from_this(), index] { self->Judge(index); });
  }

  void Judge(int index) {
    const Read& child = reads_[index];
    if (child.ended) {
      high_ = index;
      highEdge_.reset();
      return Guess();
    }
    if (!child.extents || !HasArea(*child.extents)) return spread_ ? Hand({}, true) : Spread();
    if (!Before(*child.extents)) {
      if (!After(*child.extents)) return ReadFrom(index, true);
      high_ = index;
      highEdge_ = child.extents->top;
      rowEnd_ = 0;
      return Guess();
    }
    low_ = index + 1;
    lowEdge_ = child.extents->bottom;
    // The rest of its row lies before the view too: as many children as would fill it, if alike.
    const int64_t width = child.extents->right - child.extents->left;
    if (extents_ && width > 0) {
      const int64_t rest = std::clamp<int64_t>((extents_->right - child.extents->right) / width, 0, high_);
      rowEnd_ = index + 1 + static_cast<int>(rest);
    }
    Guess();
  }

  // A guess fell on a child with no place: the indexes that may show are read at once, spread
  // evenly, and the first one in view is where reading starts.
  void Spread() {
    spread_ = true;
    const int first = IndexAt(visible_.top), last = std::max(first, IndexAt(visible_.bottom));
    std::vector<int> indexes;
    for (int k = 0; k < kSpread; ++k) {
      const int index = first + static_cast<int>(int64_t{last - first + 1} * (2 * k + 1) / (2 * kSpread));
      if (indexes.empty() || indexes.back() != index) indexes.push_back(index);
    }
    auto pending = std::make_shared<int>(static_cast<int>(indexes.size()));
    for (const int index : indexes) {
      ReadChild(index, [self = shared_from_this(), indexes, pending] {
        if (--*pending > 0) return;
        for (const int read : indexes) {
          const Read& child = self->reads_[read];
          const bool placed = child.extents && HasArea(*child.extents);
          if (placed && !self->Before(*child.extents) && !self->After(*child.extents)) {
            return self->ReadFrom(read, true);
          }
        }
        // None in view: those that have a place still narrow the guesses.
        for (const int read : indexes) {
          const Read& child = self->reads_[read];
          if (!child.extents || !HasArea(*child.extents)) continue;
          if (self->Before(*child.extents) && read >= self->low_) {
            self->low_ = read + 1;
            self->lowEdge_ = child.extents->bottom;
          } else if (self->After(*child.extents) && read < self->high_) {
            self->high_ = read;
            self->highEdge_ = child.extents->top;
          }
        }
        self->Guess();
      });
    }
  }

  void ProbeDone(std::optional<int> index) {
    if (index) first_ = std::min(first_.value_or(*index), *index);
    if (--probes_ > 0) return;
    if (first_) return ReadFrom(*first_, true);
    // Nothing under any point: a short container may still hold children that show.
    if (childCount_ >= 0 && childCount_ < kReadAllWithoutHits) return ReadFrom(0, false);
    Hand({}, true);
  }

  // shows: the child at first is in view, so that a batch before it with none in view ends the
  // reading backwards.
  void ReadFrom(int first, bool shows) {
    first_ = first;
    shownBefore_ = shows;
    if (first > 0) return ReadBatch(first - 1, -1, 0);
    ReadBatch(first, +1, 0);
  }

  // Reads a batch of children from start in direction step; read is how many it has read so far.
  void ReadBatch(int start, int step, int read) {
    const int limit = step > 0 ? kMaxForward : kMaxBackward;
    const int panelBatch = step > 0 ? kPanelForwardBatch : std::clamp(read, kFirstBackwardBatch, kBackwardBatch);
    const int batch = managed_ ? (step > 0 ? kForwardBatch : kBackwardBatch) : panelBatch;
    std::vector<int> indexes;
    for (int index = start; static_cast<int>(indexes.size()) < batch && read + static_cast<int>(indexes.size()) < limit &&
                            index >= low_ && (childCount_ < 0 || index < childCount_);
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
                                      self->reads_[index].extents = ExtentsReply(extents, self->offset_);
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
        if (step > 0 ? After(*child.extents) : Before(*child.extents)) {
          past = true;
          break;
        }
        if (Shows(*child.extents)) shown.push_back({refs_[index], *child.extents});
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
  const std::optional<ReportedRect> extents_;
  const ReportedRect visible_;
  const int childCount_;
  const bool managed_;
  const ScreenPoint offset_;
  std::function<void(std::vector<VisibleChild>, bool last)> found_;
  int probes_ = 0;
  // The guesses' bounds: children before low_ lie before the view, from high_ on after it; the
  // edges are where those children end and start.
  int low_ = 0;
  int high_ = 0;
  std::optional<int64_t> lowEdge_;
  std::optional<int64_t> highEdge_;
  int rowEnd_ = 0;
  int guesses_ = 0;
  bool spread_ = false;
  std::optional<int> first_;
  std::map<int, Read> reads_;
  std::map<int, ObjectRef> refs_;
  std::vector<VisibleChild> before_;
  bool shownBefore_ = false;
  bool shownAfter_ = false;
};

}  // namespace

void FindVisibleChildren(BusCalls& calls, const ObjectRef& container, const std::optional<ReportedRect>& extents,
                         const ReportedRect& visible, int childCount, bool managed, ScreenPoint offset,
                         std::function<void(std::vector<VisibleChild>, bool last)> found) {
  std::make_shared<Search>(calls, container, extents, visible, childCount, managed, offset, std::move(found))->Start();
}

}  // namespace virelo
