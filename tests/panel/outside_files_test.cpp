// Files beside the program and in the user's folders that are not what they seem: the panel
// starts at once, in bounded memory, with the fallback of a file that cannot be read.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <functional>

#include "panel/main_window.h"
#include "tests/panel/panel_run.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"
#include "tests/support/image_bombs.h"

namespace virelo {
// Puts something that is no readable file of its kind at path.
using Maker = std::function<void(const QString& path)>;
}  // namespace virelo

namespace virelo {

using namespace test;

namespace {

constexpr qint64 kFewSecondsMs = 10000;
constexpr long kGrowthKilobytes = 200 * 1024;

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

QByteArray Bytes(const std::string& bytes) { return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())); }

void MakeParent(const QString& path) { QDir().mkpath(QFileInfo(path).path()); }

Maker Fifo() {
  return [](const QString& path) {
    MakeParent(path);
    QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
  };
}

Maker LinkTo(const QString& target) {
  return [target](const QString& path) {
    MakeParent(path);
    QVERIFY(QFile::link(target, path));
  };
}

Maker Folder() {
  return [](const QString& path) { QVERIFY(QDir().mkpath(path)); };
}

// A file of size bytes, mostly a hole, that begins with head.
Maker Sized(const QByteArray& head, qint64 size) {
  return [head, size](const QString& path) {
    MakeParent(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(head);
    QVERIFY(file.resize(size));
  };
}

Maker Holding(const QByteArray& bytes) { return Sized(bytes, bytes.size()); }

QString SettingsFile() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Virelo/UI.conf"); }

QString CheckedTheme() {
  for (QRadioButton* radio : ShownMainWindow()->findChildren<QRadioButton*>()) {
    if (radio->isChecked()) return radio->text();
  }
  return {};
}

}  // namespace

class OutsideFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ClearProgramFolder(); }

  void filesThatCannotBeReadGiveTheirFallbacks_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<Maker>("make");
    const QString sheet = ProgramFile(QStringLiteral("themes/fluent.qss"));
    const QString icon = ProgramFile(QStringLiteral("virelo.ico"));
    QTest::newRow("style sheet: a FIFO") << sheet << Fifo();
    QTest::newRow("style sheet: a link to /dev/zero") << sheet << LinkTo(QStringLiteral("/dev/zero"));
    QTest::newRow("style sheet: a folder") << sheet << Folder();
    QTest::newRow("style sheet: past 16 MB") << sheet << Sized("#Card { border: 1px solid red; }", 16 * 1024 * 1024 + 1);
    QTest::newRow("window icon: a FIFO") << icon << Fifo();
    QTest::newRow("window icon: a link to /dev/zero") << icon << LinkTo(QStringLiteral("/dev/zero"));
    QTest::newRow("window icon: past 64 MB") << icon << Sized(Bytes(PngImage(16, 16)), 64 * 1024 * 1024 + 1);
    QTest::newRow("window icon: a PNG of 60000 x 60000") << icon << Holding(Bytes(PngHeader(60000, 60000)));
    QTest::newRow("window icon: a PNG of 4097 x 1") << icon << Holding(Bytes(PngImage(4097, 1)));
    QTest::newRow("settings: a FIFO") << SettingsFile() << Fifo();
    QTest::newRow("settings: a link to /dev/zero") << SettingsFile() << LinkTo(QStringLiteral("/dev/zero"));
  }
  void filesThatCannotBeReadGiveTheirFallbacks() {
    QFETCH(QString, path);
    QFETCH(Maker, make);
    const QByteArray sheet = "#Card { border: 1px solid #185FA5; }";
    WriteProgramFile(QStringLiteral("themes/fluent.qss"), sheet);
    WriteProgramFile(QStringLiteral("virelo.ico"), SourceFile(QStringLiteral("data/virelo.ico")));
    QFile::remove(path);
    make(path);
    const long peakBefore = PeakKilobytes();
    QElapsedTimer clock;
    clock.start();
    QString shownSheet, checked;
    bool iconShown = false;
    const int exitCode = RunPanel({{ShownMainWindow, [&] {
                                      shownSheet = qApp->styleSheet();
                                      iconShown = !QApplication::windowIcon().isNull();
                                      checked = CheckedTheme();
                                      // Choosing a theme writes the settings, unless they cannot be.
                                      for (QRadioButton* radio : ShownMainWindow()->findChildren<QRadioButton*>()) {
                                        if (radio->text() == u"Pro studio (grafit)") radio->click();
                                      }
                                      QuitFromTray();
                                    }}});
    QCOMPARE(exitCode, 0);
    QVERIFY2(clock.elapsed() < kFewSecondsMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(PeakKilobytes() - peakBefore < kGrowthKilobytes);
    // Only the file that cannot be read falls back: no style sheet, no window icon, the default
    // theme with nothing written.
    QCOMPARE(shownSheet, path.endsWith(u".qss") ? QString() : QString::fromUtf8(sheet));
    QCOMPARE(iconShown, !path.endsWith(u".ico"));
    QCOMPARE(checked, QStringLiteral("Fluent (jasny)"));
    const QFileInfo settings(SettingsFile());
    if (path == SettingsFile()) {
      QVERIFY(settings.isSymLink() || !settings.isFile());
    } else {
      QVERIFY(QFile(SettingsFile()).open(QIODevice::ReadOnly));
      QVERIFY(QSettings(SettingsFile(), QSettings::IniFormat).value("theme").toString() == u"pro");
      QFile::remove(SettingsFile());
    }
  }
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::OutsideFilesTest)
#include "outside_files_test.moc"
