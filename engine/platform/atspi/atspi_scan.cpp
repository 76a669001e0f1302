#include <atspi/atspi-constants.h>
#include <gio/gio.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/platform/accessibility.h"
#include "engine/platform/atspi/atspi_roles.h"
#include "engine/platform/atspi/bus_calls.h"

namespace virelo {

namespace {

// Another program's tree is outside input: cycles, depth and size are all bounded.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxNodes = 20000;

constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kComponent[] = "org.a11y.atspi.Component";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";

struct ObjectRef {
  std::string bus;
  std::string path;
};

std::vector<ObjectRef> RefList(GVariant* body) {
  std::vector<ObjectRef> refs;
  if (body == nullptr) return refs;
  GVariantIter* items = nullptr;
  g_variant_get(body, "(a(so))", &items);
  const char* bus = nullptr;
  const char* path = nullptr;
  while (g_variant_iter_loop(items, "(&s&o)", &bus, &path)) refs.push_back({bus, path});
  g_variant_iter_free(items);
  return refs;
}

std::optional<uint64_t> StateSet(GVariant* body) {
  if (body == nullptr) return std::nullopt;
  GVariantIter* words = nullptr;
  g_variant_get(body, "(au)", &words);
  uint64_t states = 0;
  uint32_t word = 0;
  for (int i = 0; i < 2 && g_variant_iter_next(words, "u", &word); ++i) states |= static_cast<uint64_t>(word) << (32 * i);
  g_variant_iter_free(words);
  return states;
}

bool Has(uint64_t states, AtspiStateType state) { return (states >> state & 1) != 0; }

std::string StringProperty(GVariant* body) {
  if (body == nullptr) return {};
  GVariant* value = nullptr;
  g_variant_get(body, "(v)", &value);
  std::string text;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) text = g_variant_get_string(value, nullptr);
  g_variant_unref(value);
  return text;
}

void GetProperty(BusCalls& calls, const ObjectRef& ref, const char* interface, const char* name,
                 BusCalls::ReplyHandler handler) {
  calls.Call(ref.bus, ref.path, kProperties, "Get", g_variant_new("(ss)", interface, name), "(v)", std::move(handler));
}

bool Intersects(const ReportedRect& rect, const ScreenRect& window) {
  return std::max<int64_t>(rect.left, window.left) < std::min<int64_t>(rect.right, window.right) &&
         std::max<int64_t>(rect.top, window.top) < std::min<int64_t>(rect.bottom, window.bottom);
}

struct Node {
  ObjectRef ref;
  int depth = 0;
  uint32_t role = ATSPI_ROLE_INVALID;
  uint64_t states = 0;
  int answers = 0;  // of role and state; both must have come before the node is looked at
  bool known = false;
  std::vector<size_t> children;
  std::optional<ReportedRect> extents;
};

// The accessible objects below one root, asked for level by level with every request of a
// level in flight at once. Only what the filters read is asked for, and only below what shows.
class TreeWalk {
 public:
  TreeWalk(BusCalls& calls, bool pageMode, ScreenPoint extentsOffset)
      : calls_(calls), pageMode_(pageMode), offset_(extentsOffset) {}

  void Walk(const ObjectRef& root) {
    Add(root, 0);
    calls_.Wait();
  }

  const std::vector<Node>& nodes() const { return nodes_; }

  // Node indices below from (itself excluded) in pre-order, the order of the tree.
  std::vector<size_t> PreOrder(size_t from) const {
    std::vector<size_t> order;
    std::vector<size_t> stack(nodes_[from].children.rbegin(), nodes_[from].children.rend());
    while (!stack.empty()) {
      const size_t index = stack.back();
      stack.pop_back();
      order.push_back(index);
      stack.insert(stack.end(), nodes_[index].children.rbegin(), nodes_[index].children.rend());
    }
    return order;
  }

 private:
  std::optional<size_t> Add(const ObjectRef& ref, int depth) {
    if (nodes_.size() >= kMaxNodes || !visited_.insert(ref.bus + '\n' + ref.path).second) return std::nullopt;
    const size_t index = nodes_.size();
    Node& node = nodes_.emplace_back();
    node.ref = ref;
    node.depth = depth;
    calls_.Call(ref.bus, ref.path, kAccessible, "GetRole", nullptr, "(u)", [this, index](GVariant* body) {
      if (body != nullptr) g_variant_get(body, "(u)", &nodes_[index].role);
      Answered(index);
    });
    calls_.Call(ref.bus, ref.path, kAccessible, "GetState", nullptr, "(au)", [this, index](GVariant* body) {
      nodes_[index].states = StateSet(body).value_or(0);
      Answered(index);
    });
    return index;
  }

