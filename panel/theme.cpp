/*
 * Holds the built-in palettes and the id of the current one, and puts the matching style sheet on
 * the application. A choice in the settings runs through selectTheme to applyTheme, and only then
 * is stored.
 */
#include "panel/theme.h"

#include <QApplication>

#include "panel/file_reading.h"
#include "panel/product.h"
#include "panel/program_folder.h"
#include "panel/user_settings.h"

namespace virelo {

namespace {

// The id lives in a function-local static, made on first use and holding the default until
// applyTheme sets another.
QString& currentId() {
  static QString id = QStringLiteral("fluent");
  return id;
}

}  // namespace

const QList<Theme>& themeList() {
  // Built on the first call, which also fixes the translated labels; a translator installed later
  // does not change them.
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
  // The id of the theme found is kept, not the one asked for: an unknown "xyz" becomes "fluent"
  // here and in the file path.
  currentId() = theme.id;
  QString styleSheet;
  const QString path = programFolder() + QStringLiteral("/themes/") + theme.id + QStringLiteral(".qss");
  if (const std::optional<QByteArray> bytes = readRegularFile(path, kMaxTextFileBytes)) {
    // Line ends as a file read in text mode gives them.
    styleSheet = QString::fromUtf8(*bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  }
  qApp->setStyleSheet(styleSheet);
}

void selectTheme(const Theme& theme, bool checked, const std::function<void()>& repaintPreviews) {
  // Switching from one radio button to another emits toggled twice, once with false for the old
  // and once with true for the new; only the second may apply a theme.
  if (!checked) return;
  applyTheme(theme.id);
  writeUserSetting(kProductName, QStringLiteral("UI"), QStringLiteral("theme"), theme.id);
  if (repaintPreviews) repaintPreviews();
}

}  // namespace virelo
