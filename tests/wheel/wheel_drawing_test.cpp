// The wheel's geometry, colours, fonts and drawing order, read from the calls it makes.
#include "engine/wheel/wheel_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/wheel/wheel_geometry.h"
#include "tests/support/images.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using test::CanvasCall;

// Fills the shared engine state with wheels, renders one frame onto a canvas that records calls
// instead of painting, and compares the recorded boxes, angles, colours and texts with expected
// numbers. A test first sets up its wheels, which also resets the wheel view, then changes single
// fields, then renders; changes made before the setup would be lost. Calls are picked out by name
// or by the drawing group they fall in, so a test can look at one segment alone. The coordinates
// are the wheel's own pixels, with the centre at (294, 230) and y growing downwards.
constexpr Argb kSegmentBlue = 0x873498DB;  // the default segmentColor 0xDB9834 at alpha 135

struct Group {
  // The whole key given to DrawGroup: the kind, a space, then whatever tells this group from
  // others.
  std::string key;
  // What was recorded between DrawGroup and EndGroup, without those two calls themselves.
  std::vector<CanvasCall> calls;
};

// Gives each test its own folder for icon files and helpers that write to the global engine state.
// Settings such as the segment colour are not reset by UseWheels.
class WheelDrawingTest : public ::testing::Test {
 protected:
  // The folder member is constructed before this body runs, so its path is ready here. Icons are
  // named relative to this folder.
  WheelDrawingTest() { Engine().configFolder = FromUtf8(folder_.path()); }

  // Wheels of the given function names; the first wheel is current and nothing is highlighted.
  static void UseWheels(const std::vector<std::vector<std::u16string>>& names) {
    EngineState& engine = Engine();
    engine.wheels.clear();
    for (const auto& wheelNames : names) {
      Wheel wheel;
      for (const std::u16string& name : wheelNames) {
        wheel.actions.emplace_back();
        // Only the name is set; icon and colour keep the defaults of a new action until a test
        // changes them through Function().
        wheel.actions.back().name = name;
      }
      engine.wheels.push_back(wheel);
    }
    // A neutral view: the cursor rests on the centre, no segment or arrow is lit (-1), and zero
    // progress keeps the dwell ring out of the recorded calls.
    engine.wheelView.currentWheel = 0;
    engine.wheelView.hoverSegment = -1;
    engine.wheelView.hoverArrow = -1;
    engine.wheelView.cursorX = 294;
    engine.wheelView.cursorY = 230;
    engine.wheelView.dwellProgress = 0;
  }
  // Builds one wheel named F1, F2 and so on. No name is empty, so each segment draws a text label.
  static void UseFunctions(int count) {
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) names.push_back(u"F" + FromUtf8(std::to_string(i + 1)));
    UseWheels({names});
  }
  // Refers into the first wheel's actions, so the reference dies with the next UseWheels, which
  // clears the wheels.
  static Action& Function(int i) { return Engine().wheels[0].actions[static_cast<size_t>(i)]; }

  // Writes a 16 x 16 opaque green image and returns the bare file name, ready to be stored as an
  // action's icon.
  std::string WriteIcon(const std::string& name) {
    test::WriteSolidPng(folder_.path() + "/" + name, 16, 16, 0xFF00FF00);
    return name;
  }

  // Starts from an empty canvas, so the result holds the calls of exactly one frame.
  static test::RecordingCanvas Render() {
    test::RecordingCanvas canvas;
    RenderWheel(canvas);
    return canvas;
  }
  // The top-level groups of kind ("segment", "content", ...) with the calls each made.
  static std::vector<Group> Groups(const test::RecordingCanvas& canvas, const std::string& kind) {
    std::vector<Group> groups;
    bool inside = false;
    for (const CanvasCall& call : canvas.calls()) {
      if (call.what == "DrawGroup") {
        // Matching at position 0 with the space included accepts only the whole kind, so a kind
        // that merely begins with the same letters is not taken.
        inside = call.key.rfind(kind + " ", 0) == 0;
        if (inside) groups.push_back({call.key, {}});
      } else if (call.what == "EndGroup") {
        // Groups are treated as flat: no depth is counted, so the first EndGroup closes the
        // current one.
        inside = false;
      } else if (inside) {
        // Reached only after a matching DrawGroup has pushed an entry, so back() always exists.
        groups.back().calls.push_back(call);
      }
    }
    return groups;
  }
  // The texts a group drew, in order.
  static std::vector<CanvasCall> TextsOf(const Group& group) {
    std::vector<CanvasCall> texts;
    for (const CanvasCall& call : group.calls) {
      if (call.what == "DrawText") texts.push_back(call);
    }
    return texts;
  }

  test::TempFolder folder_;
};

