/*
 * Builds the Start page: status cards and the show-wheel button on the left, the wheel preview on
 * the right. The value labels start empty, and the returned struct carries pointers to them so
 * that the caller can fill them in later. The page owns the widgets, so those pointers hold only
 * as long as the page does.
 */
#include "panel/start_page.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "engine/core/control_api.h"
#include "panel/editor/wheel_preview.h"
#include "panel/hotkey_choices.h"
#include "panel/status_card.h"

namespace virelo {

StartPage makeStartPage() {
  StartPage start;
  start.page = new QWidget;
  auto* layout = new QHBoxLayout(start.page);
  layout->setContentsMargins(18, 18, 18, 18);
  layout->setSpacing(14);

  auto* status = new QVBoxLayout;
  status->setSpacing(10);
  // Each makeStatusCard call stores its value label in the given field of start.
  status->addWidget(makeStatusCard(QCoreApplication::translate("StartPage", "Tobii Eye Tracker"), QString(),
                                   QStringLiteral("ok"), &start.gazeStatus));
  status->addWidget(makeStatusCard(QCoreApplication::translate("StartPage", "Komendy głosowe"), QString(),
                                   QStringLiteral("ok"), &start.voiceStatus));
  status->addWidget(makeStatusCard(QCoreApplication::translate("StartPage", "Konfiguracja kół"), QString(),
                                   QStringLiteral("value"), &start.wheels));
  status->addWidget(makeStatusCard(QCoreApplication::translate("StartPage", "Aktywny plik kół"), QString(),
                                   QStringLiteral("value"), &start.wheelsFile));
  status->addStretch();
  // The toggle key is read once, here. When it changes, the button needs a new text from
  // showWheelText.
  start.showWheel = new QPushButton(showWheelText(QString::fromUtf16(OverlayToggleKey())));
  start.showWheel->setObjectName(QStringLiteral("Primary"));
  start.showWheel->setMinimumHeight(38);
  QObject::connect(start.showWheel, &QPushButton::clicked, [] { OverlayToggleWheel(); });
  status->addWidget(start.showWheel);

  auto* previewColumn = new QVBoxLayout;
  // Equal stretches above and below keep the preview in the middle of the column's height.
  previewColumn->addStretch();
  start.preview = new WheelPreview;
  start.preview->setMinimumSize(240, 240);
  previewColumn->addWidget(start.preview);
  previewColumn->addStretch();

  layout->addLayout(status, 1);
  layout->addLayout(previewColumn, 1);
  return start;
}

// Without a key the text has no brackets at all, rather than an empty pair; with one, hotkeyLabel
// supplies the wording between them.
QString showWheelText(const QString& toggleKey) {
  if (toggleKey.isEmpty()) return QCoreApplication::translate("StartPage", "Pokaż koło");
  return QCoreApplication::translate("StartPage", "Pokaż koło (%1)").arg(hotkeyLabel(toggleKey));
}

}  // namespace virelo
