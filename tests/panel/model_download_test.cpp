#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QUrl>
#include <optional>

#include "engine/core/control_api.h"
#include "panel/model_archive.h"
#include "panel/model_download.h"
#include "panel/model_download_card.h"
#include "panel/voice_page.h"
#include "tests/panel/feed_server.h"
#include "tests/panel/file_size_limit.h"
#include "tests/panel/model_archives.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/sound_server.h"
#include "tests/support/temp_folder.h"

namespace virelo {

using namespace test;

namespace {

const QString kModel = QStringLiteral("vosk-model-small-pl-0.22");
const QString kDownloadText = QStringLiteral("Pobierz model języka polskiego");
// The status while the model folder is missing names the folder it looked in.
const QString kNoModel = QStringLiteral("brak modelu języka w ");

// How the test's server answers.
enum class Answer { Archive, NotFound, CutShort, Announces300MB, Sends201MB, Closed };

// Every name in the configuration folder (the test program's own) below it, with each file's size.
QStringList FolderContents() {
  QStringList contents;
  const QString root = ProgramFile(QString());
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo entry = it.nextFileInfo();
    contents << entry.filePath().mid(root.size()) +
                    (entry.isFile() ? QStringLiteral(" %1").arg(entry.size()) : QString());
  }
  contents.sort();
  return contents;
}

ModelDownloadCard* Card(QWidget* page) { return page->findChild<ModelDownloadCard*>(); }

// What the card says came of the download, once it says it.
QString Outcome(QWidget* page) {
  for (QLabel* label : Card(page)->findChildren<QLabel*>()) {
    const QString role = label->property("role").toString();
    if (label->isVisible() && (role == u"warning" || role == u"ok")) return label->text();
  }
  return QString();
}

// The bytes and percent beside the progress bar.
QString ProgressText(QWidget* page) {
  for (QLabel* label : Card(page)->findChildren<QLabel*>()) {
    if (label->isVisible() && label->property("role").toString() == u"value") return label->text();
  }
  return QString();
}

QString StatusText(QWidget* page) {
  QLabel* status = CardValue(page, QStringLiteral("Rozpoznawanie mowy (Vosk, offline)"));
  return status ? status->text() : QString();
}

void Click(QAbstractButton* button) {
  QVERIFY(button && button->isVisible());
  QTest::mouseClick(button, Qt::LeftButton);
}

void ShowPage(QWidget* page) {
  page->show();
  if (!QTest::qWaitForWindowExposed(page)) qFatal("the page did not show");
}

void WriteConfig(const FeedServer& server, const QByteArray& more = QByteArray()) {
  WriteProgramFile(QStringLiteral("config.json"),
                   "{\"voiceModelUrl\": \"" + server.address().toUtf8() + "\"" + more + "}");
}

QByteArray Random(int size) {
  QByteArray bytes(size, '\0');
  QRandomGenerator rng(7);
  for (char& c : bytes) c = static_cast<char>(rng.bounded(256));
  return bytes;
}

std::vector<ArchiveEntry> With(std::vector<ArchiveEntry> entries, ArchiveEntry more) {
  entries.push_back(std::move(more));
  return entries;
}

}  // namespace

class ModelDownloadTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ClearProgramFolder();
    QDir(ProgramFile(kModel)).removeRecursively();
    QFile::remove(ProgramFile(QStringLiteral("virelo-voice-host")));
  }

  void aGoodArchiveBecomesTheModelAndTheVoiceStatusChanges() {
    using Kind = ArchiveEntry::Kind;
    FeedServer server;
    // Installed under the model's name, whatever the archive's folder is called.
    server.answer(200, MakeZip(ModelEntries("model-z-archiwum")));
    TempFolder sound;
    SoundServer microphone(sound.path());
    ScopedEnvironment pulse("PULSE_SERVER", microphone.address());
    WriteConfig(server, ", \"voiceDllPath\": \"" VIRELO_STANDIN_LIBRARY "\"");
    QVERIFY(QFile::link(QStringLiteral(VIRELO_PROGRAM_FOLDER "/virelo-voice-host"),
                        ProgramFile(QStringLiteral("virelo-voice-host"))));
    QVERIFY(test::StartEngineAndReadItsFiles());
    VoicePage page({});
    ShowPage(&page);
    QTRY_VERIFY_WITH_TIMEOUT(StatusText(&page).startsWith(kNoModel), 10000);
    const QStringList before = FolderContents();

    Click(ButtonWithText(&page, kDownloadText));
    QTRY_VERIFY_WITH_TIMEOUT(!Outcome(&page).isEmpty(), 10000);
    QCOMPARE(Outcome(&page), QStringLiteral("Model zainstalowany: ") + ProgramFile(kModel));
    for (const ArchiveEntry& entry : ModelEntries("model-z-archiwum")) {
      if (entry.kind != Kind::File) continue;
      QFile file(ProgramFile(kModel) + QString::fromStdString(entry.path.substr(entry.path.find('/'))));
      QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
      QCOMPARE(file.readAll(), entry.data);
    }
    QStringList after = FolderContents();
    after.removeIf([](const QString& name) { return name.startsWith(kModel); });
    QCOMPARE(after, before);
    QTRY_VERIFY_WITH_TIMEOUT(StatusText(&page).startsWith(QStringLiteral("aktywny")), 10000);
    QVERIFY(!ButtonWithText(&page, kDownloadText)->isVisible());
    OverlayEngineStop();
  }

  void aDownloadThatFailsLeavesTheFolderAsItWas_data() {
    using Kind = ArchiveEntry::Kind;
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<qint64>("fileSizeLimit");
    QTest::addColumn<QString>("message");
    const auto model = ModelEntries("m");
    const QByteArray good = MakeZip(model);
    const auto row = [](const char* name, Answer answer, const QByteArray& archive, const char* message,
                        qint64 limit = 0) {
      QTest::newRow(name) << static_cast<int>(answer) << archive << limit << QString::fromUtf8(message);
    };
    row("traversal", Answer::Archive, MakeTarGz(With(model, {"m/../../uciekinier", Kind::File, "x", {}})),
        "Archiwum modelu ma niedozwolony wpis „m/../../uciekinier” — nic nie zostało zapisane.");
    row("absolute path", Answer::Archive, MakeTarGz(With(model, {"/tmp/uciekinier", Kind::File, "x", {}})),
        "Archiwum modelu ma niedozwolony wpis „/tmp/uciekinier” — nic nie zostało zapisane.");
    row("symbolic link", Answer::Archive, MakeZip(With(model, {"m/graph/link", Kind::SymbolicLink, {}, "/etc"})),
        "Archiwum modelu ma niedozwolony wpis „m/graph/link” — nic nie zostało zapisane.");
    row("hard link", Answer::Archive, MakeTarGz(With(model, {"m/am/twardy", Kind::HardLink, {}, "m/README"})),
        "Archiwum modelu ma niedozwolony wpis „m/am/twardy” — nic nie zostało zapisane.");
    row("device", Answer::Archive, MakeTarGz(With(model, {"m/null", Kind::Device, {}, {}})),
        "Archiwum modelu ma niedozwolony wpis „m/null” — nic nie zostało zapisane.");
    row("oversized entry", Answer::Archive, MakeTarAnnouncing("m/am/final.mdl", 300'000'000),
        "Model po rozpakowaniu byłby za duży (ponad 200 MB) — nic nie zostało zapisane.");
    row("no model inside", Answer::Archive,
        MakeZip({{"m/am/final.mdl", Kind::File, "x", {}}, {"m/conf/model.conf", Kind::File, "y", {}}}),
        "Pobrany plik nie jest modelem mowy (brak folderów am, conf i graph).");
    row("no archive", Answer::Archive, "<html><body>Nie ma takiej strony</body></html>",
        "Pobrany plik nie jest archiwum modelu mowy");
    row("refused", Answer::NotFound, good, "Serwer odmówił wydania modelu (HTTP 404).");
    row("announces 300 MB", Answer::Announces300MB, good,
        "Plik modelu jest za duży (ponad 200 MB) — pobieranie przerwane.");
    row("sends 201 MB without a length", Answer::Sends201MB, good,
        "Plik modelu jest za duży (ponad 200 MB) — pobieranie przerwane.");
    row("cut short", Answer::CutShort, good, "Połączenie zerwało się przed końcem pliku modelu.");
    row("no network", Answer::Closed, good, "Brak połączenia z serwerem modelu");
    const QByteArray large = MakeZip(With(model, {"m/am/duzy", Kind::File, Random(300'000), {}}));
    row("disk full while downloading", Answer::Archive, large, "Brak miejsca na dysku w ", 100'000);
    const QByteArray expands = MakeZip(With(model, {"m/graph/Gr.fst", Kind::File, QByteArray(2'000'000, '\0'), {}}));
    row("disk full while unpacking", Answer::Archive, expands, "Brak miejsca na dysku w ", 1'000'000);
  }

  void aDownloadThatFailsLeavesTheFolderAsItWas() {
    QFETCH(int, answer);
    QFETCH(QByteArray, archive);
    QFETCH(qint64, fileSizeLimit);
    QFETCH(QString, message);
    FeedServer server;
    switch (static_cast<Answer>(answer)) {
      case Answer::Archive:
        server.answer(200, archive);
        break;
      case Answer::NotFound:
        server.answer(404, "<html>404</html>");
        break;
      case Answer::CutShort:
        server.answerCut(archive.left(archive.size() / 2), archive.size());
        break;
      case Answer::Announces300MB:
        server.answerStreaming(archive, 300'000'000, true);
        break;
      case Answer::Sends201MB:
        server.answerStreaming(archive, 201'000'000, false);
        break;
      case Answer::Closed:
        server.close();
        break;
    }
    WriteConfig(server);
    VoicePage page({});
    ShowPage(&page);
    const QStringList before = FolderContents();
    std::optional<FileSizeLimit> limit;
    if (fileSizeLimit > 0) limit.emplace(fileSizeLimit);
    Click(ButtonWithText(&page, kDownloadText));
    QTRY_VERIFY_WITH_TIMEOUT(!Outcome(&page).isEmpty(), 10000);
    limit.reset();
    QVERIFY2(Outcome(&page).startsWith(message), qPrintable(Outcome(&page)));
    QCOMPARE(Card(&page)->findChildren<QLabel*>().last()->property("role").toString(), QStringLiteral("warning"));
    QCOMPARE(FolderContents(), before);
    // Another try is offered.
    QVERIFY(ButtonWithText(&page, kDownloadText)->isVisible());
    QVERIFY(!ButtonWithText(&page, QStringLiteral("Anuluj"))->isVisible());
    QTRY_COMPARE(server.openConnections(), 0);
  }

  void aDownloadCancelledMidwayLeavesTheFolderAsItWas() {
    FeedServer server;
    server.answerSlowly(MakeZip(ModelEntries("m")), std::chrono::milliseconds(2));
    WriteConfig(server);
    VoicePage page({});
    ShowPage(&page);
    const QStringList before = FolderContents();
    Click(ButtonWithText(&page, kDownloadText));
    auto* progress = Card(&page)->findChild<QProgressBar*>();
    QTRY_VERIFY(progress->isVisible() && progress->maximum() == 100);
    QTRY_VERIFY(
        QRegularExpression(QStringLiteral("^0,0 MB z 0,0 MB \\(\\d+%\\)$")).match(ProgressText(&page)).hasMatch());
    // Some of the archive has come.
    QTRY_VERIFY(FolderContents().filter(QStringLiteral("/archive ")).filter(QRegularExpression(" [1-9]")).size() == 1);
    Click(ButtonWithText(&page, QStringLiteral("Anuluj")));
    QTRY_VERIFY(!Outcome(&page).isEmpty());
    QCOMPARE(Outcome(&page), QStringLiteral("Pobieranie anulowane — nic nie zostało zapisane."));
    QCOMPARE(FolderContents(), before);
    QVERIFY(!progress->isVisible());
    QTRY_COMPARE(server.openConnections(), 0);
  }

  // For a machine whose network has no way out: a copy of the archive on a disk or a share.
  void anArchiveFromAFileAddressInstallsTooAndAnAddressOfNothingIsNamed() {
    TempFolder copies;
    QFile copy(QString::fromStdString(copies.path()) + QStringLiteral("/model.tar.gz"));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(MakeTarGz(ModelEntries("m")));
    copy.close();
    WriteProgramFile(QStringLiteral("config.json"), R"({"voiceModelUrl": "gopher:\\x y"})");
    VoicePage page({});
    ShowPage(&page);
    Click(ButtonWithText(&page, kDownloadText));
    QCOMPARE(Outcome(&page),
             QStringLiteral("Adres modelu (voiceModelUrl w config.json) nie jest poprawnym adresem: gopher:\\x y"));
    WriteProgramFile(QStringLiteral("config.json"),
                     "{\"voiceModelUrl\": \"" + QUrl::fromLocalFile(copy.fileName()).toEncoded() + "\"}");
    Click(ButtonWithText(&page, kDownloadText));
    QTRY_VERIFY(Outcome(&page).startsWith(QStringLiteral("Model zainstalowany: ")));
    QVERIFY(QFileInfo(ProgramFile(kModel + QStringLiteral("/graph/HCLr.fst"))).isFile());
  }

  void whatADownloadCutOffByACrashLeftGoesWithTheNextStart() {
    WriteProgramFile(QStringLiteral(".virelo-model-download-Ab12Cd/archive"), "PK");
    WriteProgramFile(QStringLiteral(".virelo-model-download-Ab12Cd/unpacked/m/am/final.mdl"), "m");
    WriteProgramFile(QStringLiteral(".virelo-model-downloads-of-mine/notes.txt"), "moje");
    WriteProgramFile(QStringLiteral("config.json"), "{}");
    VoicePage page({});
    QVERIFY(!QFileInfo::exists(ProgramFile(QStringLiteral(".virelo-model-download-Ab12Cd"))));
    QVERIFY(QFileInfo::exists(ProgramFile(QStringLiteral(".virelo-model-downloads-of-mine/notes.txt"))));
    QDir(ProgramFile(QStringLiteral(".virelo-model-downloads-of-mine"))).removeRecursively();
  }

  // The unpacking thread's own checks, which a download seldom lets a test reach in time.
  void unpackingStopsAtACancelAndAtTheCap() {
    TempFolder work;
    const std::string archive = work.path() + "/archive";
    QFile file(QString::fromStdString(archive));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(MakeZip(ModelEntries("m")));
    file.close();
    const struct {
      bool cancel;
      uint64_t cap;
      UnpackResult::Outcome outcome;
    } cases[] = {
        {false, ModelDownload::kCapBytes, UnpackResult::Outcome::Unpacked},
        {true, ModelDownload::kCapBytes, UnpackResult::Outcome::Cancelled},
        // The files' 70 000 bytes together pass it, though each alone does not.
        {false, 50'000, UnpackResult::Outcome::TooLarge},
    };
    for (const auto& [cancel, cap, outcome] : cases) {
      const std::string folder = work.path() + "/unpacked";
      QDir(QString::fromStdString(folder)).removeRecursively();
      QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
      const std::atomic<bool> stop{cancel};
      QCOMPARE(static_cast<int>(UnpackArchive(archive, folder, cap, stop).outcome), static_cast<int>(outcome));
    }
  }

  void aModelNamedByAFullPathOrAlreadyThereGetsNoDownload() {
    WriteProgramFile(QStringLiteral("config.json"), R"({"voiceModel": "/home/ala/modele/pl"})");
    {
      VoicePage page({});
      ShowPage(&page);
      QVERIFY(!Card(&page)->isVisible());
    }
    WriteProgramFile(QStringLiteral("config.json"), "{}");
    QVERIFY(QDir().mkpath(ProgramFile(kModel)));
    VoicePage page({});
    ShowPage(&page);
    QVERIFY(!Card(&page)->isVisible());
  }
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::ModelDownloadTest)
#include "model_download_test.moc"
