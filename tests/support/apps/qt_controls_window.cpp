// A Qt window with known controls for the element-label tests. Usage:
//   virelo-test-qt-window TITLE known|dock|grid N [DISABLED]
// (the grid's first DISABLED buttons cannot be used)
// Prints "ready" once shown, then "press NAME BUTTON" for every press on its controls (a double
// click is two), one line each.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <xcb/xcb.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/apps/controls_layout.h"

namespace {

using virelo::test::apps::ControlPlace;

void Report(const char* event, const QString& name, const char* detail = nullptr) {
  std::printf("%s %s%s%s\n", event, name.toUtf8().constData(), detail ? " " : "", detail ? detail : "");
  std::fflush(stdout);
}

class ReportingButton : public QPushButton {
 public:
  ReportingButton(const ControlPlace& place, const QString& name, QWidget* parent) : QPushButton(parent) {
    setObjectName(name);
    setAccessibleName(name);
    setGeometry(place.x, place.y, place.width, place.height);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    Report("press", objectName(), event->button() == Qt::RightButton ? "3" : "1");
    QPushButton::mousePressEvent(event);
  }
  // The second press of a double click comes as this instead.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    Report("press", objectName(), event->button() == Qt::RightButton ? "3" : "1");
    QPushButton::mouseDoubleClickEvent(event);
  }
};

ReportingButton* AddButton(const ControlPlace& place, QWidget* parent) { return new ReportingButton(place, place.name, parent); }

void AddKnownControls(QWidget* window) {
  using namespace virelo::test::apps;
  AddButton(kNarrow, window);
  AddButton(kWide, window);
  auto* withText = AddButton(kWithText, window);
  auto* edit = new QLineEdit(withText);
  edit->setGeometry(0, 0, kWithText.width, kWithText.height);
  edit->setAccessibleName("with-text-edit");
  auto* outer = AddButton(kOuter, window);
  AddButton(kInner, outer);
  AddButton(kDisabled, window)->setEnabled(false);
  AddButton(kHidden, window)->hide();
  AddButton(kPlain, window);
}

// Qt writes the normal type when it shows a window, so the dock type is set afterwards.
void MarkAsDock(QWidget& window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11->connection();
  const auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_NONE};
    std::free(reply);
    return value;
  };
  const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                      atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
  xcb_flush(c);
}

void AddGrid(QWidget* window, int count, int disabled) {
  for (int i = 0; i < count; ++i) {
    auto* button = new ReportingButton(virelo::test::apps::GridPlace(i), QString("b%1").arg(i + 1), window);
    button->setEnabled(i >= disabled);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  QApplication application(argc, argv);
  if (argc < 3) return 64;
  QWidget window;
  window.setWindowTitle(QString::fromUtf8(argv[1]));
  if (std::strcmp(argv[2], "known") == 0) {
    AddKnownControls(&window);
  } else if (std::strcmp(argv[2], "dock") == 0) {
    for (const ControlPlace& place : virelo::test::apps::kDockButtons) AddButton(place, &window);
  } else if (std::strcmp(argv[2], "grid") == 0 && (argc == 4 || argc == 5)) {
    AddGrid(&window, std::atoi(argv[3]), argc == 5 ? std::atoi(argv[4]) : 0);
  } else {
    return 64;
  }
  using namespace virelo::test::apps;
  const bool dock = std::strcmp(argv[2], "dock") == 0;
  if (dock) {
    window.setGeometry(0, kDockY, 1920, 1080 - kDockY);
  } else {
    window.setGeometry(kWindowX, kWindowY, kWindowWidth, kWindowHeight);
  }
  window.show();
  if (dock) {
    MarkAsDock(window);
  } else {
    window.activateWindow();
  }
  QTimer::singleShot(0, [] {
    std::puts("ready");
    std::fflush(stdout);
  });
  return application.exec();
}
