#include <atspi/atspi-constants.h>
#include <gio/gio.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/accessibility.h"
#include "engine/platform/atspi/atspi_roles.h"
#include "engine/platform/atspi/bus_calls.h"
#include "engine/platform/atspi/bus_replies.h"
#include "engine/platform/atspi/covered_controls.h"
#include "engine/platform/atspi/reported_rects.h"
#include "engine/platform/atspi/tree_rows.h"
#include "engine/platform/atspi/tree_walk.h"

namespace virelo {

namespace {

constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kApplication[] = "org.a11y.atspi.Application";
constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";

void GetProperty(BusCalls& calls, const ObjectRef& ref, const char* interface, const char* name,
                 BusCalls::ReplyHandler handler) {
  calls.Call(ref.bus, ref.path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name),
             "(v)", std::move(handler));
}

// The applications on the accessibility bus by process.
std::multimap<int, ObjectRef> ApplicationsByProcess(BusCalls& calls) {
  std::multimap<int, ObjectRef> applications;
  calls.Call("org.a11y.atspi.Registry", kRootPath, kAccessible, "GetChildren", nullptr, "(a(so))",
             [&](GVariant* body) {
               for (const ObjectRef& application : RefList(body)) {
                 calls.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "GetConnectionUnixProcessID", g_variant_new("(s)", application.bus.c_str()), "(u)",
                            [&applications, application](GVariant* pid) {
                              uint32_t id = 0;
                              if (pid != nullptr) g_variant_get(pid, "(u)", &id);
                              if (id != 0) applications.emplace(static_cast<int>(id), application);
                            });
               }
             });
  calls.Wait();
  return applications;
}

struct Frame {
  ObjectRef ref;
  ToolkitQuirks quirks;
};

// Frames found by title in earlier scans, by process and title. Guarded by scanLock. Finding a
// frame anew asks the registry for every application and each one's process; a known one costs a
// single call that checks it is still there and still so named (a bus name is never reused, so
// a frame of a program that ended cannot pass).
struct KnownFrame {
  ObjectRef ref;
  ToolkitQuirks quirks;
  bool windowRelative = false;  // its extents move with the window (see ToolkitQuirks)
};
constexpr size_t kMaxKnownFrames = 64;
std::map<std::string, KnownFrame> knownFrames;

std::string FrameKey(const ScanWindow& window) { return std::to_string(window.processId) + '\n' + window.title; }

void RememberFrame(const ScanWindow& window, const Frame& frame) {
  if (knownFrames.size() >= kMaxKnownFrames) knownFrames.clear();
  knownFrames[FrameKey(window)] = {frame.ref, frame.quirks, frame.quirks.visibleIsShowing};
}

// What the check of a known frame has answered so far.
enum class Check { Pending, Holds, Gone };

struct KnownCheck {
  Frame frame;
  Check check = Check::Pending;
};

// Asks whether the known frames of the windows still hold, without waiting: a window's walk starts
// with the question on its way, and the answer comes from the same program before that of any
// object of the walk.
void CheckKnownFrames(BusCalls& calls, const std::vector<ScanWindow>& windows, std::map<size_t, KnownCheck>& checks) {
  for (size_t index = 0; index < windows.size(); ++index) {
    const ScanWindow& window = windows[index];
    const auto known = knownFrames.find(FrameKey(window));
    if (known == knownFrames.end()) continue;
    KnownCheck& check = checks[index];
    check.frame = {known->second.ref, known->second.quirks};
    if (known->second.windowRelative) check.frame.quirks.extentsOffset = {window.rect.left, window.rect.top};
    GetProperty(calls, known->second.ref, kAccessible, "Name", [&check, &window](GVariant* body) {
      check.check = body != nullptr && StringProperty(body) == window.title ? Check::Holds : Check::Gone;
    });
  }
}

struct FrameChoice {
  ObjectRef ref;
  std::string name;
  uint64_t states = 0;
};

