#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace virelo {

// 0xAARRGGBB, not premultiplied.
using Argb = uint32_t;

struct PointF {
  float x = 0;
  float y = 0;
};

struct RectF {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// A decoded picture: premultiplied 0xAARRGGBB pixels, top-down, width * height of them.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

struct Font {
  std::string family;
  float pixelSize = 0;
  bool bold = false;
};

enum class Compositing { SourceOver, SourceCopy };

// Anti-aliased drawing on a picture with per-pixel alpha; pixel (0, 0) covers the square from
// (0, 0) to (1, 1). Angles are degrees clockwise from the positive x axis, as y points down; an
// ellipse, pie or arc is the one inscribed in the box given. Pens are centred on the outline.
class Canvas {
 public:
  virtual ~Canvas() = default;

  // Every pixel fully transparent.
  virtual void Clear() = 0;
  // SourceCopy replaces what lies under a shape instead of blending over it.
  virtual void SetCompositing(Compositing mode) = 0;

  virtual void FillPie(const RectF& box, float startAngle, float sweepAngle, Argb color) = 0;
  // The arc and both radii.
  virtual void DrawPie(const RectF& box, float startAngle, float sweepAngle, Argb color, float penWidth) = 0;
  virtual void DrawArc(const RectF& box, float startAngle, float sweepAngle, Argb color, float penWidth) = 0;
  virtual void FillEllipse(const RectF& box, Argb color) = 0;
  virtual void DrawEllipse(const RectF& box, Argb color, float penWidth) = 0;
  virtual void FillRectangle(const RectF& box, Argb color) = 0;
  virtual void DrawRectangle(const RectF& box, Argb color, float penWidth) = 0;
  // Closed polygons; a fill covers what the even-odd rule puts inside.
  virtual void FillPolygon(std::span<const PointF> points, Argb color) = 0;
  virtual void DrawPolygon(std::span<const PointF> points, Argb color, float penWidth) = 0;
  // The whole image scaled into box, its alpha multiplied by alpha (0 to 1).
  virtual void DrawImage(const Image& image, const RectF& box, float alpha) = 0;
  // Wrapped to the box's width, centred both ways in it and clipped to it. A family the system
  // lacks is replaced by a similar one, so text is never left out.
  virtual void DrawText(std::u16string_view text, const Font& font, const RectF& box, Argb color) = 0;
  // Draws what draw puts on a transparent canvas of its own, then composes that over this one
  // (source-over, whatever the compositing mode). Equal keys must mean equal drawings: the
  // picture of an earlier group with the same key may be composed again instead, which gives
  // exactly the same pixels.
  virtual void DrawGroup(std::string_view key, const std::function<void(Canvas&)>& draw) = 0;
};

// A canvas on width x height premultiplied ARGB pixels, top-down, stride bytes per row; the
// memory is the caller's and must outlive the canvas.
std::unique_ptr<Canvas> CreatePixelCanvas(uint32_t* pixels, int width, int height, int stride);

}  // namespace virelo
