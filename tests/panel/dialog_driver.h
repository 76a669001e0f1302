#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace virelo::test {

// Acts on the first window of type Dialog that shows up from now on, from within the event loop
// that runs it (a modal dialog runs its own), as a person answers it.
template <typename Dialog>
void WhenShown(std::function<void(Dialog*)> act) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<Dialog*>(window);
      if (dialog && dialog->isVisible()) {
        poll->stop();
        poll->deleteLater();
        act(dialog);
        return;
      }
    }
  });
  poll->start(10);
}

}  // namespace virelo::test
