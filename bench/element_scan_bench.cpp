// The element scan of a 1000-button Qt window and a 1000-button GTK 3 window, each a real program
// on a private Xvfb and accessibility bus, against a plain libatspi walk of the same window (one
// blocking call per property, the library's cache off) that reads the same values; for GTK the
// plain walk makes the same blocking calls through GIO, as libatspi deadlocks there (below). The scan stops
// asking once it has 99 labels; the "late" windows, whose labelled buttons come last, make it read
// the whole tree. Each run reports its median and the CPU time the scanned program spent per
// scan; a summary gives the medians and the ratio plain / scan per toolkit. Then the windows whose
// size must not matter: a Qt list view and a GTK 3 tree view of 100 000 rows and a Qt and a GTK 3
// panel of 10 000 buttons scrolled to its middle, each against the 1000-button scan of the same
// toolkit.
// Last, as a person meets it: a running virelo-engine, "virelo-send say 'pokaż elementy'" until
// the labels' window is mapped with its picture (the picture goes with the map), on a GTK 3
// window of 100 buttons and on gnome-calculator, and until their pixels show on screen, medians of
// 15.
#include <atspi/atspi.h>
#include <benchmark/benchmark.h>
#include <gio/gio.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/screen_watch.h"
#include "engine/platform/windows.h"
#include "engine/pointing/element_filter.h"
#include "engine/pointing/element_scan.h"
#include "tests/support/accessibility_bus.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_process.h"
#include "tests/support/run_command.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kQtTitle[] = "Qt 1000";
constexpr char kGtkTitle[] = "GTK 1000";
// The same windows with their first 901 buttons disabled: the 99 labels are the last buttons, so
// the whole tree is read.
constexpr char kQtLateTitle[] = "Qt 1000 late";
constexpr char kGtkLateTitle[] = "GTK 1000 late";
constexpr char kQtListTitle[] = "Qt list 100000";
constexpr char kQtTreeTitle[] = "Qt tree 100000";
constexpr char kGtkTreeTitle[] = "GTK tree 100000";
constexpr char kQtScrolledTitle[] = "Qt scrolled 10000";
constexpr char kGtkScrolledTitle[] = "GTK scrolled 10000";
constexpr char kGtk100Title[] = "GTK 100";
constexpr char kCalculatorTitle[] = "Calculator";

