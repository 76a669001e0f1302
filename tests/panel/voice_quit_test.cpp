// Ending the program by voice alone: the question that guards "Zakończ" is answered through the
// element labels, as a person who cannot use their hands answers it.
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <optional>

#include "panel/main_window.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_run.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"
#include "tests/support/accessibility_bus.h"
#include "tests/support/x_test_client.h"

namespace virelo {

using namespace test;

namespace {

QMessageBox* ShownQuestion() {
  for (QMessageBox* box : VisibleMessageBoxes()) {
    if (box->objectName() == u"quitConfirmation") return box;
  }
  return nullptr;
}

bool LabelsShown() {
  XTestClient desktop(TestEnvironment().display());
  return desktop.WindowsOfClass("RadialOverlayGrid").at(0).mapped;
}

}  // namespace

class VoiceQuitTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ClearProgramFolder();
    WriteProgramFile(QStringLiteral("config.json"), R"({"gazeEnabled": false, "voiceEnabled": false})");
  }

  void theQuestionIsAnsweredByTheNumberOfItsButton() {
    QProcess say;
    const auto speak = [&](const QString& words) {
      say.start(QStringLiteral(VIRELO_PROGRAM_FOLDER "/virelo-send"), {QStringLiteral("say"), words});
    };
    QString title;
    // The question runs a loop of its own, in which the panel's own steps wait: a timer of ours
    // speaks meanwhile.
    QTimer voice;
    QObject::connect(&voice, &QTimer::timeout, [&] {
      QMessageBox* box = ShownQuestion();
      if (box == nullptr || !box->isActiveWindow() || say.state() != QProcess::NotRunning) return;
      if (!LabelsShown()) {
        // The window reaches the accessibility bus a moment after it shows: ask until labels come.
        speak(QStringLiteral("pokaż elementy"));
        return;
      }
      voice.stop();
      title = box->windowTitle();
      // Only the two buttons are labelled, in their order: 1 is "Zakończ".
      speak(QStringLiteral("jeden"));
    });
    const int exitCode = RunPanel({{ShownMainWindow, [&] {
                                      Sidebar(ShownMainWindow())->setCurrentRow(4);
                                      voice.start(50);
                                      ButtonWithText(ShownMainWindow(), QStringLiteral("Zakończ"))->click();
                                    }}});
    say.waitForFinished();
    QCOMPARE(exitCode, 0);
    // Its own title, so that the labels find it rather than the main window of the same process.
    QCOMPARE(title, QStringLiteral("Virelo — zakończenie"));
  }
};

}  // namespace virelo

// The accessibility bus must be there before the application looks for it.
int main(int argc, char** argv) {
  using namespace virelo::test;
  std::optional<PanelTestEnvironment> environment;
  std::optional<AccessibilityBus> bus;
  std::optional<QApplication> app;
  if (!ListsFunctionsOnly(argc, argv)) {
    environment.emplace();
    SetTestEnvironment(&*environment);
    bus.emplace();
    app.emplace(argc, argv);
  }
  virelo::VoiceQuitTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "voice_quit_test.moc"
