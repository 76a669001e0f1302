#include "panel/event_loop_check.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMessageBox>
#include <cstdio>

#include "panel/product.h"

namespace virelo {

bool checkGlibEventLoop() {
  const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher != nullptr && dispatcher->inherits("QEventDispatcherGlib")) return true;
  const QString text = QCoreApplication::translate(
      "Startup",
      "Virelo potrzebuje pętli zdarzeń GLib (GLib event loop), a Qt jej nie uruchamia, gdy ustawiono "
      "QT_NO_GLIB=1. Bez niej skrót klawiszowy i koło nie działają. Uruchom Virelo bez QT_NO_GLIB.");
  std::fprintf(stderr, "%s: %s\n", qUtf8Printable(kProductName), qUtf8Printable(text));
  QMessageBox::warning(nullptr, kProductName, text);
  return false;
}

}  // namespace virelo
