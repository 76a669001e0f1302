#pragma once

#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace virelo::test {

// The widget of a page with that object name; the test ends when there is none.
template <typename Widget>
Widget* Named(QWidget* root, const char* name) {
  auto* widget = root->findChild<Widget*>(QString::fromLatin1(name));
  if (!widget) qFatal("no widget named %s", name);
  return widget;
}

QByteArray ReadBytes(const QString& path);
// Creates the file's folder as needed.
void WriteBytes(const QString& path, const QByteArray& bytes);
// The user setting lastWheelFile.
void RememberWheelFile(const QString& path);
QString RememberedWheelFile();

struct MessageSeen {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
};

// Answers the next message box with button, noting in seen what it showed.
void AnswerMessage(MessageSeen& seen, QMessageBox::StandardButton button = QMessageBox::Ok);

}  // namespace virelo::test
