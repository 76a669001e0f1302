// The panel with an eye-tracker library that aborts as it loads: the panel starts, shows its
// window with the tracker's status, and quits as usual, while the helper holding the library is
// started again behind it. A program of its own, because the library's script holds for the run.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "engine/core/control_api.h"
#include "panel/main_window.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_run.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"

namespace virelo {

using namespace test;

class GazeFaultTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ClearProgramFolder(); }

  // Waits until the library has aborted several times while the window is up, then quits from the
  // tray and expects exit code 0.
  void aLibraryThatAbortsOnLoadLeavesThePanelWorking() {
    QTemporaryDir scriptFolder;
    QVERIFY(scriptFolder.isValid());
    const QString script = scriptFolder.filePath(QStringLiteral("script")), log = scriptFolder.filePath(QStringLiteral("log"));
    QFile scriptFile(script);
    QVERIFY(scriptFile.open(QIODevice::WriteOnly));
    scriptFile.write("crash load\n");
    scriptFile.close();
    // Set before the panel runs, so that processes it starts inherit both variables.
    qputenv("VIRELO_TRACKER_SCRIPT", script.toUtf8());
    qputenv("VIRELO_TRACKER_LOG", log.toUtf8());
    // QFile::copy does not overwrite, so an older copy has to go first.
    QFile::remove(ProgramFile(QStringLiteral("virelo-gaze-host")));
    QFile::remove(ProgramFile(QStringLiteral("libtobii_stream_engine.so")));
    QVERIFY(QFile::copy(QStringLiteral(VIRELO_PROGRAM_FOLDER "/virelo-gaze-host"), ProgramFile(QStringLiteral("virelo-gaze-host"))));
    // The test's own library takes the file name that the status text below speaks of.
    QVERIFY(QFile::copy(QStringLiteral(VIRELO_STANDIN_TRACKER_FOLDER "/libstandin-tracker-full.so"),
                        ProgramFile(QStringLiteral("libtobii_stream_engine.so"))));
    WriteProgramFile(QStringLiteral("config.json"), R"({ "gazeEnabled": true, "voiceEnabled": false })");

    // The card is expected to report the library as missing, although a file of that name was just
    // copied in.
    const QString noLibrary = QStringLiteral("brak libtobii_stream_engine.so (zainstaluj oprogramowanie Tobii)");
    const auto loads = [&] {
      QFile file(log);
      // Each aborted load adds an entry to the log; as long as there is no log, the count is 0.
      return file.open(QIODevice::ReadOnly) ? file.readAll().count(" load crash ") : 0;
    };
    int loadsWhenShown = 0;
    const int exitCode = RunPanel({{[&] {
                                      MainWindow* window = ShownMainWindow();
                                      // Three loads mean that the helper was started again at
                                      // least twice after its first abort. The window is tested
                                      // before CardValue uses it.
                                      return window != nullptr && loads() >= 3 &&
                                             CardValue(window, QStringLiteral("Tobii Eye Tracker"))->text() == noLibrary;
                                    },
                                    [&] {
                                      // Counted again inside the step, so the value stays 0 and
                                      // the check below fails if the step never ran.
                                      loadsWhenShown = loads();
                                      QuitFromTray();
                                    }}});
    QCOMPARE(exitCode, 0);
    QVERIFY(loadsWhenShown >= 3);
    // The variables belong to the whole process and would otherwise outlast this test.
    qunsetenv("VIRELO_TRACKER_SCRIPT");
    qunsetenv("VIRELO_TRACKER_LOG");
  }
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::GazeFaultTest)
#include "gaze_fault_test.moc"
