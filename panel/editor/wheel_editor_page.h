#pragma once

#include <QWidget>

#include "panel/editor/wheel_document.h"

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace virelo {

class WheelPreview;

// The page "Koła wyboru": one wheels file with its wheels and functions in a tree, the selected
// function in a form and its wheel in a preview. The file is saved, then handed to the engine.
// The widgets carry their names as object names.
class WheelEditorPage : public QWidget {
  Q_OBJECT

 public:
  explicit WheelEditorPage(QWidget* parent = nullptr);
  ~WheelEditorPage() override;

  // Replaces the document without asking about unsaved changes; a file that does not load is
  // reported and leaves the page as it was.
  // False, with the reason shown, when the file could not be opened. A file past kReadAsideBytes
  // is read aside while the page waits, disabled (Qt's reader takes about 30 ms and ten times the
  // file's size in memory a megabyte): true then, and a refusal comes later, when the remembered
  // file is forgotten too.
  bool loadFile(const QString& path);
  static constexpr qint64 kReadAsideBytes = 1024 * 1024;
  // Draws the preview anew, in the current theme's palette.
  void repaintPreview();
  const panel::WheelDocument& document() const { return document_; }
  bool hasUnsavedChanges() const { return dirty_; }
  // Before the program ends: asks whether unsaved changes are to be saved. False when the person
  // cancels, or when saving fails.
  bool confirmQuit();
  // The same before another file takes the place of the document.
  bool confirmReplace(const QString& path);

 signals:
  // The engine has taken (or refused) what "Aktywuj" handed it.
  void engineFilesChanged();

 public slots:
  void openFile();
  void saveFile(bool saveAs);
  void activateOnEngine();
  void onTreeSelection();
  void addWheel();
  void removeSelected();
  void addAction();
  void onStepSelection();
  void stepAdd();
  void stepReplace();
  void stepRemove();
  void stepMove(int delta);
  // Moves the selected function within its wheel, which changes its segment.
  void actionMove(int delta);

 private:
  QLayout* makeTopRow();
  QLayout* makeTreeColumn();
  QWidget* makeForm();
  QLayout* makeFunctionFields();
  QLayout* makeStepEditor();
  QLayout* makePreviewColumn();

  void markDirty();
  panel::Action* currentActionRef();
  void rebuildTree(int wheel, int action);
  void refreshForm();
  void applyForm();
  void updatePreview();
  // The current row of stepList when it is a step of the selected function, else -1.
  int currentStepRow();
  panel::Step readStepEditor() const;
  // After a step operation: the list anew, then the given row selected (-1 none).
  void stepsChanged(int selectRow);
  void chooseIcon();
  void chooseColor();
  // The file an icon text of the document names, beside the wheels file.
  QString iconPath(const QString& icon) const;
  void showWarning(const QString& text);
  void loadFileAside(const QString& path);
  void takeDocument(const panel::WheelDocument& loadedDocument);
  // Asks question about the unsaved changes: true when they were saved or may go.
  bool mayDropChanges(const QString& question);

  panel::WheelDocument document_;
  bool loaded_ = false;
  bool dirty_ = false;
  bool updatingForm_ = false;
  int currentWheel_ = -1;
  int currentAction_ = -1;

  QLabel* fileLabel_ = nullptr;
  QPushButton* activateButton_ = nullptr;
  // Counts the files read aside; only the last one asked for is taken.
  int readingAside_ = 0;
  QTreeWidget* tree_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QLineEdit* voiceEdit_ = nullptr;
  QLabel* iconLabel_ = nullptr;
  QPushButton* iconButton_ = nullptr;
  QPushButton* colorButton_ = nullptr;
  QSpinBox* delaySpin_ = nullptr;
  QListWidget* stepList_ = nullptr;
  QComboBox* kindCombo_ = nullptr;
  QComboBox* keyCombo_ = nullptr;
  QSpinBox* valueSpin_ = nullptr;
  QLineEdit* openEdit_ = nullptr;
  QStackedWidget* stepStack_ = nullptr;
  QWidget* formWidget_ = nullptr;
  WheelPreview* preview_ = nullptr;
  QLabel* wheelNameLabel_ = nullptr;
};

}  // namespace virelo
