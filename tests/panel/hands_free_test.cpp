// The panel driven as a person who cannot use their hands drives it: every step is a button, a
// list entry or a box that voice labels reach, and what a step changes is seen from outside too
// (config.json, virelo-send, other X clients).
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "engine/core/control_api.h"
#include "engine/platform/x11/x_holders.h"
#include "panel/main_window.h"
#include "tests/panel/editor_support.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_run.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"
#include "tests/support/input_recorder.h"
#include "tests/support/server_process.h"
#include "tests/support/x_test_client.h"

namespace virelo {

using namespace test;

namespace {

constexpr xcb_keysym_t kKeysymX = 0x78, kKeysymF9 = 0xFFC6;

// Read from disk at each call, so it shows what the panel has really saved. A file that is missing
// or not valid JSON gives an empty object, and the comparisons then fail on default values.
QJsonObject Config() { return QJsonDocument::fromJson(ReadBytes(ProgramFile(QStringLiteral("config.json")))).object(); }

QString StartValue(MainWindow* window, const char* title) {
  return CardValue(window, QString::fromUtf8(title))->text();
}

QListWidget* KeyList(MainWindow* window) { return Named<QListWidget>(window, "hotkeyList"); }

// Picks the key with that label as a click on its entry does, by voice label or by hand.
void PickKey(MainWindow* window, const QString& label) {
  // The page has to be in front first, so that the list is laid out and can take a click.
  Sidebar(window)->setCurrentRow(4);
  QListWidget* list = KeyList(window);
  const QList<QListWidgetItem*> found = list->findItems(label, Qt::MatchExactly);
  // The match is exact, so F1 does not also find F10. No entry and several entries both end the
  // test.
  if (found.size() != 1) qFatal("no key %s in the list", qPrintable(label));
  // visualItemRect() counts from the visible part of the list, so the click on an entry that is
  // scrolled away would land outside the viewport.
  list->scrollToItem(found.first());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

// Found by the start of its text, because the rest names the current key, as in "Pokaż koło (X)".
// Without such a button the result is a null string.
QString ShowWheelText(MainWindow* window) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (button->objectName() == u"Primary" && button->text().startsWith(u"Pokaż koło")) return button->text();
  }
  return QString();
}

// A program the test starts and waits for without holding the event loop up: the engine answers
// virelo-send on this very thread.
struct Run {
  QProcess process;
  void start(const QString& program, const QStringList& arguments) {
    // Keeps error output apart, so that the tests compare standard output alone.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
  }
  // Also true before start() and after a start that failed. The step that waits on it must
  // therefore follow the one that calls start(), and the exit code or output has to be checked
  // afterwards.
  bool finished() const { return process.state() == QProcess::NotRunning; }
};

// Whether the window manager has taken the window on: it sets WM_STATE once it manages it, and
// until then it may pass over a request to iconify it.
bool Managed(xcb_window_t window) {
  XTestClient probe(TestEnvironment().display());
  xcb_connection_t* c = probe.connection();
  const char name[] = "WM_STATE";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  // Without an atom there is no request, and the answer is false. The property is asked for with
  // WM_STATE as its type too; one of another type would come back without a value.
  xcb_get_property_reply_t* reply =
      atom == nullptr ? nullptr
                      : xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom->atom, atom->atom, 0, 2), nullptr);
  // The property holds 32-bit values, so four bytes mean that at least the state is there. A
  // window that lacks it, or no longer exists, counts as not managed.
  const bool managed = reply != nullptr && xcb_get_property_value_length(reply) >= 4;
  std::free(reply);
  std::free(atom);
  return managed;
}

bool Managed(QWidget* window) { return Managed(static_cast<xcb_window_t>(window->winId())); }

