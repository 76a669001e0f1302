#include <gio/gdesktopappinfo.h>

#include <memory>

#include "engine/platform/glib/desktop_entry_gio.h"
#include "engine/platform/posix/spawn_posix.h"

namespace virelo {

namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GDesktopAppInfo, ObjectUnref>;

// Hidden entries and those whose TryExec program is missing are no applications.
AppInfo FindEntry(const std::string& id) { return AppInfo(g_desktop_app_info_new(id.c_str())); }

void StartInOwnSession(gpointer) { BecomeSessionLeader(); }

}  // namespace

bool DesktopEntryExists(const std::string& id) { return FindEntry(id) != nullptr; }

// Without G_SPAWN_DO_NOT_REAP_CHILD GIO starts through an intermediate child that it reaps at once,
// and it closes every descriptor above standard error.
std::string StartDesktopEntry(const std::string& id) {
  const AppInfo entry = FindEntry(id);
  if (!entry) return "brak takiego wpisu aplikacji";
  GError* error = nullptr;
  if (!g_desktop_app_info_launch_uris_as_manager(entry.get(), nullptr, nullptr, G_SPAWN_SEARCH_PATH, StartInOwnSession,
                                                 nullptr, nullptr, nullptr, &error)) {
    std::string reason = error ? error->message : "";
    g_clear_error(&error);
    return reason.empty() ? std::string("nie udało się uruchomić aplikacji") : reason;
  }
  return {};
}

}  // namespace virelo
