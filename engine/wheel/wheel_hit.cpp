#include "engine/wheel/wheel_hit.h"

#include <cmath>
#include <numbers>

#include "engine/core/engine_state.h"
#include "engine/wheel/wheel_geometry.h"

namespace virelo {

namespace {

// The ring is hit 2 px beyond its drawn outer radius; both limits belong to it.
constexpr double kOuterHitRadius = kRingRadius + 2;

// Left and top edges inside, right and bottom edges outside.
bool InBox(int x, int y, const RectF& box) {
  return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

}  // namespace

int HitSegment(int x, int y) {
  const EngineState& state = Engine();
  const int wheel = state.wheelView.currentWheel;
  if (wheel < 0 || wheel >= static_cast<int>(state.wheels.size())) return -1;
  const int n = static_cast<int>(state.wheels[wheel].actions.size());
  const double dx = x - static_cast<double>(kWheelCentre.x), dy = y - static_cast<double>(kWheelCentre.y);
  const double r = std::sqrt(dx * dx + dy * dy);
  if (r < kHoleRadius || r > kOuterHitRadius || n == 0) return -1;
  const double step = 360.0 / n;
  double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi + 90.0;
  if (angle < 0) angle += 360.0;
  return static_cast<int>(std::trunc(angle / step)) % n;
}

int HitArrow(int x, int y) {
  if (Engine().wheels.size() < 2) return -1;
  if (InBox(x, y, ArrowBox(0))) return 0;
  if (InBox(x, y, ArrowBox(1))) return 1;
  return -1;
}

}  // namespace virelo
