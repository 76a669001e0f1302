#include "engine/platform/cairo/cairo_coverage.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/platform/cairo/kept_surfaces.h"

namespace virelo {

namespace {

// Rasterising a large anti-aliased shape costs many times more than composing a colour through
// its coverage, and a wheel fills and outlines the same shapes whatever their colours and names.
// The key is everything the coverage depends on: the path's own data and how it is drawn.
struct Shape {
  std::vector<double> path;
  double penWidth = 0;
  int rule = 0;  // the fill rule, or the join and cap of a stroke
  double miterLimit = 0;
  auto operator<=>(const Shape&) const = default;
};

// Far more than the shapes of several wheels; a full store starts over.
constexpr size_t kMaxKeptBytes = 16u << 20;

cairo_surface_t* SurfaceOf(const Coverage& coverage) { return coverage.surface; }

using Store = KeptSurfaces<Shape, Coverage, SurfaceOf>;

Store& KeptShapes() {
  static Store store(kMaxKeptBytes);
  return store;
}

Shape ShapeOf(cairo_t* cr, double penWidth) {
  Shape shape;
  cairo_path_t* path = cairo_copy_path(cr);
  shape.path.reserve(static_cast<size_t>(path->num_data) * 2);
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    shape.path.push_back(path->data[i].header.type);
    for (int j = 1; j < path->data[i].header.length; ++j) {
      shape.path.push_back(path->data[i + j].point.x);
      shape.path.push_back(path->data[i + j].point.y);
    }
  }
  cairo_path_destroy(path);
  shape.penWidth = penWidth;
  if (penWidth > 0) {
    shape.rule = cairo_get_line_join(cr) * 16 + cairo_get_line_cap(cr);
    shape.miterLimit = cairo_get_miter_limit(cr);
  } else {
    shape.rule = cairo_get_fill_rule(cr);
  }
  return shape;
}

Coverage Rasterise(cairo_t* cr, double penWidth) {
  double x1, y1, x2, y2;
  if (penWidth > 0) {
    cairo_set_line_width(cr, penWidth);
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
  } else {
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  }
  Coverage coverage;
  const int left = static_cast<int>(std::floor(x1)), top = static_cast<int>(std::floor(y1));
  const int right = static_cast<int>(std::ceil(x2)), bottom = static_cast<int>(std::ceil(y2));
  if (right <= left || bottom <= top) return coverage;
  coverage = {cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top), left, top};
  cairo_surface_set_device_offset(coverage.surface, -left, -top);
  cairo_t* shape = cairo_create(coverage.surface);
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_append_path(shape, path);
  cairo_path_destroy(path);
  cairo_set_source_rgba(shape, 0, 0, 0, 1);
  if (penWidth > 0) {
    cairo_set_line_width(shape, penWidth);
    cairo_set_line_join(shape, cairo_get_line_join(cr));
    cairo_set_line_cap(shape, cairo_get_line_cap(cr));
    cairo_set_miter_limit(shape, cairo_get_miter_limit(cr));
    cairo_stroke(shape);
  } else {
    cairo_set_fill_rule(shape, cairo_get_fill_rule(cr));
    cairo_fill(shape);
  }
  cairo_destroy(shape);
  cairo_surface_flush(coverage.surface);
  cairo_surface_set_device_offset(coverage.surface, 0, 0);
  return coverage;
}

}  // namespace

const Coverage& CoverageOfPath(cairo_t* cr, double penWidth) {
  Store& store = KeptShapes();
  Shape shape = ShapeOf(cr, penWidth);
  if (const Coverage* found = store.Find(shape)) return *found;
  const Coverage coverage = Rasterise(cr, penWidth);
  const size_t bytes = coverage.surface == nullptr
                           ? 0
                           : static_cast<size_t>(cairo_image_surface_get_stride(coverage.surface)) *
                                 static_cast<size_t>(cairo_image_surface_get_height(coverage.surface));
  return store.Keep(std::move(shape), coverage, bytes);
}

}  // namespace virelo
