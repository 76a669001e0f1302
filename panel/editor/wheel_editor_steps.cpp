// The editor page's step editor: the steps of the selected function, one line each, and the
// kind, key, value or target of the step being written.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <algorithm>

#include "panel/editor/wheel_editor_page.h"

namespace virelo {

int WheelEditorPage::currentStepRow() {
  const panel::Action* action = currentActionRef();
  const int row = stepList_->currentRow();
  return action && row >= 0 && row < action->steps.size() ? row : -1;
}

void WheelEditorPage::onStepSelection() {
  const int row = currentStepRow();
  if (updatingForm_ || row < 0) return;
  const panel::Step& step = currentActionRef()->steps[row];
  updatingForm_ = true;
  kindCombo_->setCurrentIndex(static_cast<int>(step.kind));
  if (step.kind == panel::StepKind::Open) {
    openEdit_->setText(step.target);
  } else {
    keyCombo_->setCurrentText(step.key);
    valueSpin_->setValue(step.value);
  }
  updatingForm_ = false;
}

panel::Step WheelEditorPage::readStepEditor() const {
  panel::Step step;
  step.kind = static_cast<panel::StepKind>(kindCombo_->currentIndex());
  if (step.kind == panel::StepKind::Open) {
    step.target = openEdit_->text().trimmed();
    step.value = 1;
    return step;
  }
  step.key = keyCombo_->currentText().trimmed();
  step.value = valueSpin_->value();
  if (step.kind == panel::StepKind::Click) step.value = std::clamp(step.value, 1, 100);
  return step;
}

void WheelEditorPage::stepsChanged(int selectRow) {
  markDirty();
  refreshForm();
  stepList_->setCurrentRow(selectRow);
}

void WheelEditorPage::stepAdd() {
  panel::Action* action = currentActionRef();
  if (!action) return;
  const panel::Step step = readStepEditor();
  if ((step.kind == panel::StepKind::Open ? step.target : step.key).isEmpty()) return;
  action->steps.append(step);
  stepsChanged(static_cast<int>(action->steps.size()) - 1);
}

void WheelEditorPage::stepReplace() {
  const int row = currentStepRow();
  if (row < 0) return;
  currentActionRef()->steps[row] = readStepEditor();
  stepsChanged(row);
}

void WheelEditorPage::stepRemove() {
  const int row = currentStepRow();
  if (row < 0) return;
  currentActionRef()->steps.removeAt(row);
  stepsChanged(-1);
}

void WheelEditorPage::stepMove(int delta) {
  const int row = currentStepRow();
  if (row < 0) return;
  QList<panel::Step>& steps = currentActionRef()->steps;
  const int target = row + delta;
  if (target < 0 || target >= steps.size()) return;
  steps.swapItemsAt(row, target);
  stepsChanged(target);
}

}  // namespace virelo
