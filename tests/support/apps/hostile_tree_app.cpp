// An application whose accessibility tree is hostile, for the element-scan tests:
//   virelo-test-hostile-tree TITLE
// It shows an X window of that title and serves on the accessibility bus a frame holding
//   "a" and "b": buttons whose children lead back to the frame and to "a" itself (cycles); the
//   role of "a" is answered late, after the replies to what was asked after it;
//   "table": an object that manages its descendants, with one button inside ("intable");
//   "wild1" to "wild3": buttons with extents that overflow, wrap or are negative;
//   "d1" to "d100": a chain of buttons, each the only child of the one before.
// It prints "ready" once registered, "role NAME" for each role asked, "children NAME" for each
// child list asked, and "marker" on SIGUSR1.
#include <atspi/atspi-constants.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Serves twice: as the path of this application's root object and, in the Embed call, as the path
// of the registry's object.
constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";
constexpr char kPrefix[] = "/t";

// GDBus checks incoming calls against this description and answers what is not listed with an
// error of its own. A new method therefore needs an entry here as well as a branch in CallMethod.
constexpr char kIntrospection[] = R"(<node>
  <interface name='org.a11y.atspi.Accessible'>
    <method name='GetRole'><arg type='u' direction='out'/></method>
    <method name='GetState'><arg type='au' direction='out'/></method>
    <method name='GetChildren'><arg type='a(so)' direction='out'/></method>
    <property name='Name' type='s' access='read'/>
  </interface>
  <interface name='org.a11y.atspi.Component'>
    <method name='GetExtents'><arg type='u' direction='in'/><arg type='(iiii)' direction='out'/></method>
  </interface>
  <interface name='org.a11y.atspi.Application'>
    <property name='ToolkitName' type='s' access='read'/>
    <property name='Version' type='s' access='read'/>
  </interface>
</node>)";

struct Node {
  uint32_t role = ATSPI_ROLE_PUSH_BUTTON;
  uint64_t states = 0;
  int32_t x = 0, y = 0, width = 50, height = 20;
  std::vector<std::string> children;  // names; "" is the frame
};

// Object registrations keep pointers to the keys of this map. Its entries do not move when others
// are added, but none may be erased once the objects are registered.
std::map<std::string, Node> nodes;  // by name; "root" is the application, "frame" its window
std::string title;
std::string busName;
GDBusNodeInfo* introspection = nullptr;

// Shifted in 64 bits because the state set is two 32-bit words: state 33 is bit 1 of the second
// word.
constexpr uint64_t Bit(int state) { return uint64_t{1} << state; }
constexpr uint64_t kUsable = Bit(ATSPI_STATE_SHOWING) | Bit(ATSPI_STATE_VISIBLE) | Bit(ATSPI_STATE_ENABLED) |
                             Bit(ATSPI_STATE_SENSITIVE) | Bit(ATSPI_STATE_FOCUSABLE);

