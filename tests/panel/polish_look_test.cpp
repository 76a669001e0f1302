// Qt's own dialogs in Polish, and the statuses in the colours that tell a fault from a working part.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "engine/core/control_api.h"
#include "panel/main_window.h"
#include "panel/status_style.h"
#include "panel/theme.h"
#include "panel/update_checker.h"
#include "tests/panel/dialog_driver.h"
#include "tests/panel/editor_support.h"
#include "tests/panel/panel_lookup.h"
#include "tests/panel/panel_run.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"

namespace virelo {

using namespace test;

namespace {

QString AccessibleName(QObject* object) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

QStringList ButtonNames(QWidget* dialog) {
  QStringList names;
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (button->isVisible() && !button->text().isEmpty()) names << AccessibleName(button);
  }
  return names;
}

}  // namespace

class PolishLookTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ClearProgramFolder(); }

  void theFileDialogSpeaksPolishAndShowsItsColumnsWhole() {
    QTemporaryDir folder;
    const QString wheels = folder.filePath(QStringLiteral("moje koła.json"));
    WriteBytes(wheels, WheelsFile(2));
    WriteProgramFile(QStringLiteral("config.json"), R"({"gazeEnabled": false, "voiceEnabled": false})");
    QStringList buttons, columns, labels;
    QList<int> shortBy;
    const int exitCode = RunPanel(
        {{ShownMainWindow,
          [&] {
            WhenShown<QFileDialog>([&](QFileDialog* dialog) {
              buttons = ButtonNames(dialog);
              for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->isVisible() && !label->text().isEmpty()) labels << AccessibleName(label);
              }
              auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
              QHeaderView* header = details->header();
              for (int column = 0; column < header->count(); ++column) {
                columns << details->model()->headerData(column, Qt::Horizontal).toString();
              }
              // The folder is read on a thread of the model's own.
              QTRY_VERIFY(details->model()->rowCount(details->rootIndex()) > 0);
              QTest::qWait(100);
              for (int row = 0; row < details->model()->rowCount(details->rootIndex()); ++row) {
                for (int column = 1; column < header->count(); ++column) {
                  const QModelIndex index = details->model()->index(row, column, details->rootIndex());
                  // The text with the margin a cell keeps on each side.
                  const int margin = details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1;
                  shortBy << details->fontMetrics().horizontalAdvance(index.data().toString()) + 2 * margin -
                                 details->visualRect(index).width();
                }
              }
              dialog->reject();
            });
            ButtonWithText(ShownMainWindow(), QStringLiteral("Otwórz…"))->click();
            QuitFromTray();
          }}},
        wheels);
    QCOMPARE(exitCode, 0);
    QVERIFY2(buttons.contains(QStringLiteral("Anuluj")), qPrintable(buttons.join(u',')));
    QVERIFY2(buttons.contains(QStringLiteral("Otwórz")), qPrintable(buttons.join(u',')));
    QVERIFY2(labels.contains(QStringLiteral("Szukaj w:")), qPrintable(labels.join(u',')));
    QVERIFY2(labels.contains(QStringLiteral("Nazwa pliku:")), qPrintable(labels.join(u',')));
    QCOMPARE(columns.size(), 4);
    QVERIFY2(columns.contains(QStringLiteral("Nazwa")) && columns.contains(QStringLiteral("Rozmiar")),
             qPrintable(columns.join(u',')));
    QVERIFY(!shortBy.isEmpty());
    for (const int missing : shortBy) QVERIFY2(missing <= 0, qPrintable(QString::number(missing)));
  }

  void faultsAreToldFromWorkingParts() {
    const struct {
      const char* status;
      bool fault;
    } cases[] = {
        {"aktywny", false},
        {"wyłączony (gazeEnabled = false)", false},
        {"szukanie urządzenia…", false},
        {"ładowanie modelu…", false},
        {"brak libtobii_stream_engine.so (zainstaluj oprogramowanie Tobii)", true},
        {"nie wykryto urządzenia", true},
        {"błąd inicjalizacji", true},
        {"brak libvosk.so", true},
        {"brak mikrofonu", true},
        {"brak modelu języka w /m/vosk", true},
        {"katalog /m/vosk nie zawiera modelu", true},
    };
    for (const auto& c : cases) QVERIFY2(isFaultStatus(QString::fromUtf8(c.status)) == c.fault, c.status);
  }

  void aFaultShowsInTheWarningColourOfEveryTheme() {
    // Gaze looks for a tracker library (and its helper) that is not there; voice is switched off.
    WriteProgramFile(QStringLiteral("config.json"), R"({"gazeEnabled": true, "voiceEnabled": false})");
    QVERIFY(test::StartEngineAndReadItsFiles());
    {
      UpdateChecker updates;
      MainWindow window(updates);
      window.show();
      QLabel* gaze = CardValue(&window, QStringLiteral("Tobii Eye Tracker"));
      QLabel* voice = CardValue(&window, QStringLiteral("Komendy głosowe"));
      QTRY_COMPARE_WITH_TIMEOUT(gaze->property("role").toString(), QStringLiteral("warning"), 10000);
      QVERIFY2(gaze->text().startsWith(QStringLiteral("brak ")) || gaze->text() == u"błąd inicjalizacji",
               qPrintable(gaze->text()));
      QCOMPARE(voice->property("role").toString(), QStringLiteral("ok"));
      const struct {
        const char* theme;
        const char* warning;
        const char* ok;
      } themes[] = {{"fluent", "#b42318", "#1f7a4d"}, {"neon", "#ff6b8b", "#39d5c9"}, {"pro", "#f2665c", "#efa02f"}};
      for (const auto& theme : themes) {
        qApp->setStyleSheet(QString::fromUtf8(SourceFile(QStringLiteral("data/themes/%1.qss").arg(theme.theme))));
        QCOMPARE(gaze->palette().color(QPalette::WindowText).name(), QString::fromLatin1(theme.warning));
        QCOMPARE(voice->palette().color(QPalette::WindowText).name(), QString::fromLatin1(theme.ok));
      }
    }
    OverlayEngineStop();
  }
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::PolishLookTest)
#include "polish_look_test.moc"
