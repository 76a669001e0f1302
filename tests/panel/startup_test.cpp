/*
 * Runs the panel's whole start-up inside the test process and checks its state from steps that run
 * while its event loop turns. Each run must be brought to an end by a step, through the tray or a
 * signal, and then gives its exit code. An X client of the test's own plays another program:
 * whether it can grab the toggle key tells whether the engine holds it. Themes go in through the
 * stored setting and files in the program folder, which is cleared before each test.
 */
#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

#include "engine/core/control_api.h"
#include "panel/main_window.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_run.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"
#include "tests/support/x_test_client.h"

namespace virelo {

using namespace test;

namespace {

// The toggle key the engine takes in these tests. For Latin letters the keysym equals the
// character code.
constexpr xcb_keysym_t kKeysymX = 0x78;

void StoreTheme(const QString& id) {
  QSettings(QStringLiteral("Virelo"), QStringLiteral("UI")).setValue("theme", id);
}

QString StoredTheme() {
  return QSettings(QStringLiteral("Virelo"), QStringLiteral("UI")).value("theme").toString();
}

// Gives the label on the button and not the id that is stored: "neon" comes back as "Neon
// (gaming)". Empty when no button is checked.
QString CheckedTheme(QWidget* window) {
  for (QRadioButton* radio : window->findChildren<QRadioButton*>()) {
    if (radio->isChecked()) return radio->text();
  }
  return QString();
}

// A session logout sends SIGTERM, Ctrl+C in a terminal SIGINT: either ends the event loop, and
// start-up stops the engine, which hides the wheel and lets the toggle key go.
void CheckSignalStopsTheEngine(int signal) {
  XTestClient desktop(TestEnvironment().display());
  const xcb_keycode_t x = desktop.KeycodeOf(kKeysymX);
  bool wheelShown = false;
  const int exitCode = RunPanel({{ShownMainWindow, [&] {
                                    // The wheel is brought up first, since a wheel that had never
                                    // been shown would pass the check for a hidden one.
                                    OverlayToggleWheel();
                                    wheelShown = OverlayIsWheelVisible();
                                    // Goes to this very process. Were start-up not handling the
                                    // signal, its default action would end the test program here.
                                    raise(signal);
                                  }}});
  QCOMPARE(exitCode, 0);
  QVERIFY(wheelShown);
  QVERIFY(!OverlayIsWheelVisible());
  // Works only if the engine has let go of the key, as X refuses a grab that another client holds.
  QVERIFY(desktop.GrabKey(x));
}

// What start-up has done by the time the main window shows.
void CheckStartedPanel(XTestClient& desktop, xcb_keycode_t toggleKey) {
  // A failed check returns from this function and not from the step that called it, so the panel
  // is still told to quit and the run ends.
  MainWindow* window = ShownMainWindow();
  QCOMPARE(QApplication::organizationName(), QStringLiteral("Virelo"));
  QCOMPARE(QApplication::applicationName(), QStringLiteral("Virelo"));
  // Closing the window must leave the program running, as it is ended from the tray.
  QVERIFY(!QApplication::quitOnLastWindowClosed());
  const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
  // Looks for these sizes among those present; more would not fail here.
  for (const int side : {16, 24, 32, 48, 64, 256}) QVERIFY(sizes.contains(QSize(side, side)));
  QCOMPARE(qApp->styleSheet(), QString::fromUtf8(SourceFile(QStringLiteral("data/themes/neon.qss"))));
  QCOMPARE(CheckedTheme(window), QStringLiteral("Neon (gaming)"));
  // The test moved to the root folder before the start, so this shows that start-up itself changed
  // the folder.
  QCOMPARE(QDir::currentPath(), QCoreApplication::applicationDirPath());
  // The wheels come once read aside, and the card shows them at its next refresh.
  QTRY_COMPARE(CardValue(window, QStringLiteral("Konfiguracja kół"))->text(), QStringLiteral("5 koło(a)"));
  // The engine holds its toggle key.
  QVERIFY(!desktop.GrabKey(toggleKey));
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ClearProgramFolder(); }

