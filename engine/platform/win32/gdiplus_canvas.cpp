/*
 * Draws shapes, images and text into the caller's pixel memory with the flat GDI+ functions, which
 * need GDI+ to be started already. The constructor wraps the memory in a bitmap and takes a
 * graphics object from it, through which the drawing methods work; if that setup fails, they do
 * nothing. Brushes, pens, fonts and image wrappers live for one call only. A group is fetched as a
 * finished picture and copied over, with the drawing modes changed for the copy and then put back.
 */
#include <windows.h>
#include <gdiplus.h>

#include <vector>

#include "engine/platform/canvas.h"
#include "engine/platform/win32/gdiplus_groups.h"
#include "engine/platform/win32/wide_text.h"

namespace virelo {

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Any installed family, a sans-serif one where there is one: the last resort of a system that
// has neither the family asked for nor the usual generic ones.
GpFontFamily* InstalledFamily() {
  GpFontCollection* installed = nullptr;
  INT count = 0;
  if (GdipNewInstalledFontCollection(&installed) != Ok || GdipGetFontCollectionFamilyCount(installed, &count) != Ok ||
      count <= 0) {
    return nullptr;
  }
  std::vector<GpFontFamily*> families(static_cast<size_t>(count));
  INT found = 0;
  if (GdipGetFontCollectionFamilyList(installed, count, families.data(), &found) != Ok || found <= 0) return nullptr;
  // The first family stands unless a later look at the names finds one containing "Sans", with
  // that capital.
  GpFontFamily* chosen = families[0];
  for (INT i = 0; i < found; ++i) {
    WCHAR name[LF_FACESIZE] = {};
    if (GdipGetFamilyName(families[static_cast<size_t>(i)], name, LANG_NEUTRAL) == Ok &&
        std::wstring_view(name).find(L"Sans") != std::wstring_view::npos) {
      chosen = families[static_cast<size_t>(i)];
      break;
    }
  }
  // DrawText deletes the family it receives, so it gets a clone and not the collection's own
  // entry.
  GpFontFamily* copy = nullptr;
  GdipCloneFontFamily(chosen, &copy);
  return copy;
}

// The family asked for ("Segoe UI") where it is installed, else the generic sans-serif family,
// else any installed one (Wine may have neither of the first two), so text is never left out.
GpFontFamily* FamilyFor(const std::string& family) {
  GpFontFamily* found = nullptr;
  // Each byte becomes one wide character, so the family name is expected in ASCII.
  const std::wstring name(family.begin(), family.end());
  if (GdipCreateFontFamilyFromName(name.c_str(), nullptr, &found) == Ok) return found;
  GpFontFamily* generic = nullptr;
  // The shared generic family is cloned too, so the caller can delete whatever family it gets in
  // the same way.
  if (GdipGetGenericFontFamilySansSerif(&generic) == Ok && GdipCloneFontFamily(generic, &found) == Ok) return found;
  return InstalledFamily();
}

// Drawing on premultiplied ARGB pixels through GDI+; pixel (0, 0) covers (0, 0) to (1, 1).
class GdiplusCanvas final : public Canvas {
 public:
  GdiplusCanvas(uint32_t* pixels, int width, int height, int stride) : width_(width), height_(height) {
    // The bitmap uses the caller's memory without copying it: drawing lands there directly, and
    // the memory must outlive the canvas. The stride counts bytes, not pixels.
    GdipCreateBitmapFromScan0(width, height, stride, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels), &bitmap_);
    if (bitmap_ == nullptr || GdipGetImageGraphicsContext(bitmap_, &graphics_) != Ok) return;
    GdipSetSmoothingMode(graphics_, SmoothingModeAntiAlias);
    // Puts whole coordinates on pixel edges: a box at x 2 with width 3 fills columns 2, 3 and 4
    // fully, with no half-covered columns at its sides.
    GdipSetPixelOffsetMode(graphics_, PixelOffsetModeHalf);
    // Grey smoothing suits transparent pixels; ClearType needs an opaque background for its
    // coloured edges.
    GdipSetTextRenderingHint(graphics_, TextRenderingHintAntiAliasGridFit);
    GdipSetInterpolationMode(graphics_, InterpolationModeHighQualityBicubic);
    GdipSetCompositingQuality(graphics_, CompositingQualityHighQuality);
  }
  ~GdiplusCanvas() override {
    // The graphics object draws on the bitmap, so it has to go first.
    if (graphics_ != nullptr) GdipDeleteGraphics(graphics_);
    if (bitmap_ != nullptr) GdipDisposeImage(bitmap_);
  }