  void Answered(size_t index) {
    if (++nodes_[index].answers < 2) return;
    Node& node = nodes_[index];
    node.known = true;
    if (!Has(node.states, ATSPI_STATE_SHOWING)) return;
    const ControlType type = ControlTypeOfRole(node.role);
    const bool candidate = Has(node.states, ATSPI_STATE_ENABLED) &&
                           (IsClickableControl(type) ||
                            (Has(node.states, ATSPI_STATE_FOCUSABLE) && !IsContainerControl(type)));
    if (candidate || (pageMode_ && node.role == ATSPI_ROLE_DOCUMENT_WEB)) LoadExtents(index);
    // A table that manages its descendants would make up an object for every cell on request.
    if (node.depth < kMaxDepth && !Has(node.states, ATSPI_STATE_MANAGES_DESCENDANTS)) LoadChildren(index);
  }

  void LoadExtents(size_t index) {
    const Node& node = nodes_[index];
    calls_.Call(node.ref.bus, node.ref.path, kComponent, "GetExtents", g_variant_new("(u)", ATSPI_COORD_TYPE_SCREEN),
                "((iiii))", [this, index](GVariant* body) {
                  if (body == nullptr) return;
                  int32_t x = 0, y = 0, width = 0, height = 0;
                  g_variant_get(body, "((iiii))", &x, &y, &width, &height);
                  const int64_t left = int64_t{x} + offset_.x;
                  const int64_t top = int64_t{y} + offset_.y;
                  nodes_[index].extents = ReportedRect{left, top, left + width, top + height};
                });
  }

  void LoadChildren(size_t index) {
    const Node& node = nodes_[index];
    calls_.Call(node.ref.bus, node.ref.path, kAccessible, "GetChildren", nullptr, "(a(so))",
                [this, index](GVariant* body) {
                  const int depth = nodes_[index].depth + 1;
                  for (const ObjectRef& child : RefList(body)) {
                    if (const std::optional<size_t> added = Add(child, depth)) nodes_[index].children.push_back(*added);
                  }
                });
  }

  BusCalls& calls_;
  const bool pageMode_;
  const ScreenPoint offset_;
  std::vector<Node> nodes_;
  std::unordered_set<std::string> visited_;
};

// The applications on the accessibility bus and their processes.
std::multimap<int, std::string> ApplicationsByProcess(BusCalls& calls) {
  std::multimap<int, std::string> applications;
  calls.Call("org.a11y.atspi.Registry", kRootPath, kAccessible, "GetChildren", nullptr, "(a(so))",
             [&](GVariant* body) {
               for (const ObjectRef& application : RefList(body)) {
                 calls.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "GetConnectionUnixProcessID", g_variant_new("(s)", application.bus.c_str()), "(u)",
                            [&applications, bus = application.bus](GVariant* pid) {
                              uint32_t id = 0;
                              if (pid != nullptr) g_variant_get(pid, "(u)", &id);
                              if (id != 0) applications.emplace(static_cast<int>(id), bus);
                            });
               }
             });
  calls.Wait();
  return applications;
}

struct Frame {
  ObjectRef ref;
  // GTK 4 gives extents relative to its window even when asked for the screen's.
  bool windowRelative = false;
};

struct FrameChoice {
  ObjectRef ref;
  std::string name;
  uint64_t states = 0;
};

