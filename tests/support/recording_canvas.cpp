/*
 * Turns each canvas call into a record at the end of one list, so the list order is the drawing
 * order. Every override goes through Add, which names the record, and then fills in the arguments
 * that call takes. Nothing is drawn, checked or merged; angles, boxes and colours are stored as
 * given.
 */
#include "tests/support/recording_canvas.h"

namespace virelo::test {

// Returns copies, so the result stays valid while more calls are recorded.
std::vector<CanvasCall> RecordingCanvas::CallsOf(const std::string& what) const {
  std::vector<CanvasCall> found;
  for (const CanvasCall& call : calls_) {
    if (call.what == what) found.push_back(call);
  }
  return found;
}

// The reference holds only until the next Add, which may move the list's storage; callers fill the
// record in before recording anything else.
CanvasCall& RecordingCanvas::Add(const std::string& what) {
  calls_.emplace_back();
  calls_.back().what = what;
  return calls_.back();
}

// Clearing is recorded like any other call; the records before it stay.
void RecordingCanvas::Clear() { Add("Clear"); }

void RecordingCanvas::SetCompositing(Compositing mode) { Add("SetCompositing").compositing = mode; }

void RecordingCanvas::FillPie(const RectF& box, float startAngle, float sweepAngle, Argb color) {
  CanvasCall& call = Add("FillPie");
  call.box = box;
  call.startAngle = startAngle;
  call.sweepAngle = sweepAngle;
  call.color = color;
}

void RecordingCanvas::DrawPie(const RectF& box, float startAngle, float sweepAngle, Argb color, float penWidth) {
  CanvasCall& call = Add("DrawPie");
  call.box = box;
  call.startAngle = startAngle;
  call.sweepAngle = sweepAngle;
  call.color = color;
  call.penWidth = penWidth;
}

void RecordingCanvas::DrawArc(const RectF& box, float startAngle, float sweepAngle, Argb color, float penWidth) {
  CanvasCall& call = Add("DrawArc");
  call.box = box;
  call.startAngle = startAngle;
  call.sweepAngle = sweepAngle;
  call.color = color;
  call.penWidth = penWidth;
}

void RecordingCanvas::FillEllipse(const RectF& box, Argb color) {
  CanvasCall& call = Add("FillEllipse");
  call.box = box;
  call.color = color;
}

void RecordingCanvas::DrawEllipse(const RectF& box, Argb color, float penWidth) {
  CanvasCall& call = Add("DrawEllipse");
  call.box = box;
  call.color = color;
  call.penWidth = penWidth;
}

void RecordingCanvas::FillRectangle(const RectF& box, Argb color) {
  CanvasCall& call = Add("FillRectangle");
  call.box = box;
  call.color = color;
}

void RecordingCanvas::DrawRectangle(const RectF& box, Argb color, float penWidth) {
  CanvasCall& call = Add("DrawRectangle");
  call.box = box;
  call.color = color;
  call.penWidth = penWidth;
}

void RecordingCanvas::FillPolygon(std::span<const PointF> points, Argb color) {
  CanvasCall& call = Add("FillPolygon");
  // Copied, because the span only borrows the caller's points.
  call.points.assign(points.begin(), points.end());
  call.color = color;
}

void RecordingCanvas::DrawPolygon(std::span<const PointF> points, Argb color, float penWidth) {
  CanvasCall& call = Add("DrawPolygon");
  call.points.assign(points.begin(), points.end());
  call.color = color;
  call.penWidth = penWidth;
}

void RecordingCanvas::DrawImage(const Image& image, const RectF& box, float alpha) {
  CanvasCall& call = Add("DrawImage");
  // Only the address is kept: a test can compare it at any time, but may read through it only
  // while the image lives.
  call.image = &image;
  call.box = box;
  call.alpha = alpha;
}

void RecordingCanvas::DrawText(std::u16string_view text, const Font& font, const RectF& box, Argb color) {
  CanvasCall& call = Add("DrawText");
  // The text is copied out of the view, so it may outlive the caller's string.
  call.text = text;
  call.font = font;
  call.box = box;
  call.color = color;
}

// The callback draws on this same canvas, so its calls land between the two markers: a group with
// one ellipse gives DrawGroup, FillEllipse, EndGroup. Nested groups nest their markers, and the
// callback runs every time, even for a key seen before.
void RecordingCanvas::DrawGroup(std::string_view key, const std::function<void(Canvas&)>& draw) {
  Add("DrawGroup").key = key;
  draw(*this);
  Add("EndGroup");
}

}  // namespace virelo::test
