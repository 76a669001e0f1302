#include "panel/hotkey_card.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/core/control_api.h"
#include "panel/config_file.h"
#include "panel/config_save.h"
#include "panel/hotkey_choices.h"
#include "panel/status_card.h"

namespace virelo {

namespace {

QString translated(const char* text) { return QCoreApplication::translate("HotkeyCard", text); }

// Every key in a cell of one size, wide enough for the longest label in the font the theme gives.
class KeyGrid : public QListWidget {
 protected:
  void changeEvent(QEvent* event) override {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitCells();
  }
  void showEvent(QShowEvent* event) override {
    fitCells();
    QListWidget::showEvent(event);
  }

 private:
  void fitCells() {
    int widest = 0;
    for (int row = 0; row < count(); ++row)
      widest = std::max(widest, fontMetrics().horizontalAdvance(item(row)->text()));
    const QSize cell(widest + 18, fontMetrics().height() + 10);
    for (int row = 0; row < count(); ++row) item(row)->setSizeHint(cell - QSize(4, 4));
    setGridSize(cell);
  }
};

// The key the engine holds, or while it holds none the one config.json asks for.
QString keyInForce() {
  const QString held = QString::fromUtf16(OverlayToggleKey());
  if (!held.isEmpty()) return held;
  return readConfigJson().object.value(u"toggleKey").toString(QStringLiteral("x"));
}

void selectKey(QListWidget* list, const QString& name) {
  const QSignalBlocker quiet(list);
  list->clearSelection();
  list->setCurrentItem(nullptr);
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->data(Qt::UserRole).toString().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
      list->setCurrentRow(row);
      list->scrollToItem(list->item(row));
      return;
    }
  }
}

void pickKey(QListWidget* list, QLabel* note, const QString& name) {
  const QString before = keyInForce();
  // While no key is held the same key may be asked for again: the other program may have let it go.
  const bool noneHeld = QString::fromUtf16(OverlayToggleKey()).isEmpty();
  if (before.compare(name, Qt::CaseInsensitive) == 0 && !noneHeld) return;
  const bool saved = saveToConfig({{QStringLiteral("toggleKey"), name}}, note, [list, note, name] {
    const QString held = QString::fromUtf16(OverlayToggleKey());
    if (held.compare(name, Qt::CaseInsensitive) == 0) return;
    // The engine kept the key it had and warns about the one refused; the file goes back to the
    // key that works, so that the next start does not try the taken one again.
    if (!held.isEmpty()) saveToConfig({{QStringLiteral("toggleKey"), held}}, note);
    note->setText(held.isEmpty() ? translated("Klawisza %1 używa już inny program.").arg(hotkeyLabel(name))
                                 : translated("Klawisza %1 używa już inny program. Koło nadal pokazuje klawisz %2.")
                                       .arg(hotkeyLabel(name), hotkeyLabel(held)));
    note->show();
    selectKey(list, held);
  });
  if (!saved) selectKey(list, before);
}

}  // namespace

QFrame* makeHotkeyCard() {
  QVBoxLayout* layout;
  QWidget* content = makeCardContent(layout, 8);
  layout->addWidget(makeRoleLabel(translated("Klawisz koła"), "value"));
  auto* explanation = makeRoleLabel(
      translated("Ten klawisz pokazuje i chowa koło. Wybrana litera lub cyfra przestaje działać w innych programach."),
      "cardTitle");
  explanation->setWordWrap(true);
  layout->addWidget(explanation);

  auto* list = new KeyGrid;
  list->setObjectName(QStringLiteral("hotkeyList"));
  list->setAccessibleName(translated("Klawisz koła"));
  // All keys at once, row after row: a key out of sight could not be picked by its label.
  list->setFlow(QListView::LeftToRight);
  list->setWrapping(true);
  list->setResizeMode(QListView::Adjust);
  list->setMinimumHeight(150);
  for (const HotkeyChoice& choice : hotkeyChoices()) {
    auto* item = new QListWidgetItem(choice.label, list);
    item->setData(Qt::UserRole, choice.name);
    item->setTextAlignment(Qt::AlignCenter);
  }
  layout->addWidget(list, 1);
  QLabel* note = makeSaveNote();
  layout->addWidget(note);
  selectKey(list, keyInForce());
  QObject::connect(list, &QListWidget::currentItemChanged, list, [list, note](QListWidgetItem* item) {
    if (item) pickKey(list, note, item->data(Qt::UserRole).toString());
  });
  return makeCard(content);
}

}  // namespace virelo
