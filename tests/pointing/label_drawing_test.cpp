/*
 * Draws labels for 42 elements into a canvas that records its calls, then compares the recorded
 * boxes, colours and texts with worked values. Fills hold two entries per element, the box and
 * then its badge, while outlines and texts hold one.
 */
#include "engine/pointing/label_drawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/recording_canvas.h"

namespace virelo {
namespace {

using test::CanvasCall;
using test::RecordingCanvas;

void ExpectBox(const RectF& box, float x, float y, float width, float height) {
  EXPECT_FLOAT_EQ(box.x, x);
  EXPECT_FLOAT_EQ(box.y, y);
  EXPECT_FLOAT_EQ(box.width, width);
  EXPECT_FLOAT_EQ(box.height, height);
}

TEST(LabelDrawingTest, BadgesGrowWithTheDigitsOfTheNumber) {
  // The widths fit 14 px plus 9 px per digit: 23 for one digit, 32 for two.
  EXPECT_EQ(BadgeWidth(7), 23);
  EXPECT_EQ(BadgeWidth(42), 32);
  EXPECT_EQ(BadgeWidth(99), 32);
}

// Each element: its box at alpha 22, a 2 px outline at alpha 215, then the badge at its top-left
// corner at alpha 235 with the number in opaque white, bold 13 px Segoe UI; all in area coordinates.
TEST(LabelDrawingTest, EachElementGetsAFilledOutlinedBoxAndANumberedBadgeInAreaCoordinates) {
  // Three rows of 14, starting 10 px right of and 20 px below the area's corner at (100, 200).
  std::vector<ScreenRect> elements;
  for (int i = 0; i < 42; ++i) {
    const int left = 110 + i % 14 * 70, top = 220 + i / 14 * 40;
    elements.push_back({left, top, left + 60, top + 30});
  }
  RecordingCanvas canvas;
  // The colour goes in as 0x00BBGGRR and is recorded as 0xAARRGGBB, so red and blue trade places.
  RenderElementLabels(canvas, elements, {100, 200, 1100, 900}, 0x00DB9834);  // #3498DB

  ASSERT_EQ(canvas.calls().front().what, "Clear");
  const std::vector<CanvasCall> fills = canvas.CallsOf("FillRectangle");
  const std::vector<CanvasCall> outlines = canvas.CallsOf("DrawRectangle");
  const std::vector<CanvasCall> texts = canvas.CallsOf("DrawText");
  ASSERT_EQ(fills.size(), 84u);
  ASSERT_EQ(outlines.size(), 42u);
  ASSERT_EQ(texts.size(), 42u);

  ExpectBox(fills[0].box, 10, 20, 60, 30);
  EXPECT_EQ(fills[0].color, 0x163498DBu);
  ExpectBox(outlines[0].box, 10, 20, 60, 30);
  EXPECT_EQ(outlines[0].color, 0xD73498DBu);
  EXPECT_FLOAT_EQ(outlines[0].penWidth, 2);
  ExpectBox(fills[1].box, 10, 20, 23, 18);
  EXPECT_EQ(fills[1].color, 0xEB3498DBu);
  EXPECT_EQ(texts[0].text, u"1");
  ExpectBox(texts[0].box, 10, 20, 23, 18);
  EXPECT_EQ(texts[0].color, 0xFFFFFFFFu);
  EXPECT_EQ(texts[0].font.family, "Segoe UI");
  EXPECT_FLOAT_EQ(texts[0].font.pixelSize, 13);
  EXPECT_TRUE(texts[0].font.bold);

  EXPECT_EQ(texts[41].text, u"42");
  // Element 42 is column 13, row 2: left 110 + 13 * 70 - 100 = 920, top 220 + 2 * 40 - 200 = 100.
  ExpectBox(fills[83].box, 920, 100, 32, 18);
}

}  // namespace
}  // namespace virelo