// The window's frame: among the top-level objects of its process's applications, the one named
// as the window is titled, else the active one.
std::optional<Frame> FindFrame(BusCalls& calls, const std::multimap<int, ObjectRef>& applications,
                               const ScanWindow& window) {
  std::vector<FrameChoice> frames;
  std::map<std::string, std::pair<std::string, std::string>> toolkits;
  const auto [first, last] = applications.equal_range(window.processId);
  for (auto application = first; application != last; ++application) {
    const ObjectRef& root = application->second;
    GetProperty(calls, root, kApplication, "ToolkitName",
                [&toolkits, bus = root.bus](GVariant* body) { toolkits[bus].first = StringProperty(body); });
    GetProperty(calls, root, kApplication, "Version",
                [&toolkits, bus = root.bus](GVariant* body) { toolkits[bus].second = StringProperty(body); });
    calls.Call(root.bus, root.path, kAccessible, "GetChildren", nullptr, "(a(so))", [&](GVariant* body) {
      for (const ObjectRef& child : RefList(body)) {
        const size_t index = frames.size();
        frames.emplace_back().ref = child;
        GetProperty(calls, child, kAccessible, "Name",
                    [&frames, index](GVariant* name) { frames[index].name = StringProperty(name); });
        calls.Call(child.bus, child.path, kAccessible, "GetState", nullptr, "(au)",
                   [&frames, index](GVariant* states) { frames[index].states = StateSet(states); });
        // Chromium builds the objects inside its windows only once a client reads an object's
        // attributes, as screen readers do of every object; read in the same round as the name,
        // so the walk that follows finds them.
        calls.Call(child.bus, child.path, kAccessible, "GetAttributes", nullptr, "(a{ss})", [](GVariant*) {});
      }
    });
  }
  calls.Wait();
  auto chosen = std::find_if(frames.begin(), frames.end(), [&](const FrameChoice& frame) {
    return !window.title.empty() && frame.name == window.title;
  });
  const bool byTitle = chosen != frames.end();
  if (chosen == frames.end()) {
    chosen = std::find_if(frames.begin(), frames.end(),
                          [](const FrameChoice& frame) { return HasState(frame.states, ATSPI_STATE_ACTIVE); });
  }
  if (chosen == frames.end()) return std::nullopt;
  const auto& [toolkit, version] = toolkits[chosen->ref.bus];
  Frame frame{chosen->ref, {}};
  // GTK 3 names itself "gtk", GTK 4 "GTK".
  const bool gtk = g_ascii_strcasecmp(toolkit.c_str(), "GTK") == 0;
  frame.quirks.panelsClipChildren = toolkit == "Qt" || gtk;
  frame.quirks.tablesPickRows = gtk;
  if (gtk && version.starts_with("4.")) {
    frame.quirks.extentsOffset = {window.rect.left, window.rect.top};
    frame.quirks.visibleIsShowing = true;
  }
  // Only a frame named as its window can be checked again by its name.
  if (byTitle) RememberFrame(window, frame);
  return frame;
}

// With a check, nothing is passed until it holds; gone tells that it did not. taken counts the
// controls the sink has taken in this scan.
bool PassControls(const Frame& frame, const ObjectRef& root, const ScanWindow& window, BusCalls& calls,
                  ControlSink& sink, const Check* check, bool& gone, size_t& taken) {
  bool wanted = true;
  CoveredControls covered(window.coveredBy);
  TreeWalk walk(calls, frame.quirks);
  TreeRows rows(frame.quirks);
  walk.Walk(root, ReportedOf(window.rect), [&](const WalkedNode& node) {
    if (check != nullptr && *check != Check::Holds) {
      gone = true;
      return false;
    }
    covered.Add(node);
    if (!node.extents) return true;
    AccessibleControl control;
    control.type = ControlTypeOfRole(node.role);
    control.enabled = IsEnabledState(node.states);
    control.focusable = HasState(node.states, ATSPI_STATE_FOCUSABLE);
    // Only the part that shows is labelled and clicked: a row scrolled half out of view is
    // clicked in the middle of its visible half.
    const bool inView = Overlaps(*node.extents, node.visible);
    control.rect = *node.extents;
    if (inView) control.shown = Intersection(*node.extents, node.visible);
    control.offscreen =
        !HasState(node.states, ATSPI_STATE_SHOWING) || !inView || covered.UnderWindowAbove(*control.shown);
    if (rows.Repeats(node, control)) return true;
    if (IsLabelCandidate(control)) covered.Taken(taken, *control.shown);
    ++taken;
    wanted = sink.Take(control);
    return wanted;
  });
  if (check != nullptr && *check != Check::Holds) {
    gone = true;
    return wanted;
  }
  if (const std::vector<size_t> covering = covered.Find(); !covering.empty()) sink.Withdraw(covering);
  return wanted;
}

