// A Qt window with known controls for the element-label tests. Usage:
//   virelo-test-qt-window TITLE known|dock|grid N [DISABLED]|list N|tree N|table N|views N|scrolled N
//   virelo-test-qt-window TITLE files FOLDER|menu|cover
// (the grid's first DISABLED buttons cannot be used; the layouts are in controls_layout.h; files
// is Qt's own file dialog on FOLDER, titled TITLE, in place of the window)
// Prints "ready" once shown, then "press NAME BUTTON" for every press on its controls (a double
// click is two), one line each.
#include <QAbstractTableModel>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <glib-unix.h>
#include <xcb/xcb.h>
#include <csignal>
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

// Rows made up on request, so that a view of 100 000 rows starts at once.
class CountedRows : public QAbstractTableModel {
 public:
  CountedRows(int rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : virelo::test::apps::kViewColumns;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return QString("r%1 c%2").arg(index.row() + 1).arg(index.column() + 1);
  }

 private:
  int rows_;
};

void AddView(QAbstractItemView* view, const ControlPlace& place, QAbstractItemModel* model) {
  view->setObjectName(place.name);
  view->setAccessibleName(place.name);
  view->setModel(model);
  view->setGeometry(place.x, place.y, place.width, place.height);
}

// kind is one of list, tree, table or views (all three).
void AddViews(QWidget* window, const char* kind, int rows) {
  using namespace virelo::test::apps;
  auto* model = new CountedRows(rows, window);
  const bool all = std::strcmp(kind, "views") == 0;
  if (all || std::strcmp(kind, "list") == 0) AddView(new QListView(window), kViews[0], model);
  if (all || std::strcmp(kind, "tree") == 0) {
    auto* tree = new QTreeView(window);
    tree->setUniformRowHeights(true);
    AddView(tree, all ? kViews[1] : kViews[0], model);
  }
  if (all || std::strcmp(kind, "table") == 0) AddView(new QTableView(window), all ? kViews[2] : kViews[0], model);
}

void AddScrolledGrid(QWidget* window, int count) {
  using namespace virelo::test::apps;
  auto* area = new QScrollArea(window);
  area->setFrameShape(QFrame::NoFrame);
  area->setGeometry(kScrolledArea.x, kScrolledArea.y, kScrolledArea.width, kScrolledArea.height);
  auto* content = new QWidget;
  const ControlPlace last = GridPlace(count - 1);
  content->resize(kGridColumns * (kGridButtonWidth + kGridGap) + 10, last.y + last.height + 5);
  AddGrid(content, count, 0);
  area->setWidget(content);
  // The scroll range is known once the window is laid out; this runs before "ready".
  QTimer::singleShot(0, area, [area] {
    area->verticalScrollBar()->setValue(kScrolledFirstRow * (kGridButtonHeight + kGridGap));
  });
}

void AddTextUnderMenu(QWidget* window) {
  using namespace virelo::test::apps;
  auto* bar = new QMenuBar(window);
  bar->setGeometry(0, 0, kWindowWidth, kTextArea.y - 10);
  QMenu* menu = bar->addMenu(QStringLiteral("Plik"));
  for (const char* item : kMenuItems) menu->addAction(QString::fromUtf8(item));
  auto* text = new QPlainTextEdit(window);
  text->setGeometry(kTextArea.x, kTextArea.y, kTextArea.width, kTextArea.height);
  g_unix_signal_add(
      SIGUSR1,
      [](gpointer data) -> gboolean {
        auto* menu = static_cast<QMenu*>(data);
        QWidget* window = menu->parentWidget()->window();
        menu->popup(window->mapToGlobal(QPoint(kMenuX, kMenuY)));
        QTimer::singleShot(0, [] {
          std::puts("menu");
          std::fflush(stdout);
        });
        return G_SOURCE_CONTINUE;
      },
      menu);
}

// The cover is made first, so that only raising it puts it above the buttons.
void AddCoveredButtons(QWidget* window) {
  using namespace virelo::test::apps;
  auto* cover = new QFrame(window);
  cover->setObjectName(kCover.name);
  cover->setAccessibleName(kCover.name);
  cover->setFrameShape(QFrame::Box);
  cover->setAutoFillBackground(true);
  cover->setGeometry(kCover.x, kCover.y, kCover.width, kCover.height);
  AddButton(kCoverButton, cover);
  cover->hide();
  for (const ControlPlace& place : kUnderCover) AddButton(place, window);
  g_unix_signal_add(
      SIGUSR1,
      [](gpointer data) -> gboolean {
        auto* cover = static_cast<QFrame*>(data);
        cover->show();
        cover->raise();
        QTimer::singleShot(0, [] {
          std::puts("cover");
          std::fflush(stdout);
        });
        return G_SOURCE_CONTINUE;
      },
      cover);
}

}  // namespace

int main(int argc, char** argv) {
  // Unless a test wants the window to follow the desktop's accessibility switch, as Qt does.
  if (qEnvironmentVariableIsEmpty("VIRELO_TEST_FOLLOW_SWITCH")) qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  QApplication application(argc, argv);
  if (argc < 3) return 64;
  using namespace virelo::test::apps;
  if (argc == 4 && std::strcmp(argv[2], "files") == 0) {
    // Qt's own dialog, as the panel gets it on a desktop without a file dialog of its own.
    QFileDialog dialog(nullptr, QString::fromUtf8(argv[1]), QString::fromUtf8(argv[3]));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setGeometry(kWindowX, kWindowY, 800, 500);
    QTimer::singleShot(0, [] {
      std::puts("ready");
      std::fflush(stdout);
    });
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
  }
  QWidget window;
  window.setWindowTitle(QString::fromUtf8(argv[1]));
  if (std::strcmp(argv[2], "known") == 0) {
    AddKnownControls(&window);
  } else if (std::strcmp(argv[2], "dock") == 0) {
    for (const ControlPlace& place : virelo::test::apps::kDockButtons) AddButton(place, &window);
  } else if (std::strcmp(argv[2], "grid") == 0 && (argc == 4 || argc == 5)) {
    AddGrid(&window, std::atoi(argv[3]), argc == 5 ? std::atoi(argv[4]) : 0);
  } else if (argc == 4 && std::strcmp(argv[2], "scrolled") == 0) {
    AddScrolledGrid(&window, std::atoi(argv[3]));
  } else if (std::strcmp(argv[2], "menu") == 0) {
    AddTextUnderMenu(&window);
  } else if (std::strcmp(argv[2], "cover") == 0) {
    AddCoveredButtons(&window);
  } else if (argc == 4 && (std::strcmp(argv[2], "list") == 0 || std::strcmp(argv[2], "tree") == 0 ||
                           std::strcmp(argv[2], "table") == 0 || std::strcmp(argv[2], "views") == 0)) {
    AddViews(&window, argv[2], std::atoi(argv[3]));
  } else {
    return 64;
  }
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
