#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/atspi/tree_walk.h"

namespace virelo {

// Reply bodies of the accessibility interfaces, already checked for their type; a null body
// (a failed call) reads as empty.
std::vector<ObjectRef> RefList(GVariant* body);    // (a(so))
uint64_t StateSet(GVariant* body);                 // (au)
std::string StringProperty(GVariant* body);        // (v) holding s
// -1 when the body holds no 32-bit number.
int IntegerProperty(GVariant* body);               // (v) holding i
// The null object of the protocol reads as an empty reference.
ObjectRef RefProperty(GVariant* body);             // (v) holding (so)
ObjectRef RefReply(GVariant* body);                // ((so))
bool IsNullRef(const ObjectRef& ref);
// Moved by offset (see ToolkitQuirks); none where the toolkit gives no place (GTK 3 places what
// it thinks out of view at the least integers).
std::optional<ReportedRect> ExtentsReply(GVariant* body, ScreenPoint offset);  // ((iiii))

}  // namespace virelo
