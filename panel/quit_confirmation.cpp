#include "panel/quit_confirmation.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "panel/product.h"

namespace virelo {

bool confirmQuitting(QWidget* parent) {
  QMessageBox box(QMessageBox::Question, kProductName, QCoreApplication::translate("Quit", "Zakończyć Virelo?"),
                  QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("quitConfirmation"));
  box.setInformativeText(QCoreApplication::translate(
      "Quit",
      "Koło, skrót klawiszowy, komendy głosowe i sterowanie wzrokiem przestaną działać, dopóki Virelo nie "
      "zostanie uruchomione ponownie."));
  QPushButton* quit = box.addButton(QCoreApplication::translate("Quit", "Zakończ"), QMessageBox::AcceptRole);
  QPushButton* stay = box.addButton(QCoreApplication::translate("Quit", "Anuluj"), QMessageBox::RejectRole);
  // Ending is the step that cannot be taken back by voice: it is never the default.
  box.setDefaultButton(stay);
  box.setEscapeButton(stay);
  box.exec();
  return box.clickedButton() == quit;
}

}  // namespace virelo