// The page's root: the first page shown inside the frame, which also bounds the area; without
// one, the first document of any kind, else the frame itself.
ObjectRef FindPage(BusCalls& calls, const Frame& frame, const ScreenRect& window, ControlSink& sink) {
  std::optional<WalkedNode> page;
  std::optional<ObjectRef> document;
  TreeWalk(calls, frame.quirks).Walk(frame.ref, ReportedOf(window), [&](const WalkedNode& node) {
    if (node.role == ATSPI_ROLE_DOCUMENT_WEB && HasState(node.states, ATSPI_STATE_SHOWING) && node.extents) {
      page = node;
      return false;
    }
    if (!document && ControlTypeOfRole(node.role) == ControlType::Document) document = node.ref;
    return true;
  });
  if (page) {
    sink.PageFound(*page->extents);
    return page->ref;
  }
  return document.value_or(frame.ref);
}

std::timed_mutex scanLock;

}  // namespace

ControlScanReport ScanAccessibleControls(const ControlScanRequest& request, ControlSink& sink) {
  ControlScanReport report;
  std::unique_lock lock(scanLock, std::defer_lock);
  std::vector<ScanWindow> windows;
  if (request.foreground) windows.push_back(*request.foreground);
  if (!request.pageMode) windows.insert(windows.end(), request.docks.begin(), request.docks.end());
  if (windows.empty()) return report;
  if (!lock.try_lock_until(request.deadline)) {
    report.timedOut = true;
    return report;
  }
  BusCalls calls(request.deadline);
  if (!calls.Connect()) {
    report.timedOut = calls.Expired();
    return report;
  }
  std::map<size_t, KnownCheck> checks;
  CheckKnownFrames(calls, windows, checks);
  std::optional<std::multimap<int, ObjectRef>> applications;
  size_t taken = 0;

  for (size_t index = 0; index < windows.size(); ++index) {
    const ScanWindow& window = windows[index];
    if (calls.Expired()) break;
    const auto pass = [&](const Frame& frame, const Check* check, bool& gone) {
      const ObjectRef root = request.pageMode ? FindPage(calls, frame, window.rect, sink) : frame.ref;
      return PassControls(frame, root, window, calls, sink, check, gone, taken);
    };
    bool gone = true;
    bool wanted = true;
    if (const auto known = checks.find(index); known != checks.end()) {
      // A page is looked for before the first control passes: the check is awaited there.
      if (request.pageMode) calls.Wait();
      if (known->second.check != Check::Gone) {
        gone = false;
        wanted = pass(known->second.frame, &known->second.check, gone);
      }
    }
    if (gone) {
      if (calls.Expired()) break;
      if (!applications) applications = ApplicationsByProcess(calls);
      const std::optional<Frame> frame = FindFrame(calls, *applications, window);
      if (!frame) continue;
      wanted = pass(*frame, nullptr, gone);
    }
    if (index == 0 && request.foreground) report.frameFound = true;
    if (!wanted) break;
  }
  report.timedOut = calls.Expired();
  return report;
}

}  // namespace virelo