  void thePanelStartsWithTheStoredThemeAndTheEngineAndEndsFromTheTray() {
    StoreTheme(QStringLiteral("neon"));
    WriteProgramFile(QStringLiteral("themes/neon.qss"), SourceFile(QStringLiteral("data/themes/neon.qss")));
    WriteProgramFile(QStringLiteral("virelo.ico"), SourceFile(QStringLiteral("data/virelo.ico")));
    // Five wheels, which the card must then show as "5 koło(a)".
    WriteProgramFile(QStringLiteral("default.json"), WheelsFile(5));
    XTestClient desktop(TestEnvironment().display());
    const xcb_keycode_t x = desktop.KeycodeOf(kKeysymX);
    // Any folder other than the program's would do; it makes the later check of the current folder
    // mean something.
    QDir::setCurrent(QDir::rootPath());

    const int exitCode = RunPanel({{ShownMainWindow, [&] {
                                      CheckStartedPanel(desktop, x);
                                      QuitFromTray();
                                    }}});
    QCOMPARE(exitCode, 0);
    // The engine has stopped and let the key go.
    QVERIFY(desktop.GrabKey(x));
    // Starting and quitting must leave the choice as it was.
    QCOMPARE(StoredTheme(), QStringLiteral("neon"));
  }

  void aTermSignalStopsTheEngineAsQuittingDoes() { CheckSignalStopsTheEngine(SIGTERM); }
  void anInterruptSignalStopsTheEngineAsQuittingDoes() { CheckSignalStopsTheEngine(SIGINT); }

  void aMissingStyleSheetLeavesThePlainLookWithTheThemeStillChosen() {
    // The theme is stored, but no sheet is written for it, so its file is missing from the cleared
    // folder.
    StoreTheme(QStringLiteral("neon"));
    QString checked;
    const int exitCode = RunPanel({{ShownMainWindow, [&] {
                                      checked = CheckedTheme(ShownMainWindow());
                                      QuitFromTray();
                                    }}});
    QCOMPARE(exitCode, 0);
    QCOMPARE(qApp->styleSheet(), QString());
    QCOMPARE(checked, QStringLiteral("Neon (gaming)"));
  }

  void anUnknownStoredThemeShowsFluentAndStaysStored() {
    // An id that belongs to no theme. The sheet written for fluent is a short one of the test's
    // own, so finding exactly that text shows which file was read.
    StoreTheme(QStringLiteral("aurora"));
    WriteProgramFile(QStringLiteral("themes/fluent.qss"), "#Card { border: 1px solid #185FA5; }");
    QString checked;
    const int exitCode = RunPanel({{ShownMainWindow, [&] {
                                      checked = CheckedTheme(ShownMainWindow());
                                      QuitFromTray();
                                    }}});
    QCOMPARE(exitCode, 0);
    QCOMPARE(qApp->styleSheet(), QStringLiteral("#Card { border: 1px solid #185FA5; }"));
    QCOMPARE(checked, QStringLiteral("Fluent (jasny)"));
    // The fallback is for show: the stored id is not overwritten with the one in use.
    QCOMPARE(StoredTheme(), QStringLiteral("aurora"));
  }

  void withoutAHomeFolderTheSettingsAreNotWritten() {
    qunsetenv("HOME");
    // Qt looks here before it turns to the home folder, so both variables have to go.
    qunsetenv("XDG_CONFIG_HOME");
    // Where Qt would put them: it takes a missing home folder for the root folder.
    const QString unwanted = QDir::homePath() + QStringLiteral("/.config/Virelo");
    // Files already there would make the last check fail for a reason that has nothing to do with
    // this run.
    QVERIFY2(!QFileInfo::exists(unwanted), qPrintable(unwanted + " is there before the test"));
    WriteProgramFile(QStringLiteral("themes/neon.qss"), "#Card { border: 1px solid #39D5C9; }");
    QString sheet;
    const int exitCode = RunPanel({{ShownMainWindow, [&] {
                                      for (QRadioButton* radio : ShownMainWindow()->findChildren<QRadioButton*>()) {
                                        // A click, as a person would make it, applies the theme
                                        // and would normally store it too.
                                        if (radio->text() == u"Neon (gaming)") radio->click();
                                      }
                                      // Copied before quitting, so it shows that the choice took
                                      // effect within the run.
                                      sheet = qApp->styleSheet();
                                      QuitFromTray();
                                    }}});
    QCOMPARE(exitCode, 0);
    // The choice holds for this run, and nothing was written anywhere.
    QCOMPARE(sheet, QStringLiteral("#Card { border: 1px solid #39D5C9; }"));
    QVERIFY(!QFileInfo::exists(unwanted));
  }

