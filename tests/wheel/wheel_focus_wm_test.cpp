// Showing and hiding the wheel on a desktop with a real window manager, which keeps the active
// window itself.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "engine/platform/focus.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/engine_start.h"

// Runs openbox as a child process and checks where the X input focus and the active window go as
// the wheel is shown and hidden. The fixture starts the window manager and waits until it has
// announced itself; a test then starts the engine, opens a plain window as the application and
// toggles the wheel. Focus changes arrive asynchronously, so expected ones are awaited while
// events are pumped. The variable declared here hands the test's environment, including the
// display, to the child.
extern char** environ;

namespace virelo {
namespace {

class WheelFocusWithWindowManagerTest : public test::EngineTest {
 protected:
  WheelFocusWithWindowManagerTest() {
    char* argv[] = {const_cast<char*>("openbox"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Returns an error number, not -1, on failure. A constructor cannot use the ASSERT macros,
    // which return from the function.
    EXPECT_EQ(posix_spawnp(&windowManager_, "openbox", &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Spawning returns before openbox has taken over the display. A window manager sets this root
    // property once it is running.
    EXPECT_TRUE(test::PumpUntil([&] { return RootWindowProperty("_NET_SUPPORTING_WM_CHECK") != 0; }));
    WriteProgramFile("config.json", "{\"gazeEnabled\": false, \"voiceEnabled\": false}");
  }
  ~WheelFocusWithWindowManagerTest() override {
    // The check matters: kill with -1 would signal every process the user may signal.
    if (windowManager_ > 0) {
      kill(windowManager_, SIGTERM);
      // Waits for the exit and reaps the child, so no zombie stays behind.
      waitpid(windowManager_, nullptr, 0);
    }
  }

  xcb_window_t RootWindowProperty(const char* name) {
    xcb_connection_t* c = client_.connection();
    // The 0 asks the server to create the atom if it does not exist, so an unknown name still
    // yields a usable atom.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, client_.root(), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t value = 0;
    // An absent property still gets a reply, but with length 0, so the function returns 0 for it.
    if (reply != nullptr && xcb_get_property_value_length(reply) >= 4) {
      std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
    }
    std::free(reply);
    std::free(atom);
    return value;
  }
  xcb_window_t InputFocus() {
    xcb_connection_t* c = client_.connection();
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    // 0 is also the X value for no focus, so a failed request reads as nothing focused.
    const xcb_window_t focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
  }
  // An ordinary application window, managed and focused by the window manager.
  xcb_window_t OpenApplicationWindow() {
    xcb_connection_t* c = client_.connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    // No attributes are passed, so override-redirect stays off and the window manager takes charge
    // of the window.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, client_.root(), 100, 100, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(c, window);
    // Requests are buffered on the client side; without the flush the window might not appear
    // while the loop waits.
    xcb_flush(c);
    // A window manager still starting up manages windows but leaves them unfocused, so ask
    // until it has taken the request.
    bool active = false;
    for (int attempt = 0; attempt < 25 && !active; ++attempt) {
      ActivateDesktopWindow(window);
      // Both are required because the active-window property and the real input focus can change
      // at different moments.
      active = test::PumpUntil([&] { return ForegroundWindow() == window && InputFocus() == window; }, 200);
    }
    EXPECT_TRUE(active) << "active " << ForegroundWindow() << " focus " << InputFocus() << " window " << window;
    return window;
  }

  // -1 until a child has been started.
  pid_t windowManager_ = -1;
};

TEST_F(WheelFocusWithWindowManagerTest, TheActiveWindowIsTheWindowManagers) {
  ASSERT_TRUE(test::StartEngine());
  const xcb_window_t first = OpenApplicationWindow();
  const xcb_window_t second = OpenApplicationWindow();
  // Reads the property straight from the root window, so the result does not rest on the engine's
  // own view. No wait is needed, as opening the window already waited for it to become active.
  EXPECT_EQ(RootWindowProperty("_NET_ACTIVE_WINDOW"), second);
  ActivateDesktopWindow(first);
  EXPECT_TRUE(test::PumpUntil([&] { return ForegroundWindow() == first && InputFocus() == first; }));
}

TEST_F(WheelFocusWithWindowManagerTest, WithTakeFocusTheWheelTakesTheFocusAndGivesItBack) {
  ASSERT_TRUE(test::StartEngine());
  // Set after the start, when the configuration has been read.
  Engine().settings.takeFocus = true;
  const xcb_window_t application = OpenApplicationWindow();
  OverlayToggleWheel();
  const xcb_window_t wheel = client_.WindowsOfClass("RadialOverlayWheel").at(0).id;
  EXPECT_TRUE(test::PumpUntil([&] { return InputFocus() == wheel; }));
  OverlayToggleWheel();
  // Hiding must restore both the input focus and the active window.
  EXPECT_TRUE(test::PumpUntil([&] { return InputFocus() == application && ForegroundWindow() == application; }))
      << "focus " << InputFocus() << " active " << ForegroundWindow();
}

TEST_F(WheelFocusWithWindowManagerTest, WithoutTakeFocusTheApplicationKeepsTheFocus) {
  ASSERT_TRUE(test::StartEngine());
  const xcb_window_t application = OpenApplicationWindow();
  OverlayToggleWheel();
  // There is no event to wait for when nothing should change, so a fixed time is given for a stray
  // focus change to show up.
  test::PumpFor(100);
  EXPECT_EQ(InputFocus(), application);
  OverlayToggleWheel();
  test::PumpFor(100);
  EXPECT_EQ(InputFocus(), application);
}

}  // namespace
}  // namespace virelo
