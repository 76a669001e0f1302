// The wheel editor as part of the whole panel: its row of the main window, the theme change,
// quitting with unsaved changes and a wheels file named on the command line.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include "panel/editor/wheel_editor_page.h"
#include "panel/editor/wheel_preview.h"
#include "panel/main_window.h"
#include "panel/single_instance.h"
#include "panel/theme.h"
#include "panel/update_checker.h"
#include "tests/panel/dialog_driver.h"
#include "tests/panel/editor_support.h"
#include "tests/panel/fake_tray.h"
#include "tests/panel/paint_counter.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_run.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"

namespace virelo {

using namespace test;

namespace {

// Compared byte for byte later to show that the file was left alone.
const QByteArray kWheels = R"({"wheels": [{"name": "K", "actions": [{"name": "Pierwsza", "key": "a"}]}]})";

WheelEditorPage* EditorOf(QWidget* window) { return window->findChild<WheelEditorPage*>(); }

QWidget* ShownPage(QWidget* window) { return window->findChild<QStackedWidget*>()->currentWidget(); }

// An unsaved change, as a person makes one.
void EditName(QWidget* window) {
  // The leading space matters: typed after Pierwsza, it makes the name Pierwsza zmieniona.
  QTest::keyClicks(Named<QLineEdit>(EditorOf(window), "nameEdit"), QStringLiteral(" zmieniona"));
}

const QStringList kQuitButtons = {QStringLiteral("Zapisz"), QStringLiteral("Nie zapisuj"), QStringLiteral("Anuluj")};

}  // namespace

// Some tests build a MainWindow themselves; others go through RunPanel(), with steps that pair a
// condition with an action. Results leave the steps in local variables captured by reference and
// are checked once RunPanel() has returned.
class EditorInWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ClearProgramFolder();
    // The theme outlasts a window, and one test switches it to neon, so each test starts from
    // fluent again.
    applyTheme(QStringLiteral("fluent"));
    // Replacing the folder deletes the previous one with its contents, such as the folder that one
    // test puts in place of kola.json.
    folder_.emplace();
    path_ = folder_->filePath(QStringLiteral("kola.json"));
    WriteBytes(path_, kWheels);
  }

  void theEditorIsRowOneAndOpenInEditorBringsItToTheFront() {
    UpdateChecker updates;
    MainWindow window(updates);
    QCOMPARE(window.findChild<QStackedWidget*>()->widget(1), EditorOf(&window));
    window.openInEditor(path_);
    QCOMPARE(Sidebar(&window)->currentRow(), 1);
    QCOMPARE(ShownPage(&window), EditorOf(&window));
    QCOMPARE(Named<QLabel>(&window, "fileLabel")->text(), path_);
    QCOMPARE(RememberedWheelFile(), path_);
  }

  void choosingAThemeRepaintsTheEditorsPreview() {
    UpdateChecker updates;
    MainWindow window(updates);
    window.openInEditor(path_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* preview = Named<WheelPreview>(&window, "preview");
    QTRY_VERIFY(preview->isVisible());
    // Without a style sheet nothing else repaints the preview; the choice itself must.
    PaintCounter counter(preview);
    window.findChildren<QRadioButton*>()[1]->click();
    QCOMPARE(currentThemeId(), QStringLiteral("neon"));
    // A repaint arrives through the event loop, so the count is polled rather than read once.
    QTRY_VERIFY(counter.paints > 0);
    const QImage picture = preview->grab().toImage();
    // The middle is taken from the picture's own size, so it holds on scaled screens too.
    QCOMPARE(picture.pixel(picture.width() / 2, picture.height() / 2), findTheme(QStringLiteral("neon")).baseColor.rgb());
  }

  void withoutChangesTheProgramEndsAtOnce() {
    RememberWheelFile(path_);
    MessageSeen seen;
    // Not expected to be used: should a question come up after all, Cancel answers it and its text
    // makes the last check fail.
    AnswerMessage(seen, QMessageBox::Cancel);
    QCOMPARE(RunPanel({{ShownMainWindow, QuitFromTray}}), 0);
    QCOMPARE(seen.text, QString());
  }

  void quittingWithUnsavedChangesAsksFirst() {
    RememberWheelFile(path_);
    // With a notification area the program lives on when its window closes, which is what the
    // first step relies on.
    FakeTray notificationArea(TestEnvironment().display());
    MainWindow* window = nullptr;
    MessageSeen first, second;
    bool keptRunning = false, answered = false;
    const int exitCode = RunPanel({
        {ShownMainWindow,
         [&] {
           window = ShownMainWindow();
           EditName(window);
           // Away in the tray, on another page.
           Sidebar(window)->setCurrentRow(0);
           window->close();
           // The answer is set up before quitting, because a modal question holds up the quit call
           // until someone answers it.
           AnswerMessage(first, QMessageBox::Cancel);
           QuitFromTrayOf(window);
           // Set last, so the second step waits until the quit call has returned.
           answered = true;
         }},
        {[&] { return answered; },
         [&] {
           keptRunning = true;
           // The changes are shown where they are.
           QVERIFY(window->isVisible());
           QCOMPARE(ShownPage(window), EditorOf(window));
           AnswerMessage(second, QMessageBox::Discard);
           QuitFromTrayOf(window);
         }},
    });
    QCOMPARE(exitCode, 0);
    // The checks inside a step leave only its lambda, so this flag shows here that the second step
    // was reached.
    QVERIFY(keptRunning);
    QCOMPARE(first.caption, QStringLiteral("Edytor kół"));
    QCOMPARE(first.text, QStringLiteral("Zmiany w pliku %1 nie są zapisane. Zapisać je przed zakończeniem?").arg(path_));
    QCOMPARE(first.icon, QMessageBox::Question);
    QCOMPARE(first.buttons.size(), 3);
    for (const QString& button : kQuitButtons) QVERIFY2(first.buttons.contains(button), qPrintable(button));
    QCOMPARE(second.text, first.text);
    // Neither Cancel nor Discard may touch the file.
    QCOMPARE(ReadBytes(path_), kWheels);
  }

  void theChangesCanBeSavedOnTheWayOut() {
    RememberWheelFile(path_);
    MessageSeen seen;
    const int exitCode = RunPanel({{ShownMainWindow, [&] {
                                      EditName(ShownMainWindow());
                                      AnswerMessage(seen, QMessageBox::Save);
                                      QuitFromTray();
                                    }}});
    QCOMPARE(exitCode, 0);
    QVERIFY(!seen.text.isEmpty());
    panel::WheelDocument saved;
    // Read back through the document type, because only the name counts, not how the saved file is
    // laid out.
    QVERIFY(saved.load(path_));
    QCOMPARE(saved.wheels[0].actions[0].name, QStringLiteral("Pierwsza zmieniona"));
  }

  void aSaveThatFailsOnTheWayOutKeepsTheProgramRunning() {
    RememberWheelFile(path_);
    MessageSeen prompt, failure, last;
    bool keptRunning = false, answered = false;
    const int exitCode = RunPanel({
        {ShownMainWindow,
         [&] {
           EditName(ShownMainWindow());
           // Something took the file's place meanwhile.
           QVERIFY(QFile::remove(path_));
           // A folder under the file's name cannot be opened for writing, so the save has to fail.
           QVERIFY(QDir().mkdir(path_));
           WhenShown<QMessageBox>([&](QMessageBox* box) {
             prompt.text = box->text();
             // Prepared between the two boxes: earlier it could catch the question itself, later
             // the click would already be waiting on the failure message.
             AnswerMessage(failure);
             box->button(QMessageBox::Save)->click();
           });
           QuitFromTray();
           answered = true;
         }},
        {[&] { return answered; },
         [&] {
           keptRunning = ShownMainWindow() != nullptr;
           // The star marks unsaved changes, which the failed save must not drop.
           QCOMPARE(Named<QLabel>(ShownMainWindow(), "fileLabel")->text(), path_ + QStringLiteral(" *"));
           AnswerMessage(last, QMessageBox::Discard);
           QuitFromTray();
         }},
    });
    QCOMPARE(exitCode, 0);
    QVERIFY(!prompt.text.isEmpty());
    QVERIFY2(failure.text.startsWith(QStringLiteral("Nie można zapisać pliku %1: ").arg(path_)), qPrintable(failure.text));
    QVERIFY(keptRunning);
    QCOMPARE(last.text, prompt.text);
  }

  void withoutANotificationAreaClosingTheWindowAsksToo() {
    // Without a tray there is nowhere to hide, so close() counts as quitting and asks the same
    // question.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    RememberWheelFile(path_);
    MessageSeen first, second;
    bool stayed = false, answered = false;
    const int exitCode = RunPanel({
        {ShownMainWindow,
         [&] {
           EditName(ShownMainWindow());
           AnswerMessage(first, QMessageBox::Cancel);
           ShownMainWindow()->close();
           answered = true;
         }},
        {[&] { return answered; },
         [&] {
           stayed = ShownMainWindow() != nullptr;
           AnswerMessage(second, QMessageBox::Discard);
           ShownMainWindow()->close();
         }},
    });
    QCOMPARE(exitCode, 0);
    QVERIFY(stayed);
    QCOMPARE(first.text, QStringLiteral("Zmiany w pliku %1 nie są zapisane. Zapisać je przed zakończeniem?").arg(path_));
    QCOMPARE(second.text, first.text);
  }

  void aFileNamedOnTheCommandLineOpensInTheEditor() {
    // A list without a current row reports -1, so this start value cannot pass for row 1.
    int row = -1;
    QString shown;
    const int exitCode = RunPanel({{ShownMainWindow,
                                    [&] {
                                      row = Sidebar(ShownMainWindow())->currentRow();
                                      shown = Named<QLabel>(ShownMainWindow(), "fileLabel")->text();
                                      QuitFromTray();
                                    }}},
                                  path_);
    QCOMPARE(exitCode, 0);
    QCOMPARE(row, 1);
    QCOMPARE(shown, path_);
  }

  void aSecondCopyGivenAFileStillRefuses() {
    const SingleInstanceLock firstCopy(QStringLiteral("VireloEngineRunning"));
    // The lock stands for a running copy until the test ends. Unless it is held, the refusal below
    // would prove nothing.
    QCOMPARE(firstCopy.state(), SingleInstanceLock::State::Acquired);
    MessageSeen seen;
    const int exitCode =
        RunPanel({{[] { return !VisibleMessageBoxes().isEmpty(); }, [&] { AnswerMessage(seen); }}}, path_);
    QCOMPARE(exitCode, 0);
    QCOMPARE(seen.text, QStringLiteral("Virelo już działa — sprawdź ikonę w zasobniku systemowym."));
    // The refusal has to come before the file is opened, since opening one stores its path.
    QCOMPARE(RememberedWheelFile(), QString());
  }

  void theProgramTakesARelativePathFromWhereItWasStarted() {
    // A process of its own, since its working folder differs from the test's. The panel moves to
    // its configuration folder, so kola.json has to become a full path before that.
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setWorkingDirectory(folder_->path());
    program.start(QStringLiteral(VIRELO_PROGRAM_FOLDER "/virelo"), {QStringLiteral("kola.json")});
    QVERIFY(program.waitForStarted());
    // The editor stores the file it opened.
    QTRY_COMPARE_WITH_TIMEOUT(RememberedWheelFile(), path_, 20000);
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
  }

 private:
  std::optional<QTemporaryDir> folder_;
  QString path_;
};

}  // namespace virelo

// Q_OBJECT in a .cpp file needs the generated .moc included after the class.
VIRELO_PANEL_TEST_MAIN(virelo::EditorInWindowTest)
#include "editor_in_window_test.moc"
