/*
 * Builds the wheel editor (a tree of wheels and functions, a form with a step list, a preview) and
 * carries a file from opening through saving to the engine. document_ holds the file being edited,
 * loaded_ tells that there is one, and dirty_ that it has edits not yet on disk. Files small
 * enough are read at once, larger ones on another thread while the page is disabled; both ways end
 * in takeDocument. Activation and the questions about unsaved changes go by dirty_, which a
 * successful save or a newly taken document clears.
 */
#include "panel/editor/wheel_editor_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "engine/core/control_api.h"
#include "panel/config_folder.h"
#include "panel/editor/key_suggestions.h"
#include "panel/editor/wheel_preview.h"
#include "panel/engine_call.h"
#include "panel/file_dialog_columns.h"
#include "panel/product.h"
#include "panel/user_settings.h"

namespace virelo {

namespace {

// An empty value means that no file is opened at start.
const QString kLastWheelFile = QStringLiteral("lastWheelFile");

QString translated(const char* text) { return QCoreApplication::translate("WheelEditorPage", text); }

QVariant lastWheelFile() { return readUserSetting(kProductName, QStringLiteral("UI"), kLastWheelFile); }
void rememberWheelFile(const QString& path) {
  writeUserSetting(kProductName, QStringLiteral("UI"), kLastWheelFile, path);
}

QLabel* caption(const QString& text) {
  auto* label = new QLabel(text);
  label->setProperty("role", QStringLiteral("cardTitle"));
  return label;
}

// Returning the widget's own type lets creation, naming and assignment to a member fit in one
// expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QPushButton* arrowButton(const QString& text, const QString& toolTip) {
  auto* button = new QPushButton(text);
  button->setFixedWidth(36);
  button->setToolTip(toolTip);
  return button;
}

QString jsonFilter() { return translated("JSON (*.json)"); }

bool isGlobalCommandsFile(const QString& path) {
  // Canonical paths make a symbolic link or a path with ".." match the file it leads to.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  // A file that does not exist has an empty canonical path; without this test two missing files
  // would count as the same one.
  return !canonical.isEmpty() &&
         canonical == QFileInfo(configFolder() + QStringLiteral("/voice.json")).canonicalFilePath();
}

}  // namespace

WheelEditorPage::WheelEditorPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 14, 18, 14);
  layout->setSpacing(10);
  layout->addLayout(makeTopRow());

  auto* body = new QHBoxLayout;
  body->setSpacing(12);
  body->addLayout(makeTreeColumn());
  body->addWidget(makeForm(), 1);
  body->addLayout(makePreviewColumn());
  layout->addLayout(body, 1);

  // This has to come last, since taking a document writes to the labels and the tree made above. A
  // remembered file that is missing is skipped but not forgotten, so it opens again once it is
  // back.
  const QString last = lastWheelFile().toString();
  // A file that cannot be opened is not tried again at every start.
  if (!last.isEmpty() && QFileInfo::exists(last) && !loadFile(last)) rememberWheelFile(QString());
}

WheelEditorPage::~WheelEditorPage() = default;

QLayout* WheelEditorPage::makeTopRow() {
  auto* row = new QHBoxLayout;
  auto* open = new QPushButton(translated("Otwórz…"));
  auto* save = new QPushButton(translated("Zapisz"));
  auto* saveAs = new QPushButton(translated("Zapisz jako…"));
  // Kept as a member because activateOnEngine disables it while a hand-over runs.
  auto* activate = activateButton_ = new QPushButton(translated("Aktywuj"));
  activate->setObjectName(QStringLiteral("Primary"));
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  connect(open, &QPushButton::clicked, this, &WheelEditorPage::openFile);
  // The lambdas choose the mode; connected directly, saveFile would take the checked flag of
  // clicked as its saveAs, which is false for a plain button.
  connect(save, &QPushButton::clicked, this, [this] { saveFile(false); });
  connect(saveAs, &QPushButton::clicked, this, [this] { saveFile(true); });
  connect(activate, &QPushButton::clicked, this, &WheelEditorPage::activateOnEngine);
  fileLabel_ = named(caption(translated("(nie wczytano pliku)")), "fileLabel");
  for (QPushButton* button : {open, save, saveAs, activate}) row->addWidget(button);
  row->addSpacing(10);
  row->addWidget(fileLabel_, 1);
  return row;
}

