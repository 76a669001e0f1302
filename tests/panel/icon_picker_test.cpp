/*
 * Checks the icon picker dialog against real files on disk. A test fills the icons folder, builds
 * the dialog on that path and compares the rows it lists, the icon it reports as chosen or the
 * result of exec() with fixed expectations. The folder has to be filled first, because the rows
 * are read right after construction. Items() turns the list widget into plain values, so one
 * comparison covers labels, stored paths, pictures and order together.
 */
#include <sys/stat.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "panel/editor/icon_picker_dialog.h"
#include "tests/panel/panel_test_main.h"
#include "tests/support/image_bombs.h"

namespace virelo {

namespace {

// A failed QVERIFY records the failure and returns from this helper alone; the test that called it
// carries on.
void WritePng(const QString& path) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QVERIFY(image.save(path, "PNG"));
}

// The file is flushed and closed when the QFile goes out of scope, so the bytes are on disk before
// a dialog looks at them.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The list belongs to the dialog, so the pointer must not be kept beyond the dialog's life.
QListWidget* ListOf(IconPickerDialog& dialog) { return dialog.findChild<QListWidget*>(); }

// A copy of what one row shows and stores. The defaulted comparison lets QCOMPARE check a complete
// QList of these, order included.
struct Shown {
  QString text;
  QString stored;
  bool picture;
  bool operator==(const Shown&) const = default;
};

QList<Shown> Items(IconPickerDialog& dialog) {
  QList<Shown> items;
  QListWidget* list = ListOf(dialog);
  for (int i = 0; i < list->count(); ++i) {
    const QListWidgetItem* item = list->item(i);
    // An absent stored value becomes a null QString, which compares equal to an empty one, so the
    // "(bez ikony)" row may hold either.
    items.append({item->text(), item->data(Qt::UserRole).toString(), !item->icon().isNull()});
  }
  return items;
}

}  // namespace