// Compares with a small tolerance because anchors come from sines and cosines in floating point.
// The four checks do not stop each other, so a misplaced box reports every wrong side.
void ExpectBox(const RectF& box, const RectF& expected, const std::string& what) {
  EXPECT_NEAR(box.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(box.y, expected.y, 1e-3) << what;
  EXPECT_NEAR(box.width, expected.width, 1e-3) << what;
  EXPECT_NEAR(box.height, expected.height, 1e-3) << what;
}

// A label, shadow first: the shadow box is moved by (1.5, 1.5).
void ExpectLabel(const std::vector<CanvasCall>& texts, const std::u16string& text, const RectF& box, float size,
                 bool lit) {
  // Guards the two indexed reads below. A failure leaves only this helper; the calling test
  // carries on.
  ASSERT_EQ(texts.size(), 2u) << ToUtf8(text);
  const CanvasCall& shadow = texts[0];
  const CanvasCall& label = texts[1];
  for (const CanvasCall* call : {&shadow, &label}) {
    EXPECT_EQ(call->text, text);
    EXPECT_EQ(call->font.family, "Segoe UI");
    EXPECT_EQ(call->font.pixelSize, size);
    EXPECT_TRUE(call->font.bold);
  }
  ExpectBox(shadow.box, {box.x + 1.5f, box.y + 1.5f, box.width, box.height}, "shadow of " + ToUtf8(text));
  ExpectBox(label.box, box, ToUtf8(text));
  // Lighting a label raises both opacities: the shadow goes from 120 to 200 and the text from 215
  // to 255.
  EXPECT_EQ(shadow.color, lit ? 0xC8000000 : 0x78000000);
  EXPECT_EQ(label.color, lit ? 0xFFFFFFFF : 0xD7FFFFFF);
}

TEST_F(WheelDrawingTest, OneFunctionIsAFullDiscLabelledStraightBelowTheCentre) {
  UseWheels({{u"Jedyna"}});
  const test::RecordingCanvas canvas = Render();
  const std::vector<CanvasCall> fills = canvas.CallsOf("FillPie");
  const std::vector<CanvasCall> outlines = canvas.CallsOf("DrawPie");
  ASSERT_EQ(fills.size(), 1u);
  ASSERT_EQ(outlines.size(), 1u);
  // The box spans 70 to 518 and 6 to 454, which is a radius of 224 around (294, 230).
  ExpectBox(fills[0].box, {70, 6, 448, 448}, "ring");
  EXPECT_EQ(fills[0].startAngle, -90);
  EXPECT_EQ(fills[0].sweepAngle, 360);
  EXPECT_EQ(fills[0].color, kSegmentBlue);
  ExpectBox(outlines[0].box, {70, 6, 448, 448}, "outline");
  EXPECT_EQ(outlines[0].sweepAngle, 360);
  EXPECT_EQ(outlines[0].color, 0xB4FFFFFFu);
  EXPECT_EQ(outlines[0].penWidth, 2.5f);
  // The only segment starts at -90 and sweeps 360, so its bisector is at 90 degrees, straight
  // down. The anchor lies 145 from the centre, at y = 230 + 145 = 375, and the 124 x 68 text box
  // is centred on it.
  ExpectLabel(canvas.CallsOf("DrawText"), u"Jedyna", {294 - 62, 375 - 34, 124, 68}, 19, false);
}

TEST_F(WheelDrawingTest, TwoFunctionsAreTheRightAndTheLeftHalf) {
  UseWheels({{u"Prawa", u"Lewa"}});
  const test::RecordingCanvas canvas = Render();
  const std::vector<CanvasCall> fills = canvas.CallsOf("FillPie");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].startAngle, -90);
  EXPECT_EQ(fills[0].sweepAngle, 180);
  EXPECT_EQ(fills[1].startAngle, 90);
  EXPECT_EQ(fills[1].sweepAngle, 180);
  const std::vector<Group> contents = Groups(canvas, "content");
  ASSERT_EQ(contents.size(), 2u);
  // The bisectors are at 0 and 180 degrees, so the anchors are at x = 294 + 145 = 439 and 294 -
  // 145 = 149, level with the centre.
  ExpectLabel(TextsOf(contents[0]), u"Prawa", {439 - 62, 230 - 34, 124, 68}, 19, false);
  ExpectLabel(TextsOf(contents[1]), u"Lewa", {149 - 62, 230 - 34, 124, 68}, 19, false);
}

