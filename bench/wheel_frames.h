#pragma once

// The wheels and frames the wheel drawing benchmarks draw: a 24-segment wheel whose functions
// all have a name and an icon, and an 8-segment one with names only; each frame moves the cursor
// and the highlight, as the wheel's 15 ms tick does.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/platform/file_system.h"
#include "engine/platform/image_file.h"
#include "engine/wheel/wheel_geometry.h"

namespace virelo::bench {

inline constexpr int kIconKinds = 6;
inline constexpr int kIconSide = 64;

// A disc in one of a few colours with a soft edge, as icon files tend to have.
inline Image MakeIcon(int kind) {
  Image icon{kIconSide, kIconSide, std::vector<uint32_t>(kIconSide * kIconSide)};
  const uint32_t rgb[kIconKinds] = {0xE74C3C, 0x2ECC71, 0xF1C40F, 0x9B59B6, 0xECF0F1, 0x1ABC9C};
  for (int y = 0; y < kIconSide; ++y) {
    for (int x = 0; x < kIconSide; ++x) {
      const float dx = x - 31.5f, dy = y - 31.5f;
      const float edge = std::clamp(30 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      const auto alpha = static_cast<uint32_t>(edge * 255);
      const uint32_t r = (rgb[kind] >> 16 & 0xFF) * alpha / 255, g = (rgb[kind] >> 8 & 0xFF) * alpha / 255,
                     b = (rgb[kind] & 0xFF) * alpha / 255;
      icon.pixels[y * kIconSide + x] = alpha << 24 | r << 16 | g << 8 | b;
    }
  }
  return icon;
}

// The icons in configFolder/icons and the two wheels in the engine's state.
inline void AddBenchWheels(const std::u16string& configFolder) {
  const std::u16string icons = JoinPath(configFolder, u"icons");
  CreatePrivateFolder(icons);
  for (int kind = 0; kind < kIconKinds; ++kind) {
    WritePngFile(JoinPath(icons, FromUtf8(std::to_string(kind) + ".png")), MakeIcon(kind));
  }
  EngineState& engine = Engine();
  engine.configFolder = configFolder;
  for (const int n : {24, 8}) {
    Wheel wheel;
    wheel.name = u"Koło " + FromUtf8(std::to_string(n));
    for (int i = 0; i < n; ++i) {
      Action action;
      action.name = u"Funkcja " + FromUtf8(std::to_string(i + 1));
      if (n == 24) action.icon = u"icons/" + FromUtf8(std::to_string(i % kIconKinds)) + u".png";
      wheel.actions.push_back(action);
    }
    engine.wheels.push_back(wheel);
  }
}

// The view of frame number frame of wheel index wheel: the cursor circles the ring, the
// highlight follows it and a dwell runs.
inline void StepWheelFrame(int wheel, int frame) {
  WheelView& view = Engine().wheelView;
  const int n = static_cast<int>(Engine().wheels[wheel].actions.size());
  view.currentWheel = wheel;
  view.hoverSegment = frame % n;
  const PointF at = SegmentAnchor(frame % n, n);
  view.cursorX = static_cast<int>(at.x) + frame % 7;
  view.cursorY = static_cast<int>(at.y);
  view.dwellProgress = static_cast<float>(frame % 30) / 30;
}

}  // namespace virelo::bench