// Runs openbox for as long as the object lives. A test polls ready() until it is true before it
// shows windows that have to be managed; each call does one step and returns, so the caller's
// event loop keeps running in between.
class WindowManager {
 public:
  WindowManager() : pid_(StartServerProcess({{"openbox"}})), client_(TestEnvironment().display()) {}
  ~WindowManager() { StopServerProcess(pid_, std::chrono::seconds(5)); }
  // Whether it manages new windows yet. One that is still starting up may pass over a map
  // request for good, so a window of the test's own is mapped anew until it is taken on.
  bool ready() {
    // The answer is kept, because the probe window is destroyed once it has served and could not
    // be asked about again.
    if (ready_) return true;
    xcb_connection_t* c = client_.connection();
    // No window has the id 0, so it stands for a probe not made yet.
    if (probe_ == 0) {
      const char name[] = "_NET_SUPPORTING_WM_CHECK";
      const auto atom = HoldReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
      const auto reply = HoldReply(
          xcb_get_property_reply(c, xcb_get_property(c, 0, client_.root(), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
      // Until the root window names a supporting window, which takes four bytes, no probe is made
      // and the next call looks again.
      if (!reply || xcb_get_property_value_length(reply.get()) < 4) return false;
      probe_ = xcb_generate_id(c);
      const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
      // With no attributes given, override-redirect stays off, so mapping the window goes through
      // the window manager.
      xcb_create_window(c, XCB_COPY_FROM_PARENT, probe_, client_.root(), 0, 0, 20, 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                        screen->root_visual, 0, nullptr);
    } else if (Managed(probe_)) {
      // The probe must not stay on the desktop beside the panel's window. Sync() sees the request
      // through before the test goes on.
      xcb_destroy_window(c, probe_);
      client_.Sync();
      ready_ = true;
      return true;
    }
    // Mapping a window that is already mapped does nothing, so it is unmapped first to make a new
    // map request. On the first round the unmap has no effect. The call that maps the probe still
    // returns false; at the earliest the next one finds it managed.
    xcb_unmap_window(c, probe_);
    xcb_map_window(c, probe_);
    client_.Sync();
    return false;
  }

 private:
  pid_t pid_;
  XTestClient client_;
  xcb_window_t probe_ = 0;
  bool ready_ = false;
};

// Whether the window is on screen as the server sees it (an iconified one is unmapped).
bool Viewable(QWidget* window) {
  XTestClient probe(TestEnvironment().display());
  xcb_connection_t* c = probe.connection();
  // The window manager puts its frame around the window; the window itself is what is unmapped.
  xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
      c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window->winId())), nullptr);
  // Viewable means that the window and all its ancestors are mapped, so a window inside an
  // unmapped frame does not count either.
  const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return viewable;
}

QString SendProgram() { return QStringLiteral(VIRELO_PROGRAM_FOLDER "/virelo-send"); }
QString Program() { return QStringLiteral(VIRELO_PROGRAM_FOLDER "/virelo"); }

}  // namespace

