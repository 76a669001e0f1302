/*
 * Answers questions about other programs' windows on the X server: what a window is, which docks
 * are visible and what lies above a given window. Small helpers read properties and turn missing
 * or wrongly typed ones into empty values, on which the fallbacks for titles and window lists
 * depend. Windows can vanish between question and answer, so each reply is checked before use.
 * Where many windows are asked about, the requests are sent as a batch and the replies are read in
 * the same order.
 */
#include <xcb/xcb.h>

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "engine/platform/desktop_windows.h"
#include "engine/platform/x11/x_context.h"

namespace virelo {

namespace {

// Waits for the reply, so each call costs a round trip. The length counts 32-bit units whatever
// the property's format: 1024 allows 4096 bytes. Errors are dropped and show up as an empty reply.
XReply<xcb_get_property_reply_t> Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                          uint32_t longs) {
  xcb_connection_t* c = X().connection.get();
  return HoldReply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, longs), nullptr));
}

std::vector<uint32_t> CardinalList(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  const auto reply = Property(window, property, type, 4096);
  // A property that does not exist comes back with format 0, so this test also covers absence.
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // The reply's length is in bytes: 12 bytes make three values.
  return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// Text beyond 4096 bytes is cut off. The property has no guaranteed terminator, so the string is
// built from the reply's length.
std::string TextProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  const auto reply = Property(window, property, type, 1024);
  if (!reply || reply->format != 8) return {};
  return {static_cast<const char*>(xcb_get_property_value(reply.get())),
          static_cast<size_t>(xcb_get_property_value_length(reply.get()))};
}