  void aTakenToggleKeyIsReportedInAWarningBoxBeforeTheWindowOpens() {
    XTestClient desktop(TestEnvironment().display());
    // Taken before the panel starts, so the engine's own grab is refused. The client lives to the
    // end of the test and keeps the key throughout.
    QVERIFY(desktop.GrabKey(desktop.KeycodeOf(kKeysymX)));
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Starts as true, so it can turn false only if the step ran and found no window.
    bool windowShown = true;
    const auto boxShown = [] { return !VisibleMessageBoxes().isEmpty(); };
    const int exitCode = RunPanel({{boxShown,
                                    [&] {
                                      QMessageBox* box = VisibleMessageBoxes().first();
                                      caption = box->windowTitle();
                                      text = box->text();
                                      icon = box->icon();
                                      windowShown = ShownMainWindow() != nullptr;
                                      box->button(QMessageBox::Ok)->click();
                                    }},
                                   {ShownMainWindow, QuitFromTray}});
    QCOMPARE(exitCode, 0);
    QCOMPARE(caption, QStringLiteral("Virelo"));
    QCOMPARE(text,
             QStringLiteral(
                 "Nie udało się zarejestrować globalnego skrótu 'x'.\nByć może inny program już go używa."));
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY(!windowShown);
  }

  // A function's run warns from a thread of its own; the box is still the window's thread's.
  void anOpenStepOfNothingIsReportedInAWarningBox() {
    // One wheel with one action, which can be called by voice; its single step opens a program
    // that doesn't exist.
    WriteProgramFile(QStringLiteral("default.json"),
                     R"({"wheels":[{"name":"G","actions":[{"name":"Nic","voice":"otwórz nic",)"
                     R"("steps":[{"open":"nic-takiego-programu"}]}]}]})");
    QString text;
    const auto boxShown = [] { return !VisibleMessageBoxes().isEmpty(); };
    // The window alone isn't enough: words sent before the engine has read its files would find no
    // action to match.
    const int exitCode = RunPanel({{[] { return ShownMainWindow() && test::EngineReadItsFiles(); },
                                    [] {
                                      // Sent by the real command-line program, and detached, so
                                      // the step returns at once and the panel's loop is free to
                                      // take the words and show the box.
                                      QProcess::startDetached(QStringLiteral(VIRELO_PROGRAM_FOLDER "/virelo-send"),
                                                              {QStringLiteral("say"), QStringLiteral("otwórz nic")});
                                    }},
                                   {boxShown,
                                    [&] {
                                      QMessageBox* box = VisibleMessageBoxes().first();
                                      text = box->text();
                                      box->button(QMessageBox::Ok)->click();
                                    }},
                                   {ShownMainWindow, QuitFromTray}});
    QCOMPARE(exitCode, 0);
    // Checks that the message names the program and leaves the rest of its wording open.
    QVERIFY2(text.contains(QStringLiteral("„nic-takiego-programu”")), qPrintable(text));
  }

  void inAWaylandSessionANoteShowsOnceBesideTheWindow_data() {
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<int>("notes");
    QTest::newRow("wayland") << QByteArray("wayland") << 1;
    QTest::newRow("x11") << QByteArray("x11") << 0;
  }

  void inAWaylandSessionANoteShowsOnceBesideTheWindow() {
    QFETCH(QByteArray, session);
    QFETCH(int, notes);
    // Set before the runs, so that each start finds this kind of session.
    qputenv("XDG_SESSION_TYPE", session);
    QStringList texts;
    // Starts as true, so the check for a box that isn't modal can't pass without one having been
    // seen.
    bool modal = true;
    QWidget* parent = nullptr;
    MainWindow* window = nullptr;
    // Two starts: a note there is shown the first time only.
    for (int start = 0; start < 2; ++start) {
      const int exitCode = RunPanel({{ShownMainWindow, [&] {
                                        window = ShownMainWindow();
                                        // Runs through no boxes in an X11 session, and the step
                                        // just quits.
                                        for (QMessageBox* box : VisibleMessageBoxes()) {
                                          texts << box->text();
                                          modal = box->isModal();
                                          parent = box->parentWidget();
                                          box->button(QMessageBox::Ok)->click();
                                        }
                                        QuitFromTray();
                                      }}});
      QCOMPARE(exitCode, 0);
      // The list grows over both starts, so in a Wayland session 1 after the first start and still
      // 1 after the second means that the note did not come back.
      QCOMPARE(texts.size(), notes);
    }
    if (notes == 1) {
      QCOMPARE(texts.first(), QStringLiteral("To jest sesja Wayland: skrót klawiszowy i zatrzymanie wskaźnika myszy "
                                             "działają tylko wtedy, gdy aktywne jest okno aplikacji X11."));
      QVERIFY(!modal);
      QCOMPARE(parent, static_cast<QWidget*>(window));
    }
  }
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::StartupTest)
#include "startup_test.moc"
