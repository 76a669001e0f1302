/*
 * Renders the current wheel from the engine's state and hands the picture to the wheel window.
 * Painting goes from back to front: segments, their icons and labels, the erased hole, the paging
 * marks and name, and the cursor on top. All but the hole and the cursor are drawn as groups under
 * a key built from their inputs, so a new input to a group's drawing must go into its key too. The
 * hover and dwell values are only read here.
 */
#include "engine/wheel/wheel_drawing.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/core/overlay_colors.h"
#include "engine/platform/window_pixels.h"
#include "engine/wheel/segment_icon.h"
#include "engine/wheel/wheel_geometry.h"
#include "engine/wheel/wheel_view.h"

namespace virelo {

namespace {

constexpr char kFontFamily[] = "Segoe UI";
constexpr float kShadowOffset = 1.5f;
// A dimmed icon keeps this share of its alpha.
constexpr float kDimmedIconAlpha = 135.0f / 255.0f;

RectF Moved(RectF box, float dx, float dy) { return {box.x + dx, box.y + dy, box.width, box.height}; }

void DrawShadowedText(Canvas& canvas, const std::u16string& text, const Font& font, const RectF& box, Argb color,
                      Argb shadow) {
  // The shadow goes first, 1.5 px right and down, so the text covers it where they overlap.
  canvas.DrawText(text, font, Moved(box, kShadowOffset, kShadowOffset), shadow);
  canvas.DrawText(text, font, box, color);
}

void DrawLabel(Canvas& canvas, const std::u16string& text, const Font& font, const RectF& box, bool highlighted) {
  DrawShadowedText(canvas, text, font, box, White(highlighted ? 255 : 215), Black(highlighted ? 200 : 120));
}

// The texts in the hole stand over whatever the desktop shows there, light or dark, so they get
// the shadow of a segment's name too.
void DrawCentreText(Canvas& canvas, const std::u16string& text, const Font& font, const RectF& box, Argb color) {
  DrawShadowedText(canvas, text, font, box, color, Black(120));
}

// A group's key names everything its drawing depends on; texts go in whole, after their lengths.
std::string GroupKey(const char* kind, std::initializer_list<long long> numbers,
                     std::initializer_list<std::u16string_view> texts = {}) {
  std::string key = kind;
  for (const long long number : numbers) key += ' ' + std::to_string(number);
  // The lengths keep the borders between texts distinct: "ab", "c" gives 2:ab 1:c, while "a", "bc"
  // gives 1:a 2:bc. The UTF-16 units go in as raw bytes.
  for (const std::u16string_view text : texts) {
    key += ' ' + std::to_string(text.size()) + ':';
    key.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  }
  return key;
}

void DrawSegments(Canvas& canvas, const Wheel& wheel, const EngineSettings& settings, int highlighted) {
  const int n = static_cast<int>(wheel.actions.size());
  for (int i = 0; i < n; ++i) {
    const Action& action = wheel.actions[i];
    const bool lit = i == highlighted;
    // An action's own colour wins over the one in the settings; either is drawn at alpha 255 when
    // lit and 135 otherwise.
    const Argb fill = FromBgr(action.hasColor ? action.color : settings.segmentColor, lit ? 255 : 135);
    const Argb outline = White(lit ? 255 : 180);
    canvas.DrawGroup(GroupKey("segment", {i, n, fill, outline}), [&](Canvas& group) {
      const float start = SegmentStartAngle(i, n);
      group.FillPie(kRingBox, start, SegmentSweep(n), fill);
      group.DrawPie(kRingBox, start, SegmentSweep(n), outline, 2.5f);
    });
  }
}

void DrawSegmentContents(Canvas& canvas, const Wheel& wheel, int highlighted) {
  const int n = static_cast<int>(wheel.actions.size());
  const Font labelFont{kFontFamily, n <= 8 ? 19.0f : 16.0f, true};
  const Font captionFont{kFontFamily, 14, true};
  for (int i = 0; i < n; ++i) {
    const Action& action = wheel.actions[i];
    const bool lit = i == highlighted;
    const PointF anchor = SegmentAnchor(i, n);
    // The first call for an icon loads its file. The pointer stays valid when the cache grows,
    // because each image is held by its own unique_ptr.
    const Image* icon = GetSegmentIcon(action.icon);
    std::u16string label = action.name;
    // A segment with neither picture nor name shows its number counted from 1. This also covers an
    // icon that failed to load.
    if (icon == nullptr && label.empty()) {
      const std::string number = std::to_string(i + 1);
      label.assign(number.begin(), number.end());
    }
    // An icon string stands for one image for the whole process.
    const std::u16string_view iconKey = icon != nullptr ? std::u16string_view(action.icon) : u"";
    canvas.DrawGroup(GroupKey("content", {i, n, lit, icon != nullptr}, {iconKey, label}), [&](Canvas& group) {
      if (icon != nullptr) {
        // With a caption the icon moves up 11 px: it then spans anchor.y - 32 to anchor.y + 10,
        // and the caption box starts at anchor.y + 11.
        const float iconY = label.empty() ? anchor.y : anchor.y - 11;
        const RectF iconBox{anchor.x - kIconSize / 2, iconY - kIconSize / 2, kIconSize, kIconSize};
        group.DrawImage(*icon, iconBox, lit ? 1.0f : kDimmedIconAlpha);
        if (!label.empty()) DrawLabel(group, label, captionFont, {anchor.x - 62, anchor.y + 11, 124, 34}, lit);
      } else {
        DrawLabel(group, label, labelFont, {anchor.x - 62, anchor.y - 34, 124, 68}, lit);
      }
    });
  }
}

// What the segments and labels put into the hole is erased, so the hole shows what lies behind.
void ClearHole(Canvas& canvas) {
  // Colour 0 is fully transparent, and blending it over the picture would change nothing, so the
  // fill has to replace the pixels. Blending is restored for what is drawn afterwards.
  canvas.SetCompositing(Compositing::SourceCopy);
  canvas.FillEllipse(kHoleBox, 0);
  canvas.SetCompositing(Compositing::SourceOver);
}

void DrawPaging(Canvas& canvas, const EngineState& engine) {
  // currentWheel counts from 0, so the second of three wheels shows as 2/3.
  const int page = engine.wheelView.currentWheel + 1;
  const auto pages = static_cast<long long>(engine.wheels.size());
  const uint32_t color = engine.settings.segmentColor;
  const int highlighted = engine.wheelView.hoverArrow;
  canvas.DrawGroup(GroupKey("paging", {page, pages, color, highlighted}), [&](Canvas& group) {
    const std::string text = std::to_string(page) + "/" + std::to_string(pages);
    DrawCentreText(group, std::u16string(text.begin(), text.end()), {kFontFamily, 15, true}, kPageIndicatorBox,
                   White(235));
    for (int arrow = 0; arrow < 2; ++arrow) {
      const bool lit = arrow == highlighted;
      const RectF box = ArrowBox(arrow);
      group.FillRectangle(box, FromBgr(color, lit ? 255 : 135));
      group.DrawRectangle(box, White(lit ? 255 : 180), 2);
      // The left box starts at 10, so middle is 32 and the tip lies at (22, 230), level with the
      // wheel's centre; the right arrow's tip is at (566, 230).
      const float middle = box.x + 22;
      const PointF left[] = {{middle + 8, 214}, {middle + 8, 246}, {middle - 10, 230}};
      const PointF right[] = {{middle - 8, 214}, {middle - 8, 246}, {middle + 10, 230}};
      group.FillPolygon(arrow == 0 ? left : right, White(lit ? 255 : 220));
    }
  });
}

void DrawWheelName(Canvas& canvas, const std::u16string& name) {
  canvas.DrawGroup(GroupKey("name", {}, {name}), [&](Canvas& group) {
    DrawCentreText(group, name, {kFontFamily, 13, false}, kWheelNameBox, White(215));
  });
}

void DrawCursorAndDwell(Canvas& canvas, const WheelView& view) {
  const float x = static_cast<float>(view.cursorX);
  const float y = static_cast<float>(view.cursorY);
  const PointF pointer[] = {{x, y},           {x, y + 23},     {x + 5.5f, y + 18.5f}, {x + 9.5f, y + 27},
                            {x + 13, y + 25.5f}, {x + 9, y + 17}, {x + 16, y + 17}};
  canvas.FillPolygon(pointer, White(255));
  canvas.DrawPolygon(pointer, Black(255), 1.5f);
  // The ring stays hidden for the first 3 percent of a dwell, which is 30 ms of a 1000 ms one.
  if (view.dwellProgress > 0.03f) {
    const RectF ring{x - 17, y - 17, 34, 34};
    canvas.DrawEllipse(ring, White(90), 3.5f);
    // The arc starts at twelve o'clock, and progress 0.25 sweeps 90 degrees. The cap holds it to
    // one full turn.
    canvas.DrawArc(ring, -90, std::min(view.dwellProgress, 1.0f) * 360, White(235), 3.5f);
  }
}

}  // namespace

void RenderWheel(Canvas& canvas) {
  const EngineState& engine = Engine();
  const WheelView& view = engine.wheelView;
  canvas.Clear();
  // The canvas is already cleared, so an index outside the list or a wheel without actions leaves
  // an empty picture.
  if (view.currentWheel < 0 || view.currentWheel >= static_cast<int>(engine.wheels.size())) return;
  const Wheel& wheel = engine.wheels[view.currentWheel];
  if (wheel.actions.empty()) return;

  DrawSegments(canvas, wheel, engine.settings, view.hoverSegment);
  DrawSegmentContents(canvas, wheel, view.hoverSegment);
  // Must come after the segments and labels but before the page number and name, which lie inside
  // the hole and would be erased with it.
  ClearHole(canvas);
  if (engine.wheels.size() > 1) DrawPaging(canvas, engine);
  if (!wheel.name.empty()) DrawWheelName(canvas, wheel.name);
  DrawCursorAndDwell(canvas, view);
}

void WarmWheelDrawing() {
  const WindowPixels target = AcquireWindowPixels(EngineWindow::Wheel, kWheelWidth, kWheelHeight);
  if (target.pixels != nullptr) RenderWheel(*CreatePixelCanvas(target.pixels, target.width, target.height, target.stride));
}

void DrawWheel() {
  const WindowPixels target = AcquireWindowPixels(EngineWindow::Wheel, kWheelWidth, kWheelHeight);
  if (target.pixels == nullptr) return;
  RenderWheel(*CreatePixelCanvas(target.pixels, target.width, target.height, target.stride));
  PresentWindowPixels(EngineWindow::Wheel);
}

}  // namespace virelo
