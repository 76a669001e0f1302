// The Windows engine seen from another process, as other programs and the user meet it: the
// request pipe and WM_COPYDATA, the single-copy mutex, the starter files, the hotkey, the
// layered windows' pixels on the screen and the input a function sends.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/config/starter_files.h"
#include "engine/pointing/grid_geometry.h"
#include "engine/platform/request_socket.h"
#include "tests/windows/engine_instance.h"
#include "tests/windows/pipe_client.h"
#include "tests/windows/recording_window.h"

namespace virelo::test {
namespace {

std::string Ask(RequestKind kind, const std::string& data = {}) {
  std::string answer;
  return SendEngineRequest(kind, 0, data, answer) == RequestOutcome::Answered ? answer : "<no answer>";
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

HWND EngineWindow(const wchar_t* className) { return FindWindowW(className, nullptr); }

LRESULT HandOver(ULONG_PTR kind, const std::wstring& path) {
  COPYDATASTRUCT copy{kind, static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)), const_cast<wchar_t*>(path.c_str())};
  DWORD_PTR result = 99;
  SendMessageTimeoutW(EngineWindow(L"RadialOverlayMain"), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy),
                      SMTO_ABORTIFHUNG, 5000, &result);
  return static_cast<LRESULT>(result);
}

COLORREF ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  const COLORREF pixel = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return pixel;
}

bool Bluish(COLORREF pixel) { return GetBValue(pixel) > GetRValue(pixel) + 40; }

constexpr char kTwoWheels[] = R"({"wheels":[
  {"name":"Pierwsze","actions":[{"name":"Wpisz","steps":[{"key":"q"},{"key":"lmb"}]}]},
  {"name":"Drugie","actions":[{"name":"Nic","steps":[]}]}]})";

class WindowsEngine : public ::testing::Test {
 protected:
  void TearDown() override { HideEverything(); }
  void HideEverything() { Ask(RequestKind::Text, "zamknij"); }
};

TEST(WindowsEngineStart, FirstRunWritesTheThreeStarterFilesAndASecondEngineIsRefused) {
  EngineInstance engine;
  ASSERT_TRUE(engine.Started());
  const std::filesystem::path folder = engine.folder();
  EXPECT_EQ(FileBytes(folder / "config.json"), StarterConfigFile());
  EXPECT_EQ(FileBytes(folder / "default.json"), StarterWheelsFile());
  EXPECT_EQ(FileBytes(folder / "voice.json"), StarterVoiceFile());
  std::string output;
  EXPECT_EQ(engine.Run("virelo-engine.exe", "", &output), 1);
  EXPECT_NE(output.find("running already"), std::string::npos) << output;
}

TEST(WindowsEngineRequests, ThePipeAnswersStatusAndSayAndRefusesWhatTheSocketRefuses) {
  EngineInstance engine;
  ASSERT_TRUE(engine.Started());
  EXPECT_EQ(Ask(RequestKind::Status).rfind("wheels 1\nwheels-file " + engine.folder() + "\\default.json\ngaze ", 0), 0u)
      << Ask(RequestKind::Status);
  EXPECT_EQ(Ask(RequestKind::Text, "pokaż siatkę"), "command 5");
  EXPECT_EQ(Ask(RequestKind::Text, "nic takiego"), "no match");
  // Above the limit: closed unread; silence: closed at the client deadline; neither answered.
  EXPECT_FALSE(RawRequest(2, kMaxRequestBytes + 1, std::string(16, 'a')).answered);
  EXPECT_FALSE(RawRequest(3, 0, {}, /*headerBytes=*/6).answered);
  EXPECT_TRUE(RawRequest(3, 0, {}).answered);
  // The send tool: status on the pipe, the same exit codes as on Linux.
  std::string output;
  EXPECT_EQ(engine.Run("virelo-send.exe", "say \"pokaż siatkę\"", &output), 0);
  EXPECT_EQ(output, "command 5\n");
  EXPECT_EQ(engine.Run("virelo-send.exe", "say nic takiego"), 1);
}

