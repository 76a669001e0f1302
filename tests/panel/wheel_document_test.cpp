/*
 * Checks reading, writing and describing a wheels document against files on disk in a temporary
 * folder. A test writes JSON bytes to a path, loads them into a document and compares a one-line
 * description of the result, so that layout, defaults and limits show up in one string. The save
 * tests compare whole files byte for byte and also look at what a failed save leaves behind. Table
 * rows come from a function ending in _data, which Qt Test pairs with the test of the same name.
 * The path member is set before each row, and the tests build on it.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "panel/editor/wheel_document.h"
#include "tests/panel/editor_support.h"
#include "tests/panel/file_size_limit.h"
#include "tests/panel/panel_test_main.h"

namespace virelo {

using panel::Action;
using panel::Step;
using panel::StepKind;
using panel::WheelDocument;
using test::FileSizeLimit;
using test::ReadBytes;
using test::WriteBytes;

namespace {

// Has no default label, so a compiler that warns about unhandled enumerators can point here when a
// kind is added. A value outside the enumerators falls through to "?", which keeps the description
// printable.
QString KindName(StepKind kind) {
  switch (kind) {
    case StepKind::Click: return QStringLiteral("click");
    case StepKind::Hold: return QStringLiteral("hold");
    case StepKind::Release: return QStringLiteral("release");
    case StepKind::Open: return QStringLiteral("open");
  }
  return QStringLiteral("?");
}

// The whole document in one line: layout, then each wheel as name{functions}, each function
// as name(voice,icon,colour,delay)[steps].
QString Describe(const WheelDocument& document) {
  // Built from the inside out: steps are joined into an action, actions into a wheel, wheels into
  // the line. Empty lists leave their brackets standing, so a wheel without actions reads K{} and
  // an action without steps ends in [].
  QStringList wheels;
  for (const panel::Wheel& wheel : document.wheels) {
    QStringList actions;
    for (const Action& action : wheel.actions) {
      QStringList steps;
      // The separators stay even when a field is empty. A single click on a without a target
      // therefore reads "click a 1 " with a space at the end, and a click without a key has two
      // spaces in a row. The expected strings in the table depend on those spaces.
      for (const Step& step : action.steps)
        steps << KindName(step.kind) + ' ' + step.key + ' ' + QString::number(step.value) + ' ' + step.target;
      // A missing colour shows as "-", which keeps it apart from a colour that was read. HexRgb
      // gives lower-case digits, so rows expect #e74c3c even though a save writes #E74C3C.
      actions << action.name + '(' + action.voice + ',' + action.icon + ',' +
                     (action.color ? action.color->name(QColor::HexRgb) : QStringLiteral("-")) + ',' +
                     QString::number(action.delay) + ")[" + steps.join(QStringLiteral("; ")) + ']';
    }
    wheels << wheel.name + '{' + actions.join(QStringLiteral(" | ")) + '}';
  }
  // The prefix tells which of the two file layouts the document remembers. It matters because the
  // layout decides what a later save writes.
  return (document.wheelsLayout ? QStringLiteral("wheels: ") : QStringLiteral("actions: ")) +
         wheels.join(QStringLiteral(" "));
}

// A wheel with a hold step, a colour and an open step, as a person writes it. (Literals stay on
// one line each: moc cannot read raw strings that span lines.)
const QByteArray kHandWritten =
    R"({"wheels":[{"name":"Okno","actions":[)"
    R"({"name":"Przełącz","color":"#e74c3c","delay":0,"voice":"przełącz","icon":"icons/okno.png","extra":1,)"
    R"("steps":[{"key":"alt","action":"przytrzymaj"},{"key":"tab"},{"key":"alt","action":"puść"},)"
    R"({"open":"https://example.org","key":"x"}]}]}]})";

// The same wheel as the panel writes it.
const QByteArray kSaved =
    "{\n"
    "    \"wheels\": [\n"
    "        {\n"
    "            \"actions\": [\n"
    "                {\n"
    "                    \"color\": \"#E74C3C\",\n"
    "                    \"delay\": 0,\n"
    "                    \"icon\": \"icons/okno.png\",\n"
    "                    \"name\": \"Przełącz\",\n"
    "                    \"steps\": [\n"
    "                        {\n"
    "                            \"action\": \"hold\",\n"
    "                            \"key\": \"alt\",\n"
    "                            \"value\": 0\n"
    "                        },\n"
    "                        {\n"
    "                            \"action\": \"click\",\n"
    "                            \"key\": \"tab\",\n"
    "                            \"value\": 1\n"
    "                        },\n"
    "                        {\n"
    "                            \"action\": \"release\",\n"
    "                            \"key\": \"alt\"\n"
    "                        },\n"
    "                        {\n"
    "                            \"open\": \"https://example.org\"\n"
    "                        }\n"
    "                    ],\n"
    "                    \"voice\": \"przełącz\"\n"
    "                }\n"
    "            ],\n"
    "            \"name\": \"Okno\"\n"
    "        }\n"
    "    ]\n"
    "}\n";

}  // namespace

// Qt Test finds the private slots through the meta object. It runs init before each test and
// before each row of a table, and leaves out the test body if a check in init fails.
class WheelDocumentTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(folder_.isValid());
    path_ = folder_.filePath(QStringLiteral("wheels.json"));
  }

  void aFileLoadsAsItIsSpelt_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("document");
    // An empty list still gives one wheel to work with, named "Koło 1" and without actions.
    QTest::newRow("no wheels") << QByteArray(R"({"wheels": []})") << "wheels: Koło 1{}";
    // An action without a delay gets 30, and a bare key becomes one click step. The single wheel
    // of this layout has no name, hence the brace straight after the prefix.
    QTest::newRow("bare actions") << QByteArray(R"({"actions": [{"name": "A", "key": "a"}]})")
                                  << "actions: {A(,,-,30)[click a 1 ]}";
    // When both members are arrays, the actions beside the wheels are dropped rather than merged.
    // The next row shows that a "wheels" member of another type does not count and lets "actions"
    // be used.
    QTest::newRow("wheels win over actions")
        << QByteArray(R"({"actions": [{"name": "A"}], "wheels": [{"name": "K", "actions": [{"name": "B"}]}]})")
        << "wheels: K{B(,,-,30)[]}";
    QTest::newRow("wheels that are no array")
        << QByteArray(R"({"wheels": "K", "actions": [{"name": "A"}]})") << "actions: {A(,,-,30)[]}";
    // Entries of the wrong type keep their place as empty ones instead of being skipped. The
    // string "K" becomes a nameless wheel, and the 7 among the actions becomes a nameless action
    // with the default delay, so later entries keep their index.
    QTest::newRow("wheels of every kind")
        << QByteArray(R"({"wheels": ["K", {"name": 5, "actions": "x"}, {"actions": [7, {"name": "F"}]}]})")
        << "wheels: {} {} {(,,-,30)[] | F(,,-,30)[]}";
    // A hold without a value gets 0, while a click without one gets 1. The Polish action name is
    // accepted on reading.
    QTest::newRow("hold without value")
        << QByteArray(R"({"actions": [{"steps": [{"key": "alt", "action": "przytrzymaj"}]}]})")
        << "actions: {(,,-,30)[hold alt 0 ]}";
    // Click counts are held between 1 and 100: 250 becomes 100, while 0 and -4 become 1. The text
    // "3" is not converted and counts as a missing value, so it gives 1 as well.
    QTest::newRow("click counts")
        << QByteArray(R"({"actions": [{"steps": [{"key": "a", "value": 250}, {"key": "a", "value": 0},)"
                                                 R"({"key": "a", "value": "3"}, {"key": "a", "value": -4}]}]})")
        << "actions: {(,,-,30)[click a 100 ; click a 1 ; click a 1 ; click a 1 ]}";
    // A number is accepted as a key and turned into text, whereas true gives an empty key. The
    // plain string "x" still makes an empty click step. An "open" member makes an open step
    // whatever its type, here with an empty target.
    QTest::newRow("keys of every kind")
        << QByteArray(R"({"actions": [{"steps": [{"key": 5}, {}, {"key": true}, "x", {"open": 5}]}]})")
        << "actions: {(,,-,30)[click 5 1 ; click  1 ; click  1 ; click  1 ; open  1 ]}";
    // Without "steps", the keys come from "keys" or "key", one click each. Empty and boolean
    // entries are left out, "keys" wins over "key" (tab, not esc), and an object as key gives no
    // step at all.
    QTest::newRow("older form")
        << QByteArray(R"({"actions": [{"name": "F", "keys": ["ctrl", "", "c", 7, false]}, {"key": "enter"},)"
                                      R"({"keys": "tab", "key": "esc"}, {"key": {}}]})")
        << "actions: {F(,,-,30)[click ctrl 1 ; click c 1 ; click 7 1 ] | (,,-,30)[click enter 1 ] | "
           "(,,-,30)[click tab 1 ] | (,,-,30)[]}";
    // Colour names and the three-digit form are understood, so red becomes #ff0000 and #abc
    // becomes #aabbcc. Unknown names, numbers and empty text leave the action without a colour and
    // do not make the load fail.
    QTest::newRow("colours")
        << QByteArray(R"({"actions": [{"color": "#e74c3c"}, {"color": "red"}, {"color": "#abc"},)"
                                      R"({"color": "rot"}, {"color": 5}, {"color": ""}]})")
        << "actions: {(,,#e74c3c,30)[] | (,,#ff0000,30)[] | (,,#aabbcc,30)[] | (,,-,30)[] | (,,-,30)[] | "
           "(,,-,30)[]}";
    // The delay of 5000 passes unchanged, so loading applies no upper limit of the editor's kind.
    // Values of the wrong type fall back to empty text and to 30; the text "7" is not read as a
    // number.
    QTest::newRow("texts and the delay kept as written")
        << QByteArray(R"({"actions": [{"name": "N", "voice": "v", "icon": "icons/a.png", "delay": 5000},)"
                                      R"({"name": 1, "voice": [], "delay": "7"}]})")
        << "actions: {N(v,icons/a.png,-,5000)[] | (,,-,30)[]}";
    // As the engine reads numbers and action names.
    QTest::newRow("fractions truncated toward zero")
        << QByteArray(R"({"actions": [{"delay": 45.9, "steps": [{"key": 5.9}, {"key": -0.5}, {"key": "a", "value": 2.7},)"
                                      R"({"key": "a", "action": "hold", "value": 500.5}]}]})")
        << "actions: {(,,-,45)[click 5 1 ; click 0 1 ; click a 2 ; hold a 500 ]}";
    // Clamping to 32 bits comes with the limits of the field. The same 1e12 ends as 100 clicks for
    // a click but as 2147483647 for a hold, and -1e12 as a delay stops at -2147483648.
    QTest::newRow("numbers beyond 32 bits at the nearest end")
        << QByteArray(R"({"actions": [{"delay": -1e12, "steps": [{"key": 1e300}, {"key": "a", "value": 1e12},)"
                                      R"({"key": "a", "action": "hold", "value": 1e12}]}]})")
        << "actions: {(,,-,-2147483648)[click 2147483647 1 ; click a 100 ; hold a 2147483647 ]}";
    // Only the letters A to Z are folded. "Puść" becomes "puść" and is a release, but "PUŚĆ"
    // becomes "puŚĆ", matches nothing and falls back to a click. A folding that covers all of
    // Unicode would change that row.
    QTest::newRow("action names lower-cased A to Z")
        << QByteArray(R"({"actions": [{"steps": [{"key": "a", "action": "HOLD"}, {"key": "a", "action": "Puść"},)"
                                      R"({"key": "a", "action": "RELEASE"}, {"key": "a", "action": "PUŚĆ"},)"
                                      R"({"key": "a", "action": "Przytrzymaj", "value": 3}]}]})")
        << "actions: {(,,-,30)[hold a 0 ; release a 1 ; release a 1 ; click a 1 ; hold a 3 ]}";
    // It is the presence of "steps" that switches off the older form, not its type. With null or
    // text there, the "key" and "keys" beside it are ignored and the action has no steps.
    QTest::newRow("steps of another kind stand for no steps")
        << QByteArray(R"({"actions": [{"steps": null, "key": "enter"}, {"steps": "x", "keys": ["a"]}]})")
        << "actions: {(,,-,30)[] | (,,-,30)[]}";
  }
  void aFileLoadsAsItIsSpelt() {
    QFETCH(QByteArray, file);
    QFETCH(QString, document);
    WriteBytes(path_, file);
    WheelDocument loaded;
    QString error;
    QVERIFY2(loaded.load(path_, &error), qPrintable(error));
    QCOMPARE(Describe(loaded), document);
    QCOMPARE(loaded.path, path_);
  }

  void aFileThatCannotBeUsedIsRefusedWithItsReason_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    // The %1 is filled in by the test body, since the temporary path is not known to the table.
    const QString unreadable = QStringLiteral("Nie można otworzyć pliku %1");
    QTest::newRow("missing") << "missing.json" << QByteArray() << unreadable;
    QTest::newRow("folder") << "folder" << QByteArray() << unreadable;
    QTest::newRow("pipe") << "pipe" << QByteArray() << unreadable;
    QTest::newRow("too large") << "large.json" << QByteArray() << unreadable;
    QTest::newRow("not JSON") << "wheels.json" << QByteArray("{\"wheels\": [") << "Błąd JSON: %1";
    // This row is valid JSON whose top level is an array. The parser reports no error for it, so
    // the expected message carries the library's text for that state.
    QTest::newRow("an array") << "wheels.json" << QByteArray("[{\"actions\": []}]") << "Błąd JSON: %1";
    QTest::newRow("neither member") << "wheels.json" << QByteArray(R"({"wheels": {}, "actions": 3})")
                                    << "Plik nie zawiera \"wheels\" ani \"actions\"";
  }
  void aFileThatCannotBeUsedIsRefusedWithItsReason() {
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    const QString path = folder_.filePath(name);
    if (name == u"folder") QVERIFY(QDir().mkpath(path));
    // Opening a pipe would wait for a writer that never comes.
    if (name == u"pipe") QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (name == u"large.json") {
      QFile large(path);
      QVERIFY(large.open(QIODevice::WriteOnly));
      // One byte more than 16 MiB, that is 16,777,217 bytes. Resizing sets the length without
      // writing that much content.
      QVERIFY(large.resize((16 << 20) + 1));
    }
    // Rows with empty bytes write nothing here. The missing file has to stay missing, and the
    // folder, the pipe and the large file were prepared above.
    if (!file.isEmpty()) WriteBytes(path, file);
    if (error.startsWith(u"Błąd JSON")) {
      // The JSON library's own description of what it found.
      QJsonParseError parsed;
      QJsonDocument::fromJson(file, &parsed);
      // Taking the text from the library at run time keeps the test independent of its exact
      // wording.
      error = error.arg(parsed.errorString());
    } else if (error.contains(u"%1")) {
      error = error.arg(path);
    }
    WheelDocument document;
    QString message;
    QVERIFY(!document.load(path, &message));
    QCOMPARE(message, error);
    // Without a place for the message the answer is the same.
    QVERIFY(!WheelDocument().load(path));
  }

  void aFileJustBelowTheSizeLimitLoads() {
    QByteArray file = R"({"actions": [{"name": "A"}]})";
    // Spaces fill the file up to exactly 16,777,216 bytes, the largest length accepted here. JSON
    // permits white space after the value, so the content stays the same.
    file += QByteArray((16 << 20) - file.size(), ' ');
    WriteBytes(path_, file);
    WheelDocument document;
    QVERIFY(document.load(path_));
    QCOMPARE(Describe(document), QStringLiteral("actions: {A(,,-,30)[]}"));
  }

  void aSaveWritesTheFileInThePanelsLayout() {
    WriteBytes(path_, kHandWritten);
    WheelDocument document;
    QVERIFY(document.load(path_));
    QVERIFY(document.save());
    // The comparison covers several rules at once: members in alphabetical order, the colour in
    // capitals, action names in English, and the values 0 and 1 written out for hold and click. A
    // release gets no value, and the unknown "extra" and the key beside "open" are gone.
    QCOMPARE(ReadBytes(path_), kSaved);
    // Read again, it is the same document.
    WheelDocument again;
    QVERIFY(again.load(path_));
    QCOMPARE(Describe(again), Describe(document));
  }

  void aBareActionsFileStaysBareUntilAWheelIsAdded() {
    WriteBytes(path_, R"({"actions": [{"name": "A", "delay": 30}, {"name": "B", "delay": 0, "keys": []}]})");
    WheelDocument document;
    QVERIFY(document.load(path_));
    QVERIFY(document.save());
    // The delay of 30 is the default and is left out, while 0 is written because leaving it out
    // would read back as 30. The empty "keys" of B comes back as empty "steps".
    const QByteArray bare = "{\n    \"actions\": [\n        {\n            \"name\": \"A\",\n"
                            "            \"steps\": [\n            ]\n        },\n        {\n"
                            "            \"delay\": 0,\n            \"name\": \"B\",\n"
                            "            \"steps\": [\n            ]\n        }\n    ]\n}\n";
    QCOMPARE(ReadBytes(path_), bare);
    // The bare layout has room for one wheel. Appending a second does not change the layout by
    // itself, so whoever adds a wheel has to set wheelsLayout too, or the save leaves the new
    // wheel out.
    document.wheels.append({QStringLiteral("Drugie"), {}});
    QVERIFY(document.save());
    QCOMPARE(ReadBytes(path_), bare);  // still the first wheel only
    document.wheelsLayout = true;
    QVERIFY(document.save());
    WheelDocument reread;
    QVERIFY(reread.load(path_));
    QCOMPARE(Describe(reread), QStringLiteral("wheels: {A(,,-,30)[] | B(,,-,0)[]} Drugie{}"));
  }

  void aStepOfNoKnownKindIsWrittenEmpty() {
    Action action;
    // The 7 matches no enumerator. The step is written as an empty object, which keeps its place
    // in the list. Voice, icon, colour and delay are absent because they hold their defaults, but
    // name and steps are written even when empty.
    action.steps = {Step{static_cast<StepKind>(7), QStringLiteral("a"), 1, QString()}};
    QCOMPARE(WheelDocument::actionToJson(action),
             (QJsonObject{{"name", ""}, {"steps", QJsonArray{QJsonObject()}}}));
  }

  void aFailedSaveLeavesTheOldFileAsItWas_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("folder that does not exist") << "missing folder";
    QTest::newRow("folder in place of the file") << "folder";
    QTest::newRow("disk full at the end") << "size limit";
    QTest::newRow("disk full while writing") << "size limit, large";
  }
  void aFailedSaveLeavesTheOldFileAsItWas() {
    QFETCH(QString, failure);
    WriteBytes(path_, kHandWritten);
    WheelDocument document;
    QVERIFY(document.load(path_));
    document.wheels[0].actions[0].name = QStringLiteral("Nowa nazwa");
    // The 200,000 characters make the write run into the limit long before its end, whereas the
    // small document can hit it as late as the final flush. An error has to be noticed at both
    // points.
    if (failure.contains(u"large")) document.wheels[0].actions[0].voice = QString(200000, u'x');

    QString target = path_;
    std::optional<FileSizeLimit> limit;
    if (failure == u"missing folder") target = folder_.filePath(QStringLiteral("nowhere/wheels.json"));
    if (failure == u"folder") {
      target = folder_.filePath(QStringLiteral("folder.json"));
      QVERIFY(QDir().mkpath(target));
    }
    // Ten bytes more than the old file is still too little, because the indented layout is much
    // longer than the hand-written text.
    if (failure.startsWith(u"size limit")) limit.emplace(kHandWritten.size() + 10);

    QString error;
    QVERIFY(!document.saveTo(target, &error));
    // The limit is lifted before the checks, so that they run under normal conditions.
    limit.reset();
    QVERIFY2(error.startsWith(QStringLiteral("Nie można zapisać pliku %1: ").arg(target)), qPrintable(error));
    // The document takes on the new path even though the save failed. Callers must not read the
    // path as proof of a written file.
    QCOMPARE(document.path, target);
    QCOMPARE(ReadBytes(path_), kHandWritten);
    // A save does not create missing folders.
    QVERIFY(!QFileInfo::exists(folder_.filePath(QStringLiteral("nowhere"))));
    // Nothing half-written is left beside it.
    QStringList left = QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll(QStringLiteral("folder.json"));
    QCOMPARE(left, QStringList{QStringLiteral("wheels.json")});
  }

  void aSaveKeepsTheFilesPermissions() {
    WriteBytes(path_, kHandWritten);
    // A save that swaps in a newly made file would give it fresh permissions. 0640 is set
    // explicitly, so the umask has no say in it.
    QCOMPARE(chmod(QFile::encodeName(path_).constData(), 0640), 0);
    WheelDocument document;
    QVERIFY(document.load(path_));
    QVERIFY(document.save());
    struct stat facts;
    QCOMPARE(stat(QFile::encodeName(path_).constData(), &facts), 0);
    QCOMPARE(facts.st_mode & 0777, mode_t{0640});
  }

  void eachStepHasItsLine_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("click") << 0 << 1 << "klik:  ctrl";
    // A count of 0 reads like a single click; the multiplier appears from 2 upwards.
    QTest::newRow("click, no count") << 0 << 0 << "klik:  ctrl";
    QTest::newRow("clicks") << 0 << 2 << "klik ×2:  ctrl";
    QTest::newRow("many clicks") << 0 << 100 << "klik ×100:  ctrl";
    // A hold of 0 or less means that the key is not let go by this step, and the text says so in
    // place of a duration.
    QTest::newRow("hold, no release") << 1 << 0 << "przytrzymaj (bez puszczania):  ctrl";
    QTest::newRow("hold, below zero") << 1 << -5 << "przytrzymaj (bez puszczania):  ctrl";
    QTest::newRow("hold") << 1 << 1 << "przytrzymaj 1 ms:  ctrl";
    QTest::newRow("long hold") << 1 << 60000 << "przytrzymaj 60000 ms:  ctrl";
    QTest::newRow("release") << 2 << 7 << "puść:  ctrl";
    // The %1 in the address must come out untouched. It would be swallowed if the target were
    // inserted first and another argument filled in afterwards.
    QTest::newRow("open") << 3 << 1 << "otwórz:  https://example.org/%1";
    QTest::newRow("no known kind") << 4 << 1 << "";
  }
  void eachStepHasItsLine() {
    QFETCH(int, kind);
    QFETCH(int, value);
    QFETCH(QString, text);
    // Key and target are both set for every row, so the expected text also shows which of the two
    // a kind uses.
    const Step step{static_cast<StepKind>(kind), QStringLiteral("ctrl"), value,
                    QStringLiteral("https://example.org/%1")};
    QCOMPARE(panel::stepText(step), text);
  }

 private:
  QTemporaryDir folder_;
  QString path_;
};

}  // namespace virelo

// The class sits in a .cpp file and uses Q_OBJECT, so the moc output is included below it, where
// the class is already declared.
VIRELO_PANEL_TEST_MAIN(virelo::WheelDocumentTest)
#include "wheel_document_test.moc"
