/*
 * Tests the update check from the feed's bytes to the message box the user sees. Some tests call
 * version comparison, feed parsing and the daily schedule directly with ready values. The others
 * point an UpdateChecker at a local FeedServer, start a check, and look at the recorded
 * checkFinished signal, the visible boxes or the server's own counts. Every test gets a new
 * checker with 0.9.0 as the installed version, and cleanup removes the boxes and stored settings
 * that would otherwise leak into the next one.
 */
#include <sys/resource.h>

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "panel/appcast.h"
#include "panel/update_checker.h"
#include "tests/panel/feed_server.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_test_main.h"

namespace virelo {

using namespace test;
using Outcome = UpdateCheckResult::Outcome;

namespace {

// %1 takes the version. The .invalid domain is reserved and never resolves, so a download address
// used here cannot lead to a real host.
const char* const kDownload = "https://downloads.example.invalid/virelo-%1.tar.gz";

// An appcast with one release per version, each with its download.
QByteArray Feed(const QStringList& versions) {
  // The sparkle prefix has to be declared on the root, because the version attribute of each
  // enclosure uses it.
  QByteArray feed =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
      "<channel><title>Virelo</title>\n";
  for (const QString& version : versions) {
    feed += "<item><title>Virelo " + version.toUtf8() + "</title><enclosure url=\"" +
            QString::fromLatin1(kDownload).arg(version).toUtf8() + "\" sparkle:version=\"" +
            version.toUtf8() + "\" length=\"0\" type=\"application/octet-stream\"/></item>\n";
  }
  return feed + "</channel></rss>\n";
}

// Wraps hand-written items in the smallest feed that declares the sparkle prefix, for cases Feed()
// cannot express. An empty argument gives well-formed XML with a channel and no items.
QByteArray Items(const QByteArray& items) {
  return "<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>" + items +
         "</channel></rss>";
}

// Receives the addresses the panel asks the desktop to open.
class Browser : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  // QDesktopServices finds this by its name, "open", so it has to stay a slot with a single QUrl
  // parameter.
  void open(const QUrl& url) { opened.append(url); }
};

// The result travels as the first argument of checkFinished. The spy must already hold a signal,
// so callers wait for one or check the count first.
UpdateCheckResult LastResult(const QSignalSpy& spy) { return spy.last().first().value<UpdateCheckResult>(); }

// One release with these attributes on its enclosure.
QByteArray Release(const QByteArray& attributes) {
  // The address is fixed and usable, so whether the release counts depends on the given attributes
  // alone. Values arrive already escaped for XML.
  return Items("<item><enclosure url=\"https://example.invalid/virelo.tar.gz\" " + attributes + "/></item>");
}

// The highest resident size the process has had so far, which Linux reports in kilobytes. It never
// falls, so the difference of two readings shows only growth beyond the earlier peak.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A check over a feed that must end soon, in bounded memory, whatever the feed holds.
constexpr double kFewSeconds = 10;
// 65,536 kB, or 64 MB: room for ordinary work, yet far below the 307,200 kB that a 300 MB body
// would take if it were kept whole.
constexpr long kGrowthKilobytes = 64 * 1024;

}  // namespace

// The data-driven tests come in pairs: the function ending in _data fills the table, and its
// namesake runs once per row, with init() and cleanup() around each run.
class UpdateCheckerTest : public QObject {
  Q_OBJECT

 private slots:
  // QSignalSpy keeps signal arguments as QVariant, so the meta-type system has to know the result
  // type before a spy records one.
  void initTestCase() { qRegisterMetaType<UpdateCheckResult>(); }

  // 0.9.0 is the installed version that the feeds and the expected messages are measured against.
  // No feed address is set here, so a test that sets none runs with checking off.
  void init() {
    checker_.emplace();
    checker_->setAppDetails(QStringLiteral("Virelo"), QStringLiteral("Virelo"), QStringLiteral("0.9.0"));
  }

  // Later tests expect exactly one visible box, so leftovers are closed. Clearing the settings
  // removes updates/lastCheck; otherwise an earlier check would put off the automatic one that a
  // later test expects at once.
  void cleanup() {
    checker_.reset();
    for (QMessageBox* box : VisibleMessageBoxes()) box->close();
    QSettings(QStringLiteral("Virelo"), QStringLiteral("Virelo")).clear();
  }

