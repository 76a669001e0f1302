#pragma once

class QWidget;

namespace virelo {

// In a Wayland session the X11 hotkey and pointer hold reach only X11 applications: the first
// start there says so once, beside the main window, without holding anything up.
void showWaylandNoteOnce(QWidget* mainWindow);

}  // namespace virelo
