// The panel under Qt without its GLib event dispatcher (QT_NO_GLIB=1), where the engine's hotkey,
// windows and timers would never be served.
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <cstdlib>

#include "engine/core/control_api.h"
#include "panel/main_window.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_run.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"

namespace virelo {

using namespace test;

namespace {

constexpr xcb_keysym_t kKeysymX = 0x78;

// What the process writes to standard error while this lives.
class CapturedStandardError {
 public:
  CapturedStandardError() : path_(folder_.path() + "/stderr") {
    saved_ = dup(STDERR_FILENO);
    const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
  }
  ~CapturedStandardError() { Restore(); }
  QString Text() {
    Restore();
    QFile file(QString::fromStdString(path_));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }

  TempFolder folder_;
  std::string path_;
  int saved_ = -1;
};

}  // namespace

class EventLoopCheckTest : public QObject {
  Q_OBJECT

 private slots:
  void withoutTheGlibEventLoopThePanelSaysSoAndDoesNotStart() {
    ClearProgramFolder();
    XTestClient desktop(TestEnvironment().display());
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool windowShown = true;
    CapturedStandardError standardError;
    const auto boxShown = [] { return !VisibleMessageBoxes().isEmpty(); };
    const int exitCode = RunPanel({{boxShown, [&] {
                                      QMessageBox* box = VisibleMessageBoxes().first();
                                      caption = box->windowTitle();
                                      text = box->text();
                                      icon = box->icon();
                                      windowShown = ShownMainWindow() != nullptr;
                                      box->button(QMessageBox::Ok)->click();
                                    }}});
    const QString written = standardError.Text();

    QCOMPARE(exitCode, 1);
    QCOMPARE(caption, QStringLiteral("Virelo"));
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY(text.contains(QStringLiteral("GLib event loop")));
    QVERIFY(text.contains(QStringLiteral("QT_NO_GLIB")));
    QVERIFY(!windowShown);
    // One line, naming the event loop and the variable.
    QCOMPARE(written.count(u'\n'), 1);
    QVERIFY(written.endsWith(u'\n'));
    QVERIFY(written.contains(QStringLiteral("GLib event loop")));
    QVERIFY(written.contains(QStringLiteral("QT_NO_GLIB")));
    // The engine was never started: no wheels, and the toggle key is free.
    QCOMPARE(OverlayWheelCount(), 0);
    QVERIFY(desktop.GrabKey(desktop.KeycodeOf(kKeysymX)));
  }
};

}  // namespace virelo

int main(int argc, char** argv) {
  // Qt chooses its event dispatcher when the application object is made.
  setenv("QT_NO_GLIB", "1", 1);
  return virelo::test::RunPanelTest<virelo::EventLoopCheckTest>(argc, argv);
}

#include "event_loop_check_test.moc"