QLayout* WheelEditorPage::makeTreeColumn() {
  tree_ = named(new QTreeWidget, "tree");
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setFixedWidth(230);
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, &WheelEditorPage::onTreeSelection);
  // The order of the functions is the order of the segments.
  auto* up = arrowButton(QStringLiteral("▲"), translated("Przesuń funkcję wyżej"));
  auto* down = arrowButton(QStringLiteral("▼"), translated("Przesuń funkcję niżej"));
  connect(up, &QPushButton::clicked, this, [this] { actionMove(-1); });
  connect(down, &QPushButton::clicked, this, [this] { actionMove(+1); });
  auto* arrows = new QVBoxLayout;
  arrows->addWidget(up);
  arrows->addWidget(down);
  arrows->addStretch();
  auto* treeRow = new QHBoxLayout;
  treeRow->addWidget(tree_);
  treeRow->addLayout(arrows);

  auto* buttons = new QHBoxLayout;
  auto* addWheelButton = new QPushButton(translated("+ koło"));
  auto* addActionButton = new QPushButton(translated("+ funkcja"));
  auto* remove = new QPushButton(translated("Usuń"));
  connect(addWheelButton, &QPushButton::clicked, this, &WheelEditorPage::addWheel);
  connect(addActionButton, &QPushButton::clicked, this, &WheelEditorPage::addAction);
  connect(remove, &QPushButton::clicked, this, &WheelEditorPage::removeSelected);
  for (QPushButton* button : {addWheelButton, addActionButton, remove}) buttons->addWidget(button);

  auto* column = new QVBoxLayout;
  column->addLayout(treeRow, 1);
  column->addLayout(buttons);
  return column;
}

QWidget* WheelEditorPage::makeForm() {
  formWidget_ = named(new QWidget, "formWidget");
  auto* form = new QVBoxLayout(formWidget_);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(8);
  form->addLayout(makeFunctionFields());
  form->addWidget(caption(translated("Czynności (kroki sekwencji)")));
  stepList_ = named(new QListWidget, "stepList");
  stepList_->setMinimumHeight(120);
  connect(stepList_, &QListWidget::itemSelectionChanged, this, &WheelEditorPage::onStepSelection);
  form->addWidget(stepList_, 1);
  form->addLayout(makeStepEditor());
  // Disabled from the start, as there is no function yet that could take the edits.
  formWidget_->setEnabled(false);
  return formWidget_;
}

QLayout* WheelEditorPage::makeFunctionFields() {
  nameEdit_ = named(new QLineEdit, "nameEdit");
  voiceEdit_ = named(new QLineEdit, "voiceEdit");
  voiceEdit_->setPlaceholderText(translated("np. leczenie"));
  // textEdited is sent for typing but not for setText, so filling the fields from code does not
  // run applyForm.
  connect(nameEdit_, &QLineEdit::textEdited, this, &WheelEditorPage::applyForm);
  connect(voiceEdit_, &QLineEdit::textEdited, this, &WheelEditorPage::applyForm);
  auto* texts = new QVBoxLayout;
  texts->addWidget(caption(translated("Nazwa")));
  texts->addWidget(nameEdit_);
  texts->addWidget(caption(translated("Fraza głosowa")));
  texts->addWidget(voiceEdit_);

  iconLabel_ = named(new QLabel, "iconLabel");
  iconLabel_->setFixedSize(34, 34);
  iconLabel_->setScaledContents(true);
  iconButton_ = named(new QPushButton(translated("Wybierz…")), "iconButton");
  connect(iconButton_, &QPushButton::clicked, this, &WheelEditorPage::chooseIcon);
  auto* iconRow = new QHBoxLayout;
  iconRow->addWidget(iconLabel_);
  iconRow->addWidget(iconButton_, 1);

  colorButton_ = named(new QPushButton(translated("domyślny")), "colorButton");
  connect(colorButton_, &QPushButton::clicked, this, &WheelEditorPage::chooseColor);
  delaySpin_ = named(new QSpinBox, "delaySpin");
  // The box can show no more than its range: a delay of 5000 from a file would stand there as
  // 2000.
  delaySpin_->setRange(0, 2000);
  delaySpin_->setValue(30);
  // Unlike textEdited, valueChanged is sent for setValue too. The first value is set before
  // connecting, so building the form does not run applyForm; later calls from code will.
  connect(delaySpin_, &QSpinBox::valueChanged, this, &WheelEditorPage::applyForm);
  auto* colorRow = new QHBoxLayout;
  colorRow->addWidget(colorButton_, 1);
  colorRow->addWidget(delaySpin_);

  auto* looks = new QVBoxLayout;
  looks->addWidget(caption(translated("Ikona")));
  looks->addLayout(iconRow);
  looks->addWidget(caption(translated("Kolor pola / odstęp [ms]")));
  looks->addLayout(colorRow);

  auto* fields = new QHBoxLayout;
  fields->addLayout(texts, 3);
  fields->addSpacing(10);
  fields->addLayout(looks, 2);
  return fields;
}

