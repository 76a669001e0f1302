/*
 * Ties a periodic callback to a window's visibility by watching its show and hide events.
 */
#include "panel/status_refresh.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace virelo {

namespace {

// Both this object and its timer are children of the window and end with it. A window already
// visible at construction gets its first refresh after one period, not at once.
class ShownRefresh : public QObject {
 public:
  ShownRefresh(QWidget* window, int periodMs, std::function<void()> refresh)
      : QObject(window), refresh_(std::move(refresh)), timer_(new QTimer(window)) {
    timer_->setObjectName(QStringLiteral("statusRefresh"));
    timer_->setInterval(periodMs);
    connect(timer_, &QTimer::timeout, this, [this] { refresh_(); });
    window->installEventFilter(this);
    if (window->isVisible()) timer_->start();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // A show event while the timer already runs causes no extra refresh.
    if (event->type() == QEvent::Show && !timer_->isActive()) {
      refresh_();
      timer_->start();
    } else if (event->type() == QEvent::Hide) {
      timer_->stop();
    }
    // The event is only observed; the window still handles it.
    return false;
  }

 private:
  std::function<void()> refresh_;
  QTimer* timer_;
};

}  // namespace

void refreshWhileShown(QWidget* window, int periodMs, std::function<void()> refresh) {
  new ShownRefresh(window, periodMs, std::move(refresh));
}

}  // namespace virelo
