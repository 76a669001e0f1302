#pragma once

#include <cairo.h>

namespace virelo {

// How much of each pixel a filled or stroked path covers: an A8 picture of the whole pixels it
// touches, placed at (x, y); no surface when it covers nothing.
struct Coverage {
  cairo_surface_t* surface = nullptr;
  int x = 0;
  int y = 0;
};

// The coverage of cr's current path, filled with cr's fill rule or, when penWidth > 0, stroked
// with that pen and cr's joins and caps; kept from before when the same path was drawn the same
// way. The path stays. Valid until the next call.
const Coverage& CoverageOfPath(cairo_t* cr, double penWidth);

}  // namespace virelo
