/*
 * Reads the desktop's accessibility flag over the session bus and sets it only when it is known to
 * be off. The work runs on a detached thread, and an atomic flag lets one caller start it.
 */
#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "engine/platform/accessibility.h"
#include "engine/platform/atspi/bus_calls.h"

namespace virelo {

namespace {

constexpr auto kSwitchBudget = std::chrono::seconds(3);

std::atomic<bool> switchAsked{false};

void SwitchOn() {
  // One budget of 3 seconds covers the connection and both calls together.
  BusCalls calls(std::chrono::steady_clock::now() + kSwitchBudget);
  if (!calls.ConnectSession()) return;
  // Starts as true, so an unanswered or failed read changes nothing on the desktop.
  bool enabled = true;
  calls.Call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"), "(v)", [&enabled](GVariant* body) {
               if (body == nullptr) return;
               GVariant* value = nullptr;
               g_variant_get(body, "(v)", &value);
               enabled = !g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) || g_variant_get_boolean(value);
               // Unpacking "v" gave a reference of our own.
               g_variant_unref(value);
             });
  if (!calls.Wait() || enabled) return;
  bool done = false;
  calls.Call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
             g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)), "()",
             [&done](GVariant* body) { done = body != nullptr; });
  calls.Wait();
  if (done) {
    std::fputs(
        "Virelo: włączono dostępność pulpitu (org.a11y.Status.IsEnabled), aby programy udostępniły swoje "
        "elementy; programy uruchomione wcześniej mogą wymagać ponownego uruchomienia.\n",
        stderr);
  }
}

}  // namespace

void SwitchAccessibilityOn() {
  if (switchAsked.exchange(true)) return;
  try {
    std::thread(SwitchOn).detach();
  } catch (const std::system_error&) {
    // No thread was started, so a later call may try again.
    switchAsked = false;
  }
}

}  // namespace virelo
