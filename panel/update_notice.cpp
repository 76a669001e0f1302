/*
 * Turns the outcome of an update check into one message box and returns while that box is still
 * open. The outcome picks the text and icon, and a newer release also gets a button that hands the
 * feed's download address to the desktop. The box frees itself on closing, so callers get no
 * pointer to it.
 */
#include "panel/update_notice.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

#include "panel/product.h"
#include "panel/update_checker.h"

namespace virelo {

void showUpdateNotice(QWidget* parent, const UpdateCheckResult& result, const QString& installedVersion) {
  auto* box = new QMessageBox(parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Versions, addresses and errors come from the feed and the network: shown as they are, never
  // as markup with links of its own. One plain label holds it all (the box's second label would
  // take markup).
  box->setTextFormat(Qt::PlainText);
  box->setWindowTitle(kProductName);
  box->setIcon(QMessageBox::Information);
  switch (result.outcome) {
    case UpdateCheckResult::Outcome::Off:
      box->setText(QCoreApplication::translate(
          "UpdateNotice",
          "Sprawdzanie aktualizacji jest wyłączone: ta wersja programu nie ma adresu kanału aktualizacji."));
      break;
    case UpdateCheckResult::Outcome::Current:
      box->setText(QCoreApplication::translate("UpdateNotice", "Masz najnowszą wersję programu (%1).")
                       .arg(installedVersion));
      break;
    case UpdateCheckResult::Outcome::Failed:
      box->setIcon(QMessageBox::Warning);
      box->setText(QCoreApplication::translate("UpdateNotice", "Nie udało się sprawdzić aktualizacji.") +
                   QStringLiteral("\n\n") + result.error);
      break;
    case UpdateCheckResult::Outcome::Newer: {
      // Both versions go into a single arg call, which fills %1 and %2 in one pass: a feed version
      // that itself reads "%2" stays as written. The address is filled into its own sentence
      // before the two are joined.
      box->setText(
          QCoreApplication::translate("UpdateNotice", "Dostępna jest nowa wersja %1 (zainstalowana: %2).")
              .arg(result.newest.versionText, installedVersion) +
          QStringLiteral("\n\n") +
          QCoreApplication::translate("UpdateNotice",
                                      "Program niczego nie pobiera sam: pobierz nową wersję ze strony %1.")
              .arg(result.newest.downloadUrl.toDisplayString()));
      QPushButton* open = box->addButton(
          QCoreApplication::translate("UpdateNotice", "Otwórz stronę pobierania"), QMessageBox::AcceptRole);
      // The click comes after this function has returned, when result may be gone, so the handler
      // keeps its own copy.
      const QUrl address = result.newest.downloadUrl;
      QObject::connect(open, &QPushButton::clicked, [address] { QDesktopServices::openUrl(address); });
      // With a button of its own the box gets no default OK, so the way out is added by hand.
      box->addButton(QMessageBox::Close);
      break;
    }
  }
  box->open();
}

}  // namespace virelo
