#include <QApplication>

#include "engine/platform/x11/display_variable.h"
#include "panel/startup.h"

int main(int argc, char* argv[]) {
  if (!virelo::RequireDisplayVariable()) return 1;
  // Voice labels reach the panel's own controls only through its accessibility tree. Qt shows
  // that tree only when the desktop's switch is on as the accessibility bus appears, and never
  // follows it later: on a desktop without a screen reader the engine turns the switch on after
  // Qt has looked. Programs the engine starts inherit this, so their Qt trees show as well.
  qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  QApplication app(argc, argv);
  // Resolved before start-up makes the configuration folder the current one.
  return virelo::runPanel(app, virelo::wheelsFileArgument(app.arguments()));
}
