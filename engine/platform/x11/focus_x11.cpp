/*
 * Tells which window is in the foreground and moves the focus, through _NET_ACTIVE_WINDOW while a
 * window manager runs and through the X input focus otherwise. The Ask functions only send
 * requests and hand back cookies; the Answer functions collect the replies, so several questions
 * share one round trip. The check window last seen is kept in X() from one question to the next.
 */
#include <xcb/xcb.h>

#include <cstring>

#include "engine/platform/focus.h"
#include "engine/platform/x11/x_context.h"
#include "engine/platform/x11/x_questions.h"

namespace virelo {

namespace {

xcb_get_property_cookie_t AskWindowProperty(xcb_atom_t property) {
  // The length counts 32-bit units, so 1 asks for the four bytes of a single window id.
  return xcb_get_property(X().connection.get(), 0, X().root, property, XCB_ATOM_WINDOW, 0, 1);
}

xcb_window_t AnswerWindowProperty(xcb_get_property_cookie_t cookie) {
  return WindowInProperty(HoldReply(xcb_get_property_reply(X().connection.get(), cookie, nullptr)).get());
}

// A window manager that keeps _NET_ACTIVE_WINDOW announces itself through a check window, which
// must still exist. The one seen last is asked after in the same round trip; a new one costs
// another.
bool WindowManagerRuns(const ForegroundQuestion& question) {
  XContext& x = X();
  const xcb_window_t check = AnswerWindowProperty(question.wmCheck);
  bool exists = false;
  if (question.assumedCheckExists) {
    // Collected even if the property turns out to name another window, since a reply nobody takes
    // stays held by the connection.
    exists = HoldReply(xcb_get_window_attributes_reply(x.connection.get(), *question.assumedCheckExists, nullptr)) !=
             nullptr;
  }
  // If the property still names the window assumed when asking, the reply above settles it. If
  // 0x1F was assumed and the property now says 0x2A, 0x2A is asked after separately; a property
  // naming no window gives false without a request.
  if (check != question.assumedCheck) exists = DesktopWindowExists(check);
  x.wmCheckWindow = exists ? check : xcb_window_t{XCB_WINDOW_NONE};
  return check != XCB_WINDOW_NONE && exists;
}

ForegroundQuestion AskWindowManager() {
  XContext& x = X();
  ForegroundQuestion question{};
  question.wmCheck = AskWindowProperty(x.atoms.netSupportingWmCheck);
  question.assumedCheck = x.wmCheckWindow;
  if (x.wmCheckWindow != XCB_WINDOW_NONE) {
    question.assumedCheckExists = xcb_get_window_attributes(x.connection.get(), x.wmCheckWindow);
  }
  return question;
}

}  // namespace

xcb_window_t WindowInProperty(const xcb_get_property_reply_t* reply) {
  xcb_window_t value = XCB_WINDOW_NONE;
  // A property that is not set comes back as a reply without a type or value, so both are checked
  // before four bytes are copied.
  if (reply != nullptr && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) >= 4) {
    std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
  }
  return value;
}

ForegroundQuestion AskForeground() {
  ForegroundQuestion question = AskWindowManager();
  question.activeWindow = AskWindowProperty(X().atoms.netActiveWindow);
  question.focus = xcb_get_input_focus(X().connection.get());
  return question;
}

DesktopWindow AnswerForeground(const ForegroundQuestion& question) {
  xcb_connection_t* c = X().connection.get();
  const bool managed = WindowManagerRuns(question);
  // This reply and the focus reply are both taken before the choice between them, so neither is
  // left behind in the connection.
  const xcb_window_t active = AnswerWindowProperty(question.activeWindow);
  const auto focusReply = HoldReply(xcb_get_input_focus_reply(c, question.focus, nullptr));
  if (managed) return active;
  const xcb_window_t focus = focusReply ? focusReply->focus : xcb_window_t{XCB_WINDOW_NONE};
  // PointerRoot means "whatever is under the pointer", which is no window of its own.
  return focus == XCB_INPUT_FOCUS_POINTER_ROOT ? 0 : focus;
}

DesktopWindow ForegroundWindow() {
  if (!X().connection) return 0;
  return AnswerForeground(AskForeground());
}

bool DesktopWindowExists(DesktopWindow window) {
  xcb_connection_t* c = X().connection.get();
  if (c == nullptr || window == 0) return false;
  return HoldReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr)) != nullptr;
}

void ActivateDesktopWindow(DesktopWindow window) {
  XContext& x = X();
  xcb_connection_t* c = x.connection.get();
  if (c == nullptr || window == 0) return;
  if (WindowManagerRuns(AskWindowManager())) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = x.atoms.netActiveWindow;
    message.data.data32[0] = 2;  // from a pager-like tool: honoured without a user timestamp
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root window with the substructure masks because a window manager listens there;
    // the server itself changes no focus for this message.
    xcb_send_event(c, 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
  } else {
    // If the window later stops being viewable, the focus falls back to its parent.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
  }
  // Sends what xcb has buffered, as no reply is awaited here that would do it; a refusal is
  // therefore not reported to the caller.
  xcb_flush(c);
}

void FocusEngineWindow(EngineWindow window) {
  xcb_connection_t* c = X().connection.get();
  const xcb_window_t id = WindowState(window).id;
  if (c == nullptr || id == XCB_WINDOW_NONE) return;
  // The engine's windows bypass the window manager, so they take the X focus directly.
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
  xcb_flush(c);
}

}  // namespace virelo
