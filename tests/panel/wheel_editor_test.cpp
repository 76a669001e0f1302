/*
 * Drives the wheel editor page through its own widgets, found by object name, caption or tool tip,
 * and compares the widgets, the document behind them and the file on disk. The page opens the
 * remembered file while it is constructed, so a test writes and remembers the file before it
 * creates the page. Answers to dialogs are likewise set up before the click or the construction
 * that brings the dialog up. Tests with the overlay engine start it with five wheels, keep the
 * page in an inner block and stop the engine after that block. Each row begins with a new
 * temporary folder.
 */
#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "engine/core/control_api.h"
#include "panel/editor/icon_picker_dialog.h"
#include "panel/editor/wheel_editor_page.h"
#include "panel/editor/wheel_preview.h"
#include "panel/theme.h"
#include "tests/panel/dialog_driver.h"
#include "tests/panel/editor_support.h"
#include "tests/panel/file_size_limit.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"

namespace virelo {

using namespace test;

namespace {

// The folder is made first because QImage::save does not create one. The picture only has to be a
// readable PNG; its content is not compared.
void WritePng(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::darkGreen);
  image.save(path, "PNG");
}

// Serves buttons that show no text to look for. The tool tip has to match in full, the first match
// wins, and null comes back if there is none.
QAbstractButton* ButtonWithToolTip(QWidget* root, const QString& toolTip) {
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    if (button->toolTip() == toolTip) return button;
  }
  return nullptr;
}

// Flattens the two levels of the tree into one list, with functions indented by two spaces. One
// comparison then covers order, nesting and names.
QStringList TreeTexts(QTreeWidget* tree) {
  QStringList texts;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* wheel = tree->topLevelItem(i);
    texts << wheel->text(0);
    for (int j = 0; j < wheel->childCount(); ++j) texts << QStringLiteral("  ") + wheel->child(j)->text(0);
  }
  return texts;
}

// Gives the shown texts from top to bottom, which is how the tests see the order of steps and of
// offered icons.
QStringList ListTexts(QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// A wheels file of one wheel "Praca" with a function using all members, and a nameless one.
const QByteArray kWorkFile =
    R"({"wheels": [{"name": "Praca", "actions": [)"
    R"({"name": "Kopiuj", "voice": "kopiuj", "icon": "icons/copy.png", "color": "#E6F1FB", "delay": 50,)"
    R"( "steps": [{"key": "ctrl", "action": "hold"}, {"key": "c", "value": 2}, {"key": "ctrl", "action": "release"}]},)"
    R"({"key": "enter"}]}, {"actions": []}]})";

}  // namespace

