/*
 * Writes settings to config.json and, once that has succeeded, has the engine read its files
 * again. A failed write shows its reason in the card's note and starts no reload.
 */
#include "panel/config_save.h"

#include <QCoreApplication>
#include <QLabel>

#include <utility>

#include "engine/core/control_api.h"
#include "panel/config_file.h"
#include "panel/engine_call.h"

namespace virelo {

QLabel* makeSaveNote() {
  auto* note = new QLabel;
  note->setObjectName(QStringLiteral("saveNote"));
  note->setProperty("role", QStringLiteral("warning"));
  note->setWordWrap(true);
  note->hide();
  return note;
}

bool saveToConfig(const QJsonObject& values, QLabel* note, std::function<void()> reloaded) {
  QString reason;
  if (!updateConfigJson(values, &reason)) {
    note->setText(QCoreApplication::translate("ConfigJson", "Nie zapisano: %1").arg(reason));
    note->show();
    return false;
  }
  // A reason left by an earlier failed save must not outlive a successful one.
  note->hide();
  callEngineAside(
      note,
      [] {
        OverlayReloadConfig();
        return true;
      },
      [reloaded = std::move(reloaded)](bool) {
        if (reloaded) reloaded();
      });
  return true;
}

}  // namespace virelo