QLayout* WheelEditorPage::makeStepEditor() {
  kindCombo_ = named(new QComboBox, "kindCombo");
  // The order is that of StepKind, from 0 for a click to 3 for open. A new entry in between means
  // renumbering the enum, since the handler below compares the index with its values.
  kindCombo_->addItems({translated("klik"), translated("przytrzymaj"), translated("puść"), translated("otwórz")});
  keyCombo_ = named(new QComboBox, "keyCombo");
  keyCombo_->setEditable(true);
  // What the person types is a step's key, not a new suggestion.
  keyCombo_->setInsertPolicy(QComboBox::NoInsert);
  keyCombo_->addItems(keyNameSuggestions());
  valueSpin_ = named(new QSpinBox, "valueSpin");
  // One box serves two units: clicks, and the milliseconds of a hold, up to a minute. 0 must stay
  // possible, as it means holding until a release. readStep limits clicks to 100 when the file is
  // read again.
  valueSpin_->setRange(0, 60000);
  valueSpin_->setValue(1);
  openEdit_ = named(new QLineEdit, "openEdit");
  openEdit_->setPlaceholderText(translated("adres (https://…), plik albo program (np. firefox)"));
  // The placeholder vanishes once something is typed; the tool tip keeps the hint within reach.
  openEdit_->setToolTip(openEdit_->placeholderText());

  auto* keyPage = new QWidget;
  auto* keyRow = new QHBoxLayout(keyPage);
  keyRow->setContentsMargins(0, 0, 0, 0);
  keyRow->addWidget(keyCombo_, 1);
  keyRow->addWidget(valueSpin_);
  stepStack_ = named(new QStackedWidget, "stepStack");
  // The order of the pages matters: the handler below shows page 1 for open and page 0 for the
  // other kinds.
  stepStack_->addWidget(keyPage);
  stepStack_->addWidget(openEdit_);
  stepStack_->setFixedHeight(34);
  // The items were added before this connection, so the handler has not run for the first of them.
  // The fresh state fits it already: page 0 and an enabled value box.
  connect(kindCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    stepStack_->setCurrentIndex(index == static_cast<int>(panel::StepKind::Open) ? 1 : 0);
    // A release has no value, so its box is disabled; for open the whole key page is hidden.
    valueSpin_->setEnabled(index == static_cast<int>(panel::StepKind::Click) ||
                           index == static_cast<int>(panel::StepKind::Hold));
  });

  auto* kindRow = new QHBoxLayout;
  kindRow->addWidget(kindCombo_);
  kindRow->addWidget(stepStack_, 1);

  auto* add = new QPushButton(translated("Dodaj krok"));
  auto* replace = new QPushButton(translated("Zamień"));
  auto* remove = new QPushButton(translated("Usuń krok"));
  auto* up = arrowButton(QStringLiteral("▲"), translated("Przesuń krok wyżej"));
  auto* down = arrowButton(QStringLiteral("▼"), translated("Przesuń krok niżej"));
  connect(add, &QPushButton::clicked, this, &WheelEditorPage::stepAdd);
  connect(replace, &QPushButton::clicked, this, &WheelEditorPage::stepReplace);
  connect(remove, &QPushButton::clicked, this, &WheelEditorPage::stepRemove);
  connect(up, &QPushButton::clicked, this, [this] { stepMove(-1); });
  connect(down, &QPushButton::clicked, this, [this] { stepMove(+1); });
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {add, replace, remove}) buttons->addWidget(button);
  buttons->addStretch();
  buttons->addWidget(up);
  buttons->addWidget(down);

  auto* editor = new QVBoxLayout;
  editor->setSpacing(8);
  editor->addLayout(kindRow);
  editor->addLayout(buttons);
  return editor;
}

