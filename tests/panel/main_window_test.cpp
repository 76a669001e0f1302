/*
 * Drives the main window through its visible parts: sidebar, cards, buttons, theme choices and
 * tray menu. A test builds a window, finds widgets by their text, acts on them and compares the
 * result. Tests that need wheels write the program files first, then start the engine, and keep
 * the window in an inner block so that it is destroyed before OverlayEngineStop(). Tests about
 * quitting go through RunEventLoop(), whose exit code tells how the loop ended. The theme and the
 * program folder are shared by the whole process, so init() resets both.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include "engine/core/control_api.h"
#include "panel/editor/wheel_preview.h"
#include "panel/main_window.h"
#include "panel/theme.h"
#include "panel/update_checker.h"
#include "tests/panel/fake_tray.h"
#include "tests/panel/paint_counter.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_run.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"

namespace virelo {

using namespace test;

namespace {

// The tray menu and the settings page must both ask exactly this.
const QString kQuitQuestion = QStringLiteral(
    "Zakończyć Virelo?\n\nKoło, skrót klawiszowy, komendy głosowe i sterowanie wzrokiem przestaną działać, dopóki "
    "Virelo nie zostanie uruchomione ponownie.");

// Reads the status at the moment of the call, so a test compares the card with what the engine
// reports then, not with a fixed text.
QString GazeText() { return QString::fromUtf16(OverlayGazeStatus()); }

// A separator is written as a dash, so one list comparison also checks where it stands.
QStringList MenuTexts(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions())
    texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
  return texts;
}

// Compares the complete text and returns the first match, or nullptr when no entry has it.
QAction* MenuAction(const QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

// fx and fy are fractions of the grabbed image, from 0 up to but not including 1: 0.5 in an image
// 240 wide is x = 120, while 1.0 would lie just outside. Using the image's own size keeps this
// right on scaled displays. grab() paints the preview afresh, so the pixel says nothing about
// whether the screen was repainted.
QRgb PreviewPixel(WheelPreview* preview, double fx, double fy) {
  const QImage image = preview->grab().toImage();
  return image.pixel(static_cast<int>(image.width() * fx), static_cast<int>(image.height() * fy));
}

// Runs the application's event loop, as start-up does, until something tells it to quit.
int RunEventLoop(const std::function<void()>& meanwhile) {
  // Queued so that it runs inside the loop: a request to quit made before exec() would have no
  // effect.
  QTimer::singleShot(0, qApp, meanwhile);
  // A loop that nobody ends returns 99 after ten seconds, which no test here expects, so the test
  // fails instead of hanging.
  QTimer::singleShot(10000, qApp, [] { QApplication::exit(99); });
  return QApplication::exec();
}

}  // namespace

// Qt Test calls init() before each of the other private slots. The windows are locals of the
// tests, while the update checker they are given is a member.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ClearProgramFolder();
    // Set before a window exists, because the window marks the current theme when it builds its
    // settings page.
    applyTheme(QStringLiteral("fluent"));
  }

  void theSidebarSelectsThePageOfItsRow() {
    MainWindow window(updates_);
    QCOMPARE(window.windowTitle(), QStringLiteral("Virelo"));
    QCOMPARE(window.size(), QSize(860, 560));
    QListWidget* sidebar = Sidebar(&window);
    QCOMPARE(sidebar->width(), 190);
    QStringList rows;
    for (int i = 0; i < sidebar->count(); ++i) rows << sidebar->item(i)->text();
    QCOMPARE(rows,
             (QStringList{"Start", "Koła wyboru", "Komendy głosowe", "Sterowanie wzrokiem", "Ustawienia"}));
    QCOMPARE(sidebar->currentRow(), 0);
    auto* stack = window.findChild<QStackedWidget*>();
    QCOMPARE(stack->count(), 5);
    QCOMPARE(stack->currentIndex(), 0);
    // Visits the rows out of order and ends back on 0, so a stack that merely stepped forward
    // would not pass.
    for (const int row : {2, 4, 1, 3, 0}) {
      sidebar->setCurrentRow(row);
      QCOMPARE(stack->currentIndex(), row);
    }
    sidebar->setCurrentRow(4);
    QVERIFY(stack->currentWidget()->findChild<QLabel*>() != nullptr);
    // Equal indexes do not prove that the right page sits there; the page's heading does.
    QCOMPARE(stack->currentWidget()->findChild<QLabel*>()->text(), QStringLiteral("Ustawienia"));
  }

  void theStartPageHasFourStatusCardsAButtonAndAPreview() {
    MainWindow window(updates_);
    const struct {
      const char* title;
      const char* role;
    } cards[] = {{"Tobii Eye Tracker", "ok"},
                 {"Komendy głosowe", "ok"},
                 {"Konfiguracja kół", "value"},
                 {"Aktywny plik kół", "value"}};
    for (const auto& card : cards) {
      QLabel* value = CardValue(&window, QString::fromUtf8(card.title));
      QVERIFY2(value != nullptr, card.title);
      // What the machine offers decides whether a status is good, so "warning" is accepted on any
      // card beside its usual role.
      QVERIFY2(value->property("role").toString() == QString::fromLatin1(card.role) ||
                   value->property("role").toString() == u"warning",
               card.title);
      // Child widgets are listed in the order they were added, so the title has to be added to the
      // card before its value.
      QCOMPARE(value->parentWidget()->findChildren<QLabel*>().first()->property("role").toString(),
               QStringLiteral("cardTitle"));
    }
    // Before the engine holds a key, the button names none.
    auto* show = qobject_cast<QPushButton*>(ButtonWithText(&window, QStringLiteral("Pokaż koło")));
    QVERIFY(show != nullptr);
    QCOMPARE(show->objectName(), QStringLiteral("Primary"));
    QCOMPARE(show->minimumHeight(), 38);
    QCOMPARE(StartPreview(&window)->minimumSize(), QSize(240, 240));
  }

  void beforeTheEngineRunsTheCardsShowNoWheels() {
    MainWindow window(updates_);
    QCOMPARE(CardValue(&window, QStringLiteral("Tobii Eye Tracker"))->text(), GazeText());
    QCOMPARE(CardValue(&window, QStringLiteral("Komendy głosowe"))->text(),
             QString::fromUtf16(OverlayVoiceStatus()) + QStringLiteral(" · 0 fraz"));
    QCOMPARE(CardValue(&window, QStringLiteral("Konfiguracja kół"))->text(), QStringLiteral("0 koło(a)"));
    // With no wheels the preview still draws 2 segments. The next test sees 10 for 5 wheels and 24
    // for 20, so the count does not simply double.
    QCOMPARE(StartPreview(&window)->segmentCount(), 2);
  }

  void theCardsAndThePreviewFollowTheEngine() {
    WriteProgramFile(QStringLiteral("config.json"), R"({ "gazeEnabled": false, "voiceEnabled": false })");
    WriteProgramFile(QStringLiteral("default.json"), WheelsFile(5));
    WriteProgramFile(QStringLiteral("other.json"), WheelsFile(20));
    // The files must be in place by now, since the engine reads them as it starts.
    QVERIFY(test::StartEngineAndReadItsFiles());
    {
      MainWindow window(updates_);
      window.show();
      QCOMPARE(CardValue(&window, QStringLiteral("Tobii Eye Tracker"))->text(),
               QStringLiteral("wyłączony (gazeEnabled = false)"));
      // Guards the next comparison: without it a count of 0 on both sides would pass. Phrases are
      // counted even though voice control is off.
      QVERIFY(OverlayVoicePhraseCount() > 0);
      QCOMPARE(CardValue(&window, QStringLiteral("Komendy głosowe"))->text(),
               QStringLiteral("wyłączony (voiceEnabled = false) · %1 fraz").arg(OverlayVoicePhraseCount()));
      QCOMPARE(CardValue(&window, QStringLiteral("Konfiguracja kół"))->text(), QStringLiteral("5 koło(a)"));
      QCOMPARE(CardValue(&window, QStringLiteral("Aktywny plik kół"))->text(), QStringLiteral("default.json"));
      QCOMPARE(StartPreview(&window)->segmentCount(), 10);

      // The QString returned by ProgramFile() lives until the end of the full expression, so the
      // pointer into it stays valid during the call. The cast changes only the type, as both sides
      // are UTF-16.
      QVERIFY(OverlayActivateWheelFile(reinterpret_cast<const char16_t*>(ProgramFile("other.json").utf16())));
      // The card changes once the event loop has run, so this one is polled. The checks below are
      // made once, so the preview and the file card must have been refreshed by the time the wheel
      // count changes.
      QTRY_COMPARE_WITH_TIMEOUT(CardValue(&window, QStringLiteral("Konfiguracja kół"))->text(),
                                QStringLiteral("20 koło(a)"), 5000);
      QCOMPARE(StartPreview(&window)->segmentCount(), 24);
      QCOMPARE(CardValue(&window, QStringLiteral("Aktywny plik kół"))->text(), QStringLiteral("other.json"));
      // The card shows the bare file name and keeps the full path for the tooltip.
      QCOMPARE(CardValue(&window, QStringLiteral("Aktywny plik kół"))->toolTip(), ProgramFile("other.json"));
    }
    OverlayEngineStop();
  }

  void theStartButtonAndTheTrayShowTheWheel() {
    QVERIFY(test::StartEngineAndReadItsFiles());
    {
      MainWindow window(updates_);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      // With the engine running the button names the key, whereas the tray entry below keeps its
      // plain text.
      QAbstractButton* show = ButtonWithText(&window, QStringLiteral("Pokaż koło (X)"));
      show->click();
      QVERIFY(OverlayIsWheelVisible());
      // The same button hides a visible wheel.
      show->click();
      QVERIFY(!OverlayIsWheelVisible());
      MenuAction(TrayIcon(&window)->contextMenu(), QStringLiteral("Pokaż koło"))->trigger();
      QVERIFY(OverlayIsWheelVisible());
      // The tray entry left the wheel showing; this hides it before the window and the engine go.
      OverlayToggleWheel();
    }
    OverlayEngineStop();
  }

  void theSettingsPageListsTheThemesAndTheVersion() {
    // Chosen before the window is built, so the third radio button must start out checked.
    applyTheme(QStringLiteral("pro"));
    MainWindow window(updates_);
    QList<QRadioButton*> radios = window.findChildren<QRadioButton*>();
    QStringList labels;
    // The star marks a checked button, so one comparison covers labels, order and the single
    // selection.
    for (QRadioButton* radio : radios) labels << radio->text() + (radio->isChecked() ? "*" : "");
    QCOMPARE(labels, (QStringList{"Fluent (jasny)", "Neon (gaming)", "Pro studio (grafit)*"}));
    QVERIFY(radios[0]->group() != nullptr && radios[0]->group()->exclusive());
    QCOMPARE(radios[0]->group()->buttons().size(), 3);

    QStringList swatches;
    for (QLabel* label : window.findChildren<QLabel*>()) {
      // The colour swatches are recognised by having a style sheet of their own. Any other label
      // given one would fail the size check below.
      if (label->styleSheet().isEmpty()) continue;
      QCOMPARE(label->size(), QSize(46, 20));
      swatches << label->styleSheet();
    }
    QCOMPARE(swatches, (QStringList{"background:#185fa5; border:1px solid #f4f6fb; border-radius:4px;",
                                    "background:#39d5c9; border:1px solid #101423; border-radius:4px;",
                                    "background:#efa02f; border:1px solid #1d1f24; border-radius:4px;"}));
    QLabel* version = CardValue(&window, QStringLiteral("Aktualizacje"));
    // The version is written out here, so this line has to change along with the program's
    // version.
    QCOMPARE(version->text(), QStringLiteral("Zainstalowana wersja: 0.9.0"));
    QCOMPARE(version->property("role").toString(), QStringLiteral("cardTitle"));
    QVERIFY(ButtonWithText(&window, QStringLiteral("Sprawdź aktualizacje…")) != nullptr);
  }

  void theUpdateButtonSaysThatCheckingIsOffWithoutAFeed() {
    MainWindow window(updates_);
    window.show();
    ButtonWithText(&window, QStringLiteral("Sprawdź aktualizacje…"))->click();
    // The click has to return while the message box is still open, or the test could not go on to
    // read and close it.
    QTRY_COMPARE(VisibleMessageBoxes().size(), 1);
    QMessageBox* box = VisibleMessageBoxes().first();
    QVERIFY(box->text().startsWith(QStringLiteral("Sprawdzanie aktualizacji jest wyłączone")));
    box->close();
  }

  void choosingAThemeAppliesStoresAndRepaintsAtOnce() {
    // Neon alone gets a style sheet file; init() emptied the folder, so the other themes run
    // without one.
    WriteProgramFile(QStringLiteral("themes/neon.qss"), "#Card { border: 1px solid #39D5C9; }");
    MainWindow window(updates_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* preview = StartPreview(&window);
    const Theme fluent = findTheme(QStringLiteral("fluent")), neon = findTheme(QStringLiteral("neon")),
                pro = findTheme(QStringLiteral("pro"));
    QCOMPARE(PreviewPixel(preview, 0.5, 0.5), fluent.baseColor.rgb());
    const QList<QRadioButton*> radios = window.findChildren<QRadioButton*>();

    radios[1]->click();
    QCOMPARE(currentThemeId(), QStringLiteral("neon"));
    QCOMPARE(qApp->styleSheet(), QStringLiteral("#Card { border: 1px solid #39D5C9; }"));
    // A new QSettings object in the same process sees the stored value at once, even before it
    // reaches the disk.
    QCOMPARE(QSettings("Virelo", "UI").value("theme").toString(), QStringLiteral("neon"));
    QVERIFY(!radios[0]->isChecked());
    QCOMPARE(PreviewPixel(preview, 0.5, 0.5), neon.baseColor.rgb());

    // Without a style sheet nothing else repaints the preview; the choice itself must.
    PaintCounter counter(preview);
    radios[2]->click();
    QCOMPARE(qApp->styleSheet(), QString());
    QCOMPARE(QSettings("Virelo", "UI").value("theme").toString(), QStringLiteral("pro"));
    // Waits for the count before grabbing again: grab() paints the preview too and would hide a
    // missing repaint.
    QTRY_VERIFY(counter.paints > 0);
    QCOMPARE(PreviewPixel(preview, 0.5, 0.5), pro.baseColor.rgb());
    // The three bools add up as integers, so 1 means exactly one button is checked.
    QCOMPARE(radios[0]->isChecked() + radios[1]->isChecked() + radios[2]->isChecked(), 1);
  }

  void theTrayIconOffersItsMenu() {
    MainWindow window(updates_);
    QSystemTrayIcon* tray = TrayIcon(&window);
    QVERIFY(tray != nullptr);
    QVERIFY(tray->isVisible());
    QCOMPARE(tray->toolTip(), QStringLiteral("Virelo"));
    QCOMPARE(MenuTexts(tray->contextMenu()), (QStringList{"Pokaż koło", "Pokaż okno", "—", "Zakończ"}));
    // The answer has to be in place before the question is asked, and stays in force until this
    // object goes out of scope.
    const ConfirmationAnswer quit(true);
    // An exit code of 0 means the menu entry ended the loop; the time limit would give 99.
    QCOMPARE(RunEventLoop([&] { MenuAction(tray->contextMenu(), QStringLiteral("Zakończ"))->trigger(); }), 0);
    QCOMPARE(quit.question(), kQuitQuestion);
  }

  void theSettingsPageEndsTheProgramOnlyWhenThePersonConfirms() {
    MainWindow window(updates_);
    window.show();
    Sidebar(&window)->setCurrentRow(4);
    QAbstractButton* end = ButtonWithText(&window, QStringLiteral("Zakończ"));
    QVERIFY(end != nullptr);
    // A failed check inside the lambda returns from the lambda alone. The confirming click is then
    // left out and the loop runs on to its exit code of 99.
    const int exitCode = RunEventLoop([&] {
      {
        // The inner block ends this refusal before the consenting answer is created, so the two do
        // not overlap.
        const ConfirmationAnswer stay(false);
        end->click();
        QCOMPARE(stay.question(), kQuitQuestion);
      }
      // After a refusal the window must still be up.
      QVERIFY(window.isVisible());
      const ConfirmationAnswer quit(true);
      end->click();
    });
    QCOMPARE(exitCode, 0);
  }

  void closingHidesTheWindowToTheTray() {
    // Created before the window, so that a notification area is already available when the window
    // is built and closed.
    FakeTray notificationArea(TestEnvironment().display());
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    MainWindow window(updates_);
    QSystemTrayIcon* tray = TrayIcon(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // close() returns false because the window refuses the close event and hides itself instead.
    QVERIFY(!window.close());
    QVERIFY(window.isHidden());
    MenuAction(tray->contextMenu(), QStringLiteral("Pokaż okno"))->trigger();
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowState() & Qt::WindowMinimized, Qt::WindowNoState);

    window.close();
    emit tray->activated(QSystemTrayIcon::Trigger);
    // A single click and the context menu must leave the window hidden; the double click below
    // brings it back.
    emit tray->activated(QSystemTrayIcon::Context);
    QVERIFY(window.isHidden());
    emit tray->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(window.isVisible());

    // Showing a minimised window again does not by itself restore it, so the minimised state has
    // to be cleared as well.
    window.showMinimized();
    emit tray->activated(QSystemTrayIcon::DoubleClick);
    QCOMPARE(window.windowState() & Qt::WindowMinimized, Qt::WindowNoState);
  }

  // No FakeTray is made here. A hidden window would have no tray icon to bring it back, so closing
  // minimises it instead.
  void withoutANotificationAreaClosingIconifiesTheWindow() {
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    MainWindow window(updates_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.close());
    QVERIFY(window.windowState() & Qt::WindowMinimized);
    // The program goes on: nothing told the event loop to end.
    QCOMPARE(RunEventLoop([] { QTimer::singleShot(100, qApp, [] { QApplication::exit(7); }); }), 7);
  }

 private:
  UpdateChecker updates_;
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::MainWindowTest)
#include "main_window_test.moc"
