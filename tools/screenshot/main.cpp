// virelo-screenshot THEME PAGE FILE [WHEELS]: the control panel with the engine running, in one
// of its themes (fluent, neon, pro), showing one page (start, editor, voice, gaze, settings),
// saved as a PNG picture; the editor page shows the wheels file WHEELS. tools/screenshots.sh
// makes the pictures in docs/screenshots with it.

#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "engine/core/control_api.h"
#include "panel/file_reading.h"
#include "panel/main_window.h"
#include "panel/product.h"
#include "panel/program_folder.h"
#include "panel/theme.h"
#include "panel/update_checker.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QStringList pages = {QStringLiteral("start"), QStringLiteral("editor"), QStringLiteral("voice"),
                             QStringLiteral("gaze"), QStringLiteral("settings")};
  const int row = args.size() == 4 || args.size() == 5 ? static_cast<int>(pages.indexOf(args[2])) : -1;
  if (row < 0) {
    std::fprintf(stderr,
                 "usage: virelo-screenshot fluent|neon|pro start|editor|voice|gaze|settings FILE.png [WHEELS.json]\n");
    return 2;
  }
  app.setApplicationName(virelo::kProductName);
  app.setWindowIcon(virelo::readIconFile(virelo::programFolder() + QStringLiteral("/virelo.ico")));
  virelo::applyTheme(args[1]);
  OverlayEngineStart();

  int exitCode = 0;
  {
    virelo::UpdateChecker updates;
    virelo::MainWindow window(updates);
    if (args.size() == 5) window.openInEditor(args[4]);
    window.findChild<QListWidget*>(QStringLiteral("Sidebar"))->setCurrentRow(row);
    window.show();
    // A moment for the engine's worker threads to report and the window to lay itself out.
    QTimer::singleShot(2000, &app, [&] {
      if (!window.grab().save(args[3], "PNG")) {
        std::fprintf(stderr, "virelo-screenshot: cannot write %s\n", qPrintable(args[3]));
        exitCode = 1;
      }
      app.quit();
    });
    app.exec();
  }
  OverlayEngineStop();
  return exitCode;
}
