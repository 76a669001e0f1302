#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <string>
#include <string_view>

#include "engine/platform/windows.h"
#include "engine/platform/x11/x_context.h"
#include "engine/wheel/wheel_geometry.h"

namespace virelo {

namespace {

xcb_visualtype_t* ArgbVisual(xcb_screen_t* screen) {
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
    if (depths.data->depth != 32) continue;
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
      if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return visuals.data;
    }
  }
  return nullptr;
}

void SetText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::string_view text) {
  xcb_change_property(X().connection.get(), XCB_PROP_MODE_REPLACE, window, property, type, 8,
                      static_cast<uint32_t>(text.size()), text.data());
}

void Label(xcb_window_t window, std::string_view className, std::string_view title) {
  // WM_CLASS holds the instance and the class name, each ending in a zero byte.
  std::string classes(className);
  classes += '\0';
  classes += className;
  classes += '\0';
  SetText(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, classes);
  SetText(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
  SetText(window, X().atoms.netWmName, X().atoms.utf8String, title);
}

// Hints that the window takes no keyboard input, for window managers that look.
void RefuseFocus(xcb_window_t window) {
  const uint32_t hints[9] = {1 /* InputHint */, 0 /* input: false */};
  xcb_change_property(X().connection.get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                      9, hints);
}

xcb_window_t CreateOverlay(xcb_visualtype_t* visual, xcb_colormap_t colormap, uint16_t width, uint16_t height,
                           uint32_t eventMask) {
  xcb_connection_t* c = X().connection.get();
  const xcb_window_t window = xcb_generate_id(c);
  // No background: the server paints nothing of its own when the window is mapped or reshaped,
  // so neither an empty frame nor a repaint of the whole shape comes before the picture.
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, 1, eventMask, colormap};
  xcb_create_window(c, 32, window, X().root, 0, 0, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    visual->visual_id,
                    XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                        XCB_CW_COLORMAP,
                    values);
  RefuseFocus(window);
  return window;
}

}  // namespace

void CreateEngineWindows() {
  XContext& x = X();
  xcb_connection_t* c = x.connection.get();
  if (c == nullptr || WindowState(EngineWindow::Main).id != XCB_WINDOW_NONE) return;

  const xcb_window_t main = xcb_generate_id(c);
  xcb_create_window(c, 0, main, x.root, 0, 0, 560, 570, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                    nullptr);
  Label(main, "RadialOverlayMain", "Virelo");
  WindowState(EngineWindow::Main).id = main;

  xcb_visualtype_t* visual = ArgbVisual(x.screen);
  if (visual == nullptr) return;
  x.colormap = xcb_generate_id(c);
  xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, x.colormap, x.root, visual->visual_id);

  // The pointer's motion over the wheel, for a wheel that follows the pointer.
  const xcb_window_t wheel = CreateOverlay(visual, x.colormap, kWheelWidth, kWheelHeight,
                                           XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE |
                                               XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                               XCB_EVENT_MASK_LEAVE_WINDOW);
  Label(wheel, "RadialOverlayWheel", "");
  WindowState(EngineWindow::Wheel).id = wheel;

  const xcb_window_t overlay = CreateOverlay(visual, x.colormap, 100, 100, XCB_EVENT_MASK_EXPOSURE);
  Label(overlay, "RadialOverlayGrid", "");
  // An empty input shape lets every click through to the windows below.
  xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, overlay, 0, 0, 0,
                       nullptr);
  WindowState(EngineWindow::Overlay).id = overlay;
  WindowState(EngineWindow::Overlay).pictures.used = true;
  xcb_flush(c);
}

void OnEngineWindowPress(const xcb_generic_event_t* event) {
  const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
  const auto handler = X().leftPressHandler;
  if (press->detail != 1 || handler == nullptr) return;
  for (const EngineWindow window : {EngineWindow::Wheel, EngineWindow::Overlay}) {
    if (press->event == WindowState(window).id) handler(window);
  }
}

void OnEngineWindowLeftPress(void (*handler)(EngineWindow window)) { X().leftPressHandler = handler; }

void MoveEngineWindow(EngineWindow window, int x, int y, int width, int height) {
  const xcb_window_t id = WindowState(window).id;
  if (id == XCB_WINDOW_NONE) return;
  const uint32_t values[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                             static_cast<uint32_t>(height)};
  xcb_configure_window(X().connection.get(), id,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(X().connection.get());
}

void ShowEngineWindow(EngineWindow window) {
  EngineWindowState& state = WindowState(window);
  if (state.id == XCB_WINDOW_NONE || window == EngineWindow::Main) return;
  xcb_connection_t* c = X().connection.get();
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_map_window(c, state.id);
  xcb_configure_window(c, state.id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  // A picture given while the window was hidden goes up with the map, in one push.
  if (!state.mapped) {
    state.mapped = true;
    PushPresentedPixels(window);
  }
  xcb_flush(c);
}

// The server takes no other client's requests in between; the engine waits on nothing meanwhile but
// the server's own answers.
void BeginWindowChanges() {
  if (X().connection) xcb_grab_server(X().connection.get());
}

void EndWindowChanges() {
  if (!X().connection) return;
  xcb_ungrab_server(X().connection.get());
  xcb_flush(X().connection.get());
}

void HideEngineWindow(EngineWindow window) {
  EngineWindowState& state = WindowState(window);
  if (state.id == XCB_WINDOW_NONE) return;
  xcb_unmap_window(X().connection.get(), state.id);
  state.mapped = false;
  xcb_flush(X().connection.get());
}

}  // namespace virelo
