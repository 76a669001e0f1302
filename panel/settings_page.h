#pragma once

#include <functional>

class QWidget;

namespace virelo {

class UpdateChecker;

// The Settings page: the theme choice, starting at login and the update check. repaintPreviews runs after a
// theme change so that the wheel previews take the new palette.
QWidget* makeSettingsPage(UpdateChecker& updates, const std::function<void()>& repaintPreviews);

}  // namespace virelo
