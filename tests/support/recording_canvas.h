#pragma once

#include <string>
#include <vector>

#include "engine/platform/canvas.h"

namespace virelo::test {

// One canvas call with its arguments; fields a call does not take keep their defaults.
struct CanvasCall {
  std::string what;  // the Canvas member's name
  RectF box;
  float startAngle = 0;
  float sweepAngle = 0;
  Argb color = 0;
  float penWidth = 0;
  std::vector<PointF> points;
  const Image* image = nullptr;
  float alpha = 0;
  std::u16string text;
  Font font;
  Compositing compositing = Compositing::SourceOver;
  std::string key;
};

// Draws nothing and keeps every call, in order, so that tests can check the geometry exactly.
class RecordingCanvas final : public Canvas {
 public:
  const std::vector<CanvasCall>& calls() const { return calls_; }
  // The calls with that name, in order.
  std::vector<CanvasCall> CallsOf(const std::string& what) const;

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
  // Recorded as a "DrawGroup" call holding the key, the group's own calls and an "EndGroup".
  void DrawGroup(std::string_view key, const std::function<void(Canvas&)>& draw) override;

 private:
  CanvasCall& Add(const std::string& what);
  std::vector<CanvasCall> calls_;
};

}  // namespace virelo::test
