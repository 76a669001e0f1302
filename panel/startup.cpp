#include "panel/startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QSettings>

#include "engine/core/control_api.h"
#include "panel/config_folder.h"
#include "panel/engine_warning.h"
#include "panel/event_loop_check.h"
#include "panel/main_window.h"
#include "panel/product.h"
#include "panel/program_folder.h"
#include "panel/quit_on_signals.h"
#include "panel/single_instance.h"
#include "panel/theme.h"
#include "panel/update_checker.h"
#include "panel/wayland_note.h"

namespace virelo {

QString wheelsFileArgument(const QStringList& arguments) {
  return arguments.size() > 1 ? QFileInfo(arguments[1]).absoluteFilePath() : QString();
}

int runPanel(QApplication& app, const QString& wheelsFile) {
  app.setOrganizationName(kProductName);
  app.setApplicationName(kProductName);
  // Only the tray's "Zakończ" ends the program; the window merely hides.
  app.setQuitOnLastWindowClosed(false);
  app.setWindowIcon(QIcon(programFolder() + QStringLiteral("/virelo.ico")));
  if (!checkGlibEventLoop()) return 1;

  const SingleInstanceLock lock(QStringLiteral("VireloEngineRunning"));
  if (lock.state() == SingleInstanceLock::State::HeldElsewhere) {
    QMessageBox::information(
        nullptr, kProductName,
        QCoreApplication::translate("Startup", "Virelo już działa — sprawdź ikonę w zasobniku systemowym."));
    return 0;
  }

  applyTheme(QSettings(kProductName, QStringLiteral("UI"))
                 .value(QStringLiteral("theme"), QStringLiteral("fluent"))
                 .toString());
  // Relative names the person meets (file dialogs, wheels files) start where the files are.
  QDir::setCurrent(configFolder());
  showEngineWarningsInBoxes();
  const QuitOnSignals signalsEndTheLoop;
  // The pages show the engine's state, so a failed start needs no message of its own.
  OverlayEngineStart();

  UpdateChecker updates;
  MainWindow window(updates);
  if (!wheelsFile.isEmpty()) window.openInEditor(wheelsFile);
  window.show();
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