TEST(WindowsEngineRequests, WmCopyDataTakesAFileWithUsableWheelsOnly) {
  EngineInstance engine({{"two.json", kTwoWheels}, {"none.json", R"({"wheels":[]})"}});
  ASSERT_TRUE(engine.Started());
  const std::filesystem::path folder = engine.folder();
  EXPECT_EQ(HandOver(1, (folder / "two.json").wstring()), 1);
  EXPECT_EQ(Ask(RequestKind::Status).rfind("wheels 2\n", 0), 0u);
  EXPECT_EQ(HandOver(1, (folder / "none.json").wstring()), 0);
  EXPECT_EQ(HandOver(1, (folder / "missing.json").wstring()), 0);
  EXPECT_EQ(HandOver(2, (folder / "two.json").wstring()), 0);
  EXPECT_EQ(Ask(RequestKind::Status).rfind("wheels 2\n", 0), 0u);
  // virelo-send.exe activate goes by WM_COPYDATA too.
  std::string output;
  EXPECT_EQ(engine.Run("virelo-send.exe", "activate \"" + (folder / "none.json").string() + "\"", &output), 1);
  EXPECT_EQ(output, "0\n");
}

TEST_F(WindowsEngine, TheGridAndTheWheelAreOnTheScreen) {
  EngineInstance engine;
  ASSERT_TRUE(engine.Started());
  const ScreenRect monitor{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const std::optional<ScreenRect> first = GridCell(monitor, 1, 1);
  ASSERT_TRUE(first);
  // The right edge of cell 1, below its number.
  const int lineX = first->right, lineY = (first->top + first->bottom) / 2 + 20;
  const COLORREF before = ScreenPixel(lineX, lineY);
  ASSERT_EQ(Ask(RequestKind::Text, "pokaż siatkę"), "command 5");
  ASSERT_TRUE(WaitUntil([&] { return ScreenPixel(lineX, lineY) != before; }));
  const COLORREF line = ScreenPixel(lineX, lineY);
  EXPECT_GT(GetRValue(line) + GetGValue(line) + GetBValue(line), 600) << std::hex << line;
  // The cell's number, white, at its centre; the cell's inside away from it is not.
  const ScreenPoint centre = RectCentre(*first);
  EXPECT_TRUE(WaitUntil([&] {
    for (int dx = -12; dx <= 12; ++dx) {
      const COLORREF pixel = ScreenPixel(centre.x + dx, centre.y);
      if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) > 600) return true;
    }
    return false;
  }));
  HideEverything();

  ASSERT_EQ(Ask(RequestKind::Text, "pokaż koło"), "command 1");
  HWND wheel = EngineWindow(L"RadialOverlayWheel");
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(wheel); }));
  RECT area;
  GetWindowRect(wheel, &area);
  const int centreX = (area.left + area.right) / 2, centreY = (area.top + area.bottom) / 2;
  // A segment left of the centre is blue; the corner of the window is not.
  EXPECT_TRUE(WaitUntil([&] { return Bluish(ScreenPixel(centreX - 150, centreY + 10)); }));
  EXPECT_FALSE(Bluish(ScreenPixel(area.left + 3, area.top + 3)));
}

TEST_F(WindowsEngine, TheHotkeyShowsTheWheelAndASecondPressHidesIt) {
  EngineInstance engine;
  ASSERT_TRUE(engine.Started());
  // Wine delivers hot keys only while one of its windows has the focus.
  RecordingWindow focus;
  ASSERT_TRUE(focus.TakeFocus());
  HWND wheel = EngineWindow(L"RadialOverlayWheel");
  PressKey('X');
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(wheel); }));
  PressKey('X');
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(wheel); }));
}

TEST_F(WindowsEngine, AFunctionsKeysAndClicksReachTheWindowThatHasTheFocus) {
  EngineInstance engine({{"two.json", kTwoWheels}});
  ASSERT_TRUE(engine.Started());
  RecordingWindow target;
  ASSERT_TRUE(target.TakeFocus());
  EXPECT_EQ(engine.Run("virelo-inspect.exe", "play two.json Pierwsze Wpisz"), 0);
  EXPECT_TRUE(WaitUntil([&] { return target.events().size() >= 2; }));
  EXPECT_EQ(target.events(), (std::vector<std::string>{"key down 81", "key up 81", "left down", "left up"}));
}

}  // namespace
}  // namespace virelo::test
