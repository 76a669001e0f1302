#pragma once

#include <QMainWindow>

class QCloseEvent;
class QEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QSystemTrayIcon;

namespace virelo {

class UpdateChecker;
class WheelEditorPage;
class WheelPreview;

// The panel's only top-level window: a sidebar of pages, the pages, the tray icon and the
// status refresh. The engine must be running, or not yet started, while it lives.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // When the pages besides the Start page are built: with the window, or by buildRemainingPages,
  // so that the window can show its first frame before them.
  enum class Pages { AtOnce, Later };
  explicit MainWindow(UpdateChecker& updates, QWidget* parent = nullptr);
  MainWindow(UpdateChecker& updates, Pages pages, QWidget* parent = nullptr);

  // Builds the pages left for later, once; also done by anything that needs one of them.
  void buildRemainingPages();

  // Loads a wheels file into the editor page and brings that page to the front.
  void openInEditor(const QString& path);
  // What a second start of the program asks for: the window in front, active, and the wheels file
  // (when given) in the editor, after unsaved changes there were seen to.
  void comeForward(const QString& wheelsFile);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshStatus();
  // Ends the program, unless the person keeps it running to look after unsaved changes.
  void quitProgram();
  // Whether the program may end now: unsaved changes are shown on their page, then the person
  // chooses to save them, to drop them or to go on; without any, the person confirms the end.
  bool mayQuit();

  UpdateChecker& updates_;
  QListWidget* sidebar_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  WheelPreview* preview_ = nullptr;
  WheelEditorPage* editorPage_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  QLabel* gazeStatusLabel_ = nullptr;
  QLabel* voiceStatusLabel_ = nullptr;
  QLabel* wheelsLabel_ = nullptr;
  QLabel* wheelsFileLabel_ = nullptr;
  QPushButton* showWheelButton_ = nullptr;
  // The application is ending: its windows close without asking anything.
  bool quitting_ = false;
};

}  // namespace virelo
