// The panel with a speech library that hangs or keeps crashing: the window comes up and the
// voice card says what happened.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <signal.h>

#include <cstdlib>

#include "engine/core/control_api.h"
#include "panel/main_window.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_run.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"
#include "tests/support/temp_folder.h"

namespace virelo {

using namespace test;

namespace {

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The helper that last loaded the stand-in is still there (it is killed at its deadline).
bool HelperAlive(const QByteArray& log) {
  const qsizetype at = log.lastIndexOf("process ");
  return at >= 0 && kill(log.mid(at + 8, log.indexOf('\n', at) - at - 8).toInt(), 0) == 0;
}

QString VoiceCard() { return CardValue(ShownMainWindow(), QStringLiteral("Komendy głosowe"))->text(); }

}  // namespace

class VoiceFaultTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ClearProgramFolder();
    QFile::remove(ProgramFile(QStringLiteral("virelo-voice-host")));
    QVERIFY(QFile::copy(QStringLiteral(VIRELO_PROGRAM_FOLDER "/virelo-voice-host"), ProgramFile(QStringLiteral("virelo-voice-host"))));
    QVERIFY(QDir().mkpath(ProgramFile(QStringLiteral("model"))));
    WriteProgramFile(QStringLiteral("config.json"), R"({"gazeEnabled": false, "voiceEnabled": true, "voiceModel": "model",
                                                        "voiceDllPath": ")" VIRELO_STANDIN_LIBRARY R"("})");
    setenv("VIRELO_STANDIN_FOLDER", standin_.path().c_str(), 1);
  }

  // A find-word that never returns holds up nothing of the panel's: the window is there while
  // the helper still hangs, before its deadline.
  void theWindowComesUpWhileTheLibraryHangsInFindWord() {
    QFile(QString::fromStdString(standin_.path() + "/hang-find_word")).open(QIODevice::WriteOnly);
    const QString log = QString::fromStdString(standin_.path() + "/calls.log");
    QString card;
    bool hanging = false;
    // The phrases come once the files are read aside, and the card shows them at its next refresh.
    const auto cardShowsThePhrases = [] {
      return VoiceCard().endsWith(QStringLiteral("· %1 fraz").arg(OverlayVoicePhraseCount()));
    };
    const int exitCode = RunPanel({{[&] {
                                      return ShownMainWindow() && ReadBytes(log).contains("hang in find_word") &&
                                             test::EngineReadItsFiles() && cardShowsThePhrases();
                                    },
                                    [&] {
                                      card = VoiceCard();
                                      hanging = HelperAlive(ReadBytes(log));
                                      QuitFromTray();
                                    }}});
    QCOMPARE(exitCode, 0);
    QVERIFY(hanging);
    QCOMPARE(card, QStringLiteral("ładowanie modelu… · %1 fraz").arg(OverlayVoicePhraseCount()));
  }

  void aLibraryThatCrashesOnEveryLoadEndsInALibraryFault() {
    QFile(QString::fromStdString(standin_.path() + "/crash-model_new")).open(QIODevice::WriteOnly);
    QString card;
    const int exitCode = RunPanel({{[&] { return ShownMainWindow() && VoiceCard().startsWith(u"błąd"); },
                                    [&] {
                                      card = VoiceCard();
                                      QuitFromTray();
                                    }}});
    QCOMPARE(exitCode, 0);
    QCOMPARE(card, QStringLiteral("błąd biblioteki rozpoznawania mowy · %1 fraz").arg(OverlayVoicePhraseCount()));
  }

 private:
  TempFolder standin_;
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::VoiceFaultTest)
#include "voice_fault_test.moc"
