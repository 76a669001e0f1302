#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace virelo::test {

// A private session bus with accessibility switched on, so that the accessibility bus and its
// registry start on it, for this test process and the programs it starts. Uses DISPLAY as it is
// when constructed; the buses end with the session bus, stopped by its pid. Their messages are
// discarded unless VIRELO_BUS_VERBOSE is set.
class AccessibilityBus {
 public:
  enum class Start {
    SwitchedOn,
    // The desktop's switch (org.a11y.Status.IsEnabled) off, as it is without a screen reader; the
    // accessibility bus starts when someone asks for it.
    OnDemand,
    // The switch off, with the accessibility bus running already, as a desktop session starts it.
    RunningSwitchedOff,
  };
  explicit AccessibilityBus(Start start = Start::SwitchedOn);
  ~AccessibilityBus();
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;
  // The desktop's switch as the session bus reports it now; off while the accessibility bus is not
  // running, which asking does not change.
  static bool SwitchedOn();

 private:
  class SavedVariable {
   public:
    SavedVariable(const char* name, const std::string& value);
    ~SavedVariable();

   private:
    const char* name_;
    std::optional<std::string> previous_;
  };

  TempFolder runtime_;
  TempFolder settings_;
  std::unique_ptr<SavedVariable> runtimeVariable_;
  std::unique_ptr<SavedVariable> settingsVariable_;
  std::unique_ptr<ChildProcess> daemon_;
  std::unique_ptr<SavedVariable> busVariable_;
};

}  // namespace virelo::test
