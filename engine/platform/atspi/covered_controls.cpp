#include "engine/platform/atspi/covered_controls.h"

#include <atspi/atspi-constants.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/platform/atspi/reported_rects.h"

namespace virelo {

namespace {

// Another program's tree is outside input: past this many comparisons of a middle with an area
// the remaining controls are kept unchecked.
constexpr size_t kMaxComparisons = 1000000;

bool HoldsMiddleOf(const ReportedRect& area, const ReportedRect& shown) {
  const int64_t x = (shown.left + shown.right) / 2, y = (shown.top + shown.bottom) / 2;
  return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

bool Encloses(const ReportedRect& outer, const ReportedRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

}  // namespace

CoveredControls::CoveredControls(std::vector<ScreenRect> separate) : separate_(std::move(separate)) {}

void CoveredControls::Add(const WalkedNode& node) {
  const size_t index = nodes_.size();
  while (!open_.empty() && nodes_[open_.back().first].depth >= node.depth) {
    nodes_[open_.back().first].end = index;
    open_.pop_back();
  }
  Node& added = nodes_.emplace_back();
  added.depth = node.depth;
  added.end = SIZE_MAX;
  const std::optional<ReportedRect> parent = open_.empty() ? std::optional(node.visible) : open_.back().second;
  added.separate = !open_.empty() && nodes_[open_.back().first].separate;
  if (node.extents) {
    added.separate = added.separate || std::any_of(separate_.begin(), separate_.end(), [&](const ScreenRect& window) {
                       return *node.extents == ReportedOf(window);
                     });
    // What lies out of its scrolled view or window is not drawn. A layer as large as what holds
    // it (an overlay's full-size box) is taken to draw only its children, which are judged apart.
    const ReportedRect shows = Intersection(*node.extents, node.visible);
    const bool layer = parent && HasArea(*parent) && Encloses(*node.extents, *parent);
    if (HasState(node.states, ATSPI_STATE_SHOWING) && HasArea(shows) && !layer) added.cover = shows;
  }
  open_.emplace_back(index, node.extents);
}

bool CoveredControls::UnderWindowAbove(const ReportedRect& shown) const {
  // The objects around the one added last, itself left out.
  const auto around = std::span(open_).first(open_.empty() ? 0 : open_.size() - 1);
  return std::any_of(separate_.begin(), separate_.end(), [&](const ScreenRect& window) {
    const ReportedRect above = ReportedOf(window);
    const bool own = std::any_of(around.begin(), around.end(), [&](const auto& object) { return object.second == above; });
    return !own && HoldsMiddleOf(above, shown);
  });
}

void CoveredControls::Taken(size_t taken, const ReportedRect& shown) {
  if (nodes_.empty()) return;
  nodes_.back().taken = taken;
  nodes_.back().shown = shown;
}

std::vector<size_t> CoveredControls::Find() const {
  std::vector<size_t> covered;
  size_t comparisons = 0;
  for (size_t control = 0; control < nodes_.size(); ++control) {
    const Node& node = nodes_[control];
    if (!node.taken || node.separate) continue;
    // Past its own descendants every later object is on another branch, drawn after it.
    for (size_t later = std::min(node.end, nodes_.size()); later < nodes_.size(); ++later) {
      if (++comparisons > kMaxComparisons) return covered;
      const Node& cover = nodes_[later];
      if (cover.cover && !cover.separate && HoldsMiddleOf(*cover.cover, node.shown)) {
        covered.push_back(*node.taken);
        break;
      }
    }
  }
  return covered;
}

}  // namespace virelo
