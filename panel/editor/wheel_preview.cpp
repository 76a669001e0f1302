#include "panel/editor/wheel_preview.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>

#include "panel/theme.h"

namespace virelo {

namespace {

constexpr int kMaxSegments = 24;

}  // namespace

WheelPreview::WheelPreview(QWidget* parent) : QWidget(parent) { setMinimumSize(160, 160); }

WheelPreview::~WheelPreview() = default;

void WheelPreview::setLabels(const QStringList& labels) {
  labels_ = labels;
  segmentCount_ = std::clamp(static_cast<int>(labels_.size()), 1, kMaxSegments);
  update();
}

void WheelPreview::setHighlighted(int index) {
  highlighted_ = index;
  update();
}

void WheelPreview::setSegmentCount(int count) {
  const int limited = std::clamp(count, 1, kMaxSegments);
  // The status refresh sets the count every time; only a change is worth a repaint.
  if (limited == segmentCount_) return;
  segmentCount_ = limited;
  update();
}

void WheelPreview::paintEvent(QPaintEvent*) {
  const Theme theme = findTheme(currentThemeId());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  const int side = std::min(width(), height());
  const QRectF ring((width() - side) * 0.5 + 6, (height() - side) * 0.5 + 6, side - 12, side - 12);
  const double step = 360.0 / segmentCount_;
  // Without labels the preview is decorative and always shows its second segment lit.
  const int lit = labels_.isEmpty() ? 1 : highlighted_;

  painter.setPen(QPen(theme.accentColor, 1.4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  for (int i = 0; i < segmentCount_; ++i) {
    painter.setBrush(i == lit ? theme.highlightColor : theme.segmentFill);
    painter.drawPie(ring, static_cast<int>((90 - i * step) * 16), static_cast<int>(-step * 16));
  }

  painter.setPen(Qt::NoPen);
  painter.setBrush(theme.baseColor);
  const double hub = side * 0.22 * 0.5;
  painter.drawEllipse(ring.center(), hub, hub);

  if (labels_.isEmpty()) return;
  QFont font = this->font();
  font.setPointSizeF(std::max(side / 30.0, 7.0));
  painter.setFont(font);
  painter.setPen(theme.textColor);
  const double radius = ring.width() * 0.5 * 0.68;
  const int labelCount = std::min(segmentCount_, static_cast<int>(labels_.size()));
  for (int i = 0; i < labelCount; ++i) {
    const double angle = qDegreesToRadians((i + 0.5) * step - 90);
    const QPointF anchor(ring.center().x() + std::cos(angle) * radius,
                         ring.center().y() + std::sin(angle) * radius);
    const QString text =
        painter.fontMetrics().elidedText(labels_[i], Qt::ElideRight, static_cast<int>(side / 3.2));
    painter.drawText(QRectF(anchor.x() - side / 6.0, anchor.y() - 12, side / 3.0, 24), Qt::AlignCenter, text);
  }
}

}  // namespace virelo