TEST_F(WheelDrawingTest, SegmentsFollowEachOtherClockwiseFromTwelveOClock) {
  UseFunctions(24);
  const std::vector<CanvasCall> fills = Render().CallsOf("FillPie");
  ASSERT_EQ(fills.size(), 24u);
  for (int i = 0; i < 24; ++i) {
    // Angle 0 is three o'clock, hence the -90. With 24 functions a segment takes 360 / 24 = 15
    // degrees, so segment 6 starts at 6 * 15 - 90 = 0.
    EXPECT_FLOAT_EQ(fills[i].startAngle, i * 15.0f - 90) << i;
    EXPECT_FLOAT_EQ(fills[i].sweepAngle, 15) << i;
  }
  // Segment 6's bisector points at 15 * 6.5 - 90 = 7.5 degrees below three o'clock.
  const PointF anchor = SegmentAnchor(6, 24);
  // Worked out here from the angle rather than taken from the drawing, which gives the other tests
  // a checked SegmentAnchor to measure from.
  EXPECT_NEAR(anchor.x, 294 + 145 * std::cos(7.5 * std::numbers::pi / 180), 1e-3);
  EXPECT_NEAR(anchor.y, 230 + 145 * std::sin(7.5 * std::numbers::pi / 180), 1e-3);
}

TEST_F(WheelDrawingTest, NineFunctionsSwitchTheLabelFontTo16Pixels) {
  // The pairs 8 and 9 pin the exact step; 1 and 24 show that the size stays the same on either
  // side of it.
  for (const auto& [functions, size] : {std::pair{1, 19.0f}, {8, 19.0f}, {9, 16.0f}, {24, 16.0f}}) {
    UseFunctions(functions);
    const std::vector<CanvasCall> texts = Render().CallsOf("DrawText");
    // Each label is drawn twice, shadow and text, so 9 functions give 18 calls. The count also
    // keeps the loop below from passing on an empty list.
    ASSERT_EQ(texts.size(), 2u * functions);
    for (const CanvasCall& text : texts) EXPECT_EQ(text.font.pixelSize, size) << functions << " functions";
  }
}

