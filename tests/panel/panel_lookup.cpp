#include "tests/panel/panel_lookup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QStackedWidget>
#include <QSystemTrayIcon>

#include "panel/editor/wheel_preview.h"

namespace virelo::test {

QLabel* CardValue(QWidget* root, const QString& title) {
  for (QFrame* card : root->findChildren<QFrame*>(QStringLiteral("Card"))) {
    const QList<QLabel*> labels = card->findChildren<QLabel*>();
    if (labels.size() == 2 && labels[0]->text() == title) return labels[1];
  }
  return nullptr;
}

QAbstractButton* ButtonWithText(QWidget* root, const QString& text) {
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

QListWidget* Sidebar(QWidget* root) { return root->findChild<QListWidget*>(QStringLiteral("Sidebar")); }

WheelPreview* StartPreview(QWidget* root) {
  return root->findChild<QStackedWidget*>()->widget(0)->findChild<WheelPreview*>();
}

QSystemTrayIcon* TrayIcon(QWidget* root) { return root->findChild<QSystemTrayIcon*>(); }

QList<QMessageBox*> VisibleMessageBoxes() {
  QList<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.append(box);
  }
  return boxes;
}

}  // namespace virelo::test
