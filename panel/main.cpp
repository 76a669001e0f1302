#include <QApplication>

#include "panel/startup.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  return virelo::runPanel(app);
}
