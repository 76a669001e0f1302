#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QSlider;

namespace virelo {

// The page "Sterowanie wzrokiem": the eye tracker's status, gaze control on or off, the dwell
// time and whether the wheel follows the pointer, kept in config.json.
class GazePage : public QWidget {
  Q_OBJECT

 public:
  explicit GazePage(QWidget* parent = nullptr);

 private:
  void updateDwellLabel();
  void saveGazeSettings();
  void saveFollowSetting();
  void refreshStatus();
  // The controls as the file last had them.
  void showSavedSettings();

  QLabel* statusLabel_ = nullptr;
  QCheckBox* enabledCheck_ = nullptr;
  QSlider* dwellSlider_ = nullptr;
  QLabel* dwellValueLabel_ = nullptr;
  bool loading_ = false;
  QLabel* saveNote_ = nullptr;
  bool savedEnabled_ = true;
  int savedDwell_ = 900;
  // wheelFollowsPointer: the wheel steered by the real pointer, for head trackers and on-screen
  // pointer tools; saved on its own.
  QCheckBox* followCheck_ = nullptr;
  bool savedFollows_ = false;
};

}  // namespace virelo
