/*
 * Paints a WheelPreview into an image and judges it by its pixels: segment fills, hub, margin,
 * outline and label text. Most tests size a preview, set labels, highlight or count, pass it to
 * Render, then sample the image through helpers that share the ring geometry in RingOf. Expected
 * colours come from the theme, so the applied theme and the one looked up for comparison must be
 * the same. A change to the widget's margin or label position has to be matched in these helpers
 * and in the fixed coordinates of the tests.
 */
#include <QImage>
#include <QTest>
#include <QtMath>
#include <cmath>

#include "panel/editor/wheel_preview.h"
#include "panel/theme.h"
#include "tests/panel/panel_test_main.h"

namespace virelo {

namespace {

// The preview as it paints itself, on a transparent picture.
QImage Render(WheelPreview& preview) {
  QImage image(preview.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  // DrawChildren alone leaves out the window background, so pixels the widget does not paint stay
  // transparent and the alpha checks can tell ring from surroundings.
  preview.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

struct Ring {
  QPointF centre;
  double radius;
};

Ring RingOf(const QSize& size) {
  const int side = std::min(size.width(), size.height());
  // Six pixels of margin on both sides: a side of 240 gives a radius of (240 - 12) / 2 = 114.
  return {QPointF(size.width() * 0.5, size.height() * 0.5), (side - 12) * 0.5};
}

// The pixel at an angle counted clockwise from twelve o'clock, at a fraction of the ring's radius.
QRgb At(const QImage& image, double degrees, double fraction) {
  const Ring ring = RingOf(image.size());
  const double radians = qDegreesToRadians(degrees);
  const int x = static_cast<int>(std::floor(ring.centre.x() + std::sin(radians) * ring.radius * fraction));
  // Image y grows downwards, so the cosine is subtracted to put 0 degrees at the top.
  const int y = static_cast<int>(std::floor(ring.centre.y() - std::cos(radians) * ring.radius * fraction));
  return image.pixel(x, y);
}

// Which segment colour a point shows: the lit one, an ordinary one, or something else.
QString Fill(const QImage& image, double degrees, const Theme& theme) {
  // At 0.9 of the radius the sample lies outside the hub and beyond the labels, which are centred
  // at 0.68, so an exact colour match is possible.
  const QRgb pixel = At(image, degrees, 0.9);
  if (pixel == theme.highlightColor.rgb()) return QStringLiteral("lit");
  if (pixel == theme.segmentFill.rgb()) return QStringLiteral("plain");
  return QColor::fromRgba(pixel).name(QColor::HexArgb);
}

// The lit segments among count segments, judged at each segment's middle.
QList<int> LitSegments(const QImage& image, int count, const Theme& theme) {
  QList<int> lit;
  for (int i = 0; i < count; ++i) {
    const QString fill = Fill(image, (i + 0.5) * 360.0 / count, theme);
    if (fill == u"lit") lit.append(i);
    // Segment 3 would give -1003, an entry no expected list holds, so the comparison fails and its
    // output names the segment.
    if (fill != u"lit" && fill != u"plain") lit.append(-1000 - i);  // neither colour: a failure to see
  }
  return lit;
}

double Distance(QRgb a, const QColor& b) {
  return std::hypot(qRed(a) - b.red(), qGreen(a) - b.green(), qBlue(a) - b.blue());
}

// The bounding box of the pixels nearer to the text colour than to the fill within box.
QRect TextPixels(const QImage& image, const QRect& box, const Theme& theme) {
  // Starts as a null rectangle, which uniting ignores; if no pixel qualifies, the result has zero
  // width and height.
  QRect found;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (Distance(pixel, theme.textColor) < Distance(pixel, theme.segmentFill)) found |= QRect(x, y, 1, 1);
    }
  }
  return found;
}

}  // namespace

// Qt Test runs the private slots; one ending in _data supplies the rows for the slot of the same
// name without the suffix.
class WheelPreviewTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before every test and every data row, undoing the theme change made by the per-theme
  // test.
  void init() { applyTheme(QStringLiteral("fluent")); }

  void aNewPreviewShowsEightSegmentsWithTheSecondLitInEachTheme_data() {
    QTest::addColumn<QString>("theme");
    for (const Theme& theme : themeList()) QTest::newRow(qPrintable(theme.id)) << theme.id;
  }
  void aNewPreviewShowsEightSegmentsWithTheSecondLitInEachTheme() {
    QFETCH(QString, theme);
    applyTheme(theme);
    const Theme palette = findTheme(theme);
    WheelPreview preview;
    preview.resize(240, 240);
    QCOMPARE(preview.segmentCount(), 8);
    const QImage image = Render(preview);
    QCOMPARE(LitSegments(image, 8, palette), QList<int>{1});
    QCOMPARE(image.pixel(120, 120), palette.baseColor.rgb());
    // The hub's radius is 0.22 × side / 2 = 26.4 pixels, measured from the side.
    QCOMPARE(At(image, 22.5, 24.5 / 114), palette.baseColor.rgb());
    QCOMPARE(At(image, 22.5, 28.5 / 114), palette.segmentFill.rgb());
    QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
  }

