/*
 * Lets panel tests read and write files, reach one stored setting and answer message boxes. A
 * failed read comes back as marker text, so the comparison that uses it shows what went wrong,
 * while a failed write ends the process.
 */
#include "tests/panel/editor_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "tests/panel/dialog_driver.h"

namespace virelo::test {

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

void RememberWheelFile(const QString& path) {
  QSettings(QStringLiteral("Virelo"), QStringLiteral("UI")).setValue(QStringLiteral("lastWheelFile"), path);
}

QString RememberedWheelFile() {
  QSettings settings(QStringLiteral("Virelo"), QStringLiteral("UI"));
  // Another process may have written it.
  settings.sync();
  return settings.value(QStringLiteral("lastWheelFile")).toString();
}

// The handler outlives this call and holds seen by reference, so seen must live until the box has
// been answered.
void AnswerMessage(MessageSeen& seen, QMessageBox::StandardButton button) {
  WhenShown<QMessageBox>([&seen, button](QMessageBox* box) {
    QStringList buttons;
    for (QAbstractButton* shown : box->buttons()) buttons << shown->text();
    // Everything is noted before the click, because the click ends the box.
    seen = {box->windowTitle(), box->text(), box->icon(), buttons};
    box->button(button)->click();
  });
}

}  // namespace virelo::test