  void Clear() override {
    // Colour 0 is fully transparent, and clearing replaces the pixels whatever the compositing
    // mode.
    if (graphics_ != nullptr) GdipGraphicsClear(graphics_, 0);
  }
  void SetCompositing(Compositing mode) override {
    if (graphics_ != nullptr) {
      // SourceCopy overwrites the pixels, alpha included, so a transparent colour can cut a hole;
      // SourceOver blends with what is there.
      GdipSetCompositingMode(graphics_, mode == Compositing::SourceCopy ? CompositingModeSourceCopy
                                                                        : CompositingModeSourceOver);
    }
  }
  void FillPie(const RectF& box, float startAngle, float sweepAngle, Argb color) override {
    if (!Usable(box)) return;
    Brush brush(color);
    // GDI+ takes angles in degrees, clockwise from the positive x axis: start 270 and sweep 90
    // fill the upper right quarter.
    GdipFillPie(graphics_, brush.get, box.x, box.y, box.width, box.height, startAngle, sweepAngle);
  }
  void DrawPie(const RectF& box, float startAngle, float sweepAngle, Argb color, float penWidth) override {
    if (!Usable(box)) return;
    Pen pen(color, penWidth);
    GdipDrawPie(graphics_, pen.get, box.x, box.y, box.width, box.height, startAngle, sweepAngle);
  }
  void DrawArc(const RectF& box, float startAngle, float sweepAngle, Argb color, float penWidth) override {
    if (!Usable(box)) return;
    Pen pen(color, penWidth);
    GdipDrawArc(graphics_, pen.get, box.x, box.y, box.width, box.height, startAngle, sweepAngle);
  }
  void FillEllipse(const RectF& box, Argb color) override {
    if (!Usable(box)) return;
    Brush brush(color);
    GdipFillEllipse(graphics_, brush.get, box.x, box.y, box.width, box.height);
  }
  void DrawEllipse(const RectF& box, Argb color, float penWidth) override {
    if (!Usable(box)) return;
    Pen pen(color, penWidth);
    GdipDrawEllipse(graphics_, pen.get, box.x, box.y, box.width, box.height);
  }
  void FillRectangle(const RectF& box, Argb color) override {
    if (graphics_ == nullptr) return;
    Brush brush(color);
    GdipFillRectangle(graphics_, brush.get, box.x, box.y, box.width, box.height);
  }
  void DrawRectangle(const RectF& box, Argb color, float penWidth) override {
    if (graphics_ == nullptr) return;
    Pen pen(color, penWidth);
    GdipDrawRectangle(graphics_, pen.get, box.x, box.y, box.width, box.height);
  }
  void FillPolygon(std::span<const PointF> points, Argb color) override {
    if (graphics_ == nullptr || points.empty()) return;
    Brush brush(color);
    const std::vector<GpPointF> corners = Corners(points);
    // GDI+ joins the last corner to the first. With the alternate rule, an area that the outline
    // encloses twice stays empty.
    GdipFillPolygon(graphics_, brush.get, corners.data(), static_cast<INT>(corners.size()), FillModeAlternate);
  }
  void DrawPolygon(std::span<const PointF> points, Argb color, float penWidth) override {
    if (graphics_ == nullptr || points.empty()) return;
    Pen pen(color, penWidth);
    const std::vector<GpPointF> corners = Corners(points);
    GdipDrawPolygon(graphics_, pen.get, corners.data(), static_cast<INT>(corners.size()));
  }
  void DrawImage(const Image& image, const RectF& box, float alpha) override {
    // The pixel count must match exactly, because GDI+ reads width times height pixels straight
    // from the vector and would run past the end of a shorter one.
    if (graphics_ == nullptr || image.width <= 0 || image.height <= 0 || box.width <= 0 || box.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
      return;
    }
    GpBitmap* source = nullptr;
    // The cast drops const only to fit the signature; the bitmap serves purely as a source. Rows
    // are packed, hence 4 bytes times the width.
    GdipCreateBitmapFromScan0(image.width, image.height, image.width * 4, PixelFormat32bppPARGB,
                              reinterpret_cast<BYTE*>(const_cast<uint32_t*>(image.pixels.data())), &source);
    if (source == nullptr) return;
    GpImageAttributes* attributes = nullptr;
    GdipCreateImageAttributes(&attributes);
    // The colour rows leave red, green and blue as they are, and the fourth scales opacity: alpha
    // 0.5 turns a pixel's alpha of 200 into 100.
    ColorMatrix matrix = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, alpha, 0}, {0, 0, 0, 0, 1}}};
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, TRUE, &matrix, nullptr,
                                      ColorMatrixFlagsDefault);
    // Edge pixels reach the box's edge instead of fading out beyond the image.
    GdipSetImageAttributesWrapMode(attributes, WrapModeTileFlipXY, 0, FALSE);
    GdipDrawImageRectRect(graphics_, source, box.x, box.y, box.width, box.height, 0, 0,
                          static_cast<REAL>(image.width), static_cast<REAL>(image.height), UnitPixel, attributes,
                          nullptr, nullptr);
    GdipDisposeImageAttributes(attributes);
    // Frees the wrapper only; the pixels still belong to image.
    GdipDisposeImage(source);
  }
  void DrawText(std::u16string_view text, const Font& font, const RectF& box, Argb color) override {
    if (graphics_ == nullptr || text.empty() || font.pixelSize <= 0) return;
    GpFontFamily* family = FamilyFor(font.family);
    if (family == nullptr) return;
    GpFont* gpFont = nullptr;
    // UnitPixel keeps the size independent of the bitmap's resolution. If the family lacks the
    // wanted style, no font is made and the text is skipped.
    GdipCreateFont(family, font.pixelSize, font.bold ? FontStyleBold : FontStyleRegular, UnitPixel, &gpFont);
    GpStringFormat* format = nullptr;
    GdipCreateStringFormat(0, LANG_NEUTRAL, &format);
    if (gpFont != nullptr && format != nullptr) {
      // The two alignments centre the text across and down the box; without format flags, long
      // text wraps at the box's width.
      GdipSetStringFormatAlign(format, StringAlignmentCenter);
      GdipSetStringFormatLineAlign(format, StringAlignmentCenter);
      Brush brush(color);
      const std::wstring wide = Wide(text);
      const GpRectF layout{box.x, box.y, box.width, box.height};
      GdipDrawString(graphics_, wide.c_str(), static_cast<INT>(wide.size()), gpFont, &layout, format, brush.get);
    }
    if (format != nullptr) GdipDeleteStringFormat(format);
    if (gpFont != nullptr) GdipDeleteFont(gpFont);
    GdipDeleteFontFamily(family);
  }
  void DrawGroup(std::string_view key, const std::function<void(Canvas&)>& draw) override {
    if (graphics_ == nullptr) return;
    // The bitmap is only borrowed here and is not disposed of after drawing.
    const GdiplusGroupPicture picture = PictureOfGdiplusGroup(key, width_, height_, draw);
    if (picture.bitmap == nullptr) return;
    UINT width = 0, height = 0;
    GdipGetImageWidth(picture.bitmap, &width);
    GdipGetImageHeight(picture.bitmap, &height);
    CompositingMode mode = CompositingModeSourceOver;
    GdipGetCompositingMode(graphics_, &mode);
    // Under SourceCopy the picture's transparent pixels would erase what lies beneath, so the copy
    // always blends; the caller's mode returns at the end.
    GdipSetCompositingMode(graphics_, CompositingModeSourceOver);
    // One pixel of the picture on one pixel of the canvas: no scaling, no filtering.
    GdipSetInterpolationMode(graphics_, InterpolationModeNearestNeighbor);
    GdipSetPixelOffsetMode(graphics_, PixelOffsetModeNone);
    GdipDrawImageRectI(graphics_, picture.bitmap, picture.x, picture.y, static_cast<INT>(width), static_cast<INT>(height));
    // These two values repeat the constructor's settings and must change along with them, or later
    // drawing would differ after a group.
    GdipSetPixelOffsetMode(graphics_, PixelOffsetModeHalf);
    GdipSetInterpolationMode(graphics_, InterpolationModeHighQualityBicubic);
    GdipSetCompositingMode(graphics_, mode);
  }

 private:
  // Brush and Pen free their GDI+ object at the end of the drawing call that made it.
  struct Brush {
    GpSolidFill* get = nullptr;
    explicit Brush(Argb color) { GdipCreateSolidFill(color, &get); }
    ~Brush() {
      if (get != nullptr) GdipDeleteBrush(get);
    }
  };
  struct Pen {
    GpPen* get = nullptr;
    Pen(Argb color, float width) { GdipCreatePen1(color, width, UnitPixel, &get); }
    ~Pen() {
      if (get != nullptr) GdipDeletePen(get);
    }
  };

  // The size tests also turn away NaN, since it compares false.
  bool Usable(const RectF& box) const { return graphics_ != nullptr && box.width > 0 && box.height > 0; }
  static std::vector<GpPointF> Corners(std::span<const PointF> points) {
    std::vector<GpPointF> corners;
    corners.reserve(points.size());
    for (const PointF& point : points) corners.push_back({point.x, point.y});
    return corners;
  }

  int width_;
  int height_;
  // Both are owned and stay null where setup failed, which the destructor and the drawing methods
  // check.
  GpBitmap* bitmap_ = nullptr;
  GpGraphics* graphics_ = nullptr;
};

}  // namespace

// A failed GDI+ setup does not show in the result: the canvas is still returned, but draws
// nothing.
std::unique_ptr<Canvas> CreatePixelCanvas(uint32_t* pixels, int width, int height, int stride) {
  return std::make_unique<GdiplusCanvas>(pixels, width, height, stride);
}

}  // namespace virelo
