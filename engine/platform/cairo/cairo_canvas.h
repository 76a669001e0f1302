#pragma once

#include <cairo.h>

#include "engine/platform/canvas.h"

namespace virelo {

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

 private:
  void SetColor(Argb color);
  void Fill(Argb color);
  void Stroke(Argb color, float penWidth);
  bool EllipsePath(const RectF& box, float startAngle, float sweepAngle, bool pie);
  bool PolygonPath(std::span<const PointF> points);

  cairo_t* cr_;
  int width_;
  int height_;
};

}  // namespace virelo