TEST_F(WheelDrawingTest, SegmentContentsByNameAndIcon) {
  // Six segments cover the combinations of name and icon: neither, name only, icon only, both, and
  // a missing icon file without and with a name.
  UseWheels({{u"", u"Nazwa", u"", u"Z ikoną", u"", u"Zepsuta"}});
  Function(1).icon = u"";
  Function(2).icon = FromUtf8(WriteIcon("only.png"));
  Function(3).icon = FromUtf8(WriteIcon("named.png"));
  Function(4).icon = u"missing.png";
  Function(5).icon = u"missing.png";
  const std::vector<Group> contents = Groups(Render(), "content");
  ASSERT_EQ(contents.size(), 6u);
  // Expected boxes are offsets from the segment's anchor, so this test checks the placement around
  // it and not the anchor itself.
  const auto anchor = [](int i) { return SegmentAnchor(i, 6); };

  // Neither name nor icon: the 1-based position.
  ExpectLabel(TextsOf(contents[0]), u"1", {anchor(0).x - 62, anchor(0).y - 34, 124, 68}, 19, false);
  ExpectLabel(TextsOf(contents[1]), u"Nazwa", {anchor(1).x - 62, anchor(1).y - 34, 124, 68}, 19, false);

  // An icon without a name sits on the anchor, alone.
  ASSERT_EQ(contents[2].calls.size(), 1u);
  const CanvasCall& onlyIcon = contents[2].calls[0];
  EXPECT_EQ(onlyIcon.what, "DrawImage");
  ExpectBox(onlyIcon.box, {anchor(2).x - 21, anchor(2).y - 21, 42, 42}, "icon alone");
  // The icon fades with its segment: 135 is the same alpha, 0x87, as in the unlit fill.
  EXPECT_FLOAT_EQ(onlyIcon.alpha, 135.0f / 255);
  // Stops the test before the image is dereferenced.
  ASSERT_NE(onlyIcon.image, nullptr);
  // The image keeps its own 16 pixels; enlarging it to the 42 pixel box is left to the draw call.
  EXPECT_EQ(onlyIcon.image->width, 16);

  // With a name the icon moves up by 11 and the name goes under it in the 14 px caption font.
  ASSERT_EQ(contents[3].calls.size(), 3u);
  EXPECT_EQ(contents[3].calls[0].what, "DrawImage");
  // The icon covers y - 32 to y + 10 around the anchor, and the caption box begins at y + 11, so
  // the two do not overlap.
  ExpectBox(contents[3].calls[0].box, {anchor(3).x - 21, anchor(3).y - 11 - 21, 42, 42}, "icon with name");
  ExpectLabel(TextsOf(contents[3]), u"Z ikoną", {anchor(3).x - 62, anchor(3).y + 11, 124, 34}, 14, false);

  // An icon that does not load counts as none.
  ExpectLabel(TextsOf(contents[4]), u"5", {anchor(4).x - 62, anchor(4).y - 34, 124, 68}, 19, false);
  ExpectLabel(TextsOf(contents[5]), u"Zepsuta", {anchor(5).x - 62, anchor(5).y - 34, 124, 68}, 19, false);
}

TEST_F(WheelDrawingTest, TheHighlightedSegmentIsOpaqueAndBright) {
  UseWheels({{u"A", u"B", u"C"}});
  Function(1).icon = FromUtf8(WriteIcon("b.png"));
  // An action's own colour counts once this flag is set; the other two segments use the colour
  // from the settings.
  Function(2).hasColor = true;
  // Stored as blue, green, red, while canvas colours are alpha, red, green, blue. That is why
  // 0x3C4CE7 is expected as 0x87E74C3C below.
  Function(2).color = 0x3C4CE7;  // #E74C3C
  Engine().wheelView.hoverSegment = 1;
  const test::RecordingCanvas canvas = Render();
  const std::vector<CanvasCall> fills = canvas.CallsOf("FillPie");
  const std::vector<CanvasCall> outlines = canvas.CallsOf("DrawPie");
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].color, kSegmentBlue);
  // Highlighting changes only the alpha, from 0x87 to 0xFF; red, green and blue stay those of the
  // default colour.
  EXPECT_EQ(fills[1].color, 0xFF3498DBu);
  EXPECT_EQ(fills[2].color, 0x87E74C3Cu);
  EXPECT_EQ(outlines[0].color, 0xB4FFFFFFu);
  EXPECT_EQ(outlines[1].color, 0xFFFFFFFFu);
  const std::vector<Group> contents = Groups(canvas, "content");
  ASSERT_EQ(contents.size(), 3u);
  // Index 1 is the text itself, since index 0 is its shadow.
  EXPECT_EQ(TextsOf(contents[0])[1].color, 0xD7FFFFFFu);
  EXPECT_FLOAT_EQ(contents[1].calls[0].alpha, 1.0f);
  const PointF b = SegmentAnchor(1, 3);
  ExpectLabel(TextsOf(contents[1]), u"B", {b.x - 62, b.y + 11, 124, 34}, 14, true);
}

