#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/atspi/tree_walk.h"

namespace virelo {

// Reply bodies of the accessibility interfaces, already checked for their type; a null body
// (a failed call) reads as empty.
std::vector<ObjectRef> RefList(GVariant* body);    // (a(so))
uint64_t StateSet(GVariant* body);                 // (au)
std::string StringProperty(GVariant* body);        // (v) holding s

}  // namespace virelo