QLayout* WheelEditorPage::makePreviewColumn() {
  auto* column = new QVBoxLayout;
  wheelNameLabel_ = named(new QLabel, "wheelNameLabel");
  wheelNameLabel_->setProperty("role", QStringLiteral("value"));
  wheelNameLabel_->setAlignment(Qt::AlignCenter);
  preview_ = named(new WheelPreview, "preview");
  preview_->setFixedSize(240, 240);
  column->addWidget(wheelNameLabel_);
  column->addWidget(preview_);
  column->addStretch();
  return column;
}

// Waits until the message is dismissed while other events go on being handled, so callers put
// their state in order first.
void WheelEditorPage::showWarning(const QString& text) {
  QMessageBox::warning(this, translated("Edytor kół"), text);
}

void WheelEditorPage::markDirty() {
  dirty_ = true;
  // The text is built from the path each time, so repeated edits do not pile up asterisks.
  fileLabel_->setText(document_.path + QStringLiteral(" *"));
}

// update() only asks for a repaint, so several changes made in one go are drawn once.
void WheelEditorPage::repaintPreview() { preview_->update(); }

bool WheelEditorPage::loadFile(const QString& path) {
  // For a large file true means only that reading has begun; loadFileAside reports a failure
  // itself, later.
  if (QFileInfo(path).size() > kReadAsideBytes) {
    loadFileAside(path);
    return true;
  }
  // Loading into a local document keeps the open one, with its unsaved edits, when the new file is
  // refused.
  panel::WheelDocument loadedDocument;
  QString error;
  if (!loadedDocument.load(path, &error)) {
    showWarning(error);
    return false;
  }
  takeDocument(loadedDocument);
  return true;
}

void WheelEditorPage::loadFileAside(const QString& path) {
  struct Loaded {
    panel::WheelDocument document;
    QString error;
    bool read = false;
  };
  // The page waits for the file, so that nothing edited meanwhile is lost to it.
  setEnabled(false);
  fileLabel_->setText(translated("Wczytywanie pliku %1…").arg(path));
  // Each reading gets its own number, and only the latest may touch the page. If reading 2 starts
  // while 1 still runs, 1 finds 2 in readingAside_ and drops its result, and the page stays
  // disabled until 2 is done.
  const int reading = ++readingAside_;
  // The page owns the watcher and is the connection's context, so no result reaches a page that
  // has been destroyed.
  auto* watcher = new QFutureWatcher<Loaded>(this);
  connect(watcher, &QFutureWatcher<Loaded>::finished, this, [this, watcher, reading, path] {
    Loaded loaded = watcher->result();
    watcher->deleteLater();
    // A file asked for later takes the place of this one.
    if (reading != readingAside_) return;
    setEnabled(true);
    if (loaded.read) {
      takeDocument(loaded.document);
      return;
    }
    // Puts back what the loading text replaced, with the asterisk if the document kept open has
    // unsaved edits. Below, only the failed file itself is forgotten: a remembered file with
    // another path stays remembered.
    fileLabel_->setText(loaded_ ? document_.path + (dirty_ ? QStringLiteral(" *") : QString())
                                : translated("(nie wczytano pliku)"));
    // A file that cannot be opened is not tried again at every start.
    if (lastWheelFile().toString() == path) rememberWheelFile(QString());
    // Shown last, once the page is enabled and its label restored, because the message waits for
    // an answer.
    showWarning(loaded.error);
  });
  // Started after connecting, so the finished signal cannot be missed. The task works on a copy of
  // the path and a result of its own, and touches neither widgets nor document_.
  watcher->setFuture(QtConcurrent::run([path] {
    Loaded loaded;
    loaded.read = loaded.document.load(path, &loaded.error);
    return loaded;
  }));
}

void WheelEditorPage::takeDocument(const panel::WheelDocument& loadedDocument) {
  document_ = loadedDocument;
  loaded_ = true;
  dirty_ = false;
  fileLabel_->setText(document_.path);
  // Remembered only now that the file has been read, so the next start does not begin with one
  // that was refused.
  rememberWheelFile(document_.path);
  // first() relies on load leaving at least one wheel. -1 is passed when that wheel has no
  // function for index 0 to name.
  rebuildTree(0, document_.wheels.first().actions.isEmpty() ? -1 : 0);
}