TEST_F(WheelDrawingTest, ArrowsAndPageNumberOnlyWithTwoOrMoreWheels) {
  UseWheels({{u"A"}});
  // With a single wheel the whole paging group is absent, not just empty.
  EXPECT_TRUE(Groups(Render(), "paging").empty());

  UseWheels({{u"A"}, {u"B", u"C"}, {u"D"}});
  EngineState& engine = Engine();
  engine.settings.segmentColor = 0x3C4CE7;
  // Green on a function of the current wheel must not appear in the arrows, which take their
  // colour from the settings.
  engine.wheels[1].actions[0].hasColor = true;
  engine.wheels[1].actions[0].color = 0x00FF00;
  engine.wheelView.currentWheel = 1;
  engine.wheelView.hoverArrow = 1;
  const std::vector<Group> paging = Groups(Render(), "paging");
  ASSERT_EQ(paging.size(), 1u);
  const std::vector<CanvasCall>& calls = paging[0].calls;
  // Two texts, then box, outline and triangle for each of the two arrows: 2 + 2 * 3 = 8. The fixed
  // indexes below depend on this count.
  ASSERT_EQ(calls.size(), 8u);

  // The page number stands in the hole: its shadow comes first, as a segment name's does.
  for (const CanvasCall& text : {calls[0], calls[1]}) {
    EXPECT_EQ(text.what, "DrawText");
    // The index 1 is shown counting from one, out of three wheels.
    EXPECT_EQ(text.text, u"2/3");
    EXPECT_EQ(text.font.pixelSize, 15);
    EXPECT_TRUE(text.font.bold);
  }
  ExpectBox(calls[0].box, {249.5f, 211.5f, 92, 22}, "page shadow");
  EXPECT_EQ(calls[0].color, 0x78000000u);
  ExpectBox(calls[1].box, {248, 210, 92, 22}, "page");
  EXPECT_EQ(calls[1].color, 0xEBFFFFFFu);

  // The left arrow is unlit and the right one is lit by hoverArrow = 1. The two mirror each other
  // about x = 294: the tips at 22 and 566 are both 272 away from it.
  const struct {
    float x;
    Argb fill, outline, triangle;
    std::vector<PointF> points;
  } arrows[] = {
      {10, 0x87E74C3C, 0xB4FFFFFF, 0xDCFFFFFF, {{40, 214}, {40, 246}, {22, 230}}},
      {534, 0xFFE74C3C, 0xFFFFFFFF, 0xFFFFFFFF, {{548, 214}, {548, 246}, {566, 230}}},
  };
  for (int k = 0; k < 2; ++k) {
    // The left arrow's calls are at 2 to 4 and the right arrow's at 5 to 7.
    const CanvasCall& fill = calls[2 + 3 * k];
    const CanvasCall& outline = calls[3 + 3 * k];
    const CanvasCall& triangle = calls[4 + 3 * k];
    EXPECT_EQ(fill.what, "FillRectangle");
    ExpectBox(fill.box, {arrows[k].x, 186, 44, 88}, "arrow box");
    EXPECT_EQ(fill.color, arrows[k].fill) << k;
    EXPECT_EQ(outline.what, "DrawRectangle");
    ExpectBox(outline.box, {arrows[k].x, 186, 44, 88}, "arrow outline");
    EXPECT_EQ(outline.color, arrows[k].outline) << k;
    EXPECT_EQ(outline.penWidth, 2);
    EXPECT_EQ(triangle.what, "FillPolygon");
    EXPECT_EQ(triangle.color, arrows[k].triangle) << k;
    ASSERT_EQ(triangle.points.size(), 3u);
    for (size_t p = 0; p < 3; ++p) {
      EXPECT_EQ(triangle.points[p].x, arrows[k].points[p].x) << k << " point " << p;
      EXPECT_EQ(triangle.points[p].y, arrows[k].points[p].y) << k << " point " << p;
    }
  }
}

