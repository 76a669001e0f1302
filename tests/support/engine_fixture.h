#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace virelo::test {

// An engine in this test process on a private X server, reading its files from a fresh folder.
// Each test runs in a process of its own, so the engine's one state starts new every time.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  void WriteProgramFile(const std::string& name, const std::string& bytes);
  std::string ProgramFile(const std::string& name) const { return folder_.path() + "/" + name; }

  XvfbServer xvfb_;
  ScopedDisplay display_{xvfb_};
  TempFolder folder_;
  XTestClient client_{xvfb_.display()};
};

}  // namespace virelo::test
