#include "panel/engine_warning.h"

#include <QMessageBox>

#include "engine/core/control_api.h"

namespace virelo {

namespace {

// The engine warns from its start-up, on the thread that runs the panel's event loop.
void showWarningBox(const char16_t* caption, const char16_t* text) {
  QMessageBox::warning(nullptr, QString::fromUtf16(caption), QString::fromUtf16(text));
}

}  // namespace

void showEngineWarningsInBoxes() { OverlaySetWarningHandler(showWarningBox); }

}  // namespace virelo
