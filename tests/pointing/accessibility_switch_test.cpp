// Without a screen reader the desktop's accessibility switch (org.a11y.Status.IsEnabled) is off,
// and Qt, Chromium and Firefox expose nothing. The engine turns it on when labels are asked for.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/accessibility_bus.h"
#include "tests/support/engine_process.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace virelo {
namespace {

class AccessibilitySwitchTest : public ::testing::Test {
 protected:
  test::XvfbServer xvfb_;
  test::ScopedDisplay display_{xvfb_};
  test::AccessibilityBus accessibility_{test::AccessibilityBus::Start::OnDemand};
};

TEST_F(AccessibilitySwitchTest, AskingForLabelsSwitchesTheDesktopsAccessibilityOn) {
  ASSERT_FALSE(test::AccessibilityBus::SwitchedOn());
  test::EngineProcess engine(
      std::map<std::string, std::string>{{"config.json", "{\"gazeEnabled\": false, \"voiceEnabled\": false}"}});
  // Only asking for labels (or switching voice on) turns it on.
  ASSERT_EQ(engine.Send("status >/dev/null").exitCode, 0);
  EXPECT_FALSE(test::AccessibilityBus::SwitchedOn());
  EXPECT_EQ(engine.Send("say 'pokaż elementy'").output, "command 10\n");
  EXPECT_TRUE(test::PumpUntil([] { return test::AccessibilityBus::SwitchedOn(); }, 10000));
}

}  // namespace
}  // namespace virelo