TEST_F(WheelDrawingTest, TheWheelNameShowsInTheCentreWithAnyWheelCount) {
  UseWheels({{u"A"}});
  Engine().wheels[0].name = u"Główne";
  const std::vector<Group> names = Groups(Render(), "name");
  ASSERT_EQ(names.size(), 1u);
  ASSERT_EQ(names[0].calls.size(), 2u);
  // Over light and dark desktops alike: the shadow of a segment name, then the text.
  for (const CanvasCall& text : names[0].calls) {
    EXPECT_EQ(text.what, "DrawText");
    EXPECT_EQ(text.text, u"Główne");
    EXPECT_EQ(text.font.family, "Segoe UI");
    EXPECT_EQ(text.font.pixelSize, 13);
    EXPECT_FALSE(text.font.bold);
  }
  ExpectBox(names[0].calls[0].box, {249.5f, 233.5f, 92, 18}, "name shadow");
  EXPECT_EQ(names[0].calls[0].color, 0x78000000u);
  // The box begins at y = 232, exactly where the page number's box, 210 plus 22, ends, so both fit
  // in the hole together.
  ExpectBox(names[0].calls[1].box, {248, 232, 92, 18}, "name");
  EXPECT_EQ(names[0].calls[1].color, 0xD7FFFFFFu);

  // An empty name removes the group altogether, so no blank text is drawn.
  Engine().wheels[0].name.clear();
  EXPECT_TRUE(Groups(Render(), "name").empty());
}

TEST_F(WheelDrawingTest, TheCursorIsAnArrowPointerWithItsTipOnTheCursor) {
  UseFunctions(3);
  Engine().wheelView.cursorX = 100;
  Engine().wheelView.cursorY = 120;
  const test::RecordingCanvas canvas = Render();
  // There is only one wheel, so no arrow triangles are drawn and the pointer is the only filled
  // polygon.
  const std::vector<CanvasCall> fills = canvas.CallsOf("FillPolygon");
  const std::vector<CanvasCall> outlines = canvas.CallsOf("DrawPolygon");
  ASSERT_EQ(fills.size(), 1u);
  ASSERT_EQ(outlines.size(), 1u);
  // The first point is the tip and equals the cursor position; the others are fixed offsets from
  // it, such as (0, 23) for the second.
  const std::vector<PointF> expected = {{100, 120},    {100, 143}, {105.5f, 138.5f}, {109.5f, 147},
                                        {113, 145.5f}, {109, 137}, {116, 137}};
  for (const CanvasCall* call : {&fills[0], &outlines[0]}) {
    ASSERT_EQ(call->points.size(), expected.size());
    for (size_t p = 0; p < expected.size(); ++p) {
      EXPECT_EQ(call->points[p].x, expected[p].x) << call->what << " point " << p;
      EXPECT_EQ(call->points[p].y, expected[p].y) << call->what << " point " << p;
    }
  }
  EXPECT_EQ(fills[0].color, 0xFFFFFFFFu);
  EXPECT_EQ(outlines[0].color, 0xFF000000u);
  EXPECT_EQ(outlines[0].penWidth, 1.5f);
}

