/*
 * Draws one wheel of a configuration into memory and saves it as a PNG. InspectDraw works through
 * the shared engine state: the options fill the wheel view, the folder fills the settings and
 * wheels, and RenderWheel is handed only a canvas, so both steps have to come before it.
 */
#include "tools/inspect/draw_view.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/config/engine_config.h"
#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "engine/platform/image_file.h"
#include "engine/wheel/wheel_drawing.h"
#include "engine/wheel/wheel_geometry.h"

namespace virelo::inspect {

namespace {

template <typename Number>
bool ParseWhole(std::string_view text, Number& value) {
  // The end check refuses trailing characters: "12x" stops at the x and fails, though value may
  // already hold 12 by then.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParsePoint(std::string_view text, int& x, int& y) {
  const size_t comma = text.find(',');
  return comma != std::string_view::npos && ParseWhole(text.substr(0, comma), x) &&
         ParseWhole(text.substr(comma + 1), y);
}

// The view as the wheel shows it before the cursor moves, then what the options change.
bool ParseView(int count, char** arguments, WheelView& view) {
  view.currentWheel = 0;
  view.hoverSegment = -1;
  view.hoverArrow = -1;
  view.cursorX = static_cast<int>(kWheelCentre.x);
  view.cursorY = static_cast<int>(kWheelCentre.y);
  view.dwellProgress = 0;
  // Options are pairs of name and value. A lone last argument is not read here; the parity check
  // after the loop refuses it.
  for (int i = 0; i + 1 < count; i += 2) {
    const std::string_view option = arguments[i];
    const std::string_view value = arguments[i + 1];
    bool parsed = false;
    if (option == "--wheel") parsed = ParseWhole(value, view.currentWheel);
    if (option == "--segment") parsed = ParseWhole(value, view.hoverSegment);
    if (option == "--arrow") parsed = ParseWhole(value, view.hoverArrow);
    if (option == "--cursor") parsed = ParsePoint(value, view.cursorX, view.cursorY);
    if (option == "--dwell") parsed = ParseWhole(value, view.dwellProgress);
    // An unknown name leaves parsed false just as a bad value does. A repeated option is accepted
    // and the later value wins.
    if (!parsed) return false;
  }
  return count % 2 == 0;
}

}  // namespace

std::optional<int> InspectDraw(int count, char** arguments) {
  if (count < 2) return std::nullopt;
  EngineState& engine = Engine();
  if (!ParseView(count - 2, arguments + 2, engine.wheelView)) return std::nullopt;
  engine.configFolder = FromUtf8(arguments[0]);
  LoadEngineConfig(engine.configFolder, engine.settings, engine.wheels, engine.voiceCommands);
  const int wheel = engine.wheelView.currentWheel;
  // The number of wheels is known only after loading. With three wheels, 0 to 2 pass, while 3 and
  // -1 end here with code 1 instead of the usage text.
  if (wheel < 0 || wheel >= static_cast<int>(engine.wheels.size())) {
    std::printf("no wheel %d: the configuration has %zu\n", wheel, engine.wheels.size());
    return 1;
  }

  Image picture;
  picture.width = kWheelWidth;
  picture.height = kWheelHeight;
  // Sized before its address goes to the canvas; a later resize could move the pixels away from
  // under it.
  picture.pixels.resize(static_cast<size_t>(kWheelWidth) * kWheelHeight);
  RenderWheel(*CreatePixelCanvas(picture.pixels.data(), kWheelWidth, kWheelHeight, kWheelWidth * 4));
  if (!WritePngFile(FromUtf8(arguments[1]), picture)) {
    std::puts("unwritable");
    return 2;
  }
  return 0;
}

}  // namespace virelo::inspect
