#include "panel/theme.h"

#include <QApplication>
#include <QFile>
#include <QSettings>

#include "panel/product.h"
#include "panel/program_folder.h"

namespace virelo {

namespace {

QString& currentId() {
  static QString id = QStringLiteral("fluent");
  return id;
}

}  // namespace

const QList<Theme>& themeList() {
  static const QList<Theme> themes = {
      {QStringLiteral("fluent"), QApplication::translate("Theme", "Fluent (jasny)"), QColor(0x185FA5),
       QColor(0xE6F1FB), QColor(0x378ADD), QColor(0xF4F6FB), QColor(0x1B2433)},
      {QStringLiteral("neon"), QApplication::translate("Theme", "Neon (gaming)"), QColor(0x39D5C9),
       QColor(0x1B2340), QColor(0x2AA39B), QColor(0x101423), QColor(0xE8ECFF)},
      {QStringLiteral("pro"), QApplication::translate("Theme", "Pro studio (grafit)"), QColor(0xEFA02F),
       QColor(0x2C2F38), QColor(0xBA7517), QColor(0x1D1F24), QColor(0xE8E6DF)},
  };
  return themes;
}

Theme findTheme(const QString& id) {
  for (const Theme& theme : themeList()) {
    if (theme.id == id) return theme;
  }
  return themeList().first();
}

QString currentThemeId() { return currentId(); }

void applyTheme(const QString& id) {
  const Theme theme = findTheme(id);
  currentId() = theme.id;
  QString styleSheet;
  QFile file(programFolder() + QStringLiteral("/themes/") + theme.id + QStringLiteral(".qss"));
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) styleSheet = QString::fromUtf8(file.readAll());
  qApp->setStyleSheet(styleSheet);
}

void selectTheme(const Theme& theme, bool checked, const std::function<void()>& repaintPreviews) {
  if (!checked) return;
  applyTheme(theme.id);
  QSettings(kProductName, QStringLiteral("UI")).setValue(QStringLiteral("theme"), theme.id);
  if (repaintPreviews) repaintPreviews();
}

}  // namespace virelo
