/*
 * Walks another program's accessibility tree over D-Bus with blocking calls. ShowingObjects asks
 * the session bus for the address of the accessibility bus, connects there, takes the applications
 * from the registry's root and keeps those whose connection belongs to the wanted process. For
 * their windows one Reader descends depth first and collects the matching objects in a single
 * list, so its object limit is shared by the windows. A failed call counts as an empty answer: an
 * object that vanishes during the walk shortens the result instead of ending it.
 */
#include "tests/support/accessible_objects.h"

#include <atspi/atspi-constants.h>
#include <gio/gio.h>

#include <algorithm>
#include <utility>

namespace virelo::test {

namespace {

constexpr int kCallTimeoutMs = 3000;
constexpr size_t kMaxObjects = 5000;
constexpr int kMaxDepth = 40;

struct Ref {
  std::string bus, path;
};

// The caller owns the reply and must unref it. Null stands for an error, a timeout or a reply of
// another type than the one asked for; floating parameters are consumed by the call.
GVariant* Call(GDBusConnection* bus, const Ref& ref, const char* interface, const char* method, GVariant* parameters,
               const char* type) {
  return g_dbus_connection_call_sync(bus, ref.bus.c_str(), ref.path.c_str(), interface, method, parameters,
                                     G_VARIANT_TYPE(type), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
}

std::vector<Ref> Children(GDBusConnection* bus, const Ref& ref) {
  std::vector<Ref> children;
  GVariant* reply = Call(bus, ref, "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))");
  if (reply == nullptr) return children;
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(a(so))", &iter);
  // With & in the format the strings point into the reply, so they are copied into a Ref before
  // the reply is released.
  const char* name = nullptr;
  const char* path = nullptr;
  while (g_variant_iter_loop(iter, "(&s&o)", &name, &path)) children.push_back({name, path});
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  return children;
}

// Gives a private connection that the caller must unref, or null when a step fails.
GDBusConnection* AccessibilityBus() {
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (session == nullptr) return nullptr;
  GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                                nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                                nullptr, nullptr);
  g_object_unref(session);
  if (reply == nullptr) return nullptr;
  const char* address = nullptr;
  g_variant_get(reply, "(&s)", &address);
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_variant_unref(reply);
  return bus;
}

class Reader {
 public:
  Reader(GDBusConnection* bus, const std::vector<uint32_t>& roles) : bus_(bus), roles_(roles) {}

  void Read(const Ref& ref, int depth) {
    // A matching object counts twice, as visited and as found: if they all match, the walk stops
    // after 2500. The depth limit also ends a walk through a tree that leads back to itself.
    if (found_.size() + visited_ >= kMaxObjects || depth > kMaxDepth) return;
    ++visited_;
    AccessibleObject object;
    if (GVariant* reply = Call(bus_, ref, "org.a11y.atspi.Accessible", "GetState", nullptr, "(au)")) {
      GVariantIter* iter = nullptr;
      g_variant_get(reply, "(au)", &iter);
      uint32_t word = 0;
      for (int index = 0; g_variant_iter_next(iter, "u", &word) && index < 2; ++index) {
        // The low word comes first, so bit 3 of the second word becomes bit 35 of the states.
        object.states |= uint64_t{word} << (32 * index);
      }
      g_variant_iter_free(iter);
      g_variant_unref(reply);
    }
    // This drops the whole subtree too and saves the calls below it. A failed GetState leaves the
    // states at 0 and ends here as well.
    if (!object.Has(ATSPI_STATE_SHOWING)) return;
    if (GVariant* reply = Call(bus_, ref, "org.a11y.atspi.Accessible", "GetRole", nullptr, "(u)")) {
      g_variant_get(reply, "(u)", &object.role);
      g_variant_unref(reply);
    }
    if (std::find(roles_.begin(), roles_.end(), object.role) != roles_.end()) {
      if (GVariant* reply = Call(bus_, ref, "org.freedesktop.DBus.Properties", "Get",
                                 g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"), "(v)")) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) object.name = g_variant_get_string(value, nullptr);
        g_variant_unref(value);
        g_variant_unref(reply);
      }
      if (GVariant* reply = Call(bus_, ref, "org.a11y.atspi.Component", "GetExtents",
                                 g_variant_new("(u)", ATSPI_COORD_TYPE_SCREEN), "((iiii))")) {
        int x = 0, y = 0, width = 0, height = 0;
        g_variant_get(reply, "((iiii))", &x, &y, &width, &height);
        object.extents = {x, y, x + width, y + height};
        g_variant_unref(reply);
      }
      found_.push_back(std::move(object));
    }
    // Children are read whatever the role of their parent, so a wanted button inside an unwanted
    // panel is found.
    for (const Ref& child : Children(bus_, ref)) Read(child, depth + 1);
  }

  std::vector<AccessibleObject> Found() && { return std::move(found_); }

 private:
  GDBusConnection* bus_;
  // Refers to the caller's vector, which has to outlive the reader.
  const std::vector<uint32_t>& roles_;
  std::vector<AccessibleObject> found_;
  size_t visited_ = 0;
};

}  // namespace

std::vector<AccessibleObject> ShowingObjects(int processId, const std::vector<uint32_t>& roles) {
  GDBusConnection* bus = AccessibilityBus();
  if (bus == nullptr) return {};
  Reader reader(bus, roles);
  for (const Ref& application : Children(bus, {"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"})) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID",
        g_variant_new("(s)", application.bus.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
        nullptr, nullptr);
    uint32_t pid = 0;
    if (reply != nullptr) {
      g_variant_get(reply, "(u)", &pid);
      g_variant_unref(reply);
    }
    if (static_cast<int>(pid) != processId) continue;
    for (const Ref& window : Children(bus, application)) reader.Read(window, 0);
  }
  g_object_unref(bus);
  return std::move(reader).Found();
}

}  // namespace virelo::test
