#pragma once

#include <cairo.h>

#include <string_view>

#include "engine/platform/canvas.h"

namespace virelo {

// Shows text in the current source of cr, wrapped to the box's width, centred both ways in it
// and clipped to it.
void ShowBoxedText(cairo_t* cr, std::u16string_view text, const Font& font, const RectF& box);
// The part of the box that ShowBoxedText draws on, in whole pixels or more.
RectF BoxedTextInk(std::u16string_view text, const Font& font, const RectF& box);

}  // namespace virelo
