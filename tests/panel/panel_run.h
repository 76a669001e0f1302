#pragma once

#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace virelo {
class MainWindow;
}

namespace virelo::test {

// Something to do once the panel reaches a state.
struct PanelStep {
  std::function<bool()> ready;
  std::function<void()> act;
};

// Runs the whole panel in this process as main does, taking the steps in order, each as soon as
// it is ready; wheelsFile is the file named on the command line, if any. The last step should end
// the program; a run that does not end within 30 seconds is cut off and returns 99.
int RunPanel(std::vector<PanelStep> steps, const QString& wheelsFile = QString());

// The panel's main window once it is on screen, else nothing.
MainWindow* ShownMainWindow();
// Ends the program as a person does: the tray menu's "Zakończ", then "Zakończ" in the box that
// asks whether to.
void QuitFromTray();
// The same for a window that may be hidden to the tray.
void QuitFromTrayOf(MainWindow* window);

// While it lives, answers the box that asks whether the program is to end: "Zakończ" when quit,
// else "Anuluj". Other boxes are left to whoever expects them.
class ConfirmationAnswer {
 public:
  explicit ConfirmationAnswer(bool quit);
  ~ConfirmationAnswer();
  ConfirmationAnswer(const ConfirmationAnswer&) = delete;
  ConfirmationAnswer& operator=(const ConfirmationAnswer&) = delete;
  // What the box asked; empty while none was answered.
  const QString& question() const { return question_; }

 private:
  QTimer* poll_;
  QString question_;
};

}  // namespace virelo::test