void WheelEditorPage::openFile() {
  QFileDialog dialog(this, translated("Otwórz plik kół"),
                     document_.path.isEmpty() ? QString() : QFileInfo(document_.path).absolutePath(), jsonFilter());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("json"));
  fitFileDialogColumns(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // The result can be ignored, since loadFile shows its own warning.
  loadFile(dialog.selectedFiles().first());
}

void WheelEditorPage::saveFile(bool saveAs) {
  // Without a loaded file there is no path to write to.
  if (!loaded_) return;
  QString error;
  if (saveAs) {
    QFileDialog dialog(this, translated("Zapisz jako"), document_.path, jsonFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("json"));
    fitFileDialogColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    if (!document_.saveTo(dialog.selectedFiles().first(), &error)) {
      showWarning(error);
      return;
    }
    // Only a successful write makes the new path the one opened at the next start.
    rememberWheelFile(document_.path);
  } else if (!document_.save(&error)) {
    showWarning(error);
    return;
  }
  // Reached only after a successful write. saveFile returns nothing, so its callers learn of a
  // failure, or of a cancelled dialog, by finding dirty_ still set.
  dirty_ = false;
  fileLabel_->setText(document_.path);
}

void WheelEditorPage::activateOnEngine() {
  if (!loaded_) return;
  // The engine is given a path and not the document, so unsaved edits have to reach the disk
  // first.
  if (dirty_) saveFile(false);
  // A save that failed has been reported; the engine keeps what it has.
  if (dirty_) return;
  // The engine reads the file aside, so the window goes on whatever the file weighs; one hand-over
  // at a time.
  activateButton_->setEnabled(false);
  // Both values are fixed before the call, because the page stays usable and document_ may change
  // meanwhile.
  const QString path = document_.path;
  const bool globalCommands = isGlobalCommandsFile(path);
  // The call captures copies and nothing of the page. utf16() points into the captured path, which
  // therefore has to live until the engine function returns.
  callEngineAside(
      this,
      [path, globalCommands] {
        // The global commands are no wheels: the engine reads them again with its configuration.
        if (!globalCommands) return OverlayActivateWheelFile(reinterpret_cast<const char16_t*>(path.utf16()));
        // Counts as taken without a check, so the warning below can only concern a wheels file.
        OverlayReloadConfig();
        return true;
      },
      [this](bool taken) {
        // The button comes back before the warning, which would otherwise keep it disabled until
        // dismissed.
        activateButton_->setEnabled(true);
        if (!taken)
          showWarning(translated("Silnik nie przyjął konfiguracji — sprawdź, czy plik zawiera koła z funkcjami."));
        // Sent after a refusal too, so it tells a listener that the hand-over is over, not that it
        // succeeded.
        emit engineFilesChanged();
      });
}

// True lets the program quit: nothing is unsaved, the save succeeded, or the person gave the
// changes up.
bool WheelEditorPage::confirmQuit() {
  if (!dirty_) return true;
  return mayDropChanges(
      translated("Zmiany w pliku %1 nie są zapisane. Zapisać je przed zakończeniem?").arg(document_.path));
}

// The path only serves the wording of the question; opening that file is left to the caller.
bool WheelEditorPage::confirmReplace(const QString& path) {
  if (!dirty_) return true;
  return mayDropChanges(
      translated("Zmiany w pliku %1 nie są zapisane. Zapisać je przed otwarciem pliku %2?").arg(document_.path, path));
}

bool WheelEditorPage::mayDropChanges(const QString& question) {
  QMessageBox box(QMessageBox::Question, translated("Edytor kół"), question,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.button(QMessageBox::Save)->setText(translated("Zapisz"));
  box.button(QMessageBox::Discard)->setText(translated("Nie zapisuj"));
  box.button(QMessageBox::Cancel)->setText(translated("Anuluj"));
  // Enter alone then saves, so a hasty key press loses nothing.
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save:
      saveFile(false);
      // A failed save has been reported and counts as a no, so the edits stay open.
      return !dirty_;
    case QMessageBox::Discard:
      // dirty_ stays set, as the edits are still there until the caller replaces the document or
      // quits.
      return true;
    // Cancel, and closing the box with Escape, which Qt treats as Cancel.
    default:
      return false;
  }
}

}  // namespace virelo
