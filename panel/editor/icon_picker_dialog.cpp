/*
 * Fills a grid with one entry for no icon and one for each PNG file of the folder, and closes on
 * OK, Cancel or a double click. Each entry carries the text to be stored in its user data, from
 * which chosenIcon() reads the answer.
 */
#include "panel/editor/icon_picker_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>

#include "panel/file_reading.h"

namespace virelo {

IconPickerDialog::IconPickerDialog(const QString& iconsDir, QWidget* parent)
    : QDialog(parent), list_(new QListWidget) {
  setWindowTitle(QCoreApplication::translate("IconPickerDialog", "Wybierz ikonę"));
  resize(520, 420);

  list_->setViewMode(QListView::IconMode);
  list_->setIconSize(QSize(48, 48));
  list_->setGridSize(QSize(86, 78));
  list_->setResizeMode(QListView::Adjust);
  list_->setMovement(QListView::Static);
  list_->setDragEnabled(false);

  auto* none = new QListWidgetItem(QCoreApplication::translate("IconPickerDialog", "(bez ikony)"), list_);
  // Empty data makes this entry give the same answer as no current item at all.
  none->setData(Qt::UserRole, QString());

  QFileInfoList files =
      QDir(iconsDir).entryInfoList({QStringLiteral("*.png")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
  // Plain character order, upper-case letters before lower-case ones, whatever the locale.
  std::sort(files.begin(), files.end(),
            [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
  for (const QFileInfo& file : files) {
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(readImageFile(file.absoluteFilePath()))), file.baseName(), list_);
    // The caption and the stored value differ: a.b.png is captioned "a", since baseName() stops at
    // the first dot, but is stored as icons/a.b.png.
    item->setData(Qt::UserRole, QStringLiteral("icons/") + file.fileName());
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The first press has already made the item current, so chosenIcon() finds it.
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
}

QString IconPickerDialog::chosenIcon() const {
  const QListWidgetItem* current = list_->currentItem();
  return current ? current->data(Qt::UserRole).toString() : QString();
}

}  // namespace virelo