xcb_window_t WindowTitled(xcb_connection_t* c, xcb_window_t root, const std::string& title) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  xcb_window_t found = XCB_WINDOW_NONE;
  for (int i = 0; tree != nullptr && i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
    const xcb_window_t child = xcb_query_tree_children(tree)[i];
    xcb_get_property_reply_t* name =
        xcb_get_property_reply(c, xcb_get_property(c, 0, child, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
    if (name != nullptr && std::string(static_cast<const char*>(xcb_get_property_value(name)),
                                       xcb_get_property_value_length(name)) == title) {
      found = child;
    }
    std::free(name);
  }
  std::free(tree);
  return found;
}

struct Setup {
  Setup() {
    if (virelo::OpenEngineDisplay()) virelo::CreateEngineWindows();
    const std::string apps = VIRELO_TEST_APPS;
    qt = std::make_unique<virelo::test::ChildProcess>(
        std::vector<std::string>{apps + "/virelo-test-qt-window", kQtTitle, "grid", "1000"});
    gtk = std::make_unique<virelo::test::ChildProcess>(
        std::vector<std::string>{apps + "/virelo-test-gtk-window", kGtkTitle, "grid", "1000"});
    qtLate = std::make_unique<virelo::test::ChildProcess>(
        std::vector<std::string>{apps + "/virelo-test-qt-window", kQtLateTitle, "grid", "1000", "901"});
    gtkLate = std::make_unique<virelo::test::ChildProcess>(
        std::vector<std::string>{apps + "/virelo-test-gtk-window", kGtkLateTitle, "grid", "1000", "901"});
    qtList = std::make_unique<virelo::test::ChildProcess>(
        std::vector<std::string>{apps + "/virelo-test-qt-window", kQtListTitle, "list", "100000"});
    qtTree = std::make_unique<virelo::test::ChildProcess>(
        std::vector<std::string>{apps + "/virelo-test-qt-window", kQtTreeTitle, "tree", "100000"});
    gtkTree = std::make_unique<virelo::test::ChildProcess>(
        std::vector<std::string>{apps + "/virelo-test-gtk-window", kGtkTreeTitle, "tree", "100000"});
    qtScrolled = std::make_unique<virelo::test::ChildProcess>(
        std::vector<std::string>{apps + "/virelo-test-qt-window", kQtScrolledTitle, "scrolled", "10000"});
    gtkScrolled = std::make_unique<virelo::test::ChildProcess>(
        std::vector<std::string>{apps + "/virelo-test-gtk-window", kGtkScrolledTitle, "scrolled", "10000"});
    gtk100 = std::make_unique<virelo::test::ChildProcess>(
        std::vector<std::string>{apps + "/virelo-test-gtk-window", kGtk100Title, "grid", "100"});
    for (auto* window : {qt.get(), gtk.get(), qtLate.get(), gtkLate.get(), qtList.get(), qtTree.get(), gtkTree.get(),
                         qtScrolled.get(), gtkScrolled.get(), gtk100.get()}) {
      window->WaitForLine("ready");
    }
    // GTK 4 draws without a GPU here only through cairo.
    calculator = std::make_unique<virelo::test::ChildProcess>(
        std::vector<std::string>{"env", "GSK_RENDERER=cairo", "LANGUAGE=en", "gnome-calculator"}, true);
    // It takes the focus when it shows, so the others are focused only after that.
    for (int attempt = 0; attempt < 300 && WindowTitled(client.connection(), client.root(), kCalculatorTitle) == XCB_WINDOW_NONE;
         ++attempt) {
      client.ReadEvents(100, [](const xcb_generic_event_t*) {});
    }
    client.ReadEvents(500, [](const xcb_generic_event_t*) {});
    atspi_init();
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* address = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                    "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    const char* text = nullptr;
    g_variant_get(address, "(&s)", &text);
    accessibilityBus = g_dbus_connection_new_for_address_sync(
        text,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_variant_unref(address);
    g_object_unref(session);
  }

  void Focus(const char* title) {
    xcb_connection_t* c = client.connection();
    xcb_window_t window = XCB_WINDOW_NONE;
    for (int attempt = 0; attempt < 200 && (window = WindowTitled(c, client.root(), title)) == XCB_WINDOW_NONE;
         ++attempt) {
      client.ReadEvents(20, [](const xcb_generic_event_t*) {});
    }
    // On top as well, as a window manager raises the window it activates: windows above hide
    // the controls under them.
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }

  virelo::test::XvfbServer xvfb;
  virelo::test::ScopedDisplay display{xvfb};
  virelo::test::AccessibilityBus accessibility;
  virelo::test::XTestClient client{xvfb.display()};
  std::unique_ptr<virelo::test::ChildProcess> qt;
  std::unique_ptr<virelo::test::ChildProcess> gtk;
  GDBusConnection* accessibilityBus = nullptr;
  std::unique_ptr<virelo::test::ChildProcess> qtLate;
  std::unique_ptr<virelo::test::ChildProcess> gtkLate;
  std::unique_ptr<virelo::test::ChildProcess> qtList;
  std::unique_ptr<virelo::test::ChildProcess> qtTree;
  std::unique_ptr<virelo::test::ChildProcess> gtkTree;
  std::unique_ptr<virelo::test::ChildProcess> qtScrolled;
  std::unique_ptr<virelo::test::ChildProcess> gtkScrolled;
  std::unique_ptr<virelo::test::ChildProcess> gtk100;
  std::unique_ptr<virelo::test::ChildProcess> calculator;
  // Started on first use, after the windows, so that it finds the desktop as a person's does.
  std::unique_ptr<virelo::test::EngineProcess> engine;
  xcb_window_t engineOverlay = XCB_WINDOW_NONE;

  void StartEngine() {
    if (engine) return;
    std::vector<xcb_window_t> ours;
    for (const auto& window : client.WindowsOfClass("RadialOverlayGrid")) ours.push_back(window.id);
    engine = std::make_unique<virelo::test::EngineProcess>(
        std::map<std::string, std::string>{{"config.json", "{\"gazeEnabled\": false, \"voiceEnabled\": false}"}});
    for (const auto& window : client.WindowsOfClass("RadialOverlayGrid")) {
      if (std::find(ours.begin(), ours.end(), window.id) == ours.end()) engineOverlay = window.id;
    }
    client.WatchMaps();
  }

  bool OverlayMapped() {
    xcb_connection_t* c = client.connection();
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, engineOverlay), nullptr);
    const bool mapped = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return mapped;
  }
  int PidOf(const std::string& title) const {
    if (title == kQtListTitle) return qtList->pid();
    if (title == kQtTreeTitle) return qtTree->pid();
    if (title == kGtkTreeTitle) return gtkTree->pid();
    if (title == kQtScrolledTitle) return qtScrolled->pid();
    if (title == kGtkScrolledTitle) return gtkScrolled->pid();
    if (title == kGtk100Title) return gtk100->pid();
    if (title == kCalculatorTitle) return calculator->pid();
    if (title == kQtTitle) return qt->pid();
    if (title == kGtkTitle) return gtk->pid();
    return title == kQtLateTitle ? qtLate->pid() : gtkLate->pid();
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

std::map<std::string, double> medians;

virelo::ScanResult Scan() {
  return virelo::ScanElements(virelo::DescribeScanTarget(false, Clock::now() + virelo::kScanBudget));
}

// The same filters fed by one blocking libatspi call per value.
void PlainWalk(AtspiAccessible* node, int depth, std::vector<virelo::AccessibleControl>& out) {
  AtspiStateSet* states = atspi_accessible_get_state_set(node);
  const bool showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
  const bool enabled = atspi_state_set_contains(states, ATSPI_STATE_ENABLED);
  const bool focusable = atspi_state_set_contains(states, ATSPI_STATE_FOCUSABLE);
  const bool manages = atspi_state_set_contains(states, ATSPI_STATE_MANAGES_DESCENDANTS);
  g_object_unref(states);
  if (!showing) return;
  const AtspiRole role = atspi_accessible_get_role(node, nullptr);
  if (depth > 0 && enabled && (role == ATSPI_ROLE_PUSH_BUTTON || focusable)) {
    if (AtspiComponent* component = atspi_accessible_get_component_iface(node)) {
      if (AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
        virelo::AccessibleControl control;
        control.type = role == ATSPI_ROLE_PUSH_BUTTON ? virelo::ControlType::Button : virelo::ControlType::None;
        control.enabled = enabled;
        control.focusable = focusable;
        control.offscreen = false;
        control.rect = {rect->x, rect->y, int64_t{rect->x} + rect->width, int64_t{rect->y} + rect->height};
        out.push_back(control);
        g_free(rect);
      }
      g_object_unref(component);
    }
  }
  if (manages || depth >= 64) return;
  const int children = atspi_accessible_get_child_count(node, nullptr);
  for (int i = 0; i < children; ++i) {
    if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr)) {
      PlainWalk(child, depth + 1, out);
      g_object_unref(child);
    }
  }
}

