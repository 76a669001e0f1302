/*
 * Drives the check box for starting at login in a main window and compares it with the autostart
 * entry on disk. Each test begins with no autostart folder, shows the page with the box, clicks it
 * and then looks at both the box and the file system. For the failures, a file or a folder is put
 * in the way before the window is made, and a timer answers the message box that the click brings
 * up.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include "panel/main_window.h"
#include "panel/update_checker.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"

namespace virelo {

using namespace test;

namespace {

// XDG_CONFIG_HOME has to be set: left empty, the path becomes /autostart, and init() deletes what
// it names.
QString AutostartFolder() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart"); }
QString EntryPath() { return AutostartFolder() + QStringLiteral("/virelo.desktop"); }

// Where a person clicks a check box: on its square.
void Click(QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  QTest::mouseClick(box, Qt::LeftButton, {},
                    box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the message boxes that come up while it lives, keeping their texts.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    // A modal message box runs its own event loop inside the click that raised it, so the answer
    // has to come from something like this timer. The text is taken before the button closes the
    // box.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QMessageBox* box : VisibleMessageBoxes()) {
        texts << box->text();
        box->button(QMessageBox::Ok)->click();
      }
    });
    timer_.start(20);
  }
  QStringList texts;

 private:
  QTimer timer_;
};

}  // namespace

class AutostartTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ClearProgramFolder();
    // Both removals are needed: a test may leave a folder here or, after the first failure row, a
    // plain file, and each call deals with one kind.
    QDir(AutostartFolder()).removeRecursively();
    QFile::remove(AutostartFolder());
  }

  void theCheckBoxWritesAndRemovesTheLoginEntry() {
    MainWindow window(updates_);
    QCheckBox* atLogin = ShowAtLoginBox(window);
    QVERIFY(!atLogin->isChecked());

    Click(atLogin);
    QVERIFY(atLogin->isChecked());
    const QByteArray entry = ReadAll(EntryPath());
    QVERIFY(entry.startsWith("[Desktop Entry]\n"));
    QVERIFY(entry.contains("\nName=Virelo\n"));
    // The window lives in the test's own process, so the path is that of the test program.
    QVERIFY(entry.contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"));
    // Hidden names count too, so a temporary file left behind would fail this.
    QCOMPARE(QDir(AutostartFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("virelo.desktop")});
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(AutostartFolder()).permissions() & others, QFile::Permissions());
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {EntryPath()});
    QVERIFY(validate.waitForFinished(20000));
    QCOMPARE(validate.exitCode(), 0);
    QCOMPARE(validate.readAllStandardOutput() + validate.readAllStandardError(), QByteArray());

    // The next start shows the entry as it is on disk.
    MainWindow later(updates_);
    QVERIFY(ShowAtLoginBox(later)->isChecked());

    Click(atLogin);
    QVERIFY(!atLogin->isChecked());
    QVERIFY(!QFile::exists(EntryPath()));
  }

  void aFailureIsShownAndTheBoxKeepsTheTruth_data() {
    QTest::addColumn<bool>("enable");
    QTest::addColumn<QString>("message");
    QTest::newRow("the autostart folder is a file") << true
                                                    << "Nie udało się włączyć uruchamiania przy logowaniu.";
    QTest::newRow("the entry is a folder with files") << false
                                                      << "Nie udało się wyłączyć uruchamiania przy logowaniu.";
  }

  void aFailureIsShownAndTheBoxKeepsTheTruth() {
    QFETCH(bool, enable);
    QFETCH(QString, message);
    if (enable) {
      WriteFile(AutostartFolder(), "not a folder");
    } else {
      // A folder that is not empty stands where the entry belongs. It makes the box start checked,
      // and removing it as a file fails.
      QVERIFY(QDir().mkpath(EntryPath()));
      WriteFile(EntryPath() + QStringLiteral("/inside"), "keeps the folder");
    }
    MainWindow window(updates_);
    QCheckBox* atLogin = ShowAtLoginBox(window);
    QCOMPARE(atLogin->isChecked(), !enable);

    BoxAnswerer answerer;
    Click(atLogin);
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.first().startsWith(message + u'\n' + AutostartFolder()), qPrintable(answerer.texts.first()));
    // The click must not stick: when enabling fails, the box that began unchecked has to end
    // unchecked.
    QCOMPARE(atLogin->isChecked(), !enable);
  }

 private:
  static void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // QVERIFY leaves only this function; the caller runs on, with the test marked as failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QCheckBox* ShowAtLoginBox(MainWindow& window) {
    window.show();
    Sidebar(&window)->setCurrentRow(4);
    if (!QTest::qWaitForWindowExposed(&window)) return nullptr;
    return qobject_cast<QCheckBox*>(ButtonWithText(&window, QStringLiteral("Uruchamiaj przy logowaniu")));
  }

  UpdateChecker updates_;
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::AutostartTest)
#include "autostart_test.moc"
