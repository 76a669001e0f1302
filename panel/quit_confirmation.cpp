#include "panel/quit_confirmation.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "panel/product.h"

namespace virelo {

bool confirmQuitting(QWidget* parent) {
  // A title of its own: the element labels find the foreground window by process and title, and
  // the main window is called Virelo too.
  // A title of its own: the element labels find the foreground window by process and title, and
  // the main window is called Virelo too.
  QMessageBox box(QMessageBox::Question, QCoreApplication::translate("Quit", "%1 — zakończenie").arg(kProductName),
                  QCoreApplication::translate("Quit",
                                              "Zakończyć Virelo?\n\nKoło, skrót klawiszowy, komendy głosowe "
                                              "i sterowanie wzrokiem przestaną działać, dopóki Virelo nie "
                                              "zostanie uruchomione ponownie."),
                  QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("quitConfirmation"));
  // A text that cannot be selected gets no label of its own: the buttons are numbered 1 and 2.
  box.setTextInteractionFlags(Qt::NoTextInteraction);
  QPushButton* quit = box.addButton(QCoreApplication::translate("Quit", "Zakończ"), QMessageBox::AcceptRole);
  QPushButton* stay = box.addButton(QCoreApplication::translate("Quit", "Anuluj"), QMessageBox::RejectRole);
  // Ending is the step that cannot be taken back by voice: it is never the default.
  box.setDefaultButton(stay);
  box.setEscapeButton(stay);
  box.exec();
  return box.clickedButton() == quit;
}

}  // namespace virelo
