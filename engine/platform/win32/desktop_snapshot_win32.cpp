#include "engine/platform/desktop_snapshot.h"

#include "engine/platform/screen.h"

namespace virelo {

// Each answer is a local call on Windows: nothing to gather in one go.
DesktopSnapshot ReadDesktop() {
  DesktopSnapshot snapshot;
  snapshot.pointer = PointerPosition();
  snapshot.foreground = ForegroundWindow();
  snapshot.primaryMonitor = PrimaryMonitorRect();
  snapshot.pointerMonitor = snapshot.pointer ? MonitorRectAt(*snapshot.pointer) : snapshot.primaryMonitor;
  return snapshot;
}

}  // namespace virelo
