#pragma once

#include <cairo.h>

#include "engine/platform/canvas.h"

namespace virelo {

struct Coverage;

// A rectangle around every pixel a canvas has drawn on (device pixels; empty when left > right).
struct InkBounds {
  double left = 1e30, top = 1e30, right = -1e30, bottom = -1e30;
  // Everything was drawn source-over: nothing cleared, copied or grouped.
  bool overOnly = true;
  void Add(double x1, double y1, double x2, double y2);
};

class CairoCanvas final : public Canvas {
 public:
  // Draws on target, an image or a recording surface of width x height, which it keeps alive.
  CairoCanvas(cairo_surface_t* target, int width, int height);
  ~CairoCanvas() override;
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  void Clear() override;
  void SetCompositing(Compositing mode) override;
  void FillPie(const RectF& box, float startAngle, float sweepAngle, Argb color) override;
  void DrawPie(const RectF& box, float startAngle, float sweepAngle, Argb color, float penWidth) override;
  void DrawArc(const RectF& box, float startAngle, float sweepAngle, Argb color, float penWidth) override;
  void FillEllipse(const RectF& box, Argb color) override;
  void DrawEllipse(const RectF& box, Argb color, float penWidth) override;
  void FillRectangle(const RectF& box, Argb color) override;
  void DrawRectangle(const RectF& box, Argb color, float penWidth) override;
  void FillPolygon(std::span<const PointF> points, Argb color) override;
  void DrawPolygon(std::span<const PointF> points, Argb color, float penWidth) override;
  void DrawImage(const Image& image, const RectF& box, float alpha) override;
  void DrawText(std::u16string_view text, const Font& font, const RectF& box, Argb color) override;
  void DrawGroup(std::string_view key, const std::function<void(Canvas&)>& draw) override;
  // From now on every drawing call widens bounds (a little more than it draws, never less); with
  // measureOnly nothing is drawn at all.
  void TrackInk(InkBounds* bounds, bool measureOnly) {
    ink_ = bounds;
    measureOnly_ = measureOnly;
  }
  // Shapes and scaled images are kept and composed again, as a picture drawn to be kept repeats
  // them; other drawing would only fill the stores.
  void KeepShapes() { keepsShapes_ = true; }

 private:
  void DrawGroupInPlace(const std::function<void(Canvas&)>& draw);
  void NotOverOnly() {
    if (ink_ != nullptr) ink_->overOnly = false;
  }
  void AddBox(const RectF& box);
  void SetColor(Argb color);
  void Fill(Argb color);
  void Stroke(Argb color, float penWidth);
  void Paint(const Coverage& coverage, Argb color);
  void AddCoverage(const Coverage& coverage);
  bool EllipsePath(const RectF& box, float startAngle, float sweepAngle, bool pie);
  bool PolygonPath(std::span<const PointF> points);

  cairo_t* cr_;
  int width_;
  int height_;
  InkBounds* ink_ = nullptr;
  bool measureOnly_ = false;
  bool keepsShapes_ = false;
};

}  // namespace virelo
