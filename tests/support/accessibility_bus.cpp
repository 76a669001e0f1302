/*
 * Gives a test its own session bus by starting a dbus-daemon and pointing the process's
 * environment at it, so that programs started afterwards find this bus. Depending on the start
 * mode, the accessibility service is left alone, started, or started and switched on. Destruction
 * undoes the steps in reverse and puts the earlier environment back.
 */
#include "tests/support/accessibility_bus.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace virelo::test {

namespace {

constexpr int kCallTimeoutMs = 5000;

// Asks the session bus's accessibility service to switch on when switchOn, then for the bus it runs.
void StartAccessibilityBus(const std::string& address, bool switchOn) {
  GError* error = nullptr;
  GDBusConnection* session = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (session == nullptr) {
    const std::string why = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot reach the private session bus: " + why);
  }
  GVariant* set = nullptr;
  if (switchOn) {
    set = g_dbus_connection_call_sync(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  }
  // A failed Set skips this call, since GLib needs the error to be empty on entry. The address in
  // the reply is not used: the call is made because it starts the service and shows that it
  // answers.
  GVariant* bus = error != nullptr ? nullptr
                                   : g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                                 "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                                 G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  g_object_unref(session);
  if (set != nullptr) g_variant_unref(set);
  if (bus != nullptr) g_variant_unref(bus);
  if (error != nullptr) {
    const std::string why = error->message;
    g_error_free(error);
    throw std::runtime_error("the accessibility bus did not start (is at-spi2-core installed?): " + why);
  }
}

}  // namespace

// Keeps the name as a pointer, so it must outlive the object; the callers here pass literals. The
// old value is copied because setenv may invalidate what getenv returned.
AccessibilityBus::SavedVariable::SavedVariable(const char* name, const std::string& value) : name_(name) {
  if (const char* previous = std::getenv(name)) previous_ = previous;
  setenv(name, value.c_str(), 1);
}

AccessibilityBus::SavedVariable::~SavedVariable() {
  // A variable that was set but empty is set to empty again; one that did not exist is removed.
  if (previous_) {
    setenv(name_, previous_->c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

AccessibilityBus::AccessibilityBus(Start start) {
  // A runtime folder must be accessible to its owner only.
  chmod(runtime_.path().c_str(), 0700);
  runtimeVariable_ = std::make_unique<SavedVariable>("XDG_RUNTIME_DIR", runtime_.path());
  // The accessibility switch is a desktop setting its service saves, and programs read it from the
  // settings; this private desktop keeps its settings in a folder of its own, so that it starts
  // from the defaults (switched off) and leaves the user's settings alone.
  settingsVariable_ = std::make_unique<SavedVariable>("XDG_CONFIG_HOME", settings_.path());
  // The daemon inherits the environment, as do the services it starts, so both folder variables
  // have to be set before this. With --nofork the child is the daemon itself, and ending the child
  // ends the bus.
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=1"},
      std::getenv("VIRELO_BUS_VERBOSE") == nullptr);
  std::string address;
  // Waits for the line the daemon prints to its standard output. If this throws, the members
  // already built are destroyed and the variables return to their old values.
  if (!daemon_->ReadLine(address)) throw std::runtime_error("dbus-daemon did not report its address");
  busVariable_ = std::make_unique<SavedVariable>("DBUS_SESSION_BUS_ADDRESS", address);
  if (start != Start::OnDemand) StartAccessibilityBus(address, start == Start::SwitchedOn);
}

// Asks without auto-start, so the question does not launch the service it asks about; no bus, no
// service or a failed call all count as off.
bool AccessibilityBus::SwitchedOn() {
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (session == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
      kCallTimeoutMs, nullptr, nullptr);
  g_object_unref(session);
  if (reply == nullptr) return false;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  // The property arrives inside a variant, so its type is checked before it is read as a boolean.
  const bool on = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return on;
}

// The daemon goes before the folder variables are restored, and the folders, being members,
// outlast this body.
AccessibilityBus::~AccessibilityBus() {
  busVariable_.reset();
  daemon_.reset();
  settingsVariable_.reset();
  runtimeVariable_.reset();
}

}  // namespace virelo::test
