/*
 * Drives the gaze and voice settings pages with real widget events and checks three results side
 * by side: the bytes of config.json, what the page shows, and what the engine in the same process
 * has loaded. Many tests start the engine with two wheels, put a three-wheel default.json in place
 * and then change a control: a wheel count of 3 proves that the engine reloaded, 2 that it kept
 * what it had. The folder is cleared before each test, but the engine runs on from one test to the
 * next, so its settings have to be brought back before it is used again.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/control_api.h"
#include "panel/editor/wheel_editor_page.h"
#include "panel/gaze_page.h"
#include "panel/main_window.h"
#include "panel/theme.h"
#include "panel/update_checker.h"
#include "panel/voice_page.h"
#include "tests/panel/editor_support.h"
#include "tests/panel/file_size_limit.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"

namespace virelo {

using namespace test;

namespace {

// What the engine writes into an empty folder.
const QByteArray kStarterConfig = "{\n  \"segmentColor\": \"#3498DB\",\n  \"toggleKey\": \"x\"\n}\n";

// Expected both for text that Qt's parser refuses and for JSON whose root is not an object.
const QString kNotJson = QStringLiteral("Nie zapisano: config.json nie jest poprawnym plikiem JSON");

// Raw bytes, so comparisons also cover key order, indentation and the last newline.
QByteArray ConfigBytes() { return ReadBytes(ProgramFile(QStringLiteral("config.json"))); }

// The texts hold Polish letters, hence fromUtf8. The cast also gives null for a button that is not
// a check box; callers use null to tell which page a box is on.
QCheckBox* CheckBox(QWidget* root, const char* text) {
  return qobject_cast<QCheckBox*>(ButtonWithText(root, QString::fromUtf8(text)));
}

// The line of the settings card that says why a change was not saved.
QLabel* SaveNote(QWidget* page) { return page->findChild<QLabel*>(QStringLiteral("saveNote")); }

// isVisible() is true only when the page itself is on screen, so call ShowPage() first; before
// that a note reads as empty.
QString NoteShown(QWidget* page) {
  QLabel* note = SaveNote(page);
  return note && note->isVisible() ? note->text() : QString();
}

// The label that shows the dwell time in words.
QLabel* DwellValue(QWidget* page) {
  // Found by its role property, because the text changes with the slider.
  for (QLabel* label : page->findChildren<QLabel*>()) {
    if (label->property("role").toString() == u"value") return label;
  }
  return nullptr;
}

// The engine's status on a page.
QLabel* StatusValue(QWidget* page) {
  // The gaze card is looked for first and the voice card is the fallback, so table-driven tests
  // can pass either page.
  QLabel* gaze = CardValue(page, QStringLiteral("Tobii Eye Tracker"));
  return gaze ? gaze : CardValue(page, QStringLiteral("Rozpoznawanie mowy (Vosk, offline)"));
}

// Direct children only, so that a timer inside some child widget is not taken for the page's own.
QTimer* StatusTimer(QWidget* page) { return page->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly); }

// Waits for the page's next status refresh.
bool NextRefresh(QWidget* page) { return QSignalSpy(StatusTimer(page), &QTimer::timeout).wait(5000); }

// Types as a person would, also letters beyond ASCII.
void TypeText(QWidget* field, const QString& text) {
  // Each letter travels as the text of an event with Key_unknown, so "ó" or "ę" needs no key code.
  // One event carries one QChar, so characters made of two would be split.
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QStringList ListTexts(const QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

// QSlider keeps initStyleOption() protected, so the style option is filled in by hand. upsideDown
// stays false, which fits a horizontal left-to-right slider with normal appearance. The rectangle
// is in the slider's own coordinates, as the mouse events need.
QRect SliderHandle(QSlider* slider) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

// Drags the slider's handle with the mouse to the end of its groove (left or right) and lets go.
void DragHandleToEnd(QSlider* slider, bool right) {
  const QPoint grip = SliderHandle(slider).center();
  // The end lies 50 pixels outside the widget, so the value is clamped to its minimum or maximum
  // whatever the handle's width. For a slider 300 wide that is x = 350 on the right and x = -50 on
  // the left.
  const QPoint end(right ? slider->width() + 50 : -50, grip.y());
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, grip);
  QTest::mouseMove(slider, (grip + end) / 2);
  QTest::mouseMove(slider, end);
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, end);
}

// On screen, so that clicks land where a person would click.
void ShowPage(QWidget* page) {
  page->show();
  // A QVERIFY here would only leave this helper and let the test go on with a hidden page; qFatal
  // ends the run.
  if (!QTest::qWaitForWindowExposed(page)) qFatal("the page did not show");
}

// Any name but "gaze" gives the voice page, here with an empty callback.
std::unique_ptr<QWidget> MakePage(const QString& name) {
  if (name == u"gaze") return std::make_unique<GazePage>();
  return std::make_unique<VoicePage>(std::function<void(const QString&)>());
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, calls init() before each test and
// takes rows from the slots ending in _data. The engine helper is therefore kept out of the slots
// section, or it would be taken for a test.
class SettingsPagesTest : public QObject {
  Q_OBJECT

 private slots:
  // ClearProgramFolder() deletes config.json with QFile::remove(), which does not take away a
  // directory, so a directory of that name needs the recursive removal below.
  void init() {
    ClearProgramFolder();
    // A test that stopped half-way may have left a folder in place of the file.
    QDir(ProgramFile(QStringLiteral("config.json"))).removeRecursively();
    // Applied before any page is built, so that no test inherits the look another one left behind.
    applyTheme(QStringLiteral("fluent"));
  }

  // Stops the engine once, after the last test. It also runs when no test started the engine, for
  // instance if only a layout test was selected.
  void cleanupTestCase() { OverlayEngineStop(); }

  void theGazePageIsLaidOutAsDescribed() {
    // 5000 is beyond the slider's maximum of 3000, so the test can tell the value shown from the
    // value stored.
    WriteProgramFile(QStringLiteral("config.json"), R"({"gazeEnabled": false, "gazeDwell": 5000})");
    GazePage page;
    QCOMPARE(page.findChildren<QLabel*>().first()->text(), QStringLiteral("Sterowanie wzrokiem"));
    QCOMPARE(page.findChildren<QLabel*>().first()->property("role").toString(), QStringLiteral("pageTitle"));
    QLabel* status = CardValue(&page, QStringLiteral("Tobii Eye Tracker"));
    QVERIFY(status != nullptr);
    QCOMPARE(status->property("role").toString(), QStringLiteral("ok"));
    // Compared with the engine's own words rather than a fixed text, since they depend on the
    // state it is in.
    QCOMPARE(status->text(), QString::fromUtf16(OverlayGazeStatus()));
    QCheckBox* enabled = CheckBox(&page, "Steruj wirtualnym kursorem wzrokiem, gdy koło jest otwarte");
    QVERIFY(enabled != nullptr);
    QVERIFY(!enabled->isChecked());
    auto* slider = page.findChild<QSlider*>();
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 3000);
    QCOMPARE(slider->singleStep(), 50);
    QCOMPARE(slider->pageStep(), 100);
    // The file's 5000 stays there until a save writes what the slider can show.
    QCOMPARE(slider->value(), 3000);
    // Role and text are joined, so a right text under a wrong role fails as well.
    QStringList texts;
    for (QLabel* label : page.findChildren<QLabel*>())
      texts << label->property("role").toString() + QStringLiteral(": ") + label->text();
    QVERIFY(texts.contains(QStringLiteral("cardTitle: Czas wyboru spojrzeniem (dwell)")));
    QVERIFY(texts.contains(QStringLiteral("value: 3000 ms")));
    QVERIFY(texts.contains(
        QStringLiteral("cardTitle: Zatrzymanie wzroku na polu przez ten czas wybiera funkcję. Wartość 0 wyłącza "
                       "wybór spojrzeniem — wtedy potwierdzasz kliknięciem albo komendą \"kliknij\".")));
    QCOMPARE(StatusTimer(&page)->interval(), 1500);
    // The refresh rests while the page is out of view.
    QVERIFY(!StatusTimer(&page)->isActive());
    ShowPage(&page);
    QVERIFY(StatusTimer(&page)->isActive());
    QVERIFY(NoteShown(&page).isEmpty());
    // Still the compact original with 5000 in it: neither clamping the slider nor showing the page
    // has saved anything.
    QCOMPARE(ConfigBytes(), QByteArray(R"({"gazeEnabled": false, "gazeDwell": 5000})"));
  }

  void theVoicePageIsLaidOutAsDescribed() {
    WriteProgramFile(QStringLiteral("config.json"), R"({"voiceEnabled": true, "voiceGlobal": false})");
    VoicePage page({});
    QCOMPARE(page.findChildren<QLabel*>().first()->text(), QStringLiteral("Komendy głosowe"));
    QLabel* status = CardValue(&page, QStringLiteral("Rozpoznawanie mowy (Vosk, offline)"));
    QVERIFY(status != nullptr);
    QCOMPARE(status->property("role").toString(), QStringLiteral("ok"));
    // No slot above this one starts the engine, so no phrases are loaded yet. Moved behind a test
    // that does, this line could meet another count.
    QCOMPARE(status->text(), QString::fromUtf16(OverlayVoiceStatus()) + QStringLiteral(" · 0 fraz"));
    QVERIFY(CheckBox(&page, "Komendy głosowe włączone")->isChecked());
    QVERIFY(!CheckBox(&page, "Frazy pól kół działają zawsze (nie tylko przy otwartym kole)")->isChecked());
    QVERIFY(ButtonWithText(&page, QStringLiteral("Edytuj w edytorze kół")) != nullptr);
    QCOMPARE(page.findChild<QListWidget*>()->minimumHeight(), 140);
    QStringList texts;
    for (QLabel* label : page.findChildren<QLabel*>()) texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("Globalne komendy (voice.json)")));
    QVERIFY(texts.contains(
        QStringLiteral("Wbudowane: \"pokaż/schowaj koło\", \"następne/poprzednie koło\", \"pokaż/schowaj siatkę\", "
                       "\"pokaż elementy (strony)\", \"ukryj elementy\", liczby 1–99, \"kliknij\", \"dwuklik\", "
                       "\"prawy klik\", \"kliknij dwa razy/prawy na N\".")));
    QCOMPARE(StatusTimer(&page)->interval(), 1500);
    QCOMPARE(ConfigBytes(), QByteArray(R"({"voiceEnabled": true, "voiceGlobal": false})"));
  }

  // Each row starts from the starter file and unchecks one box. The expected bytes hold both keys
  // of the page's pair, not just the changed one, merged with the starter keys in alphabetical
  // order: the gaze row gains gazeDwell 900 although only gazeEnabled was clicked.
  void aCheckBoxWritesThePagesKeysAndTheEngineFollows_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("status");
    QTest::newRow("gaze") << "gaze" << "Steruj wirtualnym kursorem wzrokiem, gdy koło jest otwarte"
                          << QByteArray("{\n    \"gazeDwell\": 900,\n    \"gazeEnabled\": false,\n"
                                        "    \"segmentColor\": \"#3498DB\",\n    \"toggleKey\": \"x\"\n}\n")
                          << "wyłączony (gazeEnabled = false)";
    // %1 is filled with the phrase count when the test runs, as that number is known only from the
    // running engine.
    QTest::newRow("voice") << "voice" << "Komendy głosowe włączone"
                           << QByteArray("{\n    \"segmentColor\": \"#3498DB\",\n    \"toggleKey\": \"x\",\n"
                                         "    \"voiceEnabled\": false,\n    \"voiceGlobal\": true\n}\n")
                           << "wyłączony (voiceEnabled = false) · %1 fraz";
    // The empty status skips the status check; voiceEnabled stays true here, so no "wyłączony"
    // text is expected.
    QTest::newRow("voice everywhere")
        << "voice" << "Frazy pól kół działają zawsze (nie tylko przy otwartym kole)"
        << QByteArray("{\n    \"segmentColor\": \"#3498DB\",\n    \"toggleKey\": \"x\",\n"
                      "    \"voiceEnabled\": true,\n    \"voiceGlobal\": false\n}\n")
        << QString();
  }
  void aCheckBoxWritesThePagesKeysAndTheEngineFollows() {
    QFETCH(QString, page);
    QFETCH(QString, check);
    QFETCH(QByteArray, written);
    QFETCH(QString, status);
    StartEngineWithWheels(2);
    QCOMPARE(ConfigBytes(), kStarterConfig);
    std::unique_ptr<QWidget> widget = MakePage(page);
    ShowPage(widget.get());
    QLabel* statusLabel = StatusValue(widget.get());
    // The worker thread has started and reported.
    QTRY_VERIFY_WITH_TIMEOUT(!statusLabel->text().startsWith(QStringLiteral("wyłączony")), 5000);
    // Building the page wrote nothing.
    QCOMPARE(ConfigBytes(), kStarterConfig);

    // Put in place only after the page is built and the engine has settled on 2 wheels, so a count
    // of 3 can only come from a reload that the click caused.
    WriteProgramFile(QStringLiteral("default.json"), WheelsFile(3));
    auto* box = CheckBox(widget.get(), check.toUtf8().constData());
    QVERIFY(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    // No waiting here: the file is written before mouseClick() returns. The engine's count below
    // is polled instead.
    QCOMPARE(ConfigBytes(), written);
    // The engine read the file again.
    QTRY_COMPARE(OverlayWheelCount(), 3);
    QVERIFY(NoteShown(widget.get()).isEmpty());
    if (!status.isEmpty()) {
      // The label follows the engine only when the page's timer fires. The wait of up to 5000 ms
      // leaves room for three intervals of 1500 ms.
      QVERIFY(NextRefresh(widget.get()));
      QCOMPARE(statusLabel->text(), status.contains(u"%1") ? status.arg(OverlayVoicePhraseCount()) : status);
    }
  }

  void theWheelFollowsPointerBoxWritesOnlyItsKey() {
    StartEngineWithWheels(2);
    // Has to come after StartEngineWithWheels(), which puts the starter config.json back.
    WriteProgramFile(QStringLiteral("config.json"), R"({"gazeDwell": 1200, "toggleKey": "F9"})");
    GazePage page;
    ShowPage(&page);
    auto* box = CheckBox(&page, "Koło podąża za wskaźnikiem (np. sterowanie głową)");
    QVERIFY(box != nullptr);
    QVERIFY(!box->isChecked());
    WriteProgramFile(QStringLiteral("default.json"), WheelsFile(3));
    QTest::mouseClick(box, Qt::LeftButton);
    // Neither gazeEnabled nor a new dwell value appears: unlike the page's other controls, this
    // box saves one key alone.
    QCOMPARE(ConfigBytes(), QByteArray("{\n    \"gazeDwell\": 1200,\n    \"toggleKey\": \"F9\",\n"
                                       "    \"wheelFollowsPointer\": true\n}\n"));
    // The engine read the file again.
    QTRY_COMPARE(OverlayWheelCount(), 3);
    // A second page built from the saved file shows that the key is read back, not just written.
    GazePage reopened;
    QVERIFY(CheckBox(&reopened, "Koło podąża za wskaźnikiem (np. sterowanie głową)")->isChecked());
  }

  void aSaveKeepsEveryOtherMember() {
    // Holds what a careless rewrite would lose: a fraction, a nested object, a list of mixed types
    // and a null. The dwell of 5000 lies outside the slider's range on purpose.
    const QByteArray config =
        R"({"toggleKey": "F9", "segmentColor": "#112233", "sendDelay": 12.9, "gazeDwell": 5000, "extra": {"list": [1, "dwa", null]}})";
    StartEngineWithWheels(2);
    WriteProgramFile(QStringLiteral("config.json"), config);
    GazePage gaze;
    VoicePage voice({});
    ShowPage(&gaze);
    ShowPage(&voice);
    QCOMPARE(ConfigBytes(), config);
    QTest::mouseClick(CheckBox(&gaze, "Steruj wirtualnym kursorem wzrokiem, gdy koło jest otwarte"), Qt::LeftButton);
    // Both pages were built before either saved. This second save must therefore start from the
    // file as it is now; from a copy read at construction it would drop the gazeEnabled that the
    // gaze page has just written.
    QTest::mouseClick(CheckBox(&voice, "Frazy pól kół działają zawsze (nie tylko przy otwartym kole)"), Qt::LeftButton);
    // Only gazeDwell differs among the old members: the gaze page writes its slider's value, and
    // 5000 was clamped to 3000.
    QCOMPARE(ConfigBytes(), QByteArray("{\n"
                                       "    \"extra\": {\n"
                                       "        \"list\": [\n"
                                       "            1,\n"
                                       "            \"dwa\",\n"
                                       "            null\n"
                                       "        ]\n"
                                       "    },\n"
                                       "    \"gazeDwell\": 3000,\n"
                                       "    \"gazeEnabled\": false,\n"
                                       "    \"segmentColor\": \"#112233\",\n"
                                       "    \"sendDelay\": 12.9,\n"
                                       "    \"toggleKey\": \"F9\",\n"
                                       "    \"voiceEnabled\": true,\n"
                                       "    \"voiceGlobal\": false\n"
                                       "}\n"));
  }

  void aMissingFileIsWrittenWithThePagesKeysOnly() {
    StartEngineWithWheels(2);
    QVERIFY(QFile::remove(ProgramFile(QStringLiteral("config.json"))));
    GazePage page;
    ShowPage(&page);
    // Opening a page does not create the file; only a change does.
    QVERIFY(!QFile::exists(ProgramFile(QStringLiteral("config.json"))));
    QTest::mouseClick(CheckBox(&page, "Steruj wirtualnym kursorem wzrokiem, gdy koło jest otwarte"), Qt::LeftButton);
    // The page falls back to a dwell of 900 and an enabled box, which the click turns off. The
    // starter's segmentColor and toggleKey are not added.
    QCOMPARE(ConfigBytes(), QByteArray("{\n    \"gazeDwell\": 900,\n    \"gazeEnabled\": false\n}\n"));
  }

  void aFractionalDwellIsShownAndKeptAsTheEngineUsesIt() {
    StartEngineWithWheels(2);
    WriteProgramFile(QStringLiteral("config.json"), R"({"gazeDwell": 1500.7})");
    GazePage page;
    ShowPage(&page);
    // 1500.7 is cut to 1500, not rounded to 1501, and a save made through another control then
    // writes the whole number.
    QCOMPARE(page.findChild<QSlider*>()->value(), 1500);
    QTest::mouseClick(CheckBox(&page, "Steruj wirtualnym kursorem wzrokiem, gdy koło jest otwarte"), Qt::LeftButton);
    QCOMPARE(ConfigBytes(), QByteArray("{\n    \"gazeDwell\": 1500,\n    \"gazeEnabled\": false\n}\n"));
  }

  void theSliderSavesWhenItsHandleIsLetGo() {
    StartEngineWithWheels(2);
    GazePage page;
    ShowPage(&page);
    auto* slider = page.findChild<QSlider*>();
    QLabel* value = DwellValue(&page);
    QCOMPARE(value->minimumWidth(), 140);
    QCOMPARE(value->text(), QStringLiteral("900 ms"));

    // The drag ends at the minimum, 0, where choosing by gaze is off, so the label names clicking
    // instead of a time.
    DragHandleToEnd(slider, false);
    QCOMPARE(slider->value(), 0);
    QCOMPARE(value->text(), QStringLiteral("tylko kliknięcie"));
    QVERIFY(ConfigBytes().contains("\"gazeDwell\": 0,\n"));

    // The keyboard moves the slider without saving; the next save takes its value along.
    slider->setFocus();
    // One key press moves by the single step, from 0 to 50. The label follows at once while the
    // file keeps 0.
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(value->text(), QStringLiteral("50 ms"));
    QVERIFY(ConfigBytes().contains("\"gazeDwell\": 0,\n"));
    QTest::mouseClick(CheckBox(&page, "Steruj wirtualnym kursorem wzrokiem, gdy koło jest otwarte"), Qt::LeftButton);
    // The trailing comma in the searched text matters: without it, 50 would also match a longer
    // number such as 500.
    QVERIFY(ConfigBytes().contains("\"gazeDwell\": 50,\n    \"gazeEnabled\": false,\n"));

    DragHandleToEnd(slider, true);
    QCOMPARE(value->text(), QStringLiteral("3000 ms"));
    QVERIFY(ConfigBytes().contains("\"gazeDwell\": 3000,\n"));
  }

  // Each row is a config.json that a save must leave exactly as it is, with the note the page then
  // shows.
  void aFileThatCannotBeReadIsNeverReplaced_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("note");
    // The engine reads the first two as it should; Qt refuses them.
    QTest::newRow("plus sign") << QByteArray(R"({ "sendDelay": +300, "toggleKey": "F9" })") << kNotJson;
    QTest::newRow("huge number") << QByteArray(R"({ "keyHold": 1e999, "toggleKey": "F9" })") << kNotJson;
    // Valid JSON, but the root is not an object, so there is nowhere to put the page's keys.
    QTest::newRow("array") << QByteArray(R"([ { "gazeEnabled": false } ])") << kNotJson;
    QTest::newRow("literal") << QByteArray("true") << kNotJson;
    // An empty file is refused, whereas a missing one is created by the save.
    QTest::newRow("empty") << QByteArray() << kNotJson;
    QTest::newRow("cut short") << QByteArray(R"({ "toggleKey": "F9", )") << kNotJson;
    // A marker, not content: the test makes a directory named config.json, so reading itself fails
    // and the note differs.
    QTest::newRow("directory") << QByteArray("<directory>")
                               << QStringLiteral("Nie zapisano: nie można odczytać config.json");
  }
  void aFileThatCannotBeReadIsNeverReplaced() {
    QFETCH(QByteArray, content);
    QFETCH(QString, note);
    // The engine starts from a good file. The bad one is put in its place afterwards without a
    // reload, so the engine still runs with 2 wheels.
    StartEngineWithWheels(2);
    const QString path = ProgramFile(QStringLiteral("config.json"));
    QVERIFY(QFile::remove(path));
    if (content == "<directory>")
      QVERIFY(QDir().mkdir(path));
    else
      WriteProgramFile(QStringLiteral("config.json"), content);
    // A directory has no bytes to compare, so for that row it must still be a directory and have
    // gained no entries.
    const auto unchanged = [&] {
      return content == "<directory>" ? QFileInfo(path).isDir() && QDir(path).isEmpty() : ConfigBytes() == content;
    };
    // A reload would take these wheels.
    WriteProgramFile(QStringLiteral("default.json"), WheelsFile(3));

    GazePage gaze;
    VoicePage voice({});
    ShowPage(&gaze);
    ShowPage(&voice);
    QVERIFY(NoteShown(&gaze).isEmpty());
    for (const char* text : {"Steruj wirtualnym kursorem wzrokiem, gdy koło jest otwarte", "Komendy głosowe włączone",
                             "Frazy pól kół działają zawsze (nie tylko przy otwartym kole)"}) {
      // The gaze page is asked first; a text it does not have belongs to the voice page.
      QWidget* page = CheckBox(&gaze, text) ? static_cast<QWidget*>(&gaze) : &voice;
      QCheckBox* box = CheckBox(page, text);
      QTest::mouseClick(box, Qt::LeftButton);
      // The click did flip the box, but the failed save put it back, so the page never claims a
      // setting the file lacks.
      QVERIFY2(box->isChecked(), text);
      QCOMPARE(NoteShown(page), note);
      QVERIFY(unchanged());
    }
    auto* slider = gaze.findChild<QSlider*>();
    DragHandleToEnd(slider, false);
    // The slider goes back to 900, the value it had before the drag, for the same reason.
    QCOMPARE(slider->value(), 900);
    QVERIFY(NoteShown(&gaze) == note);
    QVERIFY(unchanged());
    QTRY_COMPARE(OverlayWheelCount(), 2);

    // Once the file is mended, the next change is saved and the note goes.
    if (content == "<directory>") QVERIFY(QDir().rmdir(path));
    // The directory had to go first, because WriteProgramFile() cannot open a path that is a
    // directory and would throw.
    WriteProgramFile(QStringLiteral("config.json"), "{}");
    DragHandleToEnd(slider, false);
    // gazeEnabled is true because the refused click was undone; had the box kept its state, false
    // would be written now.
    QCOMPARE(ConfigBytes(), QByteArray("{\n    \"gazeDwell\": 0,\n    \"gazeEnabled\": true\n}\n"));
    QVERIFY(NoteShown(&gaze).isEmpty());
    QTRY_COMPARE(OverlayWheelCount(), 3);
  }

  void aFailedWriteKeepsTheOldFileAndTheControls() {
    StartEngineWithWheels(2);
    WriteProgramFile(QStringLiteral("default.json"), WheelsFile(3));
    GazePage gaze;
    VoicePage voice({});
    ShowPage(&gaze);
    ShowPage(&voice);
    auto* slider = gaze.findChild<QSlider*>();
    QCheckBox* voiceBox = CheckBox(&voice, "Komendy głosowe włączone");
    {
      // As on a full disk: no file may grow past the old one's size.
      FileSizeLimit limit(kStarterConfig.size());
      // A save adds two keys to the starter's members and indents more deeply, so its output is
      // longer than the limit and the write must fail.
      DragHandleToEnd(slider, false);
      QCOMPARE(slider->value(), 900);
      QCOMPARE(DwellValue(&gaze)->text(), QStringLiteral("900 ms"));
      // Only the beginning is compared, as the reason in the brackets depends on the system.
      QVERIFY2(NoteShown(&gaze).startsWith(QStringLiteral("Nie zapisano: błąd zapisu config.json (")),
               qPrintable(NoteShown(&gaze)));
      QTest::mouseClick(voiceBox, Qt::LeftButton);
      QVERIFY(voiceBox->isChecked());
      QVERIFY2(SaveNote(&voice)->text().startsWith(QStringLiteral("Nie zapisano: błąd zapisu config.json (")),
               qPrintable(SaveNote(&voice)->text()));
      QCOMPARE(ConfigBytes(), kStarterConfig);
      // The trailing wildcard, with hidden files included, would also find a temporary or backup
      // copy left beside the file.
      QCOMPARE(QDir(ProgramFile(QString())).entryList({QStringLiteral("config.json*")}, QDir::AllEntries | QDir::Hidden),
               QStringList{QStringLiteral("config.json")});
      QTRY_COMPARE(OverlayWheelCount(), 2);
    }
    // The limit ended with the block above, so the very click that failed there now succeeds,
    // clears the note and makes the engine reload.
    QTest::mouseClick(voiceBox, Qt::LeftButton);
    QVERIFY(!voiceBox->isChecked());
    QVERIFY(ConfigBytes().contains("\"voiceEnabled\": false,\n"));
    QVERIFY(SaveNote(&voice)->isHidden());
    QTRY_COMPARE(OverlayWheelCount(), 3);
  }

  void theCommandListShowsThePhrasesOfVoiceJson() {
    // Of the three actions only two have a phrase. The one without is skipped, so the list gets
    // two rows, in file order across both wheels.
    WriteProgramFile(QStringLiteral("voice.json"),
                     R"({"wheels": [{"name": "A", "actions": [{"name": "Poczta", "voice": "otwórz pocztę", "key": "ctrl"},)"
                     R"( {"name": "Bez frazy", "key": "a"}]}, {"actions": [{"name": "Zapisz", "voice": "zapisz"}]}]})");
    VoicePage page({});
    auto* list = page.findChild<QListWidget*>();
    QCOMPARE(ListTexts(list), (QStringList{"„otwórz pocztę” — Poczta", "„zapisz” — Zapisz"}));

    // The list is read again on every fourth tick of the status timer, which runs while the
    // page is on screen; hurried here.
    ShowPage(&page);
    QTimer* timer = StatusTimer(&page);
    // At 1500 ms a reload would come every 6 seconds; at 5 ms it takes about 20 ms. Changing the
    // interval of a running timer restarts it.
    timer->setInterval(5);
    // Here the actions stand at the root, without a "wheels" array; the list has to accept this
    // shape too.
    const QByteArray second = R"({"actions": [{"name": "Drugi", "voice": "drugi"}]})";
    const QByteArray third = R"({"actions": [{"name": "Trzeci", "voice": "trzeci"}]})";
    WriteProgramFile(QStringLiteral("voice.json"), second);
    QList<QStringList> seen;
    QStringList shown = ListTexts(list);
    // Connected after the page's own slot, and Qt calls slots in connection order, so each entry
    // in seen is the list after that tick's work. As soon as the second file appears it is
    // overwritten with broken text, so the next reload is sure to meet it.
    QObject::connect(timer, &QTimer::timeout, &page, [&] {
      const QStringList now = ListTexts(list);
      if (now != shown && now == QStringList{"„drugi” — Drugi"})
        WriteProgramFile(QStringLiteral("voice.json"), "{ broken");
      shown = now;
      seen << now;
    });
    QTRY_VERIFY(!seen.isEmpty() && seen.last() == QStringList{"„drugi” — Drugi"});
    const int firstReload = seen.indexOf(QStringList{"„drugi” — Drugi"});
    // With a reload on every fourth tick, the new phrase must show up within the first four
    // entries, at index 0 to 3.
    QVERIFY2(firstReload < 4, qPrintable(QString::number(firstReload)));
    // A broken file leaves the list as it was, through the next reload.
    QTRY_VERIFY(seen.size() > firstReload + 5);
    WriteProgramFile(QStringLiteral("voice.json"), third);
    // The size is the index the next tick will get, so it marks where the third file becomes
    // available.
    const int thirdWritten = seen.size();
    QTRY_VERIFY(seen.last() == QStringList{"„trzeci” — Trzeci"});
    timer->stop();
    const int thirdReload = seen.indexOf(QStringList{"„trzeci” — Trzeci"});
    // Suppose firstReload is 2. The broken file is then met at 6, and if the third file is written
    // at size 8 it shows up at 10: 10 - 2 = 8 is a multiple of 4, and 10 - 8 = 2 is less than 4.
    QCOMPARE((thirdReload - firstReload) % 4, 0);
    QVERIFY(thirdReload - thirdWritten < 4);
    // Covers the reload of the broken file as well: the list may not turn empty even for one tick.
    for (int tick = firstReload; tick < thirdReload; ++tick) QCOMPARE(seen[tick], QStringList{"„drugi” — Drugi"});
  }

  void theEditButtonOpensVoiceJsonInTheEditor() {
    StartEngineWithWheels(2);
    UpdateChecker updates;
    MainWindow window(updates);
    ShowPage(&window);
    // Sidebar rows and stack indexes go together: 1 is the editor, 2 the voice page, 3 the gaze
    // page.
    Sidebar(&window)->setCurrentRow(2);
    auto* stack = window.findChild<QStackedWidget*>();
    QVERIFY(qobject_cast<VoicePage*>(stack->currentWidget()) != nullptr);
    QVERIFY(qobject_cast<GazePage*>(stack->widget(3)) != nullptr);
    ButtonWithText(stack->currentWidget(), QStringLiteral("Edytuj w edytorze kół"))->click();
    QCOMPARE(Sidebar(&window)->currentRow(), 1);
    auto* editor = qobject_cast<WheelEditorPage*>(stack->currentWidget());
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->document().path, ProgramFile(QStringLiteral("voice.json")));
    // This test writes no voice.json itself, so the phrase belongs to the default commands.
    QCOMPARE(editor->document().wheels.first().actions.first().voice, QStringLiteral("przełącz okno"));
  }

  void activatingVoiceJsonReloadsTheGlobalCommands() {
    StartEngineWithWheels(2);
    // Kept as a base, so the check below does not depend on how many phrases the engine has by
    // default.
    const int phrases = OverlayVoicePhraseCount();
    UpdateChecker updates;
    MainWindow window(updates);
    ShowPage(&window);
    auto* stack = window.findChild<QStackedWidget*>();
    auto* voice = qobject_cast<VoicePage*>(stack->widget(2));
    ButtonWithText(voice, QStringLiteral("Edytuj w edytorze kół"))->click();
    auto* editor = qobject_cast<WheelEditorPage*>(stack->currentWidget());
    ButtonWithText(editor, QStringLiteral("+ funkcja"))->click();
    auto* name = Named<QLineEdit>(editor, "nameEdit");
    // Selecting everything makes the typed name replace the one the new function came with.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Poczta"));
    // keyClicks() does for the plain ASCII name above, but this phrase has "ó" and "ę" and needs
    // TypeText().
    TypeText(Named<QLineEdit>(editor, "voiceEdit"), QStringLiteral("otwórz pocztę"));
    ButtonWithText(editor, QStringLiteral("Aktywuj"))->click();
    // The activation went through without asking or reporting anything in a message box.
    QVERIFY(VisibleMessageBoxes().isEmpty());
    QVERIFY(!editor->hasUnsavedChanges());
    QVERIFY(ReadBytes(ProgramFile(QStringLiteral("voice.json"))).contains("\"voice\": \"otwórz pocztę\""));
    QTRY_COMPARE(OverlayVoicePhraseCount(), phrases + 1);
    // The commands did not become the wheels.
    QTRY_COMPARE(OverlayWheelCount(), 2);

    // Back on the voice page, the list shows the new command at once.
    window.findChild<QListWidget*>(QStringLiteral("Sidebar"))->setCurrentRow(2);
    // Compared without polling: the list must be read again when the page is shown, not at some
    // later fourth tick.
    QCOMPARE(ListTexts(voice->findChild<QListWidget*>()),
             (QStringList{"„przełącz okno” — Przełącz okno", "„otwórz pocztę” — Poczta"}));
  }

 private:
  // The engine runs from the starter config.json, with count wheels. Once it runs, it keeps
  // running for the next test of this process: settings that test changed go back to their
  // defaults first (an unreadable file gives them), then the starter file is written and read.
  void StartEngineWithWheels(int count) {
    // Written before either branch, as both make the engine read it.
    WriteProgramFile(QStringLiteral("default.json"), WheelsFile(count));
    if (!engineStarted_) {
      QVERIFY(test::StartEngineAndReadItsFiles());
      // Set only after a successful start, so after a failed one the next test tries again.
      engineStarted_ = true;
    } else {
      // The reload has to happen while the empty file is in place; removing the file at once would
      // skip the step that resets the settings.
      WriteProgramFile(QStringLiteral("config.json"), QByteArray());
      OverlayReloadConfig();
      QVERIFY(QFile::remove(ProgramFile(QStringLiteral("config.json"))));
      OverlayReloadConfig();
    }
    QCOMPARE(ConfigBytes(), kStarterConfig);
    // Polled, and waited for here, so that a test begins with the old count gone and a later 3 is
    // its own doing.
    QTRY_COMPARE(OverlayWheelCount(), count);
  }

  // Lasts across tests, because Qt Test runs all slots on the same object.
  bool engineStarted_ = false;
};

}  // namespace virelo

// The Q_OBJECT class is defined in a .cpp file, so moc's output is included at the end, where the
// class is already known.
VIRELO_PANEL_TEST_MAIN(virelo::SettingsPagesTest)
#include "settings_pages_test.moc"