void BuildTree() {
  nodes["root"] = {ATSPI_ROLE_APPLICATION, 0, 0, 0, 0, 0, {"frame"}};
  nodes["frame"] = {ATSPI_ROLE_FRAME, kUsable, 0, 0, 1400, 800, {"a", "b", "table", "wild1", "wild2", "wild3", "d1"}};
  // Leads up to its parent, to itself and to its sibling, so a walk that does not remember where
  // it has been goes round here.
  nodes["a"] = {ATSPI_ROLE_PUSH_BUTTON, kUsable, 10, 10, 50, 20, {"frame", "a", "b"}};
  nodes["b"] = {ATSPI_ROLE_PUSH_BUTTON, kUsable, 70, 10, 50, 20, {"frame"}};
  nodes["table"] = {ATSPI_ROLE_TABLE, kUsable | Bit(ATSPI_STATE_MANAGES_DESCENDANTS), 130, 0, 300, 40, {"intable"}};
  nodes["intable"] = {ATSPI_ROLE_PUSH_BUTTON, kUsable, 140, 10, 50, 20, {}};
  // The right edge, x + width, lies 90 beyond INT32_MAX.
  nodes["wild1"] = {ATSPI_ROLE_PUSH_BUTTON, kUsable, INT32_MAX - 10, 10, 100, 20, {}};
  // Nearly as wide as the number range, yet the sum fits: INT32_MIN + 10 + INT32_MAX is 9, so the
  // right edge is at 9.
  nodes["wild2"] = {ATSPI_ROLE_PUSH_BUTTON, kUsable, INT32_MIN + 10, 10, INT32_MAX, 20, {}};
  // With a negative width the right edge, 450, lies left of the left edge, 500.
  nodes["wild3"] = {ATSPI_ROLE_PUSH_BUTTON, kUsable, 500, 10, -50, 20, {}};
  for (int k = 1; k <= 100; ++k) {
    // Sixteen to a row, 60 apart, with rows 30 apart: "d1" is at 10, 200, "d16" at 910, 200, "d17"
    // at 10, 230 and "d100" at 190, 380. The places do not overlap although the objects are nested
    // a hundred deep.
    Node link{ATSPI_ROLE_PUSH_BUTTON, kUsable, 10 + (k - 1) % 16 * 60, 200 + (k - 1) / 16 * 30, 50, 20, {}};
    if (k < 100) link.children.push_back("d" + std::to_string(k + 1));
    nodes["d" + std::to_string(k)] = link;
  }
}

// The node "a" is served at /t/a. Names become path elements, so they may hold only letters,
// digits and underscores.
std::string PathOf(const std::string& name) { return name == "root" ? kRootPath : std::string(kPrefix) + "/" + name; }

void Report(const char* what, const std::string& name) {
  std::printf("%s %s\n", what, name.c_str());
  // Flushed line by line, so that a test reading a pipe sees a request when it is made.
  std::fflush(stdout);
}

void CallMethod(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  // One handler serves all the objects; the user data given at registration is the name of the
  // node that was asked.
  const std::string name = static_cast<const char*>(data);
  // The name is a key of the map itself, so the lookup finds the node and adds none.
  const Node& node = nodes[name];
  if (std::strcmp(method, "GetRole") == 0) {
    Report("role", name);
    // A floating value, which the call that returns it takes over, either below or in the timer.
    GVariant* role = g_variant_new("(u)", node.role);
    if (name == "a") {
      // Answered after everything asked later, so that replies come out of order.
      g_timeout_add(50, [](gpointer late) -> gboolean {
        auto* answer = static_cast<std::pair<GDBusMethodInvocation*, GVariant*>*>(late);
        g_dbus_method_invocation_return_value(answer->first, answer->second);
        delete answer;
        return G_SOURCE_REMOVE;
      }, new std::pair<GDBusMethodInvocation*, GVariant*>(invocation, role));
      return;
    }
    g_dbus_method_invocation_return_value(invocation, role);
  } else if (std::strcmp(method, "GetState") == 0) {
    GVariantBuilder words;
    g_variant_builder_init(&words, G_VARIANT_TYPE("au"));
    // The low word goes first; the cast drops the upper 32 bits, which follow as the second word.
    g_variant_builder_add(&words, "u", static_cast<uint32_t>(node.states));
    g_variant_builder_add(&words, "u", static_cast<uint32_t>(node.states >> 32));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(au)", &words));
  } else if (std::strcmp(method, "GetChildren") == 0) {
    Report("children", name);
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("a(so)"));
    for (const std::string& child : node.children) {
      // A reference is a bus name and a path. The objects share one connection, so the name is the
      // same for them all.
      g_variant_builder_add(&children, "(so)", busName.c_str(), PathOf(child).c_str());
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(so))", &children));
  } else if (std::strcmp(interface, "org.a11y.atspi.Component") == 0) {
    (void)parameters;
    // GetExtents is the one method of this interface, so the interface name decides. The numbers
    // are the same for whatever coordinate type is asked.
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("((iiii))", node.x, node.y, node.width, node.height));
  } else {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
  }
}

