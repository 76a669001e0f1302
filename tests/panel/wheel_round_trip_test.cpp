// The panel's reader and writer against the engine's own reader: loading a file in the editor
// and saving it never changes what the engine makes of it.

#include <gtest/gtest.h>

#include <QString>

#include "engine/config/starter_files.h"
#include "engine/config/text.h"
#include "engine/config/wheels_file.h"
#include "panel/editor/wheel_document.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

// The editor refuses exactly the files the engine refuses.
static_assert(panel::kMaxWheelsPerFile == static_cast<qsizetype>(kMaxWheelsPerFile));

// Everything of the engine's wheels that has an effect. A release keeps the value it was
// written with, which nothing uses, and an open step has no key.
std::string Describe(const std::vector<Wheel>& wheels) {
  // Plain text rather than field by field comparison: one EXPECT_EQ covers everything, and for
  // strings of several lines gtest prints a diff that points at the wheel, function or step that
  // changed. No wheels give an empty string.
  std::string out;
  for (const Wheel& wheel : wheels) {
    out += "wheel " + ToUtf8(wheel.name) + "\n";
    // Wheels, functions and steps are written in their order, so one that a save moves, drops or
    // doubles changes the text as surely as a changed value does.
    for (const Action& action : wheel.actions) {
      // The dash keeps a function without a colour apart from one whose colour is 0: the first
      // gives "colour -", the second "colour 0".
      out += "  function " + ToUtf8(action.name) + " delay " + std::to_string(action.delay) + " colour " +
             (action.hasColor ? std::to_string(action.color) : "-") + " icon " + ToUtf8(action.icon) + " voice " +
             ToUtf8(action.voice) + "\n";
      for (const Step& step : action.steps) {
        out += "    kind " + std::to_string(step.kind);
        if (step.kind == StepOpen) {
          out += " target " + ToUtf8(step.target);
        } else {
          // The extended flag and the mouse button are written only when set, and the button
          // number only for a mouse key; what it holds for another key is not compared.
          out += " vk " + std::to_string(step.key.vk) + (step.key.extended ? " extended" : "") +
                 (step.key.isMouse ? " button " + std::to_string(step.key.button) : "") + " text " +
                 ToUtf8(step.key.text);
          // A release written with the value 7 therefore compares equal to one saved with another
          // value or none, while for a hold or a click the number must survive.
          if (step.kind != StepRelease) out += " value " + std::to_string(step.value);
        }
        out += "\n";
      }
    }
  }
  return out;
}

// Each call reads into a new vector, so nothing of the reading before the save can be mistaken for
// the one after it.
std::string EngineReading(const std::string& path) {
  std::vector<Wheel> wheels;
  LoadWheelsFile(FromUtf8(path), wheels);
  return Describe(wheels);
}

struct TrickyFile {
  const char* what;
  // A std::string because the starter files come from functions, while the other rows are
  // literals.
  std::string json;
};