// Each test builds its own page, so what one test selects or edits in a page does not reach the
// next.
class WheelEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // The program folder outlives a single test, and some tests put a configuration, wheels or
    // icons there.
    ClearProgramFolder();
    // The theme is fixed because the colour dialog test compares against the accent colour of
    // "fluent".
    applyTheme(QStringLiteral("fluent"));
    // Fresh for every row of a table, too.
    folder_.emplace();
    QVERIFY(folder_->isValid());
    // The wheels file lies in a subfolder, so that icons named relative to it can be told apart
    // from those of the program folder.
    path_ = folder_->filePath(QStringLiteral("elsewhere/praca.json"));
    WriteBytes(path_, kWorkFile);
    WritePng(folder_->filePath(QStringLiteral("elsewhere/icons/copy.png")));
  }

  void thePageIsLaidOutAsDescribed() {
    WheelEditorPage page;
    QStringList buttons;
    // Captions are collected first and then searched, so the order of buttons is free, unlike the
    // order of the card titles further down.
    for (QPushButton* button : page.findChildren<QPushButton*>()) buttons << button->text();
    for (const char* text : {"Otwórz…", "Zapisz", "Zapisz jako…", "Aktywuj", "+ koło", "+ funkcja", "Usuń", "Wybierz…",
                             "domyślny", "Dodaj krok", "Zamień", "Usuń krok"})
      QVERIFY2(buttons.contains(QString::fromUtf8(text)), text);
    QCOMPARE(ButtonWithText(&page, QStringLiteral("Aktywuj"))->objectName(), QStringLiteral("Primary"));
    QStringList captions;
    for (QLabel* label : page.findChildren<QLabel*>()) {
      if (label->property("role").toString() == u"cardTitle") captions << label->text();
    }
    QCOMPARE(captions, (QStringList{"(nie wczytano pliku)", "Nazwa", "Fraza głosowa", "Ikona", "Kolor pola / odstęp [ms]",
                                    "Czynności (kroki sekwencji)"}));

    auto* tree = Named<QTreeWidget>(&page, "tree");
    QVERIFY(tree->isHeaderHidden());
    QCOMPARE(tree->width(), 230);
    QCOMPARE(Named<QLineEdit>(&page, "voiceEdit")->placeholderText(), QStringLiteral("np. leczenie"));
    QCOMPARE(Named<QLabel>(&page, "iconLabel")->size(), QSize(34, 34));
    QVERIFY(Named<QLabel>(&page, "iconLabel")->hasScaledContents());
    auto* delay = Named<QSpinBox>(&page, "delaySpin");
    // The range of 0 to 2000 is narrower than what a file may hold; another test covers what
    // happens to a delay of 5000.
    QCOMPARE(QList<int>({delay->minimum(), delay->maximum(), delay->value()}), QList<int>({0, 2000, 30}));
    auto* value = Named<QSpinBox>(&page, "valueSpin");
    // One spin box serves both click counts and hold times. Its range fits the milliseconds, so
    // the limit of 100 clicks has to be applied when a step is stored.
    QCOMPARE(QList<int>({value->minimum(), value->maximum(), value->value()}), QList<int>({0, 60000, 1}));
    QCOMPARE(Named<QListWidget>(&page, "stepList")->minimumHeight(), 120);
    auto* kinds = Named<QComboBox>(&page, "kindCombo");
    // The order is fixed on purpose: the other tests pick a kind by index, 0 for click, 1 for
    // hold, 2 for release and 3 for open.
    QCOMPARE(QList<QString>({kinds->itemText(0), kinds->itemText(1), kinds->itemText(2), kinds->itemText(3)}),
             QList<QString>({"klik", "przytrzymaj", "puść", "otwórz"}));
    auto* keys = Named<QComboBox>(&page, "keyCombo");
    QVERIFY(keys->isEditable());
    QStringList suggestions;
    // Order counts here as well as content. The list has 80 entries, a number that the test of the
    // key box relies on.
    for (int i = 0; i < keys->count(); ++i) suggestions << keys->itemText(i);
    QCOMPARE(suggestions.join(' '),
             QStringLiteral("1 2 3 4 5 6 7 8 9 0 q w e r t y u i o p a s d f g h j k l z x c v b n m F1 F2 F3 F4 F5 "
                            "F6 F7 F8 F9 F10 F11 F12 space enter esc tab backspace shift ctrl alt win capslock up down "
                            "left right insert delete home end pageup pagedown printscreen volumeup volumedown "
                            "volumemute playpause nexttrack prevtrack lmb rmb mmb mb4 mb5"));
    QCOMPARE(Named<QLineEdit>(&page, "openEdit")->placeholderText(),
             QStringLiteral("adres (https://…), plik albo program (np. firefox)"));
    QCOMPARE(Named<QLineEdit>(&page, "openEdit")->toolTip(), Named<QLineEdit>(&page, "openEdit")->placeholderText());
    QCOMPARE(Named<QStackedWidget>(&page, "stepStack")->height(), 34);
    QCOMPARE(Named<WheelPreview>(&page, "preview")->size(), QSize(240, 240));
    auto* wheelName = Named<QLabel>(&page, "wheelNameLabel");
    QCOMPARE(wheelName->property("role").toString(), QStringLiteral("value"));
    QCOMPARE(wheelName->alignment(), Qt::AlignCenter);
    // No function is selected yet, so the form has nothing to write to and is disabled as a whole.
    QVERIFY(!Named<QWidget>(&page, "formWidget")->isEnabled());

    QStringList slotNames;
    const QMetaObject& meta = WheelEditorPage::staticMetaObject;
    // Starting at methodOffset leaves out what QWidget and QObject bring along. The rest comes in
    // order of declaration, so adding, renaming or moving a slot in the page calls for a change
    // here.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
      if (meta.method(i).methodType() == QMetaMethod::Slot) slotNames << meta.method(i).methodSignature();
    }
    QCOMPARE(slotNames, (QStringList{"openFile()", "saveFile(bool)", "activateOnEngine()", "onTreeSelection()",
                                     "addWheel()", "removeSelected()", "addAction()", "onStepSelection()", "stepAdd()",
                                     "stepReplace()", "stepRemove()", "stepMove(int)", "actionMove(int)"}));
  }

  void withoutAFileTheEditingButtonsDoNothing() {
    // A remembered file that no longer exists is passed over silently, unlike one that exists but
    // does not parse.
    RememberWheelFile(folder_->filePath(QStringLiteral("gone.json")));
    WheelEditorPage page;
    QCOMPARE(Named<QLabel>(&page, "fileLabel")->text(), QStringLiteral("(nie wczytano pliku)"));
    for (const char* text : {"Zapisz", "Zapisz jako…", "Aktywuj", "+ koło", "+ funkcja", "Usuń"})
      ButtonWithText(&page, QString::fromUtf8(text))->click();
    // The slots are called directly too. The step button sits in the disabled form, where a click
    // would have no effect and would prove nothing about the slot.
    page.actionMove(1);
    page.stepAdd();
    QVERIFY(VisibleMessageBoxes().isEmpty());
    // A file or input dialog is no message box, so the top-level windows are checked as well.
    for (QWidget* window : QApplication::topLevelWidgets()) QVERIFY(!window->isVisible());
    QCOMPARE(Named<QLabel>(&page, "fileLabel")->text(), QStringLiteral("(nie wczytano pliku)"));
    QVERIFY(!page.hasUnsavedChanges());
    QVERIFY(page.document().wheels.isEmpty());
  }

  void theLastFileOpensWithItsFirstFunctionSelected() {
    RememberWheelFile(path_);
    WheelEditorPage page;
    QCOMPARE(Named<QLabel>(&page, "fileLabel")->text(), path_);
    auto* tree = Named<QTreeWidget>(&page, "tree");
    QCOMPARE(TreeTexts(tree), (QStringList{"Praca", "  Kopiuj", "  (bez nazwy)", "(koło bez nazwy)"}));
    QTreeWidgetItem* copy = tree->topLevelItem(0)->child(0);
    // The page goes straight to the first function rather than to its wheel, so the form can be
    // used at once.
    QCOMPARE(tree->currentItem(), copy);
    QVERIFY(tree->topLevelItem(0)->isExpanded() && tree->topLevelItem(1)->isExpanded());
    // An item carries the index of its wheel in UserRole and the index of its function in the role
    // after it. A wheel item has -1 there. Since these are positions, they must follow every move,
    // insertion and removal.
    QCOMPARE(copy->data(0, Qt::UserRole).toInt(), 0);
    QCOMPARE(copy->data(0, Qt::UserRole + 1).toInt(), 0);
    QCOMPARE(tree->topLevelItem(0)->child(1)->data(0, Qt::UserRole + 1).toInt(), 1);
    QCOMPARE(tree->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 1);
    QCOMPARE(tree->topLevelItem(1)->data(0, Qt::UserRole + 1).toInt(), -1);
    // Icons are found beside the wheels file, not in the program folder.
    QVERIFY(!copy->icon(0).isNull());
    QVERIFY(tree->topLevelItem(0)->child(1)->icon(0).isNull());

    QVERIFY(Named<QWidget>(&page, "formWidget")->isEnabled());
    QCOMPARE(Named<QLineEdit>(&page, "nameEdit")->text(), QStringLiteral("Kopiuj"));
    QCOMPARE(Named<QLineEdit>(&page, "voiceEdit")->text(), QStringLiteral("kopiuj"));
    QCOMPARE(Named<QSpinBox>(&page, "delaySpin")->value(), 50);
    QVERIFY(!Named<QLabel>(&page, "iconLabel")->pixmap().isNull());
    QCOMPARE(Named<QPushButton>(&page, "iconButton")->text(), QStringLiteral("copy"));
    // The three steps cover the wordings: a hold with no value, a click with a count of 2 and a
    // release.
    QCOMPARE(ListTexts(Named<QListWidget>(&page, "stepList")),
             (QStringList{"przytrzymaj (bez puszczania):  ctrl", "klik ×2:  c", "puść:  ctrl"}));
    auto* preview = Named<WheelPreview>(&page, "preview");
    // A nameless function appears in the preview under its position counted from 1, so the second
    // one is "2", while the tree says "(bez nazwy)".
    QCOMPARE(preview->labels(), (QStringList{"Kopiuj", "2"}));
    QCOMPARE(preview->highlighted(), 0);
    QCOMPARE(Named<QLabel>(&page, "wheelNameLabel")->text(), QStringLiteral("Praca"));

    // Selecting a wheel has to empty the form. Values left over from the function shown before
    // would look as if they belonged to the wheel.
    tree->setCurrentItem(tree->topLevelItem(1));
    QVERIFY(!Named<QWidget>(&page, "formWidget")->isEnabled());
    QCOMPARE(Named<QLineEdit>(&page, "nameEdit")->text(), QString());
    QCOMPARE(Named<QListWidget>(&page, "stepList")->count(), 0);
    QVERIFY(Named<QLabel>(&page, "iconLabel")->pixmap().isNull());
    QCOMPARE(preview->labels(), QStringList());
    // A wheel without functions still draws one segment, although it has no labels.
    QCOMPARE(preview->segmentCount(), 1);
    QCOMPARE(Named<QLabel>(&page, "wheelNameLabel")->text(), QString());
    // Filling and clearing the form changes the widgets, but that must not count as an edit.
    QVERIFY(!page.hasUnsavedChanges());
  }

  void aFirstWheelWithoutFunctionsIsSelectedItself() {
    WriteBytes(path_, R"({"wheels": [{"name": "Pusty", "actions": []}]})");
    RememberWheelFile(path_);
    WheelEditorPage page;
    auto* tree = Named<QTreeWidget>(&page, "tree");
    // With no function to choose, the selection falls back to the wheel, and the form stays
    // disabled.
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QVERIFY(!Named<QWidget>(&page, "formWidget")->isEnabled());
    QCOMPARE(Named<QLabel>(&page, "wheelNameLabel")->text(), QStringLiteral("Pusty"));
  }

  void aRememberedFileThatDoesNotLoadIsReportedWhileThePageIsBuilt() {
    WriteBytes(path_, "{ not json");
    RememberWheelFile(path_);
    MessageSeen seen;
    // Has to come before the page is created, because the constructor itself shows the message.
    AnswerMessage(seen);
    WheelEditorPage page;
    QCOMPARE(seen.caption, QStringLiteral("Edytor kół"));
    QVERIFY2(seen.text.startsWith(QStringLiteral("Błąd JSON: ")), qPrintable(seen.text));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(Named<QLabel>(&page, "fileLabel")->text(), QStringLiteral("(nie wczytano pliku)"));
  }

  void aLargeFileIsReadAsideWhileThePageWaitsAndTheWindowGoesOn() {
    // Past the wheel limit within the size limit, as a hostile program makes it: nearly 200,000
    // wheels of 24 empty functions, 16 MB; then 100 wheels of 24 functions of 15 steps, 1.6 MB.
    const QByteArray crowdWheel = "{\"actions\":[{}" + QByteArray(",{}").repeated(23) + "]}";
    // A wheel takes 85 bytes, or 86 with its comma. The division leaves 16 bytes for the outer
    // braces and brackets, which need 13. That makes 195,082 repeats plus the last wheel,
    // 16,777,150 bytes in all, 66 below the size limit.
    const QByteArray crowd =
        "{\"wheels\":[" + (crowdWheel + ",").repeated((16 * 1024 * 1024 - 16 - crowdWheel.size()) / (crowdWheel.size() + 1)) + crowdWheel + "]}";
    const QByteArray steps = QByteArray(R"({"key":"a","action":"click","value":2},)").repeated(14) +
                             R"({"key":"a","action":"click","value":2})";
    // The last function is added without a comma, since JSON does not allow one before the closing
    // bracket. The steps above and the wheels below are put together the same way.
    const QByteArray functions = (R"({"name":"f","steps":[)" + steps + "]},").repeated(23) +
                                 R"({"name":"f","steps":[)" + steps + "]}";
    const QByteArray large = "{\"wheels\":[" + ("{\"actions\":[" + functions + "]},").repeated(99) + "{\"actions\":[" +
                             functions + "]}]}";
    // Were the file too large, the load would fail for its size and the wheel limit would not be
    // tested.
    QVERIFY(crowd.size() <= 16 * 1024 * 1024);
    // This size is what makes the page read the file aside. If the constant grows past it, the
    // test has to grow as well.
    QVERIFY(large.size() > WheelEditorPage::kReadAsideBytes);
    WriteBytes(path_, crowd);
    RememberWheelFile(path_);
    MessageSeen seen;
    AnswerMessage(seen);
    // Counts how often the event loop got round to the timer. With a blocked window the count
    // would stay at 0.
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    {
      WheelEditorPage page;
      // The page is there before the file is read, and waits for it.
      QVERIFY(!page.isEnabled());
      QCOMPARE(Named<QLabel>(&page, "fileLabel")->text(), QStringLiteral("Wczytywanie pliku %1…").arg(path_));
      QTRY_VERIFY_WITH_TIMEOUT(!seen.text.isEmpty(), 30000);
      // The timer fired between the start and the message, so events were handled while the file
      // was being dealt with.
      QVERIFY(ticks > 0);
      QCOMPARE(seen.text, QStringLiteral("Plik %1 zawiera więcej niż 1000 kół, a tyle wynosi górna granica. "
                                         "Nie został otwarty.")
                              .arg(path_));
      // After a refusal the page must be usable again, or no other file could be opened.
      QVERIFY(page.isEnabled());
      QCOMPARE(Named<QLabel>(&page, "fileLabel")->text(), QStringLiteral("(nie wczytano pliku)"));
      // The refused file is also forgotten, which keeps the next start from reading it again.
      QCOMPARE(RememberedWheelFile(), QString());

      WriteBytes(path_, large);
      // The true only says that the loading has begun. The page is still disabled at that point,
      // so a caller must not look at the document yet.
      QVERIFY(page.loadFile(path_));
      QVERIFY(!page.isEnabled());
      QTRY_VERIFY_WITH_TIMEOUT(page.isEnabled(), 30000);
      QCOMPARE(Named<QLabel>(&page, "fileLabel")->text(), path_);
      QCOMPARE(Named<QTreeWidget>(&page, "tree")->topLevelItemCount(), 100);
      // The path is remembered again once the file has been taken in.
      QCOMPARE(RememberedWheelFile(), path_);
    }
  }

  void aFileOfTooManyWheelsIsRefusedAndNotOpenedAgainAtTheNextStart() {
    // Every wheel has one function, so it is the count alone that separates 1001 from 1000.
    const auto wheels = [](int count) {
      QByteArray text = "{\"wheels\": [";
      for (int i = 0; i < count; ++i) text += QByteArray(i ? "," : "") + "{\"actions\": [{\"name\": \"f\"}]}";
      return text + "]}";
    };
    WriteBytes(path_, wheels(1001));
    RememberWheelFile(path_);
    MessageSeen seen;
    AnswerMessage(seen);
    {
      WheelEditorPage page;
      // The message is checked right after the constructor: a file this small is read before the
      // page is finished, in contrast to the large one above.
      QCOMPARE(seen.text, QStringLiteral("Plik %1 zawiera więcej niż 1000 kół, a tyle wynosi górna granica. "
                                         "Nie został otwarty.")
                              .arg(path_));
      QCOMPARE(seen.icon, QMessageBox::Warning);
      QCOMPARE(Named<QLabel>(&page, "fileLabel")->text(), QStringLiteral("(nie wczytano pliku)"));
      QCOMPARE(Named<QTreeWidget>(&page, "tree")->topLevelItemCount(), 0);
    }
    QCOMPARE(RememberedWheelFile(), QString());
    // The next start opens nothing and says nothing.
    {
      WheelEditorPage page;
      QVERIFY(VisibleMessageBoxes().isEmpty());
      QCOMPARE(Named<QLabel>(&page, "fileLabel")->text(), QStringLiteral("(nie wczytano pliku)"));
    }
    // Exactly the limit opens as any file does.
    WriteBytes(path_, wheels(1000));
    RememberWheelFile(path_);
    WheelEditorPage page;
    // The limit itself is allowed: 1000 wheels open and 1001 do not.
    QCOMPARE(Named<QTreeWidget>(&page, "tree")->topLevelItemCount(), 1000);
    QCOMPARE(RememberedWheelFile(), path_);
  }

  void typingANameMarksTheFileAndTheTreeAndPreviewFollow() {
    RememberWheelFile(path_);
    WheelEditorPage page;
    auto* name = Named<QLineEdit>(&page, "nameEdit");
    auto* tree = Named<QTreeWidget>(&page, "tree");
    auto* preview = Named<WheelPreview>(&page, "preview");
    // The typed letter lands behind the existing text, and each keystroke updates the document,
    // the tree and the preview without a separate confirmation.
    QTest::keyClicks(name, QStringLiteral("X"));
    QCOMPARE(Named<QLabel>(&page, "fileLabel")->text(), path_ + QStringLiteral(" *"));
    QVERIFY(page.hasUnsavedChanges());
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("KopiujX"));
    QCOMPARE(preview->labels().first(), QStringLiteral("KopiujX"));
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_Backspace);
    // With the name gone, the tree shows its placeholder and the preview the position. Both are
    // for display only; the document holds an empty text, as the last check shows.
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("(bez nazwy)"));
    QCOMPARE(preview->labels().first(), QStringLiteral("1"));
    QCOMPARE(page.document().wheels[0].actions[0].name, QString());
  }

  void aDelayBeyondItsRangeIsShownLimitedAndStoredOnlyWhenEdited() {
    WriteBytes(path_, R"({"actions": [{"name": "F", "delay": 5000}]})");
    RememberWheelFile(path_);
    WheelEditorPage page;
    // The spin box cannot show 5000 and stops at its maximum. Neither that correction nor the
    // loading may write back, so the document still has 5000 and counts as unchanged.
    QCOMPARE(Named<QSpinBox>(&page, "delaySpin")->value(), 2000);
    QCOMPARE(page.document().wheels[0].actions[0].delay, 5000);
    QVERIFY(!page.hasUnsavedChanges());
    // Typing in one field stores the form as a whole. The delay of 5000 thus becomes the 2000 on
    // display, although only the voice phrase was touched.
    QTest::keyClicks(Named<QLineEdit>(&page, "voiceEdit"), QStringLiteral("f"));
    QCOMPARE(page.document().wheels[0].actions[0].delay, 2000);
    QCOMPARE(page.document().wheels[0].actions[0].voice, QStringLiteral("f"));
  }

  void theStepEditorWritesStepsWithinTheirLimits() {
    WriteBytes(path_, R"({"actions": [{"name": "F", "steps": [{"key": "a"}, {"key": "b", "action": "hold", "value": 40}]}]})");
    RememberWheelFile(path_);
    WheelEditorPage page;
    auto* steps = Named<QListWidget>(&page, "stepList");
    auto* kind = Named<QComboBox>(&page, "kindCombo");
    auto* key = Named<QComboBox>(&page, "keyCombo");
    auto* value = Named<QSpinBox>(&page, "valueSpin");
    auto* target = Named<QLineEdit>(&page, "openEdit");
    auto* stack = Named<QStackedWidget>(&page, "stepStack");
    QWidget* form = Named<QWidget>(&page, "formWidget");
    // The search starts at the form, so that the step buttons are found and not those beside the
    // tree.
    const auto click = [&](const char* text) { ButtonWithText(form, QString::fromUtf8(text))->click(); };
    // Returns a copy of the steps on every call, so each check sees the document as it is at that
    // moment.
    const auto stored = [&] { return page.document().wheels[0].actions[0].steps; };

    // Moving past either end changes nothing.
    steps->setCurrentRow(0);
    click("▲");
    steps->setCurrentRow(1);
    click("▼");
    QVERIFY(!page.hasUnsavedChanges());
    QCOMPARE(ListTexts(steps), (QStringList{"klik:  a", "przytrzymaj 40 ms:  b"}));
    // Choosing a step puts it into the editor.
    QCOMPARE(kind->currentIndex(), 1);
    QCOMPARE(key->currentText(), QStringLiteral("b"));
    QCOMPARE(value->value(), 40);
    // The selection travels with the moved step, hence row 0 afterwards.
    click("▲");
    QCOMPARE(ListTexts(steps), (QStringList{"przytrzymaj 40 ms:  b", "klik:  a"}));
    QCOMPARE(steps->currentRow(), 0);
    QVERIFY(page.hasUnsavedChanges());

    kind->setCurrentIndex(0);
    // An empty key is not added, and the count stays at 2.
    key->setCurrentText(QString());
    click("Dodaj krok");
    QCOMPARE(steps->count(), 2);
    // Spaces around the key are cut off, so "  x " is stored as x.
    key->setCurrentText(QStringLiteral("  x "));
    value->setValue(250);
    click("Dodaj krok");
    value->setValue(0);
    click("Dodaj krok");
    kind->setCurrentIndex(1);
    QVERIFY(value->isEnabled());
    value->setValue(0);
    click("Dodaj krok");
    // The same box values end differently by kind: 250 clicks become 100 and 0 clicks become 1,
    // but a hold keeps its 0, which stands for no release.
    QCOMPARE(ListTexts(steps).mid(2), (QStringList{"klik ×100:  x", "klik:  x", "przytrzymaj (bez puszczania):  x"}));
    QCOMPARE(stored()[3].value, 1);
    QCOMPARE(stored()[4].value, 0);
    QCOMPARE(steps->currentRow(), 4);

    kind->setCurrentIndex(2);
    // A release has no number, so the box is locked. It stays on the key page of the stack, while
    // an open step switches to the page with the address.
    QVERIFY(!value->isEnabled());
    QCOMPARE(stack->currentIndex(), 0);
    kind->setCurrentIndex(3);
    QCOMPARE(stack->currentIndex(), 1);
    QVERIFY(!value->isEnabled());
    // The address is still empty, and an open step without one is not added either.
    click("Dodaj krok");
    QCOMPARE(steps->count(), 5);
    target->setText(QStringLiteral(" https://example.org "));
    click("Dodaj krok");
    QCOMPARE(steps->item(5)->text(), QStringLiteral("otwórz:  https://example.org"));
    // The open step shows its target; the key page keeps what it had.
    steps->setCurrentRow(0);
    steps->setCurrentRow(5);
    QCOMPARE(kind->currentIndex(), 3);
    QCOMPARE(target->text(), QStringLiteral("https://example.org"));
    // The key is from row 0, the hold on b. Selecting the open step fills in the address alone and
    // leaves the hidden key box as it was.
    QCOMPARE(key->currentText(), QStringLiteral("b"));

    steps->setCurrentRow(1);
    kind->setCurrentIndex(0);
    key->setCurrentText(QString());
    // Replacing accepts the empty key that adding turned down. The step is kept as a click without
    // a key.
    click("Zamień");
    QCOMPARE(steps->item(1)->text(), QStringLiteral("klik:  "));
    QCOMPARE(stored()[1].kind, panel::StepKind::Click);
    QCOMPARE(steps->currentRow(), 1);
    click("Usuń krok");
    QCOMPARE(steps->count(), 5);
    // Removing a step clears the selection instead of passing it to a neighbour, so a second click
    // cannot take away another step by accident.
    QCOMPARE(steps->currentRow(), -1);
    // With no step selected, both buttons leave the list alone.
    click("Usuń krok");
    click("Zamień");
    QCOMPARE(steps->count(), 5);
  }

  void theKeyBoxKeepsItsSuggestions() {
    RememberWheelFile(path_);
    WheelEditorPage page;
    auto* key = Named<QComboBox>(&page, "keyCombo");
    key->lineEdit()->clear();
    QTest::keyClicks(key->lineEdit(), QStringLiteral("mouse4"));
    // An editable combo box normally adds the typed text to its list on Return. Here the count
    // must stay at 80, while the text itself remains usable as a key.
    QTest::keyClick(key->lineEdit(), Qt::Key_Return);
    QCOMPARE(key->count(), 80);
    QCOMPARE(key->currentText(), QStringLiteral("mouse4"));
    ButtonWithText(&page, QStringLiteral("Dodaj krok"))->click();
    // The selected function already has three steps, so a new one at the end gets index 3.
    QCOMPARE(Named<QListWidget>(&page, "stepList")->item(3)->text(), QStringLiteral("klik:  mouse4"));
  }

  void theColourButtonShowsTheColourReadably_data() {
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("styleSheet");
    // The caption shows the colour in capitals, the style sheet in lower case. The text colour is
    // chosen for contrast with the background.
    QTest::newRow("light") << "#E6F1FB" << "#E6F1FB" << "background:#e6f1fb; color:#000;";
    QTest::newRow("dark") << "#1B2433" << "#1B2433" << "background:#1b2433; color:#FFF;";
    // Lightness is half the sum of the strongest and the weakest channel: 127.5 for #FFFF00 and
    // 128.5 for #FFFF02, counted as 128 and 129. Black text begins above 128, so these two rows
    // sit on either side of the edge.
    QTest::newRow("lightness of exactly 128") << "#FFFF00" << "#FFFF00" << "background:#ffff00; color:#FFF;";
    QTest::newRow("lightness of 129") << "#FFFF02" << "#FFFF02" << "background:#ffff02; color:#000;";
    QTest::newRow("none") << "" << "domyślny" << "";
  }
  void theColourButtonShowsTheColourReadably() {
    QFETCH(QString, color);
    QFETCH(QString, text);
    QFETCH(QString, styleSheet);
    // An empty text in the file counts as no colour, which the last row uses to reach the default
    // caption.
    WriteBytes(path_, QStringLiteral(R"({"actions": [{"name": "F", "color": "%1"}]})").arg(color).toUtf8());
    RememberWheelFile(path_);
    WheelEditorPage page;
    auto* button = Named<QPushButton>(&page, "colorButton");
    QCOMPARE(button->text(), text);
    QCOMPARE(button->styleSheet(), styleSheet);
  }

  void theColourDialogChoosesOrGivesBackTheDefault() {
    RememberWheelFile(path_);
    WheelEditorPage page;
    auto* button = Named<QPushButton>(&page, "colorButton");
    QColor offered;
    QString title;
    // The handler is in place before the click, because the checks after the click expect the
    // dialog to have been answered already.
    WhenShown<QColorDialog>([&](QColorDialog* dialog) {
      offered = dialog->currentColor();
      title = dialog->windowTitle();
      dialog->reject();
    });
    button->click();
    QCOMPARE(title, QStringLiteral("Kolor pola"));
    QCOMPARE(offered, QColor(0xE6F1FB));
    // Cancelling does not keep the old colour: it takes it away and returns the function to the
    // default. That counts as a change to the file.
    QCOMPARE(button->text(), QStringLiteral("domyślny"));
    QCOMPARE(button->styleSheet(), QString());
    QVERIFY(!page.document().wheels[0].actions[0].color);
    QVERIFY(page.hasUnsavedChanges());

    // Without a colour of its own, the theme's accent is offered first.
    WhenShown<QColorDialog>([&](QColorDialog* dialog) {
      offered = dialog->currentColor();
      dialog->setCurrentColor(QColor(0x123456));
      dialog->accept();
    });
    button->click();
    QCOMPARE(offered, findTheme(QStringLiteral("fluent")).accentColor);
    QCOMPARE(button->text(), QStringLiteral("#123456"));
    // Compares the optional directly with a colour. If none was stored, the result is false and
    // nothing empty is accessed.
    QVERIFY(page.document().wheels[0].actions[0].color == QColor(0x123456));
  }

  void anIconIsPickedFromTheFoldersIcons() {
    WritePng(folder_->filePath(QStringLiteral("elsewhere/icons/arrow.left.png")));
    // This icon lies in the program folder and must not turn up in the list, which is drawn from
    // the folder of the wheels file.
    WritePng(ProgramFile(QStringLiteral("icons/program.png")));
    RememberWheelFile(path_);
    WheelEditorPage page;
    QStringList offered;
    WhenShown<IconPickerDialog>([&](IconPickerDialog* picker) {
      auto* list = picker->findChild<QListWidget*>();
      offered = ListTexts(list);
      // Row 0 is the entry for no icon, so row 1 is the first picture.
      list->setCurrentRow(1);
      picker->accept();
    });
    Named<QPushButton>(&page, "iconButton")->click();
    QCOMPARE(offered, (QStringList{"(bez ikony)", "arrow", "copy"}));
    // The list and the button show the name up to the first dot, "arrow", but the document keeps
    // the full relative path. Two files such as arrow.left and arrow.right could not be told apart
    // by the shown name.
    QCOMPARE(page.document().wheels[0].actions[0].icon, QStringLiteral("icons/arrow.left.png"));
    QCOMPARE(Named<QPushButton>(&page, "iconButton")->text(), QStringLiteral("arrow"));
    QVERIFY(!Named<QLabel>(&page, "iconLabel")->pixmap().isNull());
    QVERIFY(page.hasUnsavedChanges());

    // Cancelling this dialog keeps the icon, unlike the colour dialog, where it clears the colour.
    WhenShown<IconPickerDialog>([](IconPickerDialog* picker) { picker->reject(); });
    Named<QPushButton>(&page, "iconButton")->click();
    QCOMPARE(page.document().wheels[0].actions[0].icon, QStringLiteral("icons/arrow.left.png"));
    // Accepting without choosing a row removes the icon, so the dialog does not start on the icon
    // in use.
    WhenShown<IconPickerDialog>([](IconPickerDialog* picker) { picker->accept(); });
    Named<QPushButton>(&page, "iconButton")->click();
    QCOMPARE(page.document().wheels[0].actions[0].icon, QString());
    QCOMPARE(Named<QPushButton>(&page, "iconButton")->text(), QStringLiteral("Wybierz…"));
    QVERIFY(Named<QLabel>(&page, "iconLabel")->pixmap().isNull());
  }

  void wheelsAndFunctionsAreAddedAndRemoved() {
    WriteBytes(path_, WheelsFile(3));
    RememberWheelFile(path_);
    WheelEditorPage page;
    auto* tree = Named<QTreeWidget>(&page, "tree");
    QString proposed, label, title;
    WhenShown<QInputDialog>([&](QInputDialog* dialog) {
      // The proposed name comes from the count of wheels plus one: three are there, so it offers
      // "Koło 4".
      proposed = dialog->textValue();
      label = dialog->labelText();
      title = dialog->windowTitle();
      dialog->setTextValue(QString());
      dialog->accept();
    });
    ButtonWithText(&page, QStringLiteral("+ koło"))->click();
    QCOMPARE(title, QStringLiteral("Nowe koło"));
    QCOMPARE(label, QStringLiteral("Nazwa koła:"));
    QCOMPARE(proposed, QStringLiteral("Koło 4"));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(3));
    // An empty name is accepted and a wheel is made, while cancelling below makes none. The two
    // answers must be kept apart.
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("(koło bez nazwy)"));
    WhenShown<QInputDialog>([](QInputDialog* dialog) { dialog->reject(); });
    ButtonWithText(&page, QStringLiteral("+ koło"))->click();
    QCOMPARE(page.document().wheels.size(), 4);

    ButtonWithText(&page, QStringLiteral("+ funkcja"))->click();
    // The new function goes into the selected wheel, the fourth, and is selected itself so that
    // its name can be typed at once.
    QCOMPARE(tree->currentItem(), tree->topLevelItem(3)->child(0));
    QCOMPARE(Named<QLineEdit>(&page, "nameEdit")->text(), QStringLiteral("Nowa funkcja"));
    QCOMPARE(page.document().wheels[3].actions[0].delay, 30);
    // A function is removed without a question, so no answer is set up here. The selection moves
    // up to its wheel.
    ButtonWithText(&page, QStringLiteral("Usuń"))->click();
    QCOMPARE(tree->currentItem(), tree->topLevelItem(3));
    QVERIFY(!Named<QWidget>(&page, "formWidget")->isEnabled());

    tree->setCurrentItem(tree->topLevelItem(1));
    MessageSeen seen;
    AnswerMessage(seen, QMessageBox::No);
    ButtonWithText(&page, QStringLiteral("Usuń"))->click();
    QCOMPARE(seen.text, QStringLiteral("Usunąć koło \"Koło 2\" wraz z funkcjami?"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(page.document().wheels.size(), 4);
    // The first pass removes "Koło 2" and selects the top item. The next two therefore remove
    // "Koło 1" and "Koło 3", and the nameless wheel added above is the one that remains.
    for (int left = 4; left > 1; --left) {
      AnswerMessage(seen, QMessageBox::Yes);
      ButtonWithText(&page, QStringLiteral("Usuń"))->click();
      QCOMPARE(page.document().wheels.size(), left - 1);
      QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    }
    QCOMPARE(TreeTexts(tree), (QStringList{"(koło bez nazwy)"}));
    // For the last wheel the page gives a notice instead of a question, and the wheel stays.
    AnswerMessage(seen);
    ButtonWithText(&page, QStringLiteral("Usuń"))->click();
    QCOMPARE(seen.caption, QStringLiteral("Edytor kół"));
    QCOMPARE(seen.text, QStringLiteral("Musi zostać przynajmniej jedno koło."));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(page.document().wheels.size(), 1);
  }

  void aNewFunctionGoesToTheFirstWheelWhenNoneIsSelected() {
    WriteBytes(path_, R"({"actions": []})");
    RememberWheelFile(path_);
    WheelEditorPage page;
    auto* tree = Named<QTreeWidget>(&page, "tree");
    // Clears the selection that the page made on opening; otherwise the function would go to the
    // wheel for being selected.
    tree->setCurrentItem(nullptr);
    ButtonWithText(&page, QStringLiteral("+ funkcja"))->click();
    QCOMPARE(TreeTexts(tree), (QStringList{"(koło bez nazwy)", "  Nowa funkcja"}));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0)->child(0));
  }

  void theArrowsBesideTheTreeMoveTheSelectedFunction() {
    WriteBytes(path_, R"({"wheels": [{"name": "K", "actions": [{"name": "A"}, {"name": "B"}, {"name": "C"}]}]})");
    RememberWheelFile(path_);
    WheelEditorPage page;
    auto* tree = Named<QTreeWidget>(&page, "tree");
    QAbstractButton* up = ButtonWithToolTip(&page, QStringLiteral("Przesuń funkcję wyżej"));
    QAbstractButton* down = ButtonWithToolTip(&page, QStringLiteral("Przesuń funkcję niżej"));
    // A is selected from the start and is already first, so moving it up changes nothing and must
    // not mark the file.
    up->click();
    QVERIFY(!page.hasUnsavedChanges());
    down->click();
    down->click();
    QCOMPARE(TreeTexts(tree), (QStringList{"K", "  B", "  C", "  A"}));
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("A"));
    QCOMPARE(Named<WheelPreview>(&page, "preview")->labels(), (QStringList{"B", "C", "A"}));
    // The highlighted segment goes with the function: A is now third, so its index is 2.
    QCOMPARE(Named<WheelPreview>(&page, "preview")->highlighted(), 2);
    // A is last by now, so this click has no effect. The click up then swaps it with C.
    down->click();
    up->click();
    QCOMPARE(TreeTexts(tree), (QStringList{"K", "  B", "  A", "  C"}));
    // A wheel item does not move.
    tree->setCurrentItem(tree->topLevelItem(0));
    down->click();
    QCOMPARE(TreeTexts(tree), (QStringList{"K", "  B", "  A", "  C"}));
    ButtonWithText(&page, QStringLiteral("Zapisz"))->click();
    panel::WheelDocument saved;
    QVERIFY(saved.load(path_));
    // The new order has to reach the file as well as the tree, so the saved file is read with a
    // document of its own.
    QCOMPARE(saved.wheels[0].actions[1].name, QStringLiteral("A"));
  }

  void theKeyboardSavesSavesAsAndOpens() {
    WriteBytes(folder_->filePath(QStringLiteral("elsewhere/inne.json")), R"({"actions": [{"name": "Inne"}]})");
    RememberWheelFile(path_);
    WheelEditorPage page;
    // Keyboard shortcuts work only in an active window, so the page is shown and the test waits
    // until it has the focus.
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    auto* label = Named<QLabel>(&page, "fileLabel");
    QTest::keyClicks(Named<QLineEdit>(&page, "nameEdit"), QStringLiteral("!"));
    QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier);
    // The star disappears from the label after the save, which serves as the sign that the
    // shortcut has been handled.
    QTRY_COMPARE(label->text(), path_);
    QVERIFY(ReadBytes(path_).contains("Kopiuj!"));

    QString caption;
    QStringList proposed, filters;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      caption = dialog->windowTitle();
      proposed = dialog->selectedFiles();
      filters = dialog->nameFilters();
      // A name without its suffix, as a person types it.
      dialog->selectFile(QStringLiteral("kopia"));
      // The button is looked up among the dialog's children, which works with the dialog that Qt
      // draws itself.
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    });
    QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    const QString copy = folder_->filePath(QStringLiteral("elsewhere/kopia.json"));
    QTRY_COMPARE(label->text(), copy);
    QCOMPARE(caption, QStringLiteral("Zapisz jako"));
    // Saving under another name starts from the current file.
    QCOMPARE(proposed, QStringList{path_});
    QCOMPARE(filters, QStringList{"JSON (*.json)"});
    // The page has no new edits since the first save, so both files must hold the same bytes. From
    // here on the copy is the open file, which is also the one remembered.
    QCOMPARE(ReadBytes(copy), ReadBytes(path_));
    QCOMPARE(RememberedWheelFile(), copy);

    QString directory;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      caption = dialog->windowTitle();
      directory = dialog->directory().absolutePath();
      dialog->selectFile(QStringLiteral("inne"));
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    });
    QTest::keyClick(&page, Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(label->text(), folder_->filePath(QStringLiteral("elsewhere/inne.json")));
    QCOMPARE(caption, QStringLiteral("Otwórz plik kół"));
    // The dialog for opening starts in the folder of the current file.
    QCOMPARE(directory, folder_->filePath(QStringLiteral("elsewhere")));
    QCOMPARE(Named<QLineEdit>(&page, "nameEdit")->text(), QStringLiteral("Inne"));
  }

  void aFailedSaveKeepsTheOldBytesAndTheChanges_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("the folder is gone") << "folder gone";
    QTest::newRow("a folder in place of the file") << "folder in place";
    QTest::newRow("the disk is full") << "size limit";
  }
  void aFailedSaveKeepsTheOldBytesAndTheChanges() {
    QFETCH(QString, failure);
    // Five wheels are more than the page's file has, so the count would give away an engine that
    // took the file after all.
    StartEngineWithWheels(5);
    {
      RememberWheelFile(path_);
      WheelEditorPage page;
      QTest::keyClicks(Named<QLineEdit>(&page, "nameEdit"), QStringLiteral("!"));
      // Follows the original bytes, since two of the three failures move the file out of the way
      // before the save.
      QString oldFile = path_;
      std::optional<FileSizeLimit> limit;
      if (failure == u"folder gone") {
        QVERIFY(QDir(folder_->path()).rename(QStringLiteral("elsewhere"), QStringLiteral("moved")));
        oldFile = folder_->filePath(QStringLiteral("moved/praca.json"));
      } else if (failure == u"folder in place") {
        oldFile = folder_->filePath(QStringLiteral("elsewhere/kept.json"));
        QVERIFY(QFile::rename(path_, oldFile));
        QVERIFY(QDir().mkdir(path_));
      } else {
        // The saved form is longer than the original because of its indentation and the added
        // letter, so it cannot fit into the old size.
        limit.emplace(kWorkFile.size());
      }

      // Activating saves first, so it runs into the same failure and has to stop there with the
      // same message.
      for (const char* button : {"Zapisz", "Aktywuj"}) {
        MessageSeen seen;
        AnswerMessage(seen);
        ButtonWithText(&page, QString::fromUtf8(button))->click();
        QVERIFY2(seen.text.startsWith(QStringLiteral("Nie można zapisać pliku %1: ").arg(path_)), qPrintable(seen.text));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.caption, QStringLiteral("Edytor kół"));
        // One click brings one message. A second one, such as a refusal by the engine, would still
        // be open here.
        QVERIFY(VisibleMessageBoxes().isEmpty());
        // The star and the changes remain, so the user can try again or save elsewhere.
        QCOMPARE(Named<QLabel>(&page, "fileLabel")->text(), path_ + QStringLiteral(" *"));
        QVERIFY(page.hasUnsavedChanges());
        QCOMPARE(ReadBytes(oldFile), kWorkFile);
        // The engine was not asked to take the file.
        QTRY_COMPARE(OverlayWheelCount(), 5);
      }
    }
    OverlayEngineStop();
  }

  void activatingSavesFirstAndTheEngineTakesTheWheels() {
    StartEngineWithWheels(5);
    {
      WriteBytes(path_, WheelsFile(2));
      RememberWheelFile(path_);
      WheelEditorPage page;
      // The name has to differ from the one in the file, so that there is something to save when
      // the page is activated.
      QTest::keyClicks(Named<QLineEdit>(&page, "nameEdit"), QStringLiteral(" nowa"));
      ButtonWithText(&page, QStringLiteral("Aktywuj"))->click();
      QVERIFY(VisibleMessageBoxes().isEmpty());
      QVERIFY(!page.hasUnsavedChanges());
      QCOMPARE(Named<QLabel>(&page, "fileLabel")->text(), path_);
      QVERIFY(ReadBytes(path_).contains("Funkcja nowa"));
      // The engine takes the file over with a delay, so the count is awaited and not read once.
      QTRY_COMPARE(OverlayWheelCount(), 2);
    }
    OverlayEngineStop();
  }

  void aLargeFileIsActivatedAsideWhileTheWindowGoesOn() {
    StartEngineWithWheels(5);
    {
      WriteBytes(path_, WheelsFile(2));
      RememberWheelFile(path_);
      WheelEditorPage page;
      // Another program puts a large file in its place: 1,000 wheels of 24 functions of 15 steps,
      // about 15 MB, within the limits.
      const QByteArray steps = QByteArray(R"({"key":"a","action":"click","value":2},)").repeated(14) +
                               R"({"key":"a","action":"click","value":2})";
      const QByteArray functions = (R"({"name":"f","steps":[)" + steps + "]},").repeated(23) +
                                   R"({"name":"f","steps":[)" + steps + "]}";
      const QByteArray wheels = ("{\"actions\":[" + functions + "]},").repeated(999) + "{\"actions\":[" + functions + "]}";
      // Written after the page has loaded the small file. The page has no changes of its own, so
      // activating does not save over the new content, and the engine gets these 1,000 wheels
      // rather than the page's two.
      WriteBytes(path_, "{\"wheels\":[" + wheels + "]}");
      auto* activate = ButtonWithText(&page, QStringLiteral("Aktywuj"));
      int ticks = 0;
      QTimer timer;
      connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
      timer.start(1);
      activate->click();
      // The click is over before the engine has the file; the current wheels stay meanwhile.
      QVERIFY(!activate->isEnabled());
      QCOMPARE(OverlayWheelCount(), 5);
      QTRY_VERIFY_WITH_TIMEOUT(activate->isEnabled(), 30000);
      QVERIFY(ticks > 0);
      QCOMPARE(OverlayWheelCount(), 1000);
      // The engine names the file it has in use, and this must be the path that the page
      // activated.
      QCOMPARE(QString::fromUtf16(OverlayWheelsFile()), path_);
      QVERIFY(VisibleMessageBoxes().isEmpty());
    }
    OverlayEngineStop();
  }

  void theEngineRefusesAFileWithoutFunctions() {
    StartEngineWithWheels(5);
    {
      WriteBytes(path_, R"({"wheels": []})");
      RememberWheelFile(path_);
      WheelEditorPage page;
      MessageSeen seen;
      AnswerMessage(seen);
      ButtonWithText(&page, QStringLiteral("Aktywuj"))->click();
      // The engine's answer arrives after the click, so the message is awaited.
      QTRY_COMPARE(seen.caption, QStringLiteral("Edytor kół"));
      QCOMPARE(seen.text,
               QStringLiteral("Silnik nie przyjął konfiguracji — sprawdź, czy plik zawiera koła z funkcjami."));
      QCOMPARE(seen.icon, QMessageBox::Warning);
      QTRY_COMPARE(OverlayWheelCount(), 5);
      // The page holds an added "Koło 1" for this file, but without an edit by the user nothing is
      // written back.
      QCOMPARE(ReadBytes(path_), QByteArray(R"({"wheels": []})"));
    }
    OverlayEngineStop();
  }

 private:
  // Both files have to be in place before the engine starts, because it reads them then. Gaze and
  // voice are switched off to leave the wheels alone. A failed check in here ends only this
  // helper, not the test that called it, though the test still counts as failed.
  void StartEngineWithWheels(int count) {
    WriteProgramFile(QStringLiteral("config.json"), R"({ "gazeEnabled": false, "voiceEnabled": false })");
    WriteProgramFile(QStringLiteral("default.json"), WheelsFile(count));
    QVERIFY(test::StartEngineAndReadItsFiles());
    QTRY_COMPARE(OverlayWheelCount(), count);
  }

  // An optional, so that init can replace the folder: emplace destroys the old one, which removes
  // it from disk, and creates the next.
  std::optional<QTemporaryDir> folder_;
  QString path_;
};

}  // namespace virelo

// As the class is defined in this .cpp file, its moc output has to be compiled along with it,
// hence the include at the end.
VIRELO_PANEL_TEST_MAIN(virelo::WheelEditorTest)
#include "wheel_editor_test.moc"
