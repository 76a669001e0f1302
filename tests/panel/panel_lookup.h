#pragma once

#include <QList>
#include <QString>

class QAbstractButton;
class QLabel;
class QListWidget;
class QMessageBox;
class QSystemTrayIcon;
class QWidget;

namespace virelo {
class WheelPreview;
}

namespace virelo::test {

// The panel's widgets as a person finds them: by the texts they show.
QLabel* CardValue(QWidget* root, const QString& title);
QAbstractButton* ButtonWithText(QWidget* root, const QString& text);
QListWidget* Sidebar(QWidget* root);
// The decorative wheel of the Start page (the editor page has a preview of its own).
WheelPreview* StartPreview(QWidget* root);
QSystemTrayIcon* TrayIcon(QWidget* root);
// The message boxes now on screen.
QList<QMessageBox*> VisibleMessageBoxes();

}  // namespace virelo::test
