#include "panel/startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

#include "engine/core/control_api.h"
#include "panel/config_folder.h"
#include "panel/engine_warning.h"
#include "panel/event_loop_check.h"
#include "panel/file_reading.h"
#include "panel/first_frame.h"
#include "panel/main_window.h"
#include "panel/product.h"
#include "panel/program_folder.h"
#include "panel/quit_on_signals.h"
#include "panel/single_instance.h"
#include "panel/theme.h"
#include "panel/update_checker.h"
#include "panel/user_settings.h"
#include "panel/wayland_note.h"

namespace virelo {

namespace {

// Longer than any first frame; a window that is never exposed (minimised, say) waits no longer.
constexpr int kFirstFrameDeadlineMs = 1000;

}  // namespace

QString wheelsFileArgument(const QStringList& arguments) {
  return arguments.size() > 1 ? QFileInfo(arguments[1]).absoluteFilePath() : QString();
}

int runPanel(QApplication& app, const QString& wheelsFile) {
  app.setOrganizationName(kProductName);
  app.setApplicationName(kProductName);
  // Only the tray's "Zakończ" ends the program; the window merely hides.
  app.setQuitOnLastWindowClosed(false);
  app.setWindowIcon(readIconFile(programFolder() + QStringLiteral("/virelo.ico")));
  if (!checkGlibEventLoop()) return 1;

  const SingleInstanceLock lock(QStringLiteral("VireloEngineRunning"));
  if (lock.state() == SingleInstanceLock::State::HeldElsewhere) {
    QMessageBox::information(
        nullptr, kProductName,
        QCoreApplication::translate("Startup", "Virelo już działa — sprawdź ikonę w zasobniku systemowym."));
    return 0;
  }
  if (lock.state() == SingleInstanceLock::State::Unavailable) {
    // Without the lock a second copy could not tell that this one runs.
    QMessageBox::critical(nullptr, kProductName,
                          QCoreApplication::translate("Startup",
                                                      "Virelo nie może się uruchomić: w folderze %1 nie da się "
                                                      "założyć blokady, która pilnuje, by program działał tylko "
                                                      "raz. Folder musi należeć do tego użytkownika i być "
                                                      "dostępny tylko dla niego.")
                              .arg(lock.folder()));
    return 1;
  }

  applyTheme(
      readUserSetting(kProductName, QStringLiteral("UI"), QStringLiteral("theme"), QStringLiteral("fluent")).toString());
  // Relative names the person meets (file dialogs, wheels files) start where the files are.
  QDir::setCurrent(configFolder());
  showEngineWarningsInBoxes();
  const QuitOnSignals signalsEndTheLoop;
  // The pages show the engine's state, so a failed start needs no message of its own.
  OverlayEngineStart();

  UpdateChecker updates;
  MainWindow window(updates, MainWindow::Pages::Later);
  if (!wheelsFile.isEmpty()) window.openInEditor(wheelsFile);
  window.show();
  // The first frame shows the Start page; the pages not seen yet are built after it, before the
  // event loop runs, so that nothing finds the window without them.
  waitForFirstFrame(&window, kFirstFrameDeadlineMs);
  window.buildRemainingPages();
  showWaylandNoteOnce(&window);
  updates.setFeedAddress(updateFeedAddress());
  updates.setAppDetails(kProductName, kProductName, kProductVersion);
  updates.setAutomaticChecks(true);
  updates.start();

  const int exitCode = app.exec();
  updates.shutdown();
  OverlayEngineStop();
  return exitCode;
}

}  // namespace virelo
