#pragma once

#include <functional>

class QWidget;

namespace virelo {

class UpdateChecker;

// The Settings page: the theme choice, starting at login, the update check, ending the program (quit)
// and the wheel's hotkey. repaintPreviews runs after a theme change so that the wheel previews take
// the new palette.
QWidget* makeSettingsPage(UpdateChecker& updates, const std::function<void()>& repaintPreviews,
                          const std::function<void()>& quit);

}  // namespace virelo
