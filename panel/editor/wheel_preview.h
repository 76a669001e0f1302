#pragma once

#include <QStringList>
#include <QWidget>

class QPaintEvent;

namespace virelo {

// A wheel drawn as a ring of labelled pie segments in the current theme's colours: segment 0
// starts at twelve o'clock and the others follow clockwise, as on the engine's wheel.
class WheelPreview : public QWidget {
  Q_OBJECT

 public:
  explicit WheelPreview(QWidget* parent = nullptr);
  ~WheelPreview() override;

  // One label per segment from segment 0 on; the segment count follows, limited to 1 … 24.
  void setLabels(const QStringList& labels);
  // Stored as it is; an index outside the segments highlights nothing.
  void setHighlighted(int index);
  // Limited to 1 … 24; the labels stay.
  void setSegmentCount(int count);

  int segmentCount() const { return segmentCount_; }
  int highlighted() const { return highlighted_; }
  const QStringList& labels() const { return labels_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int segmentCount_ = 8;
  int highlighted_ = -1;
  QStringList labels_;
};

}  // namespace virelo