// Qt Test runs the private slots as tests, except init(), which it calls before each of them. The
// class is defined in a .cpp file, so the moc output is included at the end.
class IconPickerTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(folder_.isValid());
    icons_ = folder_.path() + QStringLiteral("/icons");
    QVERIFY(QDir().mkpath(icons_));
  }

  void theDialogIsAnIconGrid() {
    IconPickerDialog dialog(icons_);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Wybierz ikonę"));
    QCOMPARE(dialog.size(), QSize(520, 420));
    QListWidget* list = ListOf(dialog);
    QCOMPARE(list->viewMode(), QListView::IconMode);
    QCOMPARE(list->iconSize(), QSize(48, 48));
    QCOMPARE(list->gridSize(), QSize(86, 78));
    QCOMPARE(list->resizeMode(), QListView::Adjust);
    QCOMPARE(list->movement(), QListView::Static);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  }

  // Plain character order puts capitals first: B (66) and Z (90) come before a (97). The label
  // ends at the first dot, so arrow.left.png shows as "arrow" while its stored path stays
  // complete. Z.PNG shows that the ending is matched without regard to case, and broken.png that
  // an unreadable picture keeps its row but has no icon.
  void noIconComesFirstThenThePicturesInPlainCharacterOrder() {
    for (const char* name : {"c.png", "a.png", "B.png", "arrow.left.png", "Z.PNG"})
      WritePng(icons_ + '/' + name);
    WriteBytes(icons_ + QStringLiteral("/broken.png"), "not a picture");
    WriteBytes(icons_ + QStringLiteral("/notes.txt"), "not an icon");
    // A folder with a picture's name must be left out, so the ending alone cannot decide what is
    // listed.
    QVERIFY(QDir().mkpath(icons_ + QStringLiteral("/folder.png")));
    IconPickerDialog dialog(icons_);
    const QList<Shown> expected = {
        {QStringLiteral("(bez ikony)"), QString(), false},
        {QStringLiteral("B"), QStringLiteral("icons/B.png"), true},
        {QStringLiteral("Z"), QStringLiteral("icons/Z.PNG"), true},
        {QStringLiteral("a"), QStringLiteral("icons/a.png"), true},
        {QStringLiteral("arrow"), QStringLiteral("icons/arrow.left.png"), true},
        {QStringLiteral("broken"), QStringLiteral("icons/broken.png"), false},
        {QStringLiteral("c"), QStringLiteral("icons/c.png"), true},
    };
    QCOMPARE(Items(dialog), expected);
  }

  void filesThatAreNoSmallPicturesShowNone() {
    WritePng(icons_ + QStringLiteral("/ok.png"));
    // Opening a FIFO for reading blocks until somebody opens it for writing, so a dialog that
    // tried would hang here.
    QVERIFY(mkfifo(QFile::encodeName(icons_ + QStringLiteral("/fifo.png")).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), icons_ + QStringLiteral("/zero.png")));
    // At four bytes a pixel, 60000 by 60000 would take 14.4 GB once decoded, so the size has to be
    // judged before decoding.
    const std::string bomb = test::PngHeader(60000, 60000);
    WriteBytes(icons_ + QStringLiteral("/bomb.png"), QByteArray(bomb.data(), static_cast<qsizetype>(bomb.size())));
    // This has just 4097 pixels in total, so a limit on the area would let it pass; the length of
    // one side has to count.
    const std::string wide = test::PngImage(4097, 1);
    WriteBytes(icons_ + QStringLiteral("/wide.png"), QByteArray(wide.data(), static_cast<qsizetype>(wide.size())));
    QElapsedTimer clock;
    clock.start();
    IconPickerDialog dialog(icons_);
    // A read that never ended would not get this far; the limit catches one that ends far too
    // late.
    QVERIFY(clock.elapsed() < 10000);
    // A FIFO is not offered; a link to a device and pictures too large to be icons are offered
    // without a picture.
    const QList<Shown> expected = {
        {QStringLiteral("(bez ikony)"), QString(), false},
        {QStringLiteral("bomb"), QStringLiteral("icons/bomb.png"), false},
        {QStringLiteral("ok"), QStringLiteral("icons/ok.png"), true},
        {QStringLiteral("wide"), QStringLiteral("icons/wide.png"), false},
        {QStringLiteral("zero"), QStringLiteral("icons/zero.png"), false},
    };
    QCOMPARE(Items(dialog), expected);
  }

  void aMissingFolderOffersOnlyNoIcon() {
    IconPickerDialog dialog(folder_.path() + QStringLiteral("/nothing-here"));
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE(Items(dialog), (QList<Shown>{{QStringLiteral("(bez ikony)"), QString(), false}}));
  }

  void theChoiceIsTheCurrentItemsStoredText() {
    WritePng(icons_ + QStringLiteral("/a.png"));
    WritePng(icons_ + QStringLiteral("/c.png"));
    IconPickerDialog dialog(icons_);
    QCOMPARE(dialog.chosenIcon(), QString());
    // Row 0 is "(bez ikony)", so a.png is row 1 and c.png row 2.
    ListOf(dialog)->setCurrentRow(2);
    QCOMPARE(dialog.chosenIcon(), QStringLiteral("icons/c.png"));
    ListOf(dialog)->setCurrentRow(0);
    QCOMPARE(dialog.chosenIcon(), QString());
  }

  void okAcceptsCancelRejectsAndADoubleClickAccepts() {
    WritePng(icons_ + QStringLiteral("/a.png"));
    {
      IconPickerDialog dialog(icons_);
      // exec() blocks, so the click is queued beforehand and runs once the dialog's own event loop
      // has started.
      QTimer::singleShot(0, &dialog, [&] {
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
      });
      QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
    {
      IconPickerDialog dialog(icons_);
      QTimer::singleShot(0, &dialog, [&] {
        ListOf(dialog)->setCurrentRow(1);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      });
      QCOMPARE(dialog.exec(), int(QDialog::Accepted));
      QCOMPARE(dialog.chosenIcon(), QStringLiteral("icons/a.png"));
    }
    {
      IconPickerDialog dialog(icons_);
      QTimer::singleShot(0, &dialog, [&] {
        QListWidget* list = ListOf(dialog);
        list->setCurrentRow(1);
        // The signal is emitted directly, without mouse events. Those would have moved the current
        // row, so the line above does it instead.
        emit list->itemDoubleClicked(list->item(1));
      });
      // If the double click did not accept, this ends exec() with Rejected and the test fails
      // instead of hanging.
      QTimer::singleShot(10000, &dialog, &QDialog::reject);
      QCOMPARE(dialog.exec(), int(QDialog::Accepted));
      QCOMPARE(dialog.chosenIcon(), QStringLiteral("icons/a.png"));
    }
  }

 private:
  QTemporaryDir folder_;
  QString icons_;
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::IconPickerTest)
#include "icon_picker_test.moc"