// Each test hands RunPanel pairs of a condition and a step: once the condition holds, the step
// acts or notes what it sees. Values are noted in local variables and compared after the run, when
// the windows may be gone.
class HandsFreeTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function, so none of them depends on what another left in
  // the program folder or the user settings.
  void init() {
    ClearProgramFolder();
    RememberWheelFile(QString());
    // Gaze and voice are off, so that the tests need neither device. The entry "mine" is the
    // test's own; finding it again later shows that saving changes single values and keeps the
    // rest of the file.
    WriteProgramFile(QStringLiteral("config.json"), R"({"gazeEnabled": false, "voiceEnabled": false, "mine": 1})");
    // Replacing the object also deletes the folder of the test before.
    folder_.emplace();
    wheels_ = folder_->filePath(QStringLiteral("moje.json"));
    // Three wheels tell this file from default.json, which gives one in the test of the missing
    // file.
    WriteBytes(wheels_, WheelsFile(3));
  }

  // Activates the file given at the start, forces config.json to be read again and then asks three
  // places for the active file: the configuration, the start page and virelo-send.
  void anActivatedFileOutlastsAPageChangeAndTheStartPageAndStatusNameIt() {
    int countAfterReload = 0;
    QString shownFile, keptInConfig, status;
    Run send;
    const int exitCode = RunPanel(
        {{ShownMainWindow,
          [&] {
            MainWindow* window = ShownMainWindow();
            ButtonWithText(window, QStringLiteral("Aktywuj"))->click();
            // Any change on the voice page has the engine read config.json again.
            Sidebar(window)->setCurrentRow(2);
            ButtonWithText(window, QStringLiteral("Frazy pól kół działają zawsze (nie tylko przy otwartym kole)"))
                ->click();
            // A reload that forgot the activated file would show here as a count other than 3.
            countAfterReload = OverlayWheelCount();
            keptInConfig = Config().value(u"wheelsFile").toString();
            Sidebar(window)->setCurrentRow(0);
            // The answer is made on this thread, so waiting for it inside the step would block it.
            // The next condition polls for the end instead.
            send.start(SendProgram(), {QStringLiteral("status")});
          }},
         {[&] { return send.finished() && StartValue(ShownMainWindow(), "Aktywny plik kół") == u"moje.json"; },
          [&] {
            // The card's text is the bare file name; only the tooltip has the whole path to
            // compare.
            shownFile = CardValue(ShownMainWindow(), QStringLiteral("Aktywny plik kół"))->toolTip();
            status = QString::fromUtf8(send.process.readAllStandardOutput());
            QuitFromTray();
          }}},
        wheels_);
    QCOMPARE(exitCode, 0);
    QCOMPARE(countAfterReload, 3);
    QCOMPARE(keptInConfig, wheels_);
    QCOMPARE(Config().value(u"mine").toInt(), 1);
    QCOMPARE(shownFile, wheels_);
    QVERIFY2(status.startsWith(QStringLiteral("wheels 3\nwheels-file %1\n").arg(wheels_)), qPrintable(status));
  }

  void aMissingActiveFileFallsBackToDefaultWithAWarning() {
    const QString gone = folder_->filePath(QStringLiteral("gone.json"));
    WriteProgramFile(
        QStringLiteral("config.json"),
        QStringLiteral(R"({"gazeEnabled": false, "voiceEnabled": false, "wheelsFile": "%1"})").arg(gone).toUtf8());
    MessageSeen warning;
    QString shown;
    int wheels = 0;
    // Arranged before the run, so that the box is answered even if it comes up while the panel is
    // still starting.
    AnswerMessage(warning);
    const int exitCode = RunPanel({{ShownMainWindow, [&] {
                                      shown = StartValue(ShownMainWindow(), "Aktywny plik kół");
                                      // One wheel is the count of default.json; the file made by
                                      // init() would give three.
                                      wheels = OverlayWheelCount();
                                      QuitFromTray();
                                    }}});
    QCOMPARE(exitCode, 0);
    QCOMPARE(warning.caption, QStringLiteral("Virelo"));
    QCOMPARE(warning.text, QStringLiteral("Nie udało się wczytać kół z pliku %1 (nie można go odczytać albo nie ma w "
                                          "nim koła z funkcjami).\nVirelo używa kół z pliku %2.")
                               .arg(gone, ProgramFile(QStringLiteral("default.json"))));
    QCOMPARE(shown, QStringLiteral("default.json"));
    QCOMPARE(wheels, 1);
    // The choice stays in the file: the file may come back (a drive plugged in again).
    QCOMPARE(Config().value(u"wheelsFile").toString(), gone);
  }

  // Goes from closing, through a status request to the iconified panel, to a second start that
  // hands over a file and ends. Each step waits for a state seen from outside or for a process to
  // finish, never for a fixed time.
  void withoutATrayClosingIconifiesAndASecondStartBringsTheWindowBackWithItsFile() {
    WindowManager windowManager;
    // The window is managed from its first showing, as on a desktop.
    QTRY_VERIFY_WITH_TIMEOUT(windowManager.ready(), 10000);
    Run status, second;
    // The starting values are the failing ones, so a step that is never reached cannot pass the
    // checks below.
    bool closed = true, active = false;
    QString said, shownFile;
    int statusExit = -1, secondExit = -1;
    const int exitCode = RunPanel({
        {[&] { return ShownMainWindow() && Viewable(ShownMainWindow()) && Managed(ShownMainWindow()); },
         [&] { closed = ShownMainWindow()->close(); }},
        // Qt learns of the iconic state from the window manager's property, which may come a
        // moment after the unmap.
        {[&] { return !Viewable(ShownMainWindow()) && ShownMainWindow()->windowState() & Qt::WindowMinimized; },
         [&] {
           // An exit code of 0 shows that the engine still answers while the window is iconified.
           status.start(SendProgram(), {QStringLiteral("status")});
         }},
        {[&] { return status.finished(); },
         [&] {
           statusExit = status.process.exitCode();
           // This panel was started without a file, so the path in the label later on can only
           // have come from the second start.
           second.start(Program(), {wheels_});
         }},
        {[&] { return second.finished(); },
         [&] {
           secondExit = second.process.exitCode();
           said = QString::fromUtf8(second.process.readAllStandardOutput());
         }},
        {[&] {
           // The window has to be back on screen, active and showing the file all at once, as
           // these changes may arrive one after another.
           MainWindow* window = ShownMainWindow();
           return window && Viewable(window) && window->isActiveWindow() &&
                  Named<QLabel>(window, "fileLabel")->text() == wheels_;
         },
         [&] {
           active = true;
           shownFile = Named<QLabel>(ShownMainWindow(), "fileLabel")->text();
           QuitFromTray();
         }},
    });
    QCOMPARE(exitCode, 0);
    QVERIFY(!closed);
    QCOMPARE(statusExit, 0);
    QCOMPARE(secondExit, 0);
    QCOMPARE(said, QStringLiteral("Virelo już działa — jego okno jest teraz na wierzchu, a plik %1 otwiera się w "
                                  "edytorze kół.\n")
                       .arg(wheels_));
    QVERIFY(active);
    QCOMPARE(shownFile, wheels_);
  }

  void theKeyListMovesTheHotkeyAndTheOldLetterTypesAgain() {
    // A separate X client, so it sees key grabs as other programs do.
    XTestClient desktop(TestEnvironment().display());
    const xcb_keycode_t x = desktop.KeycodeOf(kKeysymX), f9 = desktop.KeycodeOf(kKeysymF9);
    QString before, after, selected;
    bool xFree = false, f9Held = false, wheelShown = false;
    std::vector<std::string> typed;
    const int exitCode = RunPanel({
        {ShownMainWindow,
         [&] {
           before = ShowWheelText(ShownMainWindow());
           PickKey(ShownMainWindow(), QStringLiteral("F9"));
           selected = KeyList(ShownMainWindow())->currentItem()->text();
           // Checked right after the pick: the change of key takes effect at once, without a
           // restart.
           xFree = desktop.KeyIsFree(x);
           f9Held = !desktop.KeyIsFree(f9);
           {
             // The recorder lives only in this block, so it is gone before F9 is pressed.
             InputRecorder textWindow(TestEnvironment().display());
             desktop.FakeKey(x, true);
             desktop.FakeKey(x, false);
             // Two events are awaited, the press and the release. If x had keycode 53, they would
             // read "+k53" and "-k53".
             typed = Describe(textWindow.WaitFor(2));
           }
           desktop.FakeKey(f9, true);
           desktop.FakeKey(f9, false);
           // Back to the start page, while the key press is still to be handled by the event loop.
           Sidebar(ShownMainWindow())->setCurrentRow(0);
         }},
        {[&] { return OverlayIsWheelVisible() && ShowWheelText(ShownMainWindow()) != before; },
         [&] {
           wheelShown = true;
           after = ShowWheelText(ShownMainWindow());
           // Hides the wheel again before the panel quits.
           OverlayToggleWheel();
           QuitFromTray();
         }},
    });
    QCOMPARE(exitCode, 0);
    QCOMPARE(before, QStringLiteral("Pokaż koło (X)"));
    QCOMPARE(selected, QStringLiteral("F9"));
    QCOMPARE(Config().value(u"toggleKey").toString(), QStringLiteral("F9"));
    QCOMPARE(Config().value(u"mine").toInt(), 1);
    QVERIFY(xFree);
    QVERIFY(f9Held);
    QCOMPARE(typed, (std::vector<std::string>{"+k" + std::to_string(x), "-k" + std::to_string(x)}));
    QVERIFY(wheelShown);
    QCOMPARE(after, QStringLiteral("Pokaż koło (F9)"));
  }

  void aKeyTakenByAnotherProgramLeavesTheKeyInForceAndIsReported() {
    XTestClient other(TestEnvironment().display());
    // X lets only one client hold a given key grab, so this one, made before the panel starts,
    // makes the panel's own attempt fail.
    QVERIFY(other.GrabKey(other.KeycodeOf(kKeysymF9)));
    MessageSeen warning;
    QString note, selected;
    const int exitCode = RunPanel({
        {ShownMainWindow,
         [&] {
           // Has to precede the pick, which is what brings up the warning.
           AnswerMessage(warning);
           PickKey(ShownMainWindow(), QStringLiteral("F9"));
           note = Named<QLabel>(KeyList(ShownMainWindow())->parentWidget(), "saveNote")->text();
           // The selection has gone back to the key in force, so the list does not show a key that
           // failed.
           selected = KeyList(ShownMainWindow())->currentItem()->text();
         }},
        {[&] { return !warning.text.isEmpty(); }, [&] { QuitFromTray(); }},
    });
    QCOMPARE(exitCode, 0);
    QCOMPARE(note, QStringLiteral("Klawisza F9 używa już inny program. Koło nadal pokazuje klawisz X."));
    QCOMPARE(selected, QStringLiteral("X"));
    QCOMPARE(warning.text, QStringLiteral("Nie udało się zarejestrować globalnego skrótu 'F9'.\nByć może inny program "
                                          "już go używa.\nKoło nadal pokazuje klawisz 'x'."));
    // The next start asks for the key that works.
    QCOMPARE(Config().value(u"toggleKey").toString(), QStringLiteral("x"));
  }

 private:
  // Optional, so that init() can put a new folder in place for each test.
  std::optional<QTemporaryDir> folder_;
  QString wheels_;
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::HandsFreeTest)
#include "hands_free_test.moc"
