#include "panel/startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <cstdio>

#include "engine/core/control_api.h"
#include "panel/config_folder.h"
#include "panel/engine_warning.h"
#include "panel/event_loop_check.h"
#include "panel/file_reading.h"
#include "panel/first_frame.h"
#include "panel/main_window.h"
#include "panel/product.h"
#include "panel/program_folder.h"
#include "panel/qt_translations.h"
#include "panel/quit_on_signals.h"
#include "panel/running_copy.h"
#include "panel/single_instance.h"
#include "panel/theme.h"
#include "panel/update_checker.h"
#include "panel/user_settings.h"
#include "panel/wayland_note.h"

namespace virelo {

namespace {

// How long a second start waits for the running copy to answer.
constexpr int kRunningCopyWaitMs = 2000;
// Longer than any first frame; a window that is never exposed (started minimised, say) waits no
// longer.
constexpr int kFirstFrameDeadlineMs = 1000;

}  // namespace

QString wheelsFileArgument(const QStringList& arguments) {
  return arguments.size() > 1 ? QFileInfo(arguments[1]).absoluteFilePath() : QString();
}

int runPanel(QApplication& app, const QString& wheelsFile) {
  app.setOrganizationName(kProductName);
  app.setApplicationName(kProductName);
  // Only "Zakończ" (the Settings page, the tray menu) ends the program; a closed window hides.
  app.setQuitOnLastWindowClosed(false);
  app.setWindowIcon(readIconFile(programFolder() + QStringLiteral("/virelo.ico")));
  loadQtTranslations(app);
  if (!checkGlibEventLoop()) return 1;

  const SingleInstanceLock lock(QStringLiteral("VireloEngineRunning"));
  if (lock.state() == SingleInstanceLock::State::HeldElsewhere) {
    if (askRunningCopy(runningCopySocketPath(lock.folder()), wheelsFile, kRunningCopyWaitMs)) {
      const QString said =
          wheelsFile.isEmpty()
              ? QCoreApplication::translate("Startup", "Virelo już działa — jego okno jest teraz na wierzchu.")
              : QCoreApplication::translate("Startup", "Virelo już działa — jego okno jest teraz na wierzchu, a plik "
                                                       "%1 otwiera się w edytorze kół.")
                    .arg(wheelsFile);
      std::fputs(qPrintable(said + u'\n'), stdout);
      std::fflush(stdout);
      return 0;
    }
    QMessageBox::information(
        nullptr, kProductName,
        QSystemTrayIcon::isSystemTrayAvailable()
            ? QCoreApplication::translate("Startup", "Virelo już działa — sprawdź ikonę w zasobniku systemowym.")
            : QCoreApplication::translate("Startup", "Virelo już działa, ale nie odpowiada. Spróbuj ponownie za "
                                                     "chwilę."));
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

  // Later starts are heard from now on; one that comes before the window exists (while a box of
  // the engine's start shows) is served by the window's first showing.
  MainWindow* windowInFront = nullptr;
  QString earlyStartFile;
  const RunningCopyListener laterStarts(runningCopySocketPath(lock.folder()), [&](const QString& file) {
    if (windowInFront) {
      windowInFront->comeForward(file);
    } else if (!file.isEmpty()) {
      earlyStartFile = file;
    }
  });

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
  if (!earlyStartFile.isEmpty()) window.openInEditor(earlyStartFile);
  windowInFront = &window;
  window.show();
  // The first frame shows the Start page alone; the pages not seen yet are built after it, before
  // the event loop runs, so that nothing finds the window without them.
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
