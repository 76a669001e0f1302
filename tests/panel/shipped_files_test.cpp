/*
 * Compares the files in the built program folder with their sources under data/, then checks the
 * style sheets themselves. The sheet tests take a row per entry of themeList(), so a new theme is
 * covered without touching them. One reads the selectors as text; the other applies the sheet and
 * shows real windows, with Qt's warnings turned into failures.
 */
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "panel/editor/icon_picker_dialog.h"
#include "panel/main_window.h"
#include "panel/theme.h"
#include "panel/update_checker.h"
#include "tests/panel/panel_test_main.h"
#include "tests/panel/program_files.h"

namespace virelo {

using namespace test;

namespace {

QByteArray ShippedFile(const QString& name) {
  QFile file(QStringLiteral(VIRELO_PROGRAM_FOLDER "/") + name);
  // An unreadable file gives a marker instead of an empty array, so it can't pass for an empty
  // file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gathers the first capture group of each match, so the pattern needs one; repeats collapse in the
// set.
QSet<QString> Matches(const QString& text, const QString& pattern) {
  QSet<QString> found;
  for (const QRegularExpressionMatch& match : QRegularExpression(pattern).globalMatch(text)) {
    found.insert(match.captured(1));
  }
  return found;
}

}  // namespace

class ShippedFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ClearProgramFolder(); }

  void eachThemeShipsInTheProgramFolder_data() {
    QTest::addColumn<QString>("file");
    for (const Theme& theme : themeList())
      QTest::newRow(qPrintable(theme.id)) << "themes/" + theme.id + ".qss";
    QTest::newRow("window icon") << QStringLiteral("virelo.ico");
  }
  void eachThemeShipsInTheProgramFolder() {
    QFETCH(QString, file);
    QCOMPARE(ShippedFile(file), SourceFile(QStringLiteral("data/") + file));
  }

  void theStyleSheetsUseOnlyThePanelsHooks_data() {
    QTest::addColumn<QString>("theme");
    for (const Theme& theme : themeList()) QTest::newRow(qPrintable(theme.id)) << theme.id;
  }
  void theStyleSheetsUseOnlyThePanelsHooks() {
    QFETCH(QString, theme);
    // The selectors: the sheet without its comments and declaration blocks.
    const QString sheet = QString::fromUtf8(SourceFile("data/themes/" + theme + ".qss"))
                              .remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"),
                                                         QRegularExpression::DotMatchesEverythingOption))
                              .remove(QRegularExpression(QStringLiteral("\\{[^}]*\\}")));
    // Colours look like ids, which is why the declaration blocks went first: "#Card { color:
    // #ABCDEF; }" is down to "#Card " here and gives just Card.
    const QSet<QString> names = Matches(sheet, QStringLiteral("#([A-Za-z_][A-Za-z0-9_]*)"));
    // A sheet may leave some of these ids out, but may not name others. The roles below must match
    // exactly, both ways.
    QVERIFY2((names - QSet<QString>{"Sidebar", "Card", "Primary"}).isEmpty(),
             qPrintable(names.values().join(' ')));
    QCOMPARE(Matches(sheet, QStringLiteral("\\[role=\"([^\"]*)\"\\]")),
             (QSet<QString>{"pageTitle", "cardTitle", "value", "ok", "warning"}));
    QVERIFY(Matches(sheet, QStringLiteral("\\[([a-z]+)=")) == QSet<QString>{"role"});
  }

  void theStyleSheetsParse_data() { theStyleSheetsUseOnlyThePanelsHooks_data(); }
  void theStyleSheetsParse() {
    QFETCH(QString, theme);
    // Has to be in place before the theme is applied. It fits "stylesheet" as well as "style
    // sheet".
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("style ?sheet"), QRegularExpression::CaseInsensitiveOption));
    WriteProgramFile("themes/" + theme + ".qss", SourceFile("data/themes/" + theme + ".qss"));
    applyTheme(theme);
    QVERIFY(!qApp->styleSheet().isEmpty());
    UpdateChecker updates;
    MainWindow window(updates);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    IconPickerDialog picker(ProgramFile(QStringLiteral("icons")), &window);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
  }

  void theWindowIconHasSixSizes() {
    const QIcon icon(QStringLiteral(VIRELO_PROGRAM_FOLDER "/virelo.ico"));
    QList<QSize> sizes = icon.availableSizes();
    // Sorted so that the comparison doesn't hang on the order in which the icon lists its sizes.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(sizes, (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {256, 256}}));
  }
};

}  // namespace virelo

VIRELO_PANEL_TEST_MAIN(virelo::ShippedFilesTest)
#include "shipped_files_test.moc"