// The window's frame, found as the scan finds it: by process and title.
AtspiAccessible* PlainFrame(int pid, const char* title) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  AtspiAccessible* found = nullptr;
  const int applications = atspi_accessible_get_child_count(desktop, nullptr);
  for (int i = 0; i < applications && found == nullptr; ++i) {
    AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
    if (application == nullptr) continue;
    if (static_cast<int>(atspi_accessible_get_process_id(application, nullptr)) == pid) {
      atspi_accessible_set_cache_mask(application, ATSPI_CACHE_NONE);
      atspi_accessible_clear_cache(application);
      const int frames = atspi_accessible_get_child_count(application, nullptr);
      for (int k = 0; k < frames && found == nullptr; ++k) {
        AtspiAccessible* frame = atspi_accessible_get_child_at_index(application, k, nullptr);
        gchar* name = frame != nullptr ? atspi_accessible_get_name(frame, nullptr) : nullptr;
        if (name != nullptr && std::string(name) == title) {
          found = frame;
        } else if (frame != nullptr) {
          g_object_unref(frame);
        }
        g_free(name);
      }
    }
    g_object_unref(application);
  }
  g_object_unref(desktop);
  return found;
}

// The same walk with blocking calls of GIO, for GTK: there libatspi, used without a main loop,
// deadlocks in libdbus's dispatch as soon as the application sends events meanwhile.
GVariant* Blocking(GDBusConnection* bus, const std::string& name, const std::string& path, const char* interface,
                   const char* method, GVariant* parameters, const char* type) {
  return g_dbus_connection_call_sync(bus, name.c_str(), path.c_str(), interface, method, parameters,
                                     G_VARIANT_TYPE(type), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
}

std::vector<std::pair<std::string, std::string>> Children(GDBusConnection* bus, const std::string& name,
                                                          const std::string& path) {
  std::vector<std::pair<std::string, std::string>> children;
  GVariant* reply = Blocking(bus, name, path, "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))");
  if (reply == nullptr) return children;
  GVariantIter* items = nullptr;
  g_variant_get(reply, "(a(so))", &items);
  const char* childName = nullptr;
  const char* childPath = nullptr;
  while (g_variant_iter_loop(items, "(&s&o)", &childName, &childPath)) children.emplace_back(childName, childPath);
  g_variant_iter_free(items);
  g_variant_unref(reply);
  return children;
}

void BlockingWalk(GDBusConnection* bus, const std::string& name, const std::string& path, int depth,
                  std::vector<virelo::AccessibleControl>& out) {
  GVariant* stateReply = Blocking(bus, name, path, "org.a11y.atspi.Accessible", "GetState", nullptr, "(au)");
  if (stateReply == nullptr) return;
  GVariantIter* words = nullptr;
  g_variant_get(stateReply, "(au)", &words);
  uint32_t low = 0;
  g_variant_iter_next(words, "u", &low);
  g_variant_iter_free(words);
  g_variant_unref(stateReply);
  const auto has = [low](int state) { return (low >> state & 1) != 0; };
  if (!has(ATSPI_STATE_SHOWING)) return;
  GVariant* roleReply = Blocking(bus, name, path, "org.a11y.atspi.Accessible", "GetRole", nullptr, "(u)");
  uint32_t role = 0;
  if (roleReply != nullptr) {
    g_variant_get(roleReply, "(u)", &role);
    g_variant_unref(roleReply);
  }
  const bool enabled = has(ATSPI_STATE_ENABLED), focusable = has(ATSPI_STATE_FOCUSABLE);
  if (depth > 0 && enabled && (role == ATSPI_ROLE_PUSH_BUTTON || focusable)) {
    if (GVariant* extents = Blocking(bus, name, path, "org.a11y.atspi.Component", "GetExtents",
                                     g_variant_new("(u)", ATSPI_COORD_TYPE_SCREEN), "((iiii))")) {
      int32_t x = 0, y = 0, width = 0, height = 0;
      g_variant_get(extents, "((iiii))", &x, &y, &width, &height);
      g_variant_unref(extents);
      virelo::AccessibleControl control;
      control.type = role == ATSPI_ROLE_PUSH_BUTTON ? virelo::ControlType::Button : virelo::ControlType::None;
      control.enabled = enabled;
      control.focusable = focusable;
      control.offscreen = false;
      control.rect = {x, y, int64_t{x} + width, int64_t{y} + height};
      out.push_back(control);
    }
  }
  if (has(ATSPI_STATE_MANAGES_DESCENDANTS) || depth >= 64) return;
  for (const auto& [childName, childPath] : Children(bus, name, path)) BlockingWalk(bus, childName, childPath, depth + 1, out);
}

size_t BlockingScan(GDBusConnection* bus, int pid, const char* title) {
  for (const auto& [application, root] : Children(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")) {
    GVariant* process = Blocking(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "GetConnectionUnixProcessID", g_variant_new("(s)", application.c_str()), "(u)");
    uint32_t id = 0;
    if (process != nullptr) {
      g_variant_get(process, "(u)", &id);
      g_variant_unref(process);
    }
    if (static_cast<int>(id) != pid) continue;
    for (const auto& [frameName, framePath] : Children(bus, application, root)) {
      GVariant* nameReply = Blocking(bus, frameName, framePath, "org.freedesktop.DBus.Properties", "Get",
                                     g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"), "(v)");
      if (nameReply == nullptr) continue;
      GVariant* value = nullptr;
      g_variant_get(nameReply, "(v)", &value);
      const bool named = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) &&
                         std::string(g_variant_get_string(value, nullptr)) == title;
      g_variant_unref(value);
      g_variant_unref(nameReply);
      if (!named) continue;
      std::vector<virelo::AccessibleControl> controls;
      BlockingWalk(bus, frameName, framePath, 0, controls);
      return virelo::SelectElements(controls, {0, 0, 1920, 1080}, false).size();
    }
  }
  return 0;
}

size_t PlainScan(int pid, const char* title) {
  AtspiAccessible* frame = PlainFrame(pid, title);
  if (frame == nullptr) return 0;
  std::vector<virelo::AccessibleControl> controls;
  PlainWalk(frame, 0, controls);
  g_object_unref(frame);
  return virelo::SelectElements(controls, {0, 0, 1920, 1080}, false).size();
}

// CPU time the program has used so far, in milliseconds.
double ProcessCpuMs(int pid) {
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (stat == nullptr) return 0;
  char buffer[1024] = {};
  const size_t length = std::fread(buffer, 1, sizeof buffer - 1, stat);
  std::fclose(stat);
  const std::string text(buffer, length);
  // Fields 14 and 15 (user and system ticks) follow the command name in parentheses.
  const size_t after = text.rfind(')');
  if (after == std::string::npos) return 0;
  unsigned long user = 0, system = 0;
  if (std::sscanf(text.c_str() + after + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                  &system) != 2) {
    return 0;
  }
  return static_cast<double>(user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

enum class Walk { Scan, Libatspi, Blocking };

// wanted: the labels the window must get (the rows of a list view that show are fewer than 99).
void Measure(benchmark::State& state, const std::string& name, const char* title, Walk walk,
             size_t wanted = virelo::kMaxElements) {
  Setup& setup = TheSetup();
  setup.Focus(title);
  const int pid = setup.PidOf(title);
  // The window registers on the bus a moment after it shows.
  for (int attempt = 0; attempt < 300 && Scan().elements.size() < wanted; ++attempt) {
    setup.client.ReadEvents(20, [](const xcb_generic_event_t*) {});
  }
  std::vector<double> millis;
  const double appCpuBefore = ProcessCpuMs(pid);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const size_t found = walk == Walk::Libatspi   ? PlainScan(pid, title)
                         : walk == Walk::Blocking ? BlockingScan(setup.accessibilityBus, pid, title)
                                                  : Scan().elements.size();
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (found < wanted) {
      state.SkipWithError(
          ("the scan found " + std::to_string(found) + " elements, not " + std::to_string(wanted)).c_str());
      break;
    }
  }
  if (millis.empty()) return;
  // Time the scanned program spent answering: the floor for any client.
  if (pid == 0) return;
  state.counters["app_cpu_ms"] = (ProcessCpuMs(pid) - appCpuBefore) / static_cast<double>(millis.size());
  medians[name] = state.counters["median_ms"] = virelo::bench::Median(millis);
}

void BM_ScanQt(benchmark::State& state) { Measure(state, "scan/Qt", kQtTitle, Walk::Scan); }
void BM_ScanGtk(benchmark::State& state) { Measure(state, "scan/GTK", kGtkTitle, Walk::Scan); }
void BM_ScanQtLate(benchmark::State& state) { Measure(state, "late/Qt", kQtLateTitle, Walk::Scan); }
void BM_ScanGtkLate(benchmark::State& state) { Measure(state, "late/GTK", kGtkLateTitle, Walk::Scan); }
void BM_PlainWalkQt(benchmark::State& state) { Measure(state, "plain/Qt", kQtTitle, Walk::Libatspi); }
void BM_PlainBlockingWalkQt(benchmark::State& state) { Measure(state, "blocking/Qt", kQtTitle, Walk::Blocking); }
void BM_PlainBlockingWalkGtk(benchmark::State& state) { Measure(state, "plain/GTK", kGtkTitle, Walk::Blocking); }

// A 600-pixel view shows 40 rows or more in either toolkit.
void BM_ScanQtList(benchmark::State& state) { Measure(state, "list/Qt", kQtListTitle, Walk::Scan, 40); }
void BM_ScanQtTree(benchmark::State& state) { Measure(state, "tree/Qt", kQtTreeTitle, Walk::Scan, 40); }
// A GTK tree view's row is one label, however many columns it has.
void BM_ScanGtkTree(benchmark::State& state) { Measure(state, "tree/GTK", kGtkTreeTitle, Walk::Scan, 20); }
void BM_ScanQtScrolled(benchmark::State& state) { Measure(state, "scrolled/Qt", kQtScrolledTitle, Walk::Scan); }
void BM_ScanGtkScrolled(benchmark::State& state) { Measure(state, "scrolled/GTK", kGtkScrolledTitle, Walk::Scan); }

// say -> the labels' window mapped, its picture with it; or, with pixels, -> the labels' pixels
// on screen, as a client reading the row through the first element's badge sees them: the row as
// it shows with the labels.
void MeasureSay(benchmark::State& state, const std::string& name, const char* title, bool pixels = false) {
  Setup& setup = TheSetup();
  setup.Focus(title);
  const int pid = setup.PidOf(title);
  // The window registers on the bus a moment after it shows.
  virelo::ScanResult scanned;
  for (int attempt = 0; attempt < 300 && (scanned = Scan()).elements.size() < 10; ++attempt) {
    setup.client.ReadEvents(20, [](const xcb_generic_event_t*) {});
  }
  if (scanned.elements.empty()) {
    state.SkipWithError("no elements");
    return;
  }
  // Rows from the screen's left edge to past an element's left outline, through its badge, as they
  // show without the labels; the first that the labels change is watched.
  xcb_connection_t* c = setup.client.connection();
  struct Row {
    int y, width;
    std::vector<uint32_t> plain;
  };
  std::vector<Row> rows;
  for (size_t i = 0; pixels && i < std::min<size_t>(scanned.elements.size(), 10); ++i) {
    const virelo::ScreenRect& element = scanned.elements[i];
    const int y = element.top + 8, width = std::min(element.left + 20, 1920);
    rows.push_back({y, width, virelo::bench::ScreenRow(c, y, width)});
  }
  setup.StartEngine();
  const auto say = [&](const char* words) {
    return virelo::test::RunCommand(virelo::test::SendCommand(std::string("say '") + words + "'")).exitCode == 0;
  };
  const auto labelsMapped = [&] {
    return setup.client.ReadEventsUntil(
        [&](const xcb_generic_event_t* event) {
          return (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                 reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == setup.engineOverlay;
        },
        5000);
  };
  // Once unmeasured: the first scan of a window meets the program's accessibility cold.
  say("pokaż elementy");
  labelsMapped();
  // The row as it shows with the labels, once the window below has repainted what it must: the
  // runs wait for that, not for any change (the window below may change a little on its own).
  setup.client.ReadEvents(300, [](const xcb_generic_event_t*) {});
  int row = 0;
  std::vector<uint32_t> labelled;
  for (const Row& candidate : rows) {
    std::vector<uint32_t> now = virelo::bench::ScreenRow(c, candidate.y, candidate.width);
    if (now == candidate.plain) continue;
    row = candidate.y;
    labelled.swap(now);
    break;
  }
  if (pixels && labelled.empty()) {
    state.SkipWithError("the labels change no watched row");
    return;
  }
  std::vector<double> millis;
  const double appCpuBefore = ProcessCpuMs(pid);
  for (auto _ : state) {
    say("ukryj elementy");
    for (int wait = 0; wait < 500 && setup.OverlayMapped(); ++wait) setup.client.ReadEvents(2, [](const xcb_generic_event_t*) {});
    setup.client.ReadEventsSoFar([](const xcb_generic_event_t*) {});
    if (pixels) {
      // Until the window below has repainted where the labels were.
      if (virelo::bench::MillisUntilRow(c, row, labelled, true, Clock::now()) < 0) {
        state.SkipWithError("the labels stayed on screen");
        break;
      }
      const Clock::time_point start = Clock::now();
      auto request = std::async(std::launch::async, [&] { return say("pokaż elementy"); });
      const double shown = virelo::bench::MillisUntilRow(c, row, labelled, false, start);
      if (!request.get() || shown < 0) {
        state.SkipWithError("no label pixels appeared");
        break;
      }
      millis.push_back(shown);
      continue;
    }
    const Clock::time_point start = Clock::now();
    if (!say("pokaż elementy") || !labelsMapped()) {
      state.SkipWithError("no labels appeared");
      break;
    }
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  if (millis.empty()) return;
  state.counters["app_cpu_ms"] = (ProcessCpuMs(pid) - appCpuBefore) / static_cast<double>(millis.size());
  medians[name] = state.counters["median_ms"] = virelo::bench::Median(millis);
}

void BM_SayToLabelsGtk100(benchmark::State& state) { MeasureSay(state, "say/GTK 100", kGtk100Title); }
void BM_SayToLabelsCalculator(benchmark::State& state) { MeasureSay(state, "say/calculator", kCalculatorTitle); }
void BM_SayToLabelPixelsGtk100(benchmark::State& state) { MeasureSay(state, "pixels/GTK 100", kGtk100Title, true); }
void BM_SayToLabelPixelsCalculator(benchmark::State& state) {
  MeasureSay(state, "pixels/calculator", kCalculatorTitle, true);
}

// The scan alone of the same 100-button window, for the part of say -> labels that is the scan.
void BM_ScanGtk100(benchmark::State& state) { Measure(state, "scan/GTK 100", kGtk100Title, Walk::Scan, 99); }
BENCHMARK(BM_ScanGtk100)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_SayToLabelsGtk100)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_SayToLabelsCalculator)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_SayToLabelPixelsGtk100)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_SayToLabelPixelsCalculator)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_ScanQtList)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ScanQtTree)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ScanGtkTree)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ScanQtScrolled)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ScanGtkScrolled)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ScanQt)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ScanQtLate)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ScanGtkLate)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ScanGtk)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_PlainWalkQt)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainBlockingWalkQt)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainBlockingWalkGtk)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (!virelo::bench::RunBenchmarks(argc, argv)) return 1;
  for (const char* toolkit : {"Qt", "GTK"}) {
    const std::string scan = std::string("scan/") + toolkit, plain = std::string("plain/") + toolkit;
    if (!medians.contains(scan) || !medians.contains(plain)) continue;
    const bool libatspi = std::string(toolkit) == "Qt";
    std::printf("%s, 1000 buttons: median scan %.1f ms, plain walk (%s) %.1f ms, plain/scan %.1f", toolkit,
                medians[scan], libatspi ? "libatspi" : "blocking GIO calls", medians[plain],
                medians[plain] / medians[scan]);
    const std::string blocking = std::string("blocking/") + toolkit;
    if (medians.contains(blocking)) {
      std::printf("; plain walk (blocking GIO calls) %.1f ms, ratio %.1f", medians[blocking],
                  medians[blocking] / medians[scan]);
    }
    const std::string late = std::string("late/") + toolkit;
    if (medians.contains(late)) std::printf("; the whole tree (labels last) %.1f ms", medians[late]);
    std::printf("\n");
  }
  for (const char* window : {"GTK 100", "calculator"}) {
    const std::string mapped = std::string("say/") + window, pixels = std::string("pixels/") + window;
    if (medians.contains(mapped)) std::printf("%s: say -> labels mapped, median %.1f ms\n", window, medians[mapped]);
    if (medians.contains(pixels)) {
      std::printf("%s: say -> label pixels on screen, median %.1f ms\n", window, medians[pixels]);
    }
  }
  for (const auto& [name, toolkit] : std::vector<std::pair<std::string, std::string>>{
           {"list/Qt", "Qt"}, {"tree/Qt", "Qt"}, {"tree/GTK", "GTK"}, {"scrolled/Qt", "Qt"}, {"scrolled/GTK", "GTK"}}) {
    const std::string baseline = "scan/" + toolkit;
    if (!medians.contains(name) || !medians.contains(baseline)) continue;
    std::printf("%s: median %.1f ms, against the 1000-button scan (%.1f ms) %.2f\n", name.c_str(), medians[name],
                medians[baseline], medians[name] / medians[baseline]);
  }
  return 0;
}
