/*
 * Keeps a stack of the trees around the current node, each with the vertical span of its last
 * labelled row, against which later cells are matched.
 */
#include "engine/platform/atspi/tree_rows.h"

#include <atspi/atspi-constants.h>

#include "engine/pointing/element_filter.h"

namespace virelo {

// Relies on pre-order: a node no deeper than a tree has left it, so that tree is popped first.
bool TreeRows::Repeats(const WalkedNode& node, const AccessibleControl& control) {
  while (!trees_.empty() && node.depth <= trees_.back().depth) trees_.pop_back();
  if (node.role == ATSPI_ROLE_TREE || node.role == ATSPI_ROLE_TREE_TABLE ||
      (tablesPickRows_ && node.role == ATSPI_ROLE_TABLE)) {
    trees_.push_back({node.depth});
    return false;
  }
  if (trees_.empty() || !node.extents ||
      (control.type != ControlType::DataItem && control.type != ControlType::TreeItem)) {
    return false;
  }
  Tree& tree = trees_.back();
  // Both edges must match exactly: after a row at 100 to 120, a cell at 100 to 119 is no repeat.
  if (tree.labelled && node.extents->top == tree.top && node.extents->bottom == tree.bottom) return true;
  const ReportedRect& shown = control.shown.value_or(control.rect);
  // A cell narrower or lower than the labels' filters take leaves the row to its next cell.
  if (control.enabled && !control.offscreen && shown.right - shown.left >= kMinElementSize &&
      shown.bottom - shown.top >= kMinElementSize) {
    tree = {tree.depth, true, node.extents->top, node.extents->bottom};
  }
  return false;
}

}  // namespace virelo
