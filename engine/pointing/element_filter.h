#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/platform/accessibility.h"
#include "engine/platform/screen.h"

namespace virelo {

// So that every number fits the spoken range 1 to 99.
inline constexpr size_t kMaxElements = 99;
inline constexpr int kMinElementSize = 8;

struct ElementLimits {
  int maxWidth = 900;
  int maxHeight = 700;
};

// A web page's controls may be larger than a window's.
ElementLimits ElementLimitsFor(bool pageMode);

// Whether rect nearly repeats an accepted one (a control and its inner text box).
bool IsNearDuplicate(const ScreenRect& rect, std::span<const ScreenRect> accepted);

// Appends the control to accepted when it passes every filter against the ones accepted before.
void OfferElement(const AccessibleControl& control, const ScreenRect& area, const ElementLimits& limits,
                  std::vector<ScreenRect>& accepted);

// The labelled elements among the candidates, in their order, at most kMaxElements.
std::vector<ScreenRect> SelectElements(std::span<const AccessibleControl> candidates, const ScreenRect& area,
                                       bool pageMode);

}  // namespace virelo
