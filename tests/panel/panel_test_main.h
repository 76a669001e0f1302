#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <optional>

#include "engine/core/control_api.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

namespace virelo::test {

// The process on a private X server, with the user's settings and runtime folders in a fresh
// temporary folder, so that no test sees the desktop or the settings of the person running it.
class PanelTestEnvironment {
 public:
  PanelTestEnvironment();
  const std::string& display() const { return xvfb_.display(); }

 private:
  TempFolder home_;
  XvfbServer xvfb_;
  ScopedDisplay scopedDisplay_{xvfb_};
};

// The environment of the running test program.
PanelTestEnvironment& TestEnvironment();
void SetTestEnvironment(PanelTestEnvironment* environment);

// Whether the engine of this process has read its files since it started (they are read aside).
inline bool EngineReadItsFiles() { return *OverlayWheelsFile() != u'\0'; }
// Starts the engine in this process and lets the event loop run until it has read its files.
inline bool StartEngineAndReadItsFiles() { return OverlayEngineStart() && QTest::qWaitFor(EngineReadItsFiles); }

// Whether Qt Test was only asked for the names of the test functions.
bool ListsFunctionsOnly(int argc, char** argv);

template <typename TestObject>
int RunPanelTest(int argc, char** argv) {
  std::optional<PanelTestEnvironment> environment;
  std::optional<QApplication> app;
  if (!ListsFunctionsOnly(argc, argv)) {
    environment.emplace();
    SetTestEnvironment(&*environment);
    app.emplace(argc, argv);
  }
  TestObject test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace virelo::test

#define VIRELO_PANEL_TEST_MAIN(TestObject) \
  int main(int argc, char** argv) { return virelo::test::RunPanelTest<TestObject>(argc, argv); }
