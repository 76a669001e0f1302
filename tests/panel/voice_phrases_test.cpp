// The voice page's list of every phrase with where it comes from, its filter, and a voice.json
// far larger than the engine takes, which the page reads without holding up the panel.
#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTest>

#include "engine/core/control_api.h"
#include "panel/voice_page.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"

namespace virelo {

using namespace test;

namespace {

QStringList Rows(const QListView* view) {
  QStringList rows;
  const QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(); ++row) rows << model->index(row, 0).data().toString();
  return rows;
}

QListView* PhraseList(QWidget* page) {
  for (auto* view : page->findChildren<QListView*>()) {
    if (view->accessibleName() == u"Wszystkie frazy") return view;
  }
  return nullptr;
}

QLineEdit* Filter(QWidget* page) {
  for (auto* edit : page->findChildren<QLineEdit*>()) {
    if (edit->accessibleName() == u"Szukaj frazy") return edit;
  }
  return nullptr;
}

// A voice.json of count spoken functions in wheels of 24.
// In the file's own layout, one list of commands: a wheels layout this long would be refused
// for its number of wheels before its phrases are counted.
QByteArray SpokenVoiceJson(int count) {
  QByteArray json = "{\"actions\":[";
  for (int i = 0; i < count; ++i) {
    json += QByteArray(i ? "," : "") + "{\"name\":\"F" + QByteArray::number(i) + "\",\"voice\":\"komenda " +
            QByteArray::number(i) + "\",\"key\":\"a\"}";
  }
  return json + "]}";
}

}  // namespace

class VoicePhrasesTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ClearProgramFolder(); }

  void theListShowsEveryPhraseWithItsOriginAndTypingFiltersIt() {
    WriteProgramFile(QStringLiteral("config.json"), R"({"gazeEnabled": false, "voiceEnabled": false})");
    WriteProgramFile(QStringLiteral("default.json"),
                     R"({"wheels":[{"name":"Główne","actions":[{"name":"Poczta","voice":"otwórz pocztę","key":"a"},)"
                     R"({"name":"Drugi","voice":"pokaż koło","key":"a"}]}]})");
    WriteProgramFile(QStringLiteral("voice.json"), R"({"actions":[{"name":"Zapis","voice":"zapisz","key":"b"}]})");
    QVERIFY(test::StartEngineAndReadItsFiles());
    {
      VoicePage page({});
      page.show();
      QVERIFY(QTest::qWaitForWindowExposed(&page));
      QListView* list = PhraseList(&page);
      QVERIFY(list != nullptr);
      const QStringList rows = Rows(list);
      QCOMPARE(rows.size(), OverlayVoicePhraseCount());
      QCOMPARE(rows.first(), QStringLiteral("„pokaż koło” — wbudowana"));
      QVERIFY(rows.contains(QStringLiteral("„kliknij prawy na dziewięćdziesiąt dziewięć” — wbudowana")));
      QVERIFY(rows.contains(QStringLiteral("„co mogę powiedzieć” — wbudowana")));
      QVERIFY(rows.contains(QStringLiteral("„otwórz pocztę” — koło „Główne”, funkcja „Poczta”")));
      QVERIFY(rows.contains(QStringLiteral("„pokaż koło” — koło „Główne”, funkcja „Drugi” — nie działa: ta sama fraza jest wyżej")));
      QVERIFY(rows.contains(QStringLiteral("„zapisz” — komenda globalna (voice.json) „Zapis”")));

      QTest::keyClicks(Filter(&page), QStringLiteral("POCZ"));
      QCOMPARE(Rows(list), QStringList{QStringLiteral("„otwórz pocztę” — koło „Główne”, funkcja „Poczta”")});
      Filter(&page)->clear();
      QTest::keyClicks(Filter(&page), QStringLiteral("globalna"));
      QCOMPARE(Rows(list), QStringList{QStringLiteral("„zapisz” — komenda globalna (voice.json) „Zapis”")});
      Filter(&page)->clear();
      QCOMPARE(Rows(list).size(), rows.size());
    }
    OverlayEngineStop();
  }

  // Read off the GUI thread, and shown as one line saying it is past the limit.
  void aHugeVoiceJsonDoesNotHoldUpThePage() {
    WriteProgramFile(QStringLiteral("voice.json"), SpokenVoiceJson(260'000));
    QVERIFY(QFileInfo(ProgramFile(QStringLiteral("voice.json"))).size() > 8 * 1024 * 1024);
    QElapsedTimer built;
    built.start();
    VoicePage page({});
    qInfo("the page was built in %lld ms", static_cast<long long>(built.elapsed()));
    auto* commands = page.findChild<QListWidget*>();
    QCOMPARE(commands->count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(commands->count(), 1, 30000);
    QCOMPARE(commands->item(0)->text(), QStringLiteral("voice.json ma ponad 10 000 fraz — Virelo go nie wczytuje"));
  }
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::VoicePhrasesTest)
#include "voice_phrases_test.moc"
