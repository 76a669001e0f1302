#include <QApplication>

#include "engine/platform/x11/display_variable.h"
#include "panel/startup.h"

int main(int argc, char* argv[]) {
  if (!virelo::RequireDisplayVariable()) return 1;
  QApplication app(argc, argv);
  // Resolved before start-up makes the configuration folder the current one.
  return virelo::runPanel(app, virelo::wheelsFileArgument(app.arguments()));
}
