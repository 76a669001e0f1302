#include "tests/panel/panel_run.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>

#include "panel/main_window.h"
#include "panel/startup.h"
#include "tests/panel/panel_lookup.h"

namespace virelo::test {

int RunPanel(std::vector<PanelStep> steps, const QString& wheelsFile) {
  auto* poll = new QTimer(qApp);
  size_t next = 0;
  QObject::connect(poll, &QTimer::timeout, [&] {
    if (next < steps.size() && steps[next].ready()) steps[next++].act();
  });
  poll->start(20);
  QTimer::singleShot(30000, qApp, [&] {
    qWarning("the run was cut off waiting for step %zu of %zu", next + 1, steps.size());
    QApplication::exit(99);
  });
  const int exitCode = runPanel(*qApp, wheelsFile);
  delete poll;
  return exitCode;
}

MainWindow* ShownMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<MainWindow*>(widget); window && window->isVisible()) return window;
  }
  return nullptr;
}

void QuitFromTray() { QuitFromTrayOf(ShownMainWindow()); }

void QuitFromTrayOf(MainWindow* window) {
  const ConfirmationAnswer answer(true);
  for (QAction* action : TrayIcon(window)->contextMenu()->actions()) {
    if (action->text() == u"Zakończ") action->trigger();
  }
}

ConfirmationAnswer::ConfirmationAnswer(bool quit) : poll_(new QTimer) {
  QObject::connect(poll_, &QTimer::timeout, [this, quit] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible() || box->objectName() != u"quitConfirmation") continue;
      poll_->stop();
      question_ = box->text();
      ButtonWithText(box, quit ? QStringLiteral("Zakończ") : QStringLiteral("Anuluj"))->click();
      return;
    }
  });
  poll_->start(10);
}

ConfirmationAnswer::~ConfirmationAnswer() { delete poll_; }

}  // namespace virelo::test
