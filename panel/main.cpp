#include <QApplication>

#include "engine/platform/x11/display_variable.h"
#include "panel/startup.h"

int main(int argc, char* argv[]) {
  if (!virelo::RequireDisplayVariable()) return 1;
  QApplication app(argc, argv);
  return virelo::runPanel(app);
}
