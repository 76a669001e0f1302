// Messages to the hub of an engine in this process: the element codes, the grid's hide command
// beside shown labels, labels replaced by the next scan, function indexes, and what comes after the stop.
#include "engine/core/hub.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/core/messages.h"
#include "engine/pointing/element_labels.h"
#include "tests/input/input_fixture.h"
#include "tests/support/engine_start.h"

namespace virelo {
namespace {

constexpr uint32_t kKeysymA = 0x61;

class HubMessagesTest : public test::InputTest {
 protected:
  void SetUp() override {
    WriteProgramFile("config.json", "{\"gazeEnabled\": false, \"voiceEnabled\": false}");
    WriteProgramFile("default.json",
                     "{\"wheels\":[{\"name\":\"A\",\"actions\":[{\"name\":\"empty\"},{\"key\":\"a\"}]}]}");
    WriteProgramFile("voice.json", "{\"actions\":[{\"name\":\"b\",\"voice\":\"bee\",\"key\":\"a\"}]}");
    client_.MovePointer(960, 540);
    ASSERT_TRUE(test::StartEngine());
  }
  static void Command(int code) { HubHandleMessage(WM_OVERLAY_COMMAND, code, 0); }
  // A result as the scan started last would post it.
  static void Result(std::vector<ScreenRect> elements) {
    auto result =
        std::make_unique<ScanResult>(ScanResult{{0, 0, 1920, 1080}, std::move(elements), Engine().scanGeneration});
    HubHandleMessage(WM_OVERLAY_ELEMENTS, 0, reinterpret_cast<intptr_t>(result.release()));
  }
  test::WindowFacts Overlay() { return client_.WindowsOfClass("RadialOverlayGrid").at(0); }
  test::WindowFacts Wheel() { return client_.WindowsOfClass("RadialOverlayWheel").at(0); }
  EngineState& engine = Engine();
};

TEST_F(HubMessagesTest, ElementCommandsStartOneScanAndAHideDropsItsResult) {
  Command(CmdShowGrid);
  ASSERT_TRUE(engine.gridVisible);
  Command(CmdShowElements);
  EXPECT_TRUE(engine.scanBusy);
  EXPECT_FALSE(engine.gridVisible);
  EXPECT_TRUE(test::PumpUntil([&] { return !Overlay().mapped; }));
  Command(CmdShowPageElements);
  EXPECT_TRUE(engine.scanBusy);
  Command(CmdHideElements);
  EXPECT_FALSE(engine.scanBusy);
  Result({{10, 10, 50, 50}});
  EXPECT_FALSE(engine.labelsVisible);
  EXPECT_TRUE(engine.elements.empty());

  // A scan that finds nothing leaves a grid shown meanwhile in place.
  Command(CmdShowPageElements);
  Command(CmdShowGrid);
  Result({});
  EXPECT_FALSE(engine.scanBusy);
  EXPECT_TRUE(engine.gridVisible);
  EXPECT_FALSE(engine.labelsVisible);
  HubHandleMessage(WM_OVERLAY_ELEMENTS, 0, 0);  // no result at all
  EXPECT_TRUE(engine.gridVisible);
}

TEST_F(HubMessagesTest, HidingTheGridLeavesShownLabelsAndTheirNumbers) {
  Command(CmdShowElements);
  Result({{100, 100, 140, 120}, {300, 200, 400, 260}});
  ASSERT_TRUE(engine.labelsVisible);
  EXPECT_TRUE(test::PumpUntil([&] { return Overlay().mapped && Overlay().width == 1920; }));
  Command(CmdHideGrid);
  EXPECT_TRUE(engine.labelsVisible);
  EXPECT_TRUE(Overlay().mapped);
  Command(CmdNumberBase + 3);           // no element 3: the labels stay
  Command(CmdRightClickElementBase + 3);
  EXPECT_TRUE(engine.labelsVisible);
  Command(CmdNumberBase + 2);
  EXPECT_FALSE(engine.labelsVisible);
  const std::vector<test::SeenInput>& seen = recorder_.WaitFor(2);
  ASSERT_EQ(test::Describe(seen), (std::vector<std::string>{"+b1", "-b1"}));
  EXPECT_EQ(seen[0].x, 350);
  EXPECT_EQ(seen[0].y, 230);
  // With neither aid shown a number does nothing.
  Command(CmdNumberBase + 1);
  EXPECT_FALSE(engine.gridVisible);
  EXPECT_FALSE(engine.labelsVisible);
}

TEST_F(HubMessagesTest, ShownLabelsStayWhileTheNextScanRunsAndItsResultReplacesThem) {
  Command(CmdShowElements);
  Result({{100, 100, 140, 120}, {300, 200, 400, 260}});
  ASSERT_TRUE(test::PumpUntil([&] { return Overlay().mapped && Overlay().width == 1920; }));
  Command(CmdShowElements);
  EXPECT_TRUE(engine.scanBusy);
  EXPECT_TRUE(engine.labelsVisible);
  EXPECT_TRUE(Overlay().mapped);
  Result({{500, 500, 540, 520}});
  EXPECT_TRUE(engine.labelsVisible);
  ASSERT_EQ(engine.elements.size(), 1u);
  EXPECT_EQ(engine.elements[0].left, 500);
  EXPECT_TRUE(Overlay().mapped);
  // A scan that finds nothing takes the old labels away with their numbers.
  Command(CmdShowElements);
  Result({});
  EXPECT_FALSE(engine.labelsVisible);
  EXPECT_TRUE(test::PumpUntil([&] { return !Overlay().mapped; }));
}

TEST_F(HubMessagesTest, FunctionIndexesOutOfRangeRunNothingAndAnEmptyFunctionOnlyHidesTheWheel) {
  for (const auto& [wheel, function] : {std::pair{0, 24}, {0, -1}, {-1, 0}, {1, 0}, {0, 2}}) {
    HubHandleMessage(WM_OVERLAY_RUN_ACTION, wheel, function);
  }
  HubHandleMessage(WM_OVERLAY_RUN_VOICE_ACTION, 1, 0);
  HubHandleMessage(WM_OVERLAY_RUN_VOICE_ACTION, -1, 0);
  Command(CmdShowWheel);
  ASSERT_TRUE(engine.wheelView.visible);
  HubHandleMessage(WM_OVERLAY_RUN_ACTION, 0, 0);
  EXPECT_FALSE(engine.wheelView.visible);
  // The marker: a function that runs, whose key must be the first the recorder sees.
  HubHandleMessage(WM_OVERLAY_RUN_VOICE_ACTION, 0, 0);
  EXPECT_EQ(test::Describe(recorder_.WaitFor(1)).at(0), Key('+', kKeysymA));
}

TEST_F(HubMessagesTest, KliknijWithTheWheelShownChoosesOnTheWheelAndTheGridStays) {
  Command(CmdShowGrid);
  Command(CmdShowWheel);
  ASSERT_TRUE(engine.wheelView.visible);
  // Left of the wheel's centre: the second of two segments, which presses a.
  engine.wheelView.cursorX = 150;
  engine.wheelView.cursorY = 230;
  Command(CmdClick);
  EXPECT_TRUE(test::PumpUntil([&] { return !engine.wheelView.visible; }));
  EXPECT_EQ(test::Describe(recorder_.WaitFor(2)), (std::vector<std::string>{Key('+', kKeysymA), Key('-', kKeysymA)}));
  EXPECT_TRUE(engine.gridVisible);
  EXPECT_TRUE(Overlay().mapped);
}

TEST_F(HubMessagesTest, PagingNeedsTheWheelShownAndTwoWheels) {
  Command(CmdShowWheel);
  Command(CmdNextWheel);
  EXPECT_EQ(engine.wheelView.currentWheel, 0);  // a single wheel
  Command(CmdHideWheel);
  WriteProgramFile("three.json", "{\"wheels\":[{\"actions\":[{\"key\":\"a\"}]},{\"actions\":[{\"key\":\"a\"}]},"
                                 "{\"actions\":[{\"key\":\"a\"}]}]}");
  ASSERT_TRUE(OverlayActivateWheelFile(FromUtf8(ProgramFile("three.json")).c_str()));
  Command(CmdNextWheel);
  EXPECT_EQ(engine.wheelView.currentWheel, 0);  // hidden
  Command(CmdShowWheel);
  Command(CmdPreviousWheel);
  EXPECT_EQ(engine.wheelView.currentWheel, 2);
  Command(CmdNextWheel);
  Command(CmdNextWheel);
  EXPECT_EQ(engine.wheelView.currentWheel, 1);
  Command(CmdShowWheel);  // shown already: nothing changes
  EXPECT_EQ(engine.wheelView.currentWheel, 1);
  EXPECT_TRUE(engine.wheelView.visible);
}

TEST_F(HubMessagesTest, AfterTheStopLateMessagesAreDropped) {
  Command(CmdShowElements);
  ASSERT_TRUE(engine.scanBusy);
  OverlayEngineStop();
  EXPECT_FALSE(engine.scanBusy);
  Result({{10, 10, 50, 50}});  // freed, not shown
  EXPECT_FALSE(engine.labelsVisible);
  Command(CmdShowGrid);
  Command(CmdShowWheel);
  HubHandleMessage(WM_OVERLAY_RUN_VOICE_ACTION, 0, 0);
  HubHotkey();
  EXPECT_FALSE(engine.gridVisible);
  EXPECT_FALSE(engine.wheelView.visible);
  // The stop destroyed the windows; none of either class is on screen.
  for (const char* name : {"RadialOverlayGrid", "RadialOverlayWheel"}) {
    for (const test::WindowFacts& window : client_.WindowsOfClass(name)) EXPECT_FALSE(window.mapped) << name;
  }
}

}  // namespace
}  // namespace virelo
