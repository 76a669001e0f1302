// The yardstick for the panel's start: a Qt Widgets window of the panel's size with one label,
// shown as soon as the application exists.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Virelo"));
  window.resize(860, 560);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Virelo")));
  window.show();
  return app.exec();
}
