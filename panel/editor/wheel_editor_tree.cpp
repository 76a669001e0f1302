// The editor page's tree of wheels and functions, the form of the selected function and the
// preview of its wheel.

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <algorithm>

#include "panel/editor/icon_picker_dialog.h"
#include "panel/editor/wheel_editor_page.h"
#include "panel/editor/wheel_preview.h"
#include "panel/file_reading.h"
#include "panel/theme.h"

namespace virelo {

namespace {

constexpr int kWheelRole = Qt::UserRole;
constexpr int kActionRole = Qt::UserRole + 1;
QString translated(const char* text) { return QCoreApplication::translate("WheelEditorPage", text); }

// The picture of an icon file, or none when it cannot be read or decoded.
QPixmap iconPicture(const QString& path) { return QPixmap::fromImage(readImageFile(path)); }

QString actionLabel(const panel::Action& action) {
  return action.name.isEmpty() ? translated("(bez nazwy)") : action.name;
}

template <typename List>
bool validIndex(int index, const List& list) {
  return index >= 0 && index < list.size();
}

}  // namespace

panel::Action* WheelEditorPage::currentActionRef() {
  if (!loaded_ || !validIndex(currentWheel_, document_.wheels)) return nullptr;
  panel::Wheel& wheel = document_.wheels[currentWheel_];
  return validIndex(currentAction_, wheel.actions) ? &wheel.actions[currentAction_] : nullptr;
}

QString WheelEditorPage::iconPath(const QString& icon) const {
  return QFileInfo(document_.path).absolutePath() + QLatin1Char('/') + icon;
}

void WheelEditorPage::rebuildTree(int wheel, int action) {
  updatingForm_ = true;
  tree_->clear();
  for (int i = 0; i < document_.wheels.size(); ++i) {
    const panel::Wheel& shown = document_.wheels[i];
    auto* wheelItem = new QTreeWidgetItem(tree_, {shown.name.isEmpty() ? translated("(koło bez nazwy)") : shown.name});
    wheelItem->setData(0, kWheelRole, i);
    wheelItem->setData(0, kActionRole, -1);
    for (int j = 0; j < shown.actions.size(); ++j) {
      const panel::Action& function = shown.actions[j];
      auto* item = new QTreeWidgetItem(wheelItem, {actionLabel(function)});
      item->setData(0, kWheelRole, i);
      item->setData(0, kActionRole, j);
      if (!function.icon.isEmpty()) item->setIcon(0, QIcon(iconPicture(iconPath(function.icon))));
    }
    wheelItem->setExpanded(true);
  }
  updatingForm_ = false;

  if (validIndex(wheel, document_.wheels)) {
    QTreeWidgetItem* item = tree_->topLevelItem(wheel);
    if (validIndex(action, document_.wheels[wheel].actions)) item = item->child(action);
    tree_->setCurrentItem(item);
  } else {
    onTreeSelection();
  }
}

void WheelEditorPage::onTreeSelection() {
  if (updatingForm_) return;
  const QTreeWidgetItem* item = tree_->currentItem();
  currentWheel_ = item ? item->data(0, kWheelRole).toInt() : -1;
  currentAction_ = item ? item->data(0, kActionRole).toInt() : -1;
  refreshForm();
  updatePreview();
}

void WheelEditorPage::refreshForm() {
  updatingForm_ = true;
  const panel::Action* action = currentActionRef();
  formWidget_->setEnabled(action != nullptr);
  if (!action) {
    nameEdit_->clear();
    voiceEdit_->clear();
    stepList_->clear();
    iconLabel_->clear();
    updatingForm_ = false;
    return;
  }
  nameEdit_->setText(action->name);
  voiceEdit_->setText(action->voice);
  delaySpin_->setValue(std::clamp(action->delay, delaySpin_->minimum(), delaySpin_->maximum()));

  if (action->color) {
    const QColor& color = *action->color;
    colorButton_->setText(color.name(QColor::HexRgb).toUpper());
    colorButton_->setStyleSheet(QStringLiteral("background:%1; color:%2;")
                                    .arg(color.name(QColor::HexRgb),
                                         color.lightness() > 128 ? QStringLiteral("#000") : QStringLiteral("#FFF")));
  } else {
    colorButton_->setText(translated("domyślny"));
    colorButton_->setStyleSheet(QString());
  }

  if (action->icon.isEmpty()) {
    iconLabel_->clear();
    iconButton_->setText(translated("Wybierz…"));
  } else {
    iconLabel_->setPixmap(iconPicture(iconPath(action->icon)));
    iconButton_->setText(QFileInfo(action->icon).baseName());
  }

  stepList_->clear();
  for (const panel::Step& step : action->steps) stepList_->addItem(panel::stepText(step));
  updatingForm_ = false;
}

void WheelEditorPage::applyForm() {
  panel::Action* action = currentActionRef();
  if (updatingForm_ || !action) return;
  action->name = nameEdit_->text();
  action->voice = voiceEdit_->text();
  action->delay = delaySpin_->value();
  if (QTreeWidgetItem* item = tree_->currentItem()) item->setText(0, actionLabel(*action));
  markDirty();
  updatePreview();
}

void WheelEditorPage::updatePreview() {
  if (!loaded_ || !validIndex(currentWheel_, document_.wheels)) {
    preview_->setLabels({});
    wheelNameLabel_->clear();
    return;
  }
  const panel::Wheel& wheel = document_.wheels[currentWheel_];
  QStringList labels;
  for (int i = 0; i < wheel.actions.size(); ++i)
    labels << (wheel.actions[i].name.isEmpty() ? QString::number(i + 1) : wheel.actions[i].name);
  preview_->setLabels(labels);
  preview_->setHighlighted(currentAction_);
  wheelNameLabel_->setText(wheel.name);
}

void WheelEditorPage::addWheel() {
  if (!loaded_) return;
  bool accepted = false;
  const QString name = QInputDialog::getText(this, translated("Nowe koło"), translated("Nazwa koła:"), QLineEdit::Normal,
                                             translated("Koło %1").arg(document_.wheels.size() + 1), &accepted);
  if (!accepted) return;
  document_.wheels.append(panel::Wheel{name, {}});
  document_.wheelsLayout = true;
  markDirty();
  rebuildTree(static_cast<int>(document_.wheels.size()) - 1, -1);
}

void WheelEditorPage::addAction() {
  if (!loaded_) return;
  if (!validIndex(currentWheel_, document_.wheels)) currentWheel_ = 0;
  QList<panel::Action>& actions = document_.wheels[currentWheel_].actions;
  panel::Action action;
  action.name = translated("Nowa funkcja");
  actions.append(action);
  markDirty();
  rebuildTree(currentWheel_, static_cast<int>(actions.size()) - 1);
}

void WheelEditorPage::removeSelected() {
  if (!loaded_ || !validIndex(currentWheel_, document_.wheels)) return;
  if (currentAction_ < 0) {
    if (document_.wheels.size() < 2) {
      QMessageBox::information(this, translated("Edytor kół"), translated("Musi zostać przynajmniej jedno koło."));
      return;
    }
    QMessageBox question(QMessageBox::Question, translated("Edytor kół"),
                         translated("Usunąć koło \"%1\" wraz z funkcjami?").arg(document_.wheels[currentWheel_].name),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.button(QMessageBox::Yes)->setText(translated("Tak"));
    question.button(QMessageBox::No)->setText(translated("Nie"));
    if (question.exec() != QMessageBox::Yes) return;
    document_.wheels.removeAt(currentWheel_);
    markDirty();
    rebuildTree(0, -1);
    return;
  }
  QList<panel::Action>& actions = document_.wheels[currentWheel_].actions;
  if (!validIndex(currentAction_, actions)) return;
  actions.removeAt(currentAction_);
  markDirty();
  rebuildTree(currentWheel_, -1);
}

void WheelEditorPage::actionMove(int delta) {
  if (!currentActionRef()) return;
  QList<panel::Action>& actions = document_.wheels[currentWheel_].actions;
  const int target = currentAction_ + delta;
  if (!validIndex(target, actions)) return;
  actions.swapItemsAt(currentAction_, target);
  markDirty();
  rebuildTree(currentWheel_, target);
}

void WheelEditorPage::chooseIcon() {
  panel::Action* action = currentActionRef();
  if (!action) return;
  IconPickerDialog picker(iconPath(QStringLiteral("icons")), this);
  if (picker.exec() != QDialog::Accepted) return;
  action->icon = picker.chosenIcon();
  markDirty();
  refreshForm();
}

void WheelEditorPage::chooseColor() {
  panel::Action* action = currentActionRef();
  if (!action) return;
  QColorDialog dialog(action->color.value_or(findTheme(currentThemeId()).accentColor), this);
  dialog.setWindowTitle(translated("Kolor pola"));
  // Cancelling is how a person gives the function back the engine's colour.
  const QColor chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedColor() : QColor();
  action->color = chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
  markDirty();
  refreshForm();
}

}  // namespace virelo