TEST_F(WheelDrawingTest, TheDwellRingAppearsAbove3PercentAndIsFullFrom100) {
  // The limit is strict: 0.03 draws nothing and 0.031 draws an arc of 0.031 * 360 = 11.16 degrees.
  // Progress of 1.7 would give 612 degrees but is held at a full circle.
  const struct {
    float progress;
    bool ring;
    float sweep;
  } cases[] = {{0, false, 0}, {0.03f, false, 0}, {0.031f, true, 0.031f * 360}, {0.5f, true, 180},
               {1, true, 360},  {1.7f, true, 360}};
  for (const auto& c : cases) {
    // Must come before the fields below, because it puts the cursor and the progress back to their
    // neutral values.
    UseFunctions(3);
    Engine().wheelView.cursorX = 300;
    Engine().wheelView.cursorY = 100;
    Engine().wheelView.dwellProgress = c.progress;
    const test::RecordingCanvas canvas = Render();
    const std::vector<CanvasCall> circles = canvas.CallsOf("DrawEllipse");
    const std::vector<CanvasCall> arcs = canvas.CallsOf("DrawArc");
    ASSERT_EQ(circles.size(), c.ring ? 1u : 0u) << c.progress;
    ASSERT_EQ(arcs.size(), c.ring ? 1u : 0u) << c.progress;
    if (!c.ring) continue;
    // The ring is 34 wide and centred on the cursor: 300 - 17 = 283 and 100 - 17 = 83.
    ExpectBox(circles[0].box, {283, 83, 34, 34}, "dwell circle");
    EXPECT_EQ(circles[0].color, 0x5AFFFFFFu);
    EXPECT_EQ(circles[0].penWidth, 3.5f);
    ExpectBox(arcs[0].box, {283, 83, 34, 34}, "dwell arc");
    EXPECT_EQ(arcs[0].startAngle, -90);
    EXPECT_FLOAT_EQ(arcs[0].sweepAngle, c.sweep) << c.progress;
    EXPECT_EQ(arcs[0].color, 0xEBFFFFFFu);
    EXPECT_EQ(arcs[0].penWidth, 3.5f);
  }
}

// Each call by name; a group's calls in brackets after its kind.
std::string Outline(const test::RecordingCanvas& canvas) {
  std::string outline;
  for (const CanvasCall& call : canvas.calls()) {
    // The separator goes before each item but the first, which is why a closing bracket has a
    // space in front of it.
    if (!outline.empty()) outline += ' ';
    if (call.what == "DrawGroup") {
      // Cuts the key at its first space, so groups of one kind look alike whatever follows. A key
      // without a space is kept whole.
      outline += "[" + call.key.substr(0, call.key.find(' '));
    } else if (call.what == "EndGroup") {
      outline += "]";
    } else if (call.what == "SetCompositing") {
      outline += call.compositing == Compositing::SourceCopy ? "SourceCopy" : "SourceOver";
    } else {
      outline += call.what;
    }
  }
  return outline;
}

TEST_F(WheelDrawingTest, DrawingOrder) {
  UseWheels({{u"A", u""}, {u"B"}});
  Engine().wheels[0].name = u"Koło";
  Function(1).icon = FromUtf8(WriteIcon("i.png"));
  // Together with a second wheel, a wheel name and an icon, a half-run dwell makes the optional
  // parts appear in one frame.
  Engine().wheelView.dwellProgress = 0.5f;
  const test::RecordingCanvas canvas = Render();
  // The hole is cut after the segments and their contents, and before the page number and name
  // that stand in it, which it would otherwise wipe out. It needs SourceCopy because blending a
  // fully transparent colour changes nothing; SourceOver is then restored for what follows. The
  // pointer and its ring come last, on top.
  EXPECT_EQ(Outline(canvas),
            "Clear [segment FillPie DrawPie ] [segment FillPie DrawPie ] "
            "[content DrawText DrawText ] [content DrawImage ] "
            "SourceCopy FillEllipse SourceOver "
            "[paging DrawText DrawText FillRectangle DrawRectangle FillPolygon FillRectangle DrawRectangle FillPolygon ] "
            "[name DrawText DrawText ] FillPolygon DrawPolygon DrawEllipse DrawArc");
  const std::vector<CanvasCall> hole = canvas.CallsOf("FillEllipse");
  ASSERT_EQ(hole.size(), 1u);
  // A radius of 46 around the centre: 294 - 46 = 248 and 230 - 46 = 184.
  ExpectBox(hole[0].box, {248, 184, 92, 92}, "hole");
  EXPECT_EQ(hole[0].color, 0u);
}

TEST_F(WheelDrawingTest, WithoutACurrentWheelThePictureStaysEmpty) {
  UseWheels({});
  EXPECT_EQ(Outline(Render()), "Clear");
  UseWheels({{u"A"}});
  // One past the end: the only valid index is 0. The frame is still cleared, so nothing of an
  // earlier wheel remains.
  Engine().wheelView.currentWheel = 1;
  EXPECT_EQ(Outline(Render()), "Clear");
}

}  // namespace
}  // namespace virelo