  void theRingIsCentredWithAMarginOfSix() {
    WheelPreview preview;
    preview.resize(400, 240);
    const QImage image = Render(preview);
    // side 240: the ring spans x 86 … 314 and y 6 … 234, 228 pixels across.
    QCOMPARE(qAlpha(image.pixel(84, 120)), 0);
    // Samples keep at least a pixel away from the edge on both sides, since edge pixels may be
    // partly transparent.
    QVERIFY(qAlpha(image.pixel(88, 120)) == 255);
    QVERIFY(qAlpha(image.pixel(311, 120)) == 255);
    QCOMPARE(qAlpha(image.pixel(315, 120)), 0);
    QCOMPARE(qAlpha(image.pixel(200, 4)), 0);
    QVERIFY(qAlpha(image.pixel(200, 8)) == 255);
    QVERIFY(qAlpha(image.pixel(200, 231)) == 255);
    QCOMPARE(qAlpha(image.pixel(200, 235)), 0);
  }

  void segmentsAreOutlinedInTheAccentColour() {
    const Theme theme = findTheme(QStringLiteral("fluent"));
    WheelPreview preview;
    preview.resize(240, 240);
    const QImage image = Render(preview);
    // The border between the last segment and the first runs straight up from the centre.
    for (const int x : {119, 120}) {
      const QRgb pixel = image.pixel(x, 30);
      // The centre at x = 120.0 falls between columns 119 and 120, so the line may be blended
      // across both; hence nearness to the accent colour, not equality. Both neighbouring segments
      // are unlit, which makes segmentFill the right rival.
      QVERIFY2(Distance(pixel, theme.accentColor) < Distance(pixel, theme.segmentFill),
               qPrintable(QColor(pixel).name()));
    }
  }

  void labelsSetTheSegmentsAndTheHighlight_data() {
    QTest::addColumn<int>("labels");
    QTest::addColumn<int>("highlighted");
    QTest::addColumn<int>("segments");
    QTest::addColumn<QList<int>>("lit");
    QTest::newRow("3 labels, first lit") << 3 << 0 << 3 << QList<int>{0};
    QTest::newRow("3 labels, third lit") << 3 << 2 << 3 << QList<int>{2};
    QTest::newRow("3 labels, none lit") << 3 << -1 << 3 << QList<int>{};
    QTest::newRow("3 labels, past the end") << 3 << 5 << 3 << QList<int>{};
    // The count is capped at 24, so index 23 is the last segment that can be lit.
    QTest::newRow("30 labels") << 30 << 23 << 24 << QList<int>{23};
    // Without labels one segment remains, and it stays unlit even though index 0 is asked for.
    QTest::newRow("no labels") << 0 << 0 << 1 << QList<int>{};
  }
  void labelsSetTheSegmentsAndTheHighlight() {
    QFETCH(int, labels);
    QFETCH(int, highlighted);
    QFETCH(int, segments);
    QFETCH(QList<int>, lit);
    QStringList texts;
    for (int i = 0; i < labels; ++i) texts << QString::number(i);
    WheelPreview preview;
    preview.resize(300, 300);
    preview.setLabels(texts);
    preview.setHighlighted(highlighted);
    QCOMPARE(preview.segmentCount(), segments);
    // Even 24 segments leave room to sample: at 0.9 of the radius of 144, each 15-degree segment
    // is about 34 pixels wide.
    QCOMPARE(LitSegments(Render(preview), segments, findTheme(QStringLiteral("fluent"))), lit);
  }