// Latin-1 codes equal the first 256 Unicode code points, so two UTF-8 bytes are enough for the
// upper half: 0xE9 becomes 0xC3 0xA9.
std::string LatinToUtf8(const std::string& latin) {
  std::string text;
  for (const unsigned char c : latin) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      text += static_cast<char>(0xC0 | c >> 6);
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

std::string Title(xcb_window_t window) {
  std::string title = TextProperty(window, X().atoms.netWmName, X().atoms.utf8String);
  // The older WM_NAME property of type STRING is Latin-1 and needs converting before it can stand
  // in for the UTF-8 title.
  if (title.empty()) title = LatinToUtf8(TextProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
  return title;
}

// The window itself when a window manager marked it as a client, else its ancestor just below
// the root, which is what a client is without a window manager.
xcb_window_t TopLevelOf(xcb_window_t window) {
  xcb_connection_t* c = X().connection.get();
  const xcb_atom_t wmState = X().atoms.wmState;
  // The bound ends the climb after 64 levels, with no window as the result.
  for (int depth = 0; depth < 64 && window != XCB_WINDOW_NONE; ++depth) {
    // A length of zero fetches no data; the reply's type alone tells whether the property exists.
    const auto state = Property(window, wmState, XCB_ATOM_ANY, 0);
    if (state && state->type != XCB_NONE) return window;
    const auto tree = HoldReply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree) return XCB_WINDOW_NONE;
    // Only the root itself has no parent, so a climb that starts there returns the root.
    if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
    window = tree->parent;
  }
  return XCB_WINDOW_NONE;
}

std::optional<DesktopWindowInfo> Describe(xcb_window_t window) {
  xcb_connection_t* c = X().connection.get();
  // All three questions go out before the first answer is awaited.
  const auto attributesCookie = xcb_get_window_attributes(c, window);
  const auto geometryCookie = xcb_get_geometry(c, window);
  // Geometry gives a position relative to the parent, which may be a window manager's frame.
  // Translating the window's own corner 0, 0 gives its place on the root: a corner at 100, 50 with
  // a size of 800 x 600 yields the rectangle 100, 50, 900, 650.
  const auto originCookie = xcb_translate_coordinates(c, window, X().root, 0, 0);
  const auto attributes = HoldReply(xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
  const auto geometry = HoldReply(xcb_get_geometry_reply(c, geometryCookie, nullptr));
  const auto origin = HoldReply(xcb_translate_coordinates_reply(c, originCookie, nullptr));
  if (!attributes || !geometry || !origin) return std::nullopt;
  DesktopWindowInfo info;
  info.window = window;
  const std::vector<uint32_t> pid = CardinalList(window, X().atoms.netWmPid, XCB_ATOM_CARDINAL);
  // A window that does not state its process gets 0.
  info.processId = pid.empty() ? 0 : static_cast<int>(pid.front());
  info.title = Title(window);
  info.rect = {origin->dst_x, origin->dst_y, origin->dst_x + geometry->width, origin->dst_y + geometry->height};
  // Viewable means that the window and all its ancestors are mapped, so a mapped window inside an
  // unmapped frame does not count.
  info.visible = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  return info;
}

// The clients a window manager lists, else the children of the root.
std::vector<xcb_window_t> TopLevelWindows() {
  const xcb_window_t root = X().root;
  const std::vector<uint32_t> clients = CardinalList(root, X().atoms.netClientListStacking, XCB_ATOM_WINDOW);
  if (!clients.empty()) return {clients.begin(), clients.end()};
  xcb_connection_t* c = X().connection.get();
  const auto tree = HoldReply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return {children, children + xcb_query_tree_children_length(tree.get())};
}

}  // namespace

std::optional<DesktopWindowInfo> DescribeDesktopWindow(DesktopWindow window) {
  if (!X().connection || window == 0) return std::nullopt;
  const xcb_window_t topLevel = TopLevelOf(window);
  if (topLevel == XCB_WINDOW_NONE) return std::nullopt;
  return Describe(topLevel);
}

std::vector<DesktopWindowInfo> VisibleDockWindows() {
  std::vector<DesktopWindowInfo> docks;
  if (!X().connection) return docks;
  xcb_connection_t* c = X().connection.get();
  const xcb_atom_t typeProperty = X().atoms.netWmWindowType;
  const xcb_atom_t dock = X().atoms.netWmWindowTypeDock;
  // Every window's type is asked for before the first answer is awaited: one round trip, not
  // one a window.
  const std::vector<xcb_window_t> windows = TopLevelWindows();
  std::vector<xcb_get_property_cookie_t> cookies;
  cookies.reserve(windows.size());
  for (const xcb_window_t window : windows) {
    cookies.push_back(xcb_get_property(c, 0, window, typeProperty, XCB_ATOM_ATOM, 0, 64));
  }
  for (size_t k = 0; k < windows.size(); ++k) {
    // The reply is collected before any test can skip the window, so none is left waiting in the
    // connection.
    const auto reply = HoldReply(xcb_get_property_reply(c, cookies[k], nullptr));
    if (!reply || reply->format != 32 || IsEngineWindow(windows[k])) continue;
    const auto* types = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    // The property is a list of types, and the dock type counts at any position in it.
    if (std::find(types, types + count, dock) == types + count) continue;
    std::optional<DesktopWindowInfo> info = Describe(windows[k]);
    if (info && info->visible) docks.push_back(std::move(*info));
  }
  return docks;
}

// Climbs from the window to its ancestor just below the root, then collects the rectangles of the
// siblings stacked higher. An empty result can mean that nothing covers the window or that a query
// failed.
std::vector<ScreenRect> WindowsAbove(DesktopWindow window) {
  std::vector<ScreenRect> above;
  xcb_connection_t* c = X().connection.get();
  if (c == nullptr || window == 0) return above;
  // The child of the root that holds the window: what the stacking order ranks.
  xcb_window_t top = window;
  for (int depth = 0; depth < 64; ++depth) {
    const auto tree = HoldReply(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
    if (!tree) return above;
    if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) break;
    top = tree->parent;
  }
  // The server lists children from bottom to top, so those after the window's own entry lie above
  // it.
  const auto tree = HoldReply(xcb_query_tree_reply(c, xcb_query_tree(c, X().root), nullptr));
  if (!tree) return above;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  // With the window at index 2 of 5, children 3 and 4 are asked about. If it is not in the list,
  // first ends at count and nothing is asked.
  int first = 0;
  while (first < count && children[first] != top) ++first;
  // All questions go out before the first answer is awaited.
  std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> cookies;
  for (int i = first + 1; i < count; ++i) {
    cookies.emplace_back(xcb_get_window_attributes(c, children[i]), xcb_get_geometry(c, children[i]));
  }
  for (size_t k = 0; k < cookies.size(); ++k) {
    const auto attributes = HoldReply(xcb_get_window_attributes_reply(c, cookies[k].first, nullptr));
    const auto geometry = HoldReply(xcb_get_geometry_reply(c, cookies[k].second, nullptr));
    // Input-only windows draw nothing and so hide nothing. Cookie k belongs to child first + 1 +
    // k, an offset that must match the loop that sent the questions.
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY || IsEngineWindow(children[first + 1 + k])) {
      continue;
    }
    // These are direct children of the root, so their geometry is already in root coordinates and
    // needs no translation.
    above.push_back({geometry->x, geometry->y, geometry->x + geometry->width, geometry->y + geometry->height});
  }
  return above;
}

bool IsEngineWindow(DesktopWindow window) {
  // Zero is no window, so an entry whose id is still 0 must not match it.
  if (window == 0) return false;
  for (const EngineWindowState& engineWindow : X().windows) {
    if (engineWindow.id == window) return true;
  }
  return false;
}

}  // namespace virelo
