// The shown wheel under Wine, steered by the X server's pointer, which Windows programs take for
// the hardware mouse: it moves the virtual cursor while the pointer stays, its click chooses and
// reaches no window, and injected clicks pass.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/request_socket.h"
#include "tests/windows/engine_instance.h"
#include "tests/windows/recording_window.h"
#include "tests/windows/x_pointer.h"

namespace virelo::test {
namespace {

// Four functions: a (top), b (right), nothing (bottom), a (left).
constexpr char kFourFunctions[] =
    R"({"wheels":[{"name":"A","actions":[{"key":"a"},{"key":"b"},{"name":"empty"},{"key":"a"}]}]})";
// The default segment colour, opaque where the segment is lit.
constexpr COLORREF kLitSegment = RGB(0x34, 0x98, 0xDB);

std::string Ask(RequestKind kind, const std::string& data = {}) {
  std::string answer;
  return SendEngineRequest(kind, 0, data, answer) == RequestOutcome::Answered ? answer : "<no answer>";
}

COLORREF ScreenPixel(POINT at) {
  HDC screen = GetDC(nullptr);
  const COLORREF pixel = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return pixel;
}

void Inject(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

TEST(WindowsHeldPointer, TheMouseSteersTheWheelWhileThePointerStaysAndItsClickChoosesWithoutReachingTheWindowBelow) {
  EngineInstance engine({{"config.json", R"({"gazeEnabled": false, "voiceEnabled": false})"},
                         {"default.json", kFourFunctions}});
  ASSERT_TRUE(engine.Started());
  RecordingWindow below;
  ASSERT_TRUE(below.TakeFocus());
  POINT held;
  ASSERT_TRUE(GetCursorPos(&held));
  ASSERT_EQ(Ask(RequestKind::Text, "pokaż koło"), "command 1");
  HWND wheel = FindWindowW(L"RadialOverlayWheel", nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(wheel); }));
  RECT area;
  GetWindowRect(wheel, &area);
  const int centreX = (area.left + area.right) / 2, centreY = (area.top + area.bottom) / 2;
  // Inside segment 1, away from its label.
  const POINT right{centreX + 100, centreY + 40};
  ASSERT_TRUE(WaitUntil([&] { return ScreenPixel(right) != ScreenPixel({area.left + 3, area.top + 3}); }));
  ASSERT_NE(ScreenPixel(right), kLitSegment);

  // An injected click passes the held pointer and reaches the window below.
  Inject(MOUSEEVENTF_LEFTDOWN);
  Inject(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(WaitUntil([&] { return below.events().size() >= 2; }));
  EXPECT_EQ(below.events(), (std::vector<std::string>{"left down", "left up"}));
  EXPECT_TRUE(IsWindowVisible(wheel));

  ASSERT_TRUE(MoveXPointerBy(0, -30));  // still in the hole
  ASSERT_TRUE(MoveXPointerBy(130, 30));
  EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(right) == kLitSegment; })) << std::hex << ScreenPixel(right);
  POINT now;
  ASSERT_TRUE(GetCursorPos(&now));
  EXPECT_EQ(now.x, held.x);
  EXPECT_EQ(now.y, held.y);

  // The press chooses segment 1 (b); the window below sees only the function's key. The release
  // may come after the wheel has gone and reach it.
  ASSERT_TRUE(ClickXPointer(1));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(wheel); }));
  EXPECT_TRUE(WaitUntil([&] { return below.events().size() >= 4; }));
  std::vector<std::string> after(below.events().begin() + 2, below.events().end());
  std::erase(after, "left up");
  EXPECT_EQ(after, (std::vector<std::string>{"key down 66", "key up 66"}));
}

}  // namespace
}  // namespace virelo::test