  void theFirstSegmentRunsFromTwelveToFourOClock() {
    const Theme theme = findTheme(QStringLiteral("fluent"));
    WheelPreview preview;
    preview.resize(240, 240);
    preview.setLabels({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    preview.setHighlighted(0);
    const QImage image = Render(preview);
    QCOMPARE(Fill(image, 5, theme), QStringLiteral("lit"));
    // Three segments span 120 degrees each, so samples five degrees either side of 0 and 120 pin
    // both borders without touching the outline.
    QCOMPARE(Fill(image, 115, theme), QStringLiteral("lit"));
    QCOMPARE(Fill(image, 125, theme), QStringLiteral("plain"));
    QCOMPARE(Fill(image, 355, theme), QStringLiteral("plain"));
  }

  void theSegmentCountStaysWithinOneToTwentyFour_data() {
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("segments");
    QTest::addColumn<QList<int>>("lit");
    // The second segment is the one lit by default, so a wheel of one segment shows none lit.
    QTest::newRow("0") << 0 << 1 << QList<int>{};
    QTest::newRow("2") << 2 << 2 << QList<int>{1};
    QTest::newRow("10") << 10 << 10 << QList<int>{1};
    QTest::newRow("100") << 100 << 24 << QList<int>{1};
  }
  void theSegmentCountStaysWithinOneToTwentyFour() {
    QFETCH(int, requested);
    QFETCH(int, segments);
    QFETCH(QList<int>, lit);
    WheelPreview preview;
    preview.resize(300, 300);
    preview.setSegmentCount(requested);
    QCOMPARE(preview.segmentCount(), segments);
    QCOMPARE(LitSegments(Render(preview), segments, findTheme(QStringLiteral("fluent"))), lit);
  }

  void theSegmentCountKeepsTheLabels() {
    WheelPreview preview;
    preview.setLabels({QStringLiteral("a"), QStringLiteral("b")});
    preview.setSegmentCount(5);
    QCOMPARE(preview.labels(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(preview.segmentCount(), 5);
  }

  void labelsAreSetInAFontOfOneThirtiethOfTheSideAndAtLeastSevenPoints_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("points");
    // The smaller side counts: 240 / 30 = 8 points.
    QTest::newRow("400 x 240") << QSize(400, 240) << 8.0;
    QTest::newRow("600 x 600") << QSize(600, 600) << 20.0;
    // 160 / 30 is about 5.3 points, so the minimum of 7 applies.
    QTest::newRow("160 x 160") << QSize(160, 160) << 7.0;
  }
  void labelsAreSetInAFontOfOneThirtiethOfTheSideAndAtLeastSevenPoints() {
    QFETCH(QSize, size);
    QFETCH(double, points);
    const Theme theme = findTheme(QStringLiteral("fluent"));
    WheelPreview preview;
    preview.resize(size);
    preview.setLabels({QStringLiteral("H")});
    const QImage image = Render(preview);
    // One label: its segment is the whole ring and the label sits below the centre.
    const Ring ring = RingOf(size);
    const int side = std::min(size.width(), size.height());
    const QPointF anchor(ring.centre.x(), ring.centre.y() + ring.radius * 0.68);
    // For 400 x 240 the anchor is (200, 197.5) and the box starts at (160, 185), 80 wide. The
    // glyph must fit the 24-pixel height, or its measured height is cut short.
    const QRect box(static_cast<int>(anchor.x() - side / 6.0), static_cast<int>(anchor.y() - 12), side / 3,
                    24);
    // Starting from the widget's own font keeps family and weight equal, so only the point size is
    // under test.
    QFont font = preview.font();
    font.setPointSizeF(points);
    const QRect glyph = QFontMetrics(font).tightBoundingRect(QStringLiteral("H"));
    const QRect seen = TextPixels(image, box, theme);
    // One pixel of slack covers antialiased edges, which TextPixels counts or drops by the nearer
    // colour.
    QVERIFY2(std::abs(seen.height() - glyph.height()) <= 1,
             qPrintable(QStringLiteral("%1 against %2").arg(seen.height()).arg(glyph.height())));
    QVERIFY(std::abs(seen.center().x() - anchor.x()) <= 1.5);
  }

  void aLongLabelIsElidedToFitASideOverThreePointTwo() {
    const Theme theme = findTheme(QStringLiteral("fluent"));
    const QString label = QStringLiteral("Otwórz przeglądarkę internetową na stronie startowej");
    WheelPreview preview;
    preview.resize(240, 240);
    preview.setLabels({label});
    // Guards the premise: a label that already fitted would pass without any eliding.
    QVERIFY(preview.fontMetrics().horizontalAdvance(label) > 75);
    const QImage image = Render(preview);
    // 240 / 3.2 = 75 pixels for the text, in a box 80 pixels wide under the centre.
    const QRect seen = TextPixels(image, QRect(80, 185, 80, 24), theme);
    // The box is five pixels wider than the limit, so an overlong text can be seen to exceed it.
    // The lower bound rejects a label that is missing or cut far too short.
    QVERIFY2(seen.width() <= 75 && seen.width() >= 50, qPrintable(QString::number(seen.width())));
  }
};

}  // namespace virelo

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included below for its
// meta-object to be built.
VIRELO_PANEL_TEST_MAIN(virelo::WheelPreviewTest)
#include "wheel_preview_test.moc"