// The window's frame: among the top-level objects of its process's applications, the one named
// as the window is titled, else the active one.
std::optional<Frame> FindFrame(BusCalls& calls, const std::multimap<int, std::string>& applications,
                               const ScanWindow& window) {
  std::vector<FrameChoice> frames;
  std::map<std::string, std::pair<std::string, std::string>> toolkits;
  const auto [first, last] = applications.equal_range(window.processId);
  for (auto application = first; application != last; ++application) {
    const ObjectRef root{application->second, kRootPath};
    GetProperty(calls, root, "org.a11y.atspi.Application", "ToolkitName",
                [&toolkits, bus = root.bus](GVariant* body) { toolkits[bus].first = StringProperty(body); });
    GetProperty(calls, root, "org.a11y.atspi.Application", "Version",
                [&toolkits, bus = root.bus](GVariant* body) { toolkits[bus].second = StringProperty(body); });
    calls.Call(root.bus, root.path, kAccessible, "GetChildren", nullptr, "(a(so))", [&](GVariant* body) {
      for (const ObjectRef& child : RefList(body)) {
        const size_t index = frames.size();
        frames.emplace_back().ref = child;
        GetProperty(calls, child, kAccessible, "Name",
                    [&frames, index](GVariant* name) { frames[index].name = StringProperty(name); });
        calls.Call(child.bus, child.path, kAccessible, "GetState", nullptr, "(au)",
                   [&frames, index](GVariant* states) { frames[index].states = StateSet(states).value_or(0); });
      }
    });
  }
  calls.Wait();
  auto chosen = std::find_if(frames.begin(), frames.end(),
                             [&](const FrameChoice& frame) { return !window.title.empty() && frame.name == window.title; });
  if (chosen == frames.end()) {
    chosen = std::find_if(frames.begin(), frames.end(),
                          [](const FrameChoice& frame) { return Has(frame.states, ATSPI_STATE_ACTIVE); });
  }
  if (chosen == frames.end()) return std::nullopt;
  const auto& [toolkit, version] = toolkits[chosen->ref.bus];
  return Frame{chosen->ref, toolkit == "GTK" && version.starts_with("4.")};
}

void AppendControls(const TreeWalk& walk, size_t root, const ScreenRect& window, std::vector<AccessibleControl>& out) {
  for (const size_t index : walk.PreOrder(root)) {
    const Node& node = walk.nodes()[index];
    if (!node.extents) continue;
    AccessibleControl control;
    control.type = ControlTypeOfRole(node.role);
    control.enabled = Has(node.states, ATSPI_STATE_ENABLED);
    control.focusable = Has(node.states, ATSPI_STATE_FOCUSABLE);
    control.rect = *node.extents;
    control.offscreen = !Has(node.states, ATSPI_STATE_SHOWING) || !Intersects(control.rect, window);
    out.push_back(control);
  }
}

// Page mode: the first page shown inside the frame is the only root and bounds the area; without
// one, the first document of any kind, else the frame itself.
void AppendPageControls(const TreeWalk& walk, const ScreenRect& window, ControlScan& scan) {
  const std::vector<size_t> order = walk.PreOrder(0);
  const auto isShownPage = [&](size_t index) {
    const Node& node = walk.nodes()[index];
    return node.role == ATSPI_ROLE_DOCUMENT_WEB && Has(node.states, ATSPI_STATE_SHOWING) && node.extents;
  };
  if (const auto page = std::find_if(order.begin(), order.end(), isShownPage); page != order.end()) {
    scan.pageArea = walk.nodes()[*page].extents;
    AppendControls(walk, *page, window, scan.controls);
    return;
  }
  const auto document = std::find_if(order.begin(), order.end(), [&](size_t index) {
    return ControlTypeOfRole(walk.nodes()[index].role) == ControlType::Document;
  });
  AppendControls(walk, document != order.end() ? *document : 0, window, scan.controls);
}

std::timed_mutex scanLock;

}  // namespace

ControlScan ScanAccessibleControls(const ControlScanRequest& request) {
  ControlScan scan;
  std::unique_lock lock(scanLock, std::defer_lock);
  if (!request.foreground || !lock.try_lock_until(request.deadline)) return scan;
  BusCalls calls(request.deadline);
  if (!calls.Connect()) return scan;
  const std::multimap<int, std::string> applications = ApplicationsByProcess(calls);

  std::vector<ScanWindow> windows{*request.foreground};
  if (!request.pageMode) windows.insert(windows.end(), request.docks.begin(), request.docks.end());
  for (const ScanWindow& window : windows) {
    if (calls.Expired()) break;
    const std::optional<Frame> frame = FindFrame(calls, applications, window);
    if (!frame) continue;
    const ScreenPoint offset = frame->windowRelative ? ScreenPoint{window.rect.left, window.rect.top} : ScreenPoint{};
    TreeWalk walk(calls, request.pageMode, offset);
    walk.Walk(frame->ref);
    if (request.pageMode) {
      AppendPageControls(walk, window.rect, scan);
    } else {
      AppendControls(walk, 0, window.rect, scan.controls);
    }
  }
  return scan;
}

}  // namespace virelo
