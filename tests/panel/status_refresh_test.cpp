// The Start page's status refresh as the hidden panel sees it: the timer rests while the window
// is hidden, the cards catch up when it shows, and the preview repaints only for a change. A
// program of its own, so it runs beside the other main window tests.
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "engine/core/control_api.h"
#include "panel/editor/wheel_preview.h"
#include "panel/main_window.h"
#include "panel/update_checker.h"
#include "tests/panel/fake_tray.h"
#include "tests/panel/paint_counter.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"

namespace virelo {

using namespace test;

class StatusRefreshTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ClearProgramFolder(); }

  void aHiddenWindowLetsItsStatusRestAndRefreshesWhenShownAgain() {
    FakeTray notificationArea(TestEnvironment().display());
    WriteProgramFile(QStringLiteral("config.json"), R"({ "gazeEnabled": false, "voiceEnabled": false })");
    WriteProgramFile(QStringLiteral("default.json"), WheelsFile(5));
    WriteProgramFile(QStringLiteral("other.json"), WheelsFile(20));
    QVERIFY(test::StartEngineAndReadItsFiles());
    {
      MainWindow window(updates_);
      // The window's own refresh; the pages have theirs.
      const auto* timer = window.findChild<QTimer*>(QStringLiteral("statusRefresh"), Qt::FindDirectChildrenOnly);
      QVERIFY(timer != nullptr);
      QVERIFY(!timer->isActive());
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      QVERIFY(timer->isActive());
      QCOMPARE(timer->interval(), 1500);

      window.close();
      QVERIFY(window.isHidden());
      QVERIFY(!timer->isActive());
      QVERIFY(OverlayActivateWheelFile(reinterpret_cast<const char16_t*>(ProgramFile("other.json").utf16())));
      QCOMPARE(CardValue(&window, QStringLiteral("Konfiguracja kół"))->text(), QStringLiteral("5 koło(a)"));
      // Shown again, it shows the engine as it is now, without waiting for the timer.
      window.show();
      QCOMPARE(CardValue(&window, QStringLiteral("Konfiguracja kół"))->text(), QStringLiteral("20 koło(a)"));
      QVERIFY(timer->isActive());
    }
    OverlayEngineStop();
  }

  void thePreviewRepaintsOnlyWhenItsSegmentCountChanges() {
    MainWindow window(updates_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WheelPreview* preview = StartPreview(&window);
    QCoreApplication::processEvents();
    PaintCounter counter(preview);
    preview->setSegmentCount(preview->segmentCount());
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);
    preview->setSegmentCount(preview->segmentCount() + 1);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 1);
  }

 private:
  UpdateChecker updates_;
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::StatusRefreshTest)
#include "status_refresh_test.moc"