GVariant* GetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
                      gpointer data) {
  const std::string name = static_cast<const char*>(data);
  // The frame bears the title of the X window, so that the two can be matched by name; the other
  // objects go by their node names.
  if (std::strcmp(property, "Name") == 0) return g_variant_new_string(name == "frame" ? title.c_str() : name.c_str());
  if (std::strcmp(property, "ToolkitName") == 0) return g_variant_new_string("hostile");
  // What remains is Version, the last property in the description.
  return g_variant_new_string("1.0");
}

// No setter, as the properties are described as read-only.
const GDBusInterfaceVTable kVTable = {CallMethod, GetProperty, nullptr, {}};

void RegisterObjects(GDBusConnection* bus) {
  for (auto& [name, node] : nodes) {
    // GDBus registers one interface at a time, so each object is registered once for every
    // interface in the description.
    for (GDBusInterfaceInfo** interface = introspection->interfaces; *interface != nullptr; ++interface) {
      g_dbus_connection_register_object(bus, PathOf(name).c_str(), *interface, &kVTable,
                                        const_cast<char*>(nodes.find(name)->first.c_str()), nullptr, nullptr);
    }
  }
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // The 0 creates the atom if the server does not have it yet, so None is left for a failed
  // request.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_NONE};
  std::free(reply);
  return atom;
}

void ShowWindow(xcb_connection_t* c) {
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1400, 800, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, 0, nullptr);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title.size(),
                      title.c_str());
  const uint32_t pid = static_cast<uint32_t>(getpid());
  // Ties the window to this process, the same one the bus names as the owner of the connection.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  xcb_map_window(c, window);
  // Mapped for every client once this returns.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

std::string AccessibilityBusAddress() {
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (session == nullptr) return {};
  GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                                nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                nullptr);
  std::string address;
  if (reply != nullptr) {
    const char* text = nullptr;
    g_variant_get(reply, "(&s)", &text);
    // Copied, because the text points into the reply released next.
    address = text;
    g_variant_unref(reply);
  }
  return address;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  title = argv[1];
  BuildTree();
  introspection = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) return 1;
  const std::string address = AccessibilityBusAddress();
  GDBusConnection* bus = address.empty() ? nullptr
                                         : g_dbus_connection_new_for_address_sync(
                                               address.c_str(),
                                               static_cast<GDBusConnectionFlags>(
                                                   G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr);
  if (bus == nullptr) return 1;
  // GetChildren puts this name into its references, so it has to be set before a call can be
  // answered.
  busName = g_dbus_connection_get_unique_name(bus);
  // Comes before Embed, because clients may ask for the objects as soon as the registry lists the
  // application.
  RegisterObjects(bus);
  // Hands the registry this application's root, which makes it a child of the desktop's root.
  // Without that a client walking down from the registry would not find it, so a failure ends the
  // program.
  GVariant* embedded = g_dbus_connection_call_sync(
      bus, "org.a11y.atspi.Registry", kRootPath, "org.a11y.atspi.Socket", "Embed",
      g_variant_new("((so))", busName.c_str(), kRootPath), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (embedded == nullptr) return 1;
  g_variant_unref(embedded);
  // The window comes after the tree, so that whoever sees the window can already read its objects.
  ShowWindow(x);
  // Runs on the same main loop that answers the calls, so the "marker" line divides the printed
  // requests into those handled before and after it.
  g_unix_signal_add(SIGUSR1, [](gpointer) -> gboolean {
    std::puts("marker");
    std::fflush(stdout);
    return G_SOURCE_CONTINUE;
  }, nullptr);
  std::puts("ready");
  std::fflush(stdout);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // Requests are answered from this loop, and those that came in earlier wait for it. Nothing
  // quits it; the program runs until it is ended from outside.
  g_main_loop_run(loop);
  return 0;
}