  void versionsCompareComponentByComponent_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("newer");
    // Components compare as numbers: 10 is above 9, although "0.10.0" sorts before "0.9.0" as
    // text.
    QTest::newRow("0.10.0") << "0.10.0" << true;
    QTest::newRow("0.9.1") << "0.9.1" << true;
    QTest::newRow("1.0") << "1.0" << true;
    QTest::newRow("0.9.0") << "0.9.0" << false;
    QTest::newRow("0.9") << "0.9" << false;
    QTest::newRow("0.9.0.0") << "0.9.0.0" << false;
    QTest::newRow("0.8.10") << "0.8.10" << false;
    // A suffix does not affect the comparison: 1.0-beta is newer than 0.9.0 because of its
    // numbers, and 0.9.0-beta is not.
    QTest::newRow("1.0-beta") << "1.0-beta" << true;
    QTest::newRow("0.9.0-beta") << "0.9.0-beta" << false;
    // Text without a number is never newer, so a feed cannot offer an update with a word for a
    // version.
    QTest::newRow("no number") << "latest" << false;
    QTest::newRow("empty") << "" << false;
  }
  void versionsCompareComponentByComponent() {
    QFETCH(QString, version);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(version, QStringLiteral("0.9.0")), newer);
  }

  void theFeedsNewestUsableReleaseCounts_data() {
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("address");
    // The newest stands in the middle, so taking the first or the last item would fail, and so
    // would comparing as text, which puts 0.9.5 on top.
    QTest::newRow("newest of several") << Feed({"0.9.0", "0.10.0", "0.9.5"}) << "0.10.0"
                                       << "https://downloads.example.invalid/virelo-0.10.0.tar.gz";
    QTest::newRow("version as an element, shown by its short form")
        << Items(
               "<item><sparkle:version>120</sparkle:version>"
               "<sparkle:shortVersionString>1.2</sparkle:shortVersionString>"
               "<enclosure url=\"https://example.invalid/a\"/></item>")
        << "1.2"
        << "https://example.invalid/a";
    // The spaces around the address in the link are trimmed; the expected address has none.
    QTest::newRow("a link when there is no enclosure")
        << Items(
               "<item><sparkle:version>1.0</sparkle:version><link> https://example.invalid/news "
               "</link></item>")
        << "1.0"
        << "https://example.invalid/news";
    // Both the enclosure and the item carry version 2.0, so only the address tells which was used:
    // the page, not the Windows installer.
    QTest::newRow("an enclosure for another system gives way to the link")
        << Items(
               "<item><link>https://example.invalid/page</link><enclosure "
               "url=\"https://example.invalid/setup.exe\" "
               "sparkle:os=\"windows\" "
               "sparkle:version=\"2.0\"/><sparkle:version>2.0</sparkle:version></item>")
        << "2.0"
        << "https://example.invalid/page";
    // The file: and javascript: items carry 9.0 and 8.0, above the expected 1.5, so either would
    // win if its address were accepted. Plain http is accepted as well as https.
    QTest::newRow("items without a version or a web address are passed over")
        << Items(
               "<item><enclosure url=\"https://example.invalid/x\"/></item>"
               "<item><enclosure url=\"file:///usr/bin/xterm\" sparkle:version=\"9.0\"/></item>"
               "<item><enclosure url=\"javascript:alert(1)\" sparkle:version=\"8.0\"/></item>"
               "<item><enclosure url=\"http://example.invalid/ok\" sparkle:version=\"1.5\"/></item>")
        << "1.5"
        << "http://example.invalid/ok";
  }
  void theFeedsNewestUsableReleaseCounts() {
    QFETCH(QByteArray, feed);
    QFETCH(QString, version);
    QFETCH(QString, address);
    AppcastItem newest;
    QString error;
    QVERIFY2(readAppcast(feed, newest, &error), qPrintable(error));
    QCOMPARE(newest.versionText, version);
    QCOMPARE(newest.downloadUrl, QUrl(address));
  }

  void aFeedThatCannotBeUsedSaysWhy_data() {
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not XML") << QByteArray("this is not a feed <") << "uszkodzony";
    // The first 120 bytes end inside the rss start tag, before any item, so the parser meets an
    // unfinished document.
    QTest::newRow("cut short") << Feed({"1.0"}).left(120) << "uszkodzony";
    QTest::newRow("empty") << QByteArray() << "uszkodzony";
    QTest::newRow("no items") << Items("") << "nie podaje żadnej wersji";
    // This page is well-formed XML, so it is not reported as damaged; it simply has no items.
    QTest::newRow("an HTML page") << QByteArray("<html><body><p>Hello</p></body></html>")
                                  << "nie podaje żadnej wersji";
  }
  void aFeedThatCannotBeUsedSaysWhy() {
    QFETCH(QByteArray, feed);
    QFETCH(QString, reason);
    AppcastItem newest;
    QString error;
    QVERIFY(!readAppcast(feed, newest, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
  }

  void theInteractiveCheckAnswersWhateverTheFeedSays_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("says");
    QTest::newRow("newer") << 200 << Feed({"0.8.0", "0.10.0"}) << true << int(Outcome::Newer)
                           << "Dostępna jest nowa wersja 0.10.0 (zainstalowana: 0.9.0).";
    QTest::newRow("same") << 200 << Feed({"0.9.0"}) << true << int(Outcome::Current)
                          << "Masz najnowszą wersję programu (0.9.0).";
    QTest::newRow("older") << 200 << Feed({"0.8.5"}) << true << int(Outcome::Current)
                           << "Masz najnowszą wersję programu (0.9.0).";
    QTest::newRow("malformed") << 200 << QByteArray("<rss><channel><item>") << true << int(Outcome::Failed)
                               << "uszkodzony";
    QTest::newRow("missing") << 404 << QByteArray("not here") << true << int(Outcome::Failed)
                             << "kodem HTTP 404";
    // The server is closed before the check, so the status and the feed in this row are never
    // sent.
    QTest::newRow("unreachable") << 200 << QByteArray() << false << int(Outcome::Failed)
                                 << "Nie udało się pobrać kanału aktualizacji";
  }
  void theInteractiveCheckAnswersWhateverTheFeedSays() {
    QFETCH(int, status);
    QFETCH(QByteArray, feed);
    QFETCH(bool, reachable);
    QFETCH(int, outcome);
    QFETCH(QString, says);
    FeedServer server;
    server.answer(status, feed);
    if (!reachable) server.close();
    checker_->setFeedAddress(server.address());
    // The spy is connected before the check starts, so it cannot miss the signal.
    QSignalSpy finished(&*checker_, &UpdateChecker::checkFinished);
    checker_->checkWithUi(nullptr);
    QVERIFY(finished.wait(10000));
    QCOMPARE(int(LastResult(finished).outcome), outcome);
    // The signal may come before the box is on screen, so the box is waited for.
    QTRY_COMPARE(VisibleMessageBoxes().size(), 1);
    const QMessageBox* box = VisibleMessageBoxes().first();
    QCOMPARE(box->windowTitle(), QStringLiteral("Virelo"));
    // Both parts are searched, so the test does not depend on how the message is split between
    // them.
    const QString shown = box->text() + '\n' + box->informativeText();
    QVERIFY2(shown.contains(says), qPrintable(shown));
    // Only a failure warns. Being up to date and having a newer version to fetch are both plain
    // information.
    QCOMPARE(box->icon(), outcome == int(Outcome::Failed) ? QMessageBox::Warning : QMessageBox::Information);
  }

  void feedTextsAreShownAsTheyAreAndOnlyShortVersionsCount_data() {
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("neverSays");
    // "1.0.0-" is 6 characters and 58 more make 64, the longest version accepted. The row after
    // next adds one "a" to reach 65.
    const QByteArray longest = "1.0.0-" + QByteArray(58, 'a');
    // The short form holds markup, so it is dropped and the message falls back to the plain
    // version, 1.0.
    QTest::newRow("a short version holding a link")
        << Release("sparkle:version=\"1.0\" sparkle:shortVersionString=\"&lt;a "
                   "href=&quot;file:///usr/bin/xterm&quot;&gt;kliknij&lt;/a&gt;\"")
        << int(Outcome::Newer) << "Dostępna jest nowa wersja 1.0 (zainstalowana: 0.9.0)." << "kliknij";
    QTest::newRow("a version in markup")
        << Release("sparkle:version=\"&lt;b&gt;2.0&lt;/b&gt;\"") << int(Outcome::Failed)
        << "nie podaje żadnej wersji" << "<b>";
    QTest::newRow("a version of 64 characters")
        << Release("sparkle:version=\"" + longest + "\"") << int(Outcome::Newer) << QString::fromLatin1(longest)
        << "";
    // The short form 1.0 would be fine to show, but it does not rescue an item whose own version
    // is too long.
    QTest::newRow("a version of 65 characters")
        << Release("sparkle:version=\"" + longest + "a\" sparkle:shortVersionString=\"1.0\"") << int(Outcome::Failed)
        << "nie podaje żadnej wersji" << "aaaa";
    // 921,600 digits stay below the 1,048,576 bytes a feed may have, so it is the limit on the
    // version's length that refuses this one, not the size of the download.
    QTest::newRow("a version of 900 kB") << Release("sparkle:version=\"1." + QByteArray(900 * 1024, '1') + "\"")
                                         << int(Outcome::Failed) << "nie podaje żadnej wersji" << "1111";
    QTest::newRow("markup in the address")
        << Items("<item><sparkle:version>1.0</sparkle:version><link>https://example.invalid/"
                 "%3Cb%3Ebold%3C/b%3E</link></item>")
        << int(Outcome::Newer) << "https://example.invalid/" << "";
  }
  void feedTextsAreShownAsTheyAreAndOnlyShortVersionsCount() {
    QFETCH(QByteArray, feed);
    QFETCH(int, outcome);
    QFETCH(QString, says);
    QFETCH(QString, neverSays);
    FeedServer server;
    server.answer(200, feed);
    checker_->setFeedAddress(server.address());
    QSignalSpy finished(&*checker_, &UpdateChecker::checkFinished);
    QElapsedTimer clock;
    clock.start();
    checker_->checkWithUi(nullptr);
    QVERIFY(finished.wait(30000));
    QCOMPARE(int(LastResult(finished).outcome), outcome);
    QTRY_COMPARE(VisibleMessageBoxes().size(), 1);
    // The wait above allows 30 seconds, so a slow check still finishes and then fails here, at
    // 10,000 ms. The time includes showing the box.
    QVERIFY(clock.elapsed() < kFewSeconds * 1000);
    const QMessageBox* box = VisibleMessageBoxes().first();
    QVERIFY2(box->text().contains(says), qPrintable(box->text()));
    // Every string contains the empty string, so a row with nothing to forbid has to skip this
    // check.
    if (!neverSays.isEmpty()) QVERIFY2(!box->text().contains(neverSays), qPrintable(box->text()));
    // Whatever the feed says is shown as text, never as markup that could carry links.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    // The box draws its texts through child labels, so their format is checked too. Labels without
    // text have nothing to interpret.
    for (const QLabel* label : box->findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) QCOMPARE(label->textFormat(), Qt::PlainText);
    }
  }

  void feedsPastOneMegabyteAreCutOff_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("streamed");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("says");
    constexpr int kMegabyte = 1024 * 1024;
    // 1,048,575 bytes, the largest body tried that must still be read as a feed.
    QTest::newRow("just under 1 MB") << kMegabyte - 1 << false << true << int(Outcome::Newer) << "0.10.0";
    QTest::newRow("a version of 5 MB") << 5 * kMegabyte << false << true << int(Outcome::Failed) << "za duży";
    QTest::newRow("300 MB, length announced") << 300 * kMegabyte << true << true << int(Outcome::Failed)
                                              << "za duży";
    QTest::newRow("300 MB, length not announced") << 300 * kMegabyte << true << false << int(Outcome::Failed)
                                                  << "za duży";
  }
  void feedsPastOneMegabyteAreCutOff() {
    QFETCH(int, size);
    QFETCH(bool, streamed);
    QFETCH(bool, announced);
    QFETCH(int, outcome);
    QFETCH(QString, says);
    FeedServer server;
    const QByteArray feed = Feed({"0.10.0"});
    if (streamed) {
      server.answerStreaming(feed, size, announced);
    } else if (outcome == int(Outcome::Failed)) {
      // The digits alone pass the limit. The version is also far too long, but the row expects the
      // message about size, so the size has to be what stops it.
      server.answer(200, Release("sparkle:version=\"1." + QByteArray(size, '1') + "\""));
    } else {
      // Pads with spaces after the closing tag, where XML allows them, so the body is exactly size
      // bytes and still a valid feed.
      server.answer(200, feed + QByteArray(size - feed.size(), ' '));
    }
    checker_->setFeedAddress(server.address());
    QSignalSpy finished(&*checker_, &UpdateChecker::checkFinished);
    // Read after the answer has been built, so the memory for the test's own 5 MB body is not
    // counted as the check's growth.
    const long peakBefore = PeakKilobytes();
    QElapsedTimer clock;
    clock.start();
    checker_->checkWithUi(nullptr);
    QVERIFY(finished.wait(30000));
    QVERIFY(clock.elapsed() < kFewSeconds * 1000);
    const UpdateCheckResult result = LastResult(finished);
    QCOMPARE(int(result.outcome), outcome);
    QTRY_COMPARE(VisibleMessageBoxes().size(), 1);
    QVERIFY2(VisibleMessageBoxes().first()->text().contains(says), qPrintable(VisibleMessageBoxes().first()->text()));
    QVERIFY(PeakKilobytes() - peakBefore < kGrowthKilobytes);
    // The download stopped soon after the limit.
    if (streamed) QVERIFY(server.bodyBytesSent() < 32 * 1024 * 1024);
  }

  // At a byte a second this feed of over 200 bytes would need more than three minutes, so only a
  // limit on the whole download can end the check in time.
  void aFeedThatTricklesInFailsAfterThirtySeconds() {
    FeedServer server;
    // Each byte comes before any wait for the next one could give up.
    server.answerSlowly(Feed({"1.0.0"}), std::chrono::seconds(1));
    checker_->setFeedAddress(server.address());
    QSignalSpy finished(&*checker_, &UpdateChecker::checkFinished);
    QElapsedTimer clock;
    clock.start();
    checker_->checkWithUi(nullptr);
    QVERIFY(finished.wait(60000));
    const qint64 elapsed = clock.elapsed();
    // The lower bound shows that the check did not give up early, with a second of slack for the
    // timer; the upper one leaves room for a busy machine.
    QVERIFY2(elapsed >= 29000 && elapsed < 40000, qPrintable(QString::number(elapsed)));
    const UpdateCheckResult result = LastResult(finished);
    QCOMPARE(result.outcome, Outcome::Failed);
    QVERIFY2(result.error.contains(QStringLiteral("nie odpowiedział na czas")), qPrintable(result.error));
    QTRY_VERIFY(!VisibleMessageBoxes().isEmpty());
    // The connection has to close as well; otherwise the server would go on trickling to a check
    // that has already answered.
    QTRY_COMPARE(server.openConnections(), 0);
  }

  void withoutAFeedAddressCheckingIsOff() {
    QSignalSpy finished(&*checker_, &UpdateChecker::checkFinished);
    checker_->setAutomaticChecks(true);
    checker_->start();
    checker_->checkWithUi(nullptr);
    // Counted without waiting: with no address the answer comes before checkWithUi returns, and
    // start() adds no signal of its own even with automatic checks on.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(LastResult(finished).outcome, Outcome::Off);
    QTRY_COMPARE(VisibleMessageBoxes().size(), 1);
    QVERIFY(VisibleMessageBoxes().first()->text().startsWith(
        QStringLiteral("Sprawdzanie aktualizacji jest wyłączone")));
  }

  void theCheckRunsInTheBackgroundAndTheNewVersionsLinkOpensInTheBrowser() {
    Browser browser;
    // Sends https addresses to the slot instead of the desktop's browser, so the click below is
    // recorded and nothing is launched.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    FeedServer server;
    server.answer(200, Feed({"0.10.0"}));
    server.hold();
    checker_->setFeedAddress(server.address());
    checker_->checkWithUi(nullptr);
    // The panel goes on while the server keeps the answer back.
    QTRY_COMPARE(server.requests(), 1);
    QVERIFY(VisibleMessageBoxes().isEmpty());
    server.release();
    QTRY_COMPARE(VisibleMessageBoxes().size(), 1);
    QMessageBox* box = VisibleMessageBoxes().first();
    auto* open = qobject_cast<QPushButton*>(ButtonWithText(box, QStringLiteral("Otwórz stronę pobierania")));
    QVERIFY(open != nullptr);
    // Showing the box must not open the page; only the click does.
    QVERIFY(browser.opened.isEmpty());
    open->click();
    QCOMPARE(browser.opened, QList<QUrl>{QUrl("https://downloads.example.invalid/virelo-0.10.0.tar.gz")});
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  }

  void automaticChecksAreDueOnceADay_data() {
    QTest::addColumn<qint64>("sinceLastMs");
    QTest::addColumn<qint64>("dueInMs");
    constexpr qint64 hour = 3600 * 1000;
    // One hour of the 24 has passed, so 23 remain.
    QTest::newRow("an hour ago") << hour << 23 * hour;
    QTest::newRow("a day ago") << 24 * hour << qint64{0};
    QTest::newRow("three days ago") << 72 * hour << qint64{0};
    // A last check in the future counts as one made just now: the wait is a full 24 hours, not 25,
    // so a clock set back cannot put checks off for long.
    QTest::newRow("an hour ahead (the clock went back)") << -hour << 24 * hour;
  }
  void automaticChecksAreDueOnceADay() {
    QFETCH(qint64, sinceLastMs);
    QFETCH(qint64, dueInMs);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The current time is passed in rather than read by the function, so the result can be
    // compared to the millisecond.
    QCOMPARE(msUntilAutomaticCheck(now.addMSecs(-sinceLastMs), now), dueInMs);
    // An invalid date stands for no earlier check, which makes one due at once.
    QCOMPARE(msUntilAutomaticCheck(QDateTime(), now), qint64{0});
  }

  void theFirstAutomaticCheckRunsAtOnceAndTellsOfANewVersion() {
    FeedServer server;
    server.answer(200, Feed({"1.0.0"}));
    checker_->setFeedAddress(server.address());
    checker_->setAutomaticChecks(true);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Depends on cleanup having cleared updates/lastCheck; with a recent time stored, the check
    // would not be due yet.
    checker_->start();
    QTRY_COMPARE(server.requests(), 1);
    QTRY_COMPARE(VisibleMessageBoxes().size(), 1);
    QVERIFY(VisibleMessageBoxes().first()->text().contains(QStringLiteral("1.0.0")));
    const QDateTime last =
        QSettings(QStringLiteral("Virelo"), QStringLiteral("Virelo")).value("updates/lastCheck").toDateTime();
    // The second of slack allows for a stored time that has lost its fraction of a second.
    QVERIFY(last >= before.addSecs(-1) && last <= QDateTime::currentDateTimeUtc());
  }

  void shuttingDownDropsACheckUnderWay() {
    FeedServer server;
    server.answer(200, Feed({"1.0.0"}));
    server.hold();
    checker_->setFeedAddress(server.address());
    QSignalSpy finished(&*checker_, &UpdateChecker::checkFinished);
    checker_->checkWithUi(nullptr);
    QTRY_COMPARE(server.requests(), 1);
    checker_->shutdown();
    // The answer is still held at this point, so it is the shutdown that closes the connection,
    // not the end of the download.
    QTRY_COMPARE(server.openConnections(), 0);
    server.release();
    QCOMPARE(finished.size(), 0);
    QVERIFY(VisibleMessageBoxes().isEmpty());
  }

 private:
  // Optional, so that init() can build a new checker for each run and cleanup() can destroy it.
  // Tests take its address with &*checker_, and their spies are gone before cleanup() runs.
  std::optional<UpdateChecker> checker_;
};

}  // namespace virelo

// Browser and UpdateCheckerTest use Q_OBJECT in a source file, so the moc output has to be
// included after them.
VIRELO_PANEL_TEST_MAIN(virelo::UpdateCheckerTest)
#include "update_checker_test.moc"
