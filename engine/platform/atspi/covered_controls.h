#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/platform/accessibility.h"
#include "engine/platform/atspi/tree_walk.h"

namespace virelo {

// The controls of one frame over which another part of the same frame is drawn: a popover, an
// overlay or a raised sibling panel, which the display's stacking order cannot see. Widget
// toolkits draw a parent's children in the order they list them, so of two objects neither of
// which holds the other, the one later in the tree is on top. Asking the toolkit does not tell:
// GTK 3 and Qt both answer a hit test with the first child that holds the point, whatever is
// drawn over it. Costs no request.
class CoveredControls {
 public:
  // separate: the windows stacked above the frame. An object of exactly such an area is one of
  // them (an open menu) and is judged by the stacking order instead, as is all inside it.
  explicit CoveredControls(std::vector<ScreenRect> separate);
  // Every object the walk hands over, in its order.
  void Add(const WalkedNode& node);
  // Whether a window stacked above the frame covers the middle of shown, of the object added last.
  // A window of the area of an object around it is its own: an open menu holds its items.
  bool UnderWindowAbove(const ReportedRect& shown) const;
  // The object added last became the sink's control number taken, showing as shown.
  void Taken(size_t taken, const ReportedRect& shown);
  // The sink's numbers of the controls whose middle a later object covers.
  std::vector<size_t> Find() const;

 private:
  struct Node {
    int depth = 0;
    size_t end = 0;  // one past its last descendant
    // Where it draws over what comes before it, when it does.
    std::optional<ReportedRect> cover;
    bool separate = false;
    std::optional<size_t> taken;
    ReportedRect shown;
  };

  std::vector<ScreenRect> separate_;
  std::vector<Node> nodes_;
  // The objects around the one added last, outermost first, with their extents.
  std::vector<std::pair<size_t, std::optional<ReportedRect>>> open_;
};

}  // namespace virelo
