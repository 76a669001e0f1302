#pragma once

#include <QMainWindow>

class QCloseEvent;
class QLabel;
class QListWidget;
class QStackedWidget;
class QSystemTrayIcon;

namespace virelo {

class UpdateChecker;
class WheelPreview;

// The panel's only top-level window: a sidebar of pages, the pages, the tray icon and the
// status refresh. The engine must be running, or not yet started, while it lives.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(UpdateChecker& updates, QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void refreshStatus();

  QListWidget* sidebar_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  WheelPreview* preview_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  QLabel* gazeStatusLabel_ = nullptr;
  QLabel* voiceStatusLabel_ = nullptr;
  QLabel* wheelsLabel_ = nullptr;
};

}  // namespace virelo
