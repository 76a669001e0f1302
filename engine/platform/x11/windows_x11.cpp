#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/platform/windows.h"
#include "engine/platform/x11/x_context.h"
#include "engine/wheel/wheel_geometry.h"

namespace virelo {

namespace {

xcb_visualid_t ArgbVisual(xcb_screen_t* screen) {
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
    if (depths.data->depth != 32) continue;
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
      if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return visuals.data->visual_id;
    }
  }
  return 0;
}

// The root's visual when it takes the pictures' pixels as they are: 24-bit true colour, stored in
// 32 bits with red in the third byte.
xcb_visualid_t OpaqueVisual(const xcb_setup_t* setup, xcb_screen_t* screen) {
  if (screen->root_depth != 24) return 0;
  bool wholeWords = false;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
    if (formats.data->depth == 24) wholeWords = formats.data->bits_per_pixel == 32;
  }
  if (!wholeWords) return 0;
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
    if (depths.data->depth != 24) continue;
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
      const xcb_visualtype_t& visual = *visuals.data;
      if (visual.visual_id == screen->root_visual && visual._class == XCB_VISUAL_CLASS_TRUE_COLOR &&
          visual.red_mask == 0xFF0000 && visual.green_mask == 0xFF00 && visual.blue_mask == 0xFF) {
        return visual.visual_id;
      }
    }
  }
  return 0;
}

// The depth an overlay takes on the desktop as it is now; 0 when the server has no visual for one.
uint8_t WantedDepth() {
  const XContext& x = X();
  if (x.argbVisual != 0 && (x.compositing || x.opaqueVisual == 0)) return 32;
  return x.opaqueVisual != 0 ? 24 : 0;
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

constexpr struct {
  EngineWindow window;
  const char* className;
  uint32_t events;
  bool clickThrough;
} kOverlays[] = {
    // The pointer's motion over the wheel, for a wheel that follows the pointer.
    {EngineWindow::Wheel, "RadialOverlayWheel",
     XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_POINTER_MOTION |
         XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW,
     false},
    {EngineWindow::Overlay, "RadialOverlayGrid", XCB_EVENT_MASK_EXPOSURE, true},
};

const auto& OverlayOf(EngineWindow window) {
  return *std::find_if(std::begin(kOverlays), std::end(kOverlays), [&](const auto& o) { return o.window == window; });
}

// Creates the overlay's window (hidden, where the state says, of that depth) and its gc.
void CreateOverlay(EngineWindow window, uint8_t depth) {
  XContext& x = X();
  xcb_connection_t* c = x.connection.get();
  EngineWindowState& state = WindowState(window);
  const auto& kind = OverlayOf(window);
  const xcb_window_t id = xcb_generate_id(c);
  const bool argb = depth == 32;
  // No background: the server paints nothing of its own when the window is mapped or reshaped,
  // so neither an empty frame nor a repaint of the whole shape comes before the picture.
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, 1, kind.events, argb ? x.colormap : x.screen->default_colormap};
  xcb_create_window(c, depth, id, x.root, static_cast<int16_t>(state.x), static_cast<int16_t>(state.y),
                    static_cast<uint16_t>(state.width), static_cast<uint16_t>(state.height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, argb ? x.argbVisual : x.opaqueVisual,
                    XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                        XCB_CW_COLORMAP,
                    values);
  RefuseFocus(id);
  Label(id, kind.className, "");
  // An empty input shape lets every click through to the windows below.
  if (kind.clickThrough) {
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0, 0, nullptr);
  }
  state.id = id;
  PixelBuffer& pixels = state.pixels;
  pixels.depth = depth;
  pixels.gc = xcb_generate_id(c);
  // A copy from a kept picture needs no word back of what it could not copy.
  const uint32_t noExposures = 0;
  xcb_create_gc(c, pixels.gc, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  // A new window has no shape of its own yet.
  pixels.shaped = false;
  state.pictures.shapeSerial = 0;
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

  x.argbVisual = ArgbVisual(x.screen);
  x.opaqueVisual = OpaqueVisual(xcb_get_setup(c), x.screen);
  if (x.argbVisual != 0) {
    x.colormap = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, x.colormap, x.root, x.argbVisual);
  }
  const uint8_t depth = WantedDepth();
  if (depth == 0) return;
  WindowState(EngineWindow::Wheel).width = kWheelWidth;
  WindowState(EngineWindow::Wheel).height = kWheelHeight;
  WindowState(EngineWindow::Overlay).width = WindowState(EngineWindow::Overlay).height = 100;
  for (const auto& overlay : kOverlays) CreateOverlay(overlay.window, depth);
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
  EngineWindowState& state = WindowState(window);
  const xcb_window_t id = state.id;
  if (id == XCB_WINDOW_NONE) return;
  state.x = x;
  state.y = y;
  state.width = width;
  state.height = height;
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
  if (state.mapped) {
    xcb_map_window(c, state.id);
    xcb_configure_window(c, state.id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c);
    return;
  }
  // The map exposes the whole shape, an event for each of its rectangles, thousands for a grid;
  // the push that follows covers them all, so the window hears of exposures only after it.
  const uint32_t events = OverlayOf(window).events;
  const uint32_t unexposed = events & ~static_cast<uint32_t>(XCB_EVENT_MASK_EXPOSURE);
  xcb_change_window_attributes(c, state.id, XCB_CW_EVENT_MASK, &unexposed);
  // Raised while hidden, where a restack costs nothing: raising a mapped window makes the server
  // work out its shaped clip again.
  xcb_configure_window(c, state.id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_map_window(c, state.id);
  // A picture given while the window was hidden goes up with the map, in one push.
  state.mapped = true;
  PushPresentedPixels(window);
  xcb_change_window_attributes(c, state.id, XCB_CW_EVENT_MASK, &events);
  xcb_flush(c);
}

bool MatchOverlayToDesktop(EngineWindow window) {
  EngineWindowState& state = WindowState(window);
  const uint8_t depth = WantedDepth();
  if (state.id == XCB_WINDOW_NONE || window == EngineWindow::Main || depth == state.pixels.depth) return false;
  xcb_connection_t* c = X().connection.get();
  const xcb_window_t old = state.id;
  const bool shown = state.mapped;
  bool focused = false;
  if (shown) {
    const auto focus = HoldReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    focused = focus && focus->focus == old;
  }
  // Nobody sees the new window without its picture, nor both windows at once.
  BeginWindowChanges();
  xcb_free_gc(c, state.pixels.gc);
  CreateOverlay(window, depth);
  if (shown) {
    state.mapped = false;
    ShowEngineWindow(window);
    if (focused) xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, state.id, XCB_CURRENT_TIME);
  }
  xcb_destroy_window(c, old);
  EndWindowChanges();
  // A client that looks for the window after this finds the new one, not a window going away.
  WaitForServer(c);
  return true;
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
