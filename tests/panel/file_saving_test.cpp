// Saving a settings or wheels file where the disk is full or the file is reached through links.
#include <sched.h>
#include <sys/mount.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "panel/file_saving.h"
#include "tests/panel/editor_support.h"
#include "tests/panel/panel_test_main.h"

namespace virelo {

using test::ReadBytes;
using test::WriteBytes;

class FileSavingTest : public QObject {
  Q_OBJECT

 private slots:
  void aFullDiskIsNamedAndTheOldFileStays() {
    // A tiny disk of its own, seen only by this test's process.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder_.path().toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0) {
      QSKIP("a disk of its own needs a mount namespace");
    }
    const auto unmount = qScopeGuard([this] { umount2(folder_.path().toLocal8Bit().constData(), MNT_DETACH); });
    const QString path = folder_.filePath(QStringLiteral("config.json"));
    WriteBytes(path, "{\"old\": true}");
    QString reason;
    QVERIFY(!saveFileWhole(path, QByteArray(1024 * 1024, ' '), &reason));
    QCOMPARE(reason, QStringLiteral("brak miejsca na dysku"));
    QCOMPARE(ReadBytes(path), QByteArray("{\"old\": true}"));
    QCOMPARE(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config.json")});
  }

  void aRelativeLinkInALinkedFolderIsSavedThrough() {
    // The configuration folder is a link, and config.json in it a relative link to a shared copy.
    QVERIFY(QDir(folder_.path()).mkpath(QStringLiteral("real/virelo")));
    QVERIFY(QDir(folder_.path()).mkpath(QStringLiteral("real/shared")));
    WriteBytes(folder_.filePath(QStringLiteral("real/shared/config.json")), "{}");
    QVERIFY(QFile::link(QStringLiteral("../shared/config.json"), folder_.filePath(QStringLiteral("real/virelo/config.json"))));
    QVERIFY(QFile::link(folder_.filePath(QStringLiteral("real/virelo")), folder_.filePath(QStringLiteral("linked"))));
    const QString path = folder_.filePath(QStringLiteral("linked/config.json"));
    QString reason;
    QVERIFY2(saveFileWhole(path, "{\"new\": true}", &reason), qPrintable(reason));
    QCOMPARE(ReadBytes(folder_.filePath(QStringLiteral("real/shared/config.json"))), QByteArray("{\"new\": true}"));
    QVERIFY(QFileInfo(folder_.filePath(QStringLiteral("real/virelo/config.json"))).isSymLink());
    // A file not there yet goes into the real folder.
    QVERIFY(saveFileWhole(folder_.filePath(QStringLiteral("linked/voice.json")), "{}", &reason));
    QCOMPARE(ReadBytes(folder_.filePath(QStringLiteral("real/virelo/voice.json"))), QByteArray("{}"));
  }

 private:
  QTemporaryDir folder_;
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::FileSavingTest)
#include "file_saving_test.moc"
