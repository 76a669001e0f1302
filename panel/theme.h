#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

namespace virelo {

// One of the panel's palettes; its id names the style sheet in the themes folder.
struct Theme {
  QString id;
  QString label;
  QColor accentColor;
  QColor segmentFill;
  QColor highlightColor;
  QColor baseColor;
  QColor textColor;
};

// The three built-in themes; the first is the fallback for an unknown id.
const QList<Theme>& themeList();
// The theme with exactly this id, else the first one.
Theme findTheme(const QString& id);
QString currentThemeId();
// Makes the theme current and puts its style sheet (or none, when the file cannot be read) on
// the whole application.
void applyTheme(const QString& id);
// What checking a theme's radio button does: applies and stores the theme, then lets the
// wheel previews repaint in its colours. Unchecking does nothing.
void selectTheme(const Theme& theme, bool checked, const std::function<void()>& repaintPreviews);

}  // namespace virelo
