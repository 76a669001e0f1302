#include <QApplication>

#include "panel/startup.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Resolved before start-up makes the program folder the current one.
  return virelo::runPanel(app, virelo::wheelsFileArgument(app.arguments()));
}
