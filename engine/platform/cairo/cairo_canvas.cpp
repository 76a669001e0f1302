#include "engine/platform/cairo/cairo_canvas.h"

#include <algorithm>
#include <numbers>

#include "engine/platform/cairo/cairo_coverage.h"
#include "engine/platform/cairo/cairo_groups.h"
#include "engine/platform/cairo/cairo_scaled_images.h"
#include "engine/platform/cairo/pango_text.h"

namespace virelo {

namespace {

double Radians(float degrees) { return degrees * std::numbers::pi / 180.0; }

// Anti-aliasing reaches one pixel past a shape's edge.
constexpr double kEdge = 1;

}  // namespace

void InkBounds::Add(double x1, double y1, double x2, double y2) {
  left = std::min(left, x1 - kEdge);
  top = std::min(top, y1 - kEdge);
  right = std::max(right, x2 + kEdge);
  bottom = std::max(bottom, y2 + kEdge);
}

CairoCanvas::CairoCanvas(cairo_surface_t* target, int width, int height)
    : cr_(cairo_create(target)), width_(width), height_(height) {}

CairoCanvas::~CairoCanvas() {
  cairo_surface_flush(cairo_get_target(cr_));
  cairo_destroy(cr_);
}

void CairoCanvas::Clear() {
  NotOverOnly();
  if (ink_ != nullptr) ink_->Add(0, 0, width_, height_);
  if (measureOnly_) return;
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void CairoCanvas::SetCompositing(Compositing mode) {
  if (mode != Compositing::SourceOver) NotOverOnly();
  cairo_set_operator(cr_, mode == Compositing::SourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
}

void CairoCanvas::FillPie(const RectF& box, float startAngle, float sweepAngle, Argb color) {
  if (EllipsePath(box, startAngle, sweepAngle, true)) Fill(color);
}

void CairoCanvas::DrawPie(const RectF& box, float startAngle, float sweepAngle, Argb color, float penWidth) {
  if (EllipsePath(box, startAngle, sweepAngle, true)) Stroke(color, penWidth);
}

void CairoCanvas::DrawArc(const RectF& box, float startAngle, float sweepAngle, Argb color, float penWidth) {
  if (EllipsePath(box, startAngle, sweepAngle, false)) Stroke(color, penWidth);
}

void CairoCanvas::FillEllipse(const RectF& box, Argb color) {
  if (EllipsePath(box, 0, 360, false)) Fill(color);
}

void CairoCanvas::DrawEllipse(const RectF& box, Argb color, float penWidth) {
  if (!EllipsePath(box, 0, 360, false)) return;
  cairo_close_path(cr_);
  Stroke(color, penWidth);
}

void CairoCanvas::FillRectangle(const RectF& box, Argb color) {
  cairo_new_path(cr_);
  cairo_rectangle(cr_, box.x, box.y, box.width, box.height);
  Fill(color);
}

void CairoCanvas::DrawRectangle(const RectF& box, Argb color, float penWidth) {
  cairo_new_path(cr_);
  cairo_rectangle(cr_, box.x, box.y, box.width, box.height);
  Stroke(color, penWidth);
}

void CairoCanvas::FillPolygon(std::span<const PointF> points, Argb color) {
  if (!PolygonPath(points)) return;
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  Fill(color);
}

void CairoCanvas::DrawPolygon(std::span<const PointF> points, Argb color, float penWidth) {
  if (PolygonPath(points)) Stroke(color, penWidth);
}

void CairoCanvas::DrawImage(const Image& image, const RectF& box, float alpha) {
  if (image.width <= 0 || image.height <= 0 || box.width <= 0 || box.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    return;
  }
  AddBox(box);
  if (measureOnly_) return;
  if (!keepsShapes_) {
    PaintImageInBox(cr_, image, box, alpha);
    return;
  }
  const ScaledImage& scaled = ScaledImageIn(image, box, alpha);
  cairo_save(cr_);
  // Whole pixels on whole pixels: a copy under the current compositing, within the picture.
  cairo_new_path(cr_);
  cairo_rectangle(cr_, scaled.x, scaled.y, cairo_image_surface_get_width(scaled.surface),
                  cairo_image_surface_get_height(scaled.surface));
  cairo_clip(cr_);
  cairo_set_source_surface(cr_, scaled.surface, scaled.x, scaled.y);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void CairoCanvas::DrawText(std::u16string_view text, const Font& font, const RectF& box, Argb color) {
  if (ink_ != nullptr) {
    const RectF ink = BoxedTextInk(text, font, box);
    ink_->Add(ink.x, ink.y, ink.x + ink.width, ink.y + ink.height);
  }
  if (measureOnly_) return;
  SetColor(color);
  ShowBoxedText(cr_, text, font, box);
}

void CairoCanvas::DrawGroup(std::string_view key, const std::function<void(Canvas&)>& draw) {
  NotOverOnly();
  const GroupPicture& picture = PictureOfGroup(key, width_, height_, draw);
  if (picture.inPlace) {
    DrawGroupInPlace(draw);
    return;
  }
  if (picture.surface == nullptr) return;
  if (ink_ != nullptr) {
    ink_->Add(picture.x, picture.y, picture.x + cairo_image_surface_get_width(picture.surface),
              picture.y + cairo_image_surface_get_height(picture.surface));
  }
  if (measureOnly_) return;
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  cairo_set_source_surface(cr_, picture.surface, picture.x, picture.y);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

// A group's picture costs a zeroed image, the drawing and a pass over the picture; its shapes,
// icons and texts composed straight onto the canvas from their kept coverages, scaled copies and
// layouts cost the drawing alone, so a new page, colour or name is drawn within a tick. Drawn
// source-over one after another they make the group's picture composed over the canvas, up to
// rounding; such a group is always drawn so, and no frame depends on what was kept before it.
void CairoCanvas::DrawGroupInPlace(const std::function<void(Canvas&)>& draw) {
  cairo_save(cr_);
  // As on a group's own canvas.
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  const bool keptShapes = keepsShapes_;
  keepsShapes_ = true;
  draw(*this);
  keepsShapes_ = keptShapes;
  cairo_restore(cr_);
}

void CairoCanvas::SetColor(Argb color) {
  cairo_set_source_rgba(cr_, (color >> 16 & 0xFF) / 255.0, (color >> 8 & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                        (color >> 24) / 255.0);
}

void CairoCanvas::AddBox(const RectF& box) {
  if (ink_ != nullptr) ink_->Add(box.x, box.y, box.x + box.width, box.y + box.height);
}

// A group's shapes are kept, so measuring one by its coverage costs its drawing nothing more and
// gives a picture no larger than what it draws, mitred corners included.
void CairoCanvas::AddCoverage(const Coverage& coverage) {
  if (coverage.surface == nullptr) return;
  ink_->Add(coverage.x, coverage.y, coverage.x + cairo_image_surface_get_width(coverage.surface),
            coverage.y + cairo_image_surface_get_height(coverage.surface));
}

void CairoCanvas::Fill(Argb color) {
  if (ink_ != nullptr) AddCoverage(CoverageOfPath(cr_, 0));
  if (measureOnly_) {
    cairo_new_path(cr_);
  } else if (keepsShapes_) {
    Paint(CoverageOfPath(cr_, 0), color);
    cairo_new_path(cr_);
  } else {
    SetColor(color);
    cairo_fill(cr_);
  }
}

void CairoCanvas::Stroke(Argb color, float penWidth) {
  if (ink_ != nullptr && penWidth > 0) AddCoverage(CoverageOfPath(cr_, penWidth));
  if (measureOnly_ || penWidth <= 0) {
    cairo_new_path(cr_);
  } else if (keepsShapes_) {
    Paint(CoverageOfPath(cr_, penWidth), color);
    cairo_new_path(cr_);
  } else {
    SetColor(color);
    cairo_set_line_width(cr_, penWidth);
    cairo_stroke(cr_);
  }
}

// The colour through the coverage, under the current compositing.
void CairoCanvas::Paint(const Coverage& coverage, Argb color) {
  if (coverage.surface == nullptr) return;
  cairo_save(cr_);
  cairo_new_path(cr_);
  SetColor(color);
  cairo_mask_surface(cr_, coverage.surface, coverage.x, coverage.y);
  cairo_restore(cr_);
}

// The arc of the ellipse in box, from its centre and back for a pie. An empty box would leave the
// context unable to draw anything more, so it draws nothing.
bool CairoCanvas::EllipsePath(const RectF& box, float startAngle, float sweepAngle, bool pie) {
  if (box.width <= 0 || box.height <= 0) return false;
  const double start = Radians(startAngle);
  const double end = Radians(startAngle + sweepAngle);
  cairo_new_path(cr_);
  cairo_save(cr_);
  cairo_translate(cr_, box.x + box.width / 2.0, box.y + box.height / 2.0);
  cairo_scale(cr_, box.width / 2.0, box.height / 2.0);
  if (pie) cairo_move_to(cr_, 0, 0);
  if (sweepAngle >= 0) {
    cairo_arc(cr_, 0, 0, 1, start, end);
  } else {
    cairo_arc_negative(cr_, 0, 0, 1, start, end);
  }
  if (pie) cairo_close_path(cr_);
  cairo_restore(cr_);
  return true;
}

bool CairoCanvas::PolygonPath(std::span<const PointF> points) {
  if (points.empty()) return false;
  cairo_new_path(cr_);
  for (const PointF& point : points) cairo_line_to(cr_, point.x, point.y);
  cairo_close_path(cr_);
  return true;
}

std::unique_ptr<Canvas> CreatePixelCanvas(uint32_t* pixels, int width, int height, int stride) {
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                                 CAIRO_FORMAT_ARGB32, width, height, stride);
  auto canvas = std::make_unique<CairoCanvas>(surface, width, height);
  cairo_surface_destroy(surface);
  return canvas;
}

}  // namespace virelo
