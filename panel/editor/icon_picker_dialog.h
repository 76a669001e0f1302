#pragma once

#include <QDialog>
#include <QString>

class QListWidget;

namespace virelo {

// Offers the PNG files of an icons folder, and no icon, for one function's segment.
class IconPickerDialog : public QDialog {
 public:
  explicit IconPickerDialog(const QString& iconsDir, QWidget* parent = nullptr);

  // After acceptance: "icons/" and the chosen file's name, or empty for no icon or no choice.
  QString chosenIcon() const;

 private:
  QListWidget* list_;
};

}  // namespace virelo
