#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/platform/accessibility.h"
#include "engine/platform/atspi/bus_calls.h"
#include "engine/platform/atspi/tree_walk.h"

namespace virelo {

struct VisibleChild {
  ObjectRef ref;
  ReportedRect extents;
};

// The children of container whose extents overlap visible, in their order, handed to found a
// batch at a time (last set on the final call), found with a number of calls bounded by what
// shows, never by the number of children: a list of 100 000 rows costs what a list of 100 does.
// Abandoning the calls stops the search where it is. extents are the container's own, when known;
// childCount is -1 when unknown; managed when the container makes its children up on request;
// offset is added to every extent (see ToolkitQuirks). found may run before this returns.
void FindVisibleChildren(BusCalls& calls, const ObjectRef& container, const std::optional<ReportedRect>& extents,
                         const ReportedRect& visible, int childCount, bool managed, ScreenPoint offset,
                         std::function<void(std::vector<VisibleChild>, bool last)> found);

}  // namespace virelo