// A new row must be a file the panel agrees to load, and its text must differ from what the panel
// writes for it, as the test checks both. The numbers sit where conversions part ways: 4294967301
// is 2^32 + 5, which becomes 5 if cut to 32 bits, 2147483648 is one more than a signed 32-bit
// integer holds, and 12345678901234567890 is beyond a signed 64-bit one.
const TrickyFile kTrickyFiles[] = {
    {"fractional keys",
     R"({"actions": [{"name": "A", "steps": [{"key": 5.9}, {"key": -0.5}, {"key": 65.2, "action": "hold"}]},
                     {"name": "B", "keys": [5.9, "x", 7.99]}, {"name": "C", "key": 3.5}]})"},
    {"fractional counts",
     R"({"actions": [{"steps": [{"key": "a", "value": 2.7}, {"key": "b", "value": 99.9},
                                {"key": "c", "value": 100.5}, {"key": "d", "value": -3.5},
                                {"key": "e", "value": 0.9}, {"key": "f", "value": 1.5}]}]})"},
    {"fractional holds",
     R"({"actions": [{"steps": [{"key": "a", "action": "hold", "value": 500.5},
                                {"key": "b", "action": "hold", "value": 0.5},
                                {"key": "c", "action": "hold", "value": 59999.9},
                                {"key": "d", "action": "hold", "value": -5.5},
                                {"key": "e", "action": "hold", "value": 90000.7}]}]})"},
    {"fractional and outlying delays",
     R"({"wheels": [{"name": "K", "actions": [{"delay": 45.9}, {"delay": -7.5}, {"delay": 5000},
                                               {"delay": 30.2}, {"delay": 2000.9}, {"delay": 0.4}]}]})"},
    {"capitalised action names",
     R"({"actions": [{"steps": [{"key": "a", "action": "HOLD"}, {"key": "b", "action": "Hold", "value": 250},
                                {"key": "c", "action": "PRZYTRZYMAJ", "value": 9}, {"key": "d", "action": "RELEASE"},
                                {"key": "e", "action": "Pusc"}, {"key": "f", "action": "Puść"},
                                {"key": "g", "action": "PUŚĆ", "value": 4}, {"key": "h", "action": "KLIK", "value": 3},
                                {"key": "i", "action": "CLICK"}, {"key": "j", "action": "Tap", "value": 2}]}]})"},
    {"huge numbers",
     R"({"actions": [{"delay": 1e300, "steps": [{"key": 1e300}, {"key": -1e300}, {"key": 4294967301},
                                               {"key": "a", "value": 1e300}, {"key": "b", "value": -1e300},
                                               {"key": "c", "action": "hold", "value": 1e300},
                                               {"key": "d", "action": "hold", "value": -1e300}]},
                     {"delay": -1e300, "keys": [12345678901234567890, 2147483648]}]})"},
    {"steps of another kind beside the older form",
     R"({"actions": [{"steps": null, "key": "enter"}, {"steps": {}, "keys": ["a", "b"]}, {"steps": "x", "key": "c"}]})"},
    {"releases, opens and keys that are no keys",
     R"({"actions": [{"steps": [{"key": "a", "action": "release", "value": 7}, {"open": ""}, {"open": 5},
                                {"open": "https://example.org", "key": "x"}, {"key": "nokey"}, {"key": true},
                                {"key": "  Ctrl "}, {"key": "F24"}, {"key": "mouse4"}, "x", {}]}]})"},
    {"elements of every kind",
     R"({"wheels": ["W", {"name": 7, "actions": [1, "x", null, {"name": "F", "color": "#e74c3c"}]},
                    {"name": "E", "actions": []}, {"actions": {}}, {"name": "L", "actions": [{}, {}, {}, {}, {}, {},
                    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {"name": "25th"}]}]})"},
    {"an empty wheels list", R"({"wheels": [], "actions": [{"key": "a"}]})"},
    {"the starter wheels", std::string(StarterWheelsFile())},
    {"the starter commands", std::string(StarterVoiceFile())},
};

TEST(WheelRoundTrip, APanelSaveKeepsWhatTheEngineReads) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/wheels.json";
  for (const TrickyFile& file : kTrickyFiles) {
    SCOPED_TRACE(file.what);
    test::WriteFile(path, file.json);
    // Has to be read before the save, which writes to the same path and leaves nothing of the
    // original there.
    const std::string before = EngineReading(path);
    panel::WheelDocument document;
    QString error;
    // A failed load or save ends the whole test, so the rows after it are not tried; a failed
    // comparison below lets them run.
    ASSERT_TRUE(document.load(QString::fromStdString(path), &error)) << error.toStdString();
    ASSERT_TRUE(document.save(&error)) << error.toStdString();
    // Shows that the save really wrote the file. If it had left the text alone, the two engine
    // readings would agree without the panel's writer having been tested.
    EXPECT_NE(test::ReadFile(path), file.json);
    EXPECT_EQ(EngineReading(path), before) << test::ReadFile(path);
  }
}

}  // namespace
}  // namespace virelo
