#pragma once

class QLabel;
class QWidget;

namespace virelo {

class WheelPreview;

// The Start page and the widgets the main window refreshes on it.
struct StartPage {
  QWidget* page = nullptr;
  QLabel* gazeStatus = nullptr;
  QLabel* voiceStatus = nullptr;
  QLabel* wheels = nullptr;
  WheelPreview* preview = nullptr;
};

StartPage makeStartPage();

}  // namespace virelo
