/*
 * Builds the Settings page from cards, each made by its own function and stacked in two columns
 * under a title. The cards start without a parent; adding them to the page's layouts hands them to
 * the page, which the caller then owns. Each card reads its state once while being built, and from
 * then on its signal handlers do the work. Those handlers keep copies of the callbacks but only a
 * reference to the update checker, so that object has to outlive every click on the page.
 */
#include "panel/settings_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWidget>

#include "panel/autostart.h"
#include "panel/hotkey_card.h"
#include "panel/product.h"
#include "panel/theme.h"
#include "panel/update_checker.h"

namespace virelo {

namespace {

// Makes the frame and its heading, then leaves the card's layout in the layout argument so that
// the caller can append rows below. Whatever pointer was in layout before is overwritten, which is
// why callers pass it uninitialised. The layout belongs to the card.
QFrame* makeCard(QVBoxLayout*& layout, const QString& heading) {
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("Card"));
  layout = new QVBoxLayout(card);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(8);
  auto* title = new QLabel(heading);
  title->setProperty("role", QStringLiteral("value"));
  layout->addWidget(title);
  return card;
}

// One row per entry of themeList, in that order: the radio button at the left, a colour sample
// pushed to the right edge by the stretch.
QFrame* makeThemeCard(QWidget* page, const std::function<void()>& repaintPreviews) {
  QVBoxLayout* layout;
  QFrame* card = makeCard(layout, QCoreApplication::translate("SettingsPage", "Motyw interfejsu"));
  // A button group is no widget, so no layout adopts it; the page as parent is what frees it.
  auto* group = new QButtonGroup(page);
  group->setExclusive(true);
  for (const Theme& theme : themeList()) {
    auto* row = new QHBoxLayout;
    auto* button = new QRadioButton(theme.label);
    // Checked before it is connected: showing the stored choice must not store it again.
    button->setChecked(theme.id == currentThemeId());
    group->addButton(button);
    // The theme and the callback are captured by value because the handler runs long after this
    // function has returned. With the button as context, the connection ends when the button goes.
    QObject::connect(button, &QRadioButton::toggled, button, [theme, repaintPreviews](bool checked) {
      selectTheme(theme, checked, repaintPreviews);
    });
    auto* swatch = new QLabel;
    swatch->setFixedSize(46, 20);
    // The sample is filled with the theme's own accent colour and edged with its base colour, so
    // each row shows its own palette whichever theme is current.
    swatch->setStyleSheet(QStringLiteral("background:%1; border:1px solid %2; border-radius:4px;")
                              .arg(theme.accentColor.name(), theme.baseColor.name()));
    row->addWidget(button);
    row->addStretch();
    row->addWidget(swatch);
    layout->addLayout(row);
  }
  return card;
}

// The box starts from autostartEnabled, and its handler is connected only afterwards, so building
// the page never writes the autostart setting.
QFrame* makeStartCard(QWidget* page) {
  QVBoxLayout* layout;
  QFrame* card = makeCard(layout, QCoreApplication::translate("SettingsPage", "Uruchamianie"));
  auto* atLogin = new QCheckBox(QCoreApplication::translate("SettingsPage", "Uruchamiaj przy logowaniu"));
  atLogin->setChecked(autostartEnabled());
  QObject::connect(atLogin, &QCheckBox::toggled, page, [page, atLogin](bool checked) {
    QString error;
    // Success needs nothing more, as the box already shows the new state. On failure error is
    // appended to the message below.
    if (setAutostart(checked, error)) return;
    // The box shows what is true on disk, whatever the click asked for.
    const QSignalBlocker blocker(atLogin);
    // Signals are blocked here because setChecked emits toggled when the state changes: a failed
    // switch from off to on, put back to off, would otherwise run this handler again with false.
    atLogin->setChecked(autostartEnabled());
    QMessageBox::warning(page->window(), kProductName,
                         (checked ? QCoreApplication::translate("SettingsPage",
                                                                "Nie udało się włączyć uruchamiania przy logowaniu.")
                                  : QCoreApplication::translate("SettingsPage",
                                                                "Nie udało się wyłączyć uruchamiania przy logowaniu.")) +
                             u'\n' + error);
  });
  layout->addWidget(atLogin);
  return card;
}

// Shows the installed version and a button that starts a check by hand.
QFrame* makeUpdateCard(QWidget* page, UpdateChecker& updates) {
  QVBoxLayout* layout;
  QFrame* card = makeCard(layout, QCoreApplication::translate("SettingsPage", "Aktualizacje"));
  auto* version = new QLabel(
      QCoreApplication::translate("SettingsPage", "Zainstalowana wersja: %1").arg(kProductVersion));
  version->setProperty("role", QStringLiteral("cardTitle"));
  layout->addWidget(version);
  auto* check = new QPushButton(QCoreApplication::translate("SettingsPage", "Sprawdź aktualizacje…"));
  // The window is looked up at the click, not while building: at this point the page has no parent
  // yet, so window() would give the page itself.
  QObject::connect(check, &QPushButton::clicked, page,
                   [page, &updates] { updates.checkWithUi(page->window()); });
  layout->addWidget(check, 0, Qt::AlignLeft);
  return card;
}

// Explains that closing the window leaves the program running and offers the button that ends it.
// What ending means is left to the quit callback.
QFrame* makeQuitCard(const std::function<void()>& quit) {
  QVBoxLayout* layout;
  QFrame* card = makeCard(layout, QCoreApplication::translate("SettingsPage", "Praca programu"));
  auto* explanation = new QLabel(QCoreApplication::translate(
      "SettingsPage", "Zamknięcie okna nie kończy programu: koło i komendy głosowe działają dalej."));
  explanation->setProperty("role", QStringLiteral("cardTitle"));
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  auto* end = new QPushButton(QCoreApplication::translate("SettingsPage", "Zakończ"));
  QObject::connect(end, &QPushButton::clicked, card, [quit] { quit(); });
  layout->addWidget(end, 0, Qt::AlignLeft);
  return card;
}

}  // namespace

// The caller must place the returned page in a window or delete it, since it is made without a
// parent.
QWidget* makeSettingsPage(UpdateChecker& updates, const std::function<void()>& repaintPreviews,
                          const std::function<void()>& quit) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(18, 18, 18, 18);
  layout->setSpacing(10);
  auto* title = new QLabel(QCoreApplication::translate("SettingsPage", "Ustawienia"));
  title->setProperty("role", QStringLiteral("pageTitle"));
  layout->addWidget(title);
  // Two columns, so that every card, the whole key list with it, is in view at the window's size.
  auto* columns = new QHBoxLayout;
  columns->setSpacing(10);
  auto* left = new QVBoxLayout;
  left->setSpacing(10);
  left->addWidget(makeThemeCard(page, repaintPreviews));
  left->addWidget(makeStartCard(page));
  left->addWidget(makeUpdateCard(page, updates));
  left->addWidget(makeQuitCard(quit));
  // The stretch takes the spare height, so the left cards keep their natural size at the top.
  left->addStretch();
  auto* right = new QVBoxLayout;
  // The hotkey card is alone in its column and has a stretch factor, so it fills the full height.
  right->addWidget(makeHotkeyCard(), 1);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  layout->addLayout(columns, 1);
  return page;
}

}  // namespace virelo
