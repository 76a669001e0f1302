#include "panel/engine_warning.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

#include "engine/core/control_api.h"

namespace virelo {

namespace {

// The engine warns from its start-up on the thread that runs the panel's event loop, and from
// function runs on threads of their own: those boxes are shown by the event loop's thread.
void showWarningBox(const char16_t* caption, const char16_t* text) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  const QString captionText = QString::fromUtf16(caption), bodyText = QString::fromUtf16(text);
  const auto show = [captionText, bodyText] { QMessageBox::warning(nullptr, captionText, bodyText); };
  if (QThread::currentThread() == app->thread()) {
    show();
  } else {
    QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
  }
}

}  // namespace

void showEngineWarningsInBoxes() { OverlaySetWarningHandler(showWarningBox); }

}  // namespace virelo
