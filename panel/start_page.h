#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace virelo {

class WheelPreview;

// The Start page and the widgets the main window refreshes on it.
struct StartPage {
  QWidget* page = nullptr;
  QLabel* gazeStatus = nullptr;
  QLabel* voiceStatus = nullptr;
  QLabel* wheels = nullptr;
  QLabel* wheelsFile = nullptr;
  QPushButton* showWheel = nullptr;
  WheelPreview* preview = nullptr;
};

StartPage makeStartPage();
// The show-wheel button's text for the toggle key in force (empty: none).
QString showWheelText(const QString& toggleKey);

}  // namespace virelo
