#include "panel/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <algorithm>

#include "engine/core/control_api.h"
#include "panel/editor/wheel_editor_page.h"
#include "panel/editor/wheel_preview.h"
#include "panel/gaze_page.h"
#include "panel/product.h"
#include "panel/quit_confirmation.h"
#include "panel/settings_page.h"
#include "panel/start_page.h"
#include "panel/status_refresh.h"
#include "panel/status_style.h"
#include "panel/tray.h"
#include "panel/voice_page.h"

namespace virelo {

MainWindow::MainWindow(UpdateChecker& updates, QWidget* parent) : MainWindow(updates, Pages::AtOnce, parent) {}

MainWindow::MainWindow(UpdateChecker& updates, Pages pages, QWidget* parent) : QMainWindow(parent), updates_(updates) {
  setWindowTitle(kProductName);
  resize(860, 560);

  auto* central = new QWidget;
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  sidebar_ = new QListWidget;
  sidebar_->setObjectName(QStringLiteral("Sidebar"));
  sidebar_->setFixedWidth(190);
  sidebar_->addItems(
      {tr("Start"), tr("Koła wyboru"), tr("Komendy głosowe"), tr("Sterowanie wzrokiem"), tr("Ustawienia")});
  sidebar_->setCurrentRow(0);

  const StartPage start = makeStartPage();
  preview_ = start.preview;
  gazeStatusLabel_ = start.gazeStatus;
  voiceStatusLabel_ = start.voiceStatus;
  wheelsLabel_ = start.wheels;
  wheelsFileLabel_ = start.wheelsFile;
  showWheelButton_ = start.showWheel;

  stack_ = new QStackedWidget;
  stack_->addWidget(start.page);
  // Until the other pages are built, empty ones keep their places.
  for (int row = 1; row < sidebar_->count(); ++row) stack_->addWidget(new QWidget);
  connect(sidebar_, &QListWidget::currentRowChanged, stack_, [this](int row) {
    buildRemainingPages();
    stack_->setCurrentIndex(row);
  });
  if (pages == Pages::AtOnce) buildRemainingPages();

  layout->addWidget(sidebar_, 0);
  layout->addWidget(stack_, 1);
  setCentralWidget(central);

  tray_ = makeTrayIcon(this, [this] { quitProgram(); });
  // Quitting closes the visible windows first; that close must not ask again.
  qApp->installEventFilter(this);
  refreshStatus();
  refreshWhileShown(this, 1500, [this] { refreshStatus(); });
}

void MainWindow::buildRemainingPages() {
  if (editorPage_ != nullptr) return;
  editorPage_ = new WheelEditorPage;
  connect(editorPage_, &WheelEditorPage::engineFilesChanged, this, &MainWindow::refreshStatus);
  const QList<QWidget*> pages{
      editorPage_, new VoicePage([this](const QString& path) { openInEditor(path); }), new GazePage,
      makeSettingsPage(
          updates_,
          [this] {
            preview_->update();
            editorPage_->repaintPreview();
          },
          [this] { quitProgram(); })};
  for (int i = 0; i < pages.size(); ++i) {
    QWidget* empty = stack_->widget(i + 1);
    stack_->removeWidget(empty);
    delete empty;
    stack_->insertWidget(i + 1, pages[i]);
  }
  stack_->setCurrentIndex(sidebar_->currentRow());
  // The window takes the size the pages need now (their style included), not on later turns of
  // the event loop, one nesting level a turn: growing a window that was iconified meanwhile maps
  // it again, and the window manager restores it.
  for (QWidget* page : pages) page->ensurePolished();
  const QList<QWidget*> inside = findChildren<QWidget*>();
  for (auto widget = inside.rbegin(); widget != inside.rend(); ++widget) {
    if ((*widget)->layout() != nullptr) (*widget)->layout()->activate();
  }
  layout()->activate();
}

void MainWindow::openInEditor(const QString& path) {
  buildRemainingPages();
  editorPage_->loadFile(path);
  sidebar_->setCurrentRow(1);
}

void MainWindow::comeForward(const QString& wheelsFile) {
  showWindowAgain(this);
  if (wheelsFile.isEmpty()) return;
  buildRemainingPages();
  // The file open already, with changes of its own: those are what the person works on.
  if (editorPage_->hasUnsavedChanges() && editorPage_->document().path == wheelsFile) {
    sidebar_->setCurrentRow(1);
    return;
  }
  if (editorPage_->hasUnsavedChanges()) sidebar_->setCurrentRow(1);
  if (editorPage_->confirmReplace(wheelsFile)) openInEditor(wheelsFile);
}

bool MainWindow::mayQuit() {
  // Without the editor there is nothing unsaved.
  if (editorPage_ == nullptr) return true;
  if (editorPage_->hasUnsavedChanges()) {
    showWindowAgain(this);
    sidebar_->setCurrentRow(1);
    return editorPage_->confirmQuit();
  }
  return confirmQuitting(this);
}

void MainWindow::quitProgram() {
  if (mayQuit()) QApplication::quit();
}

void MainWindow::refreshStatus() {
  const QString gaze = QString::fromUtf16(OverlayGazeStatus());
  showEngineStatus(gazeStatusLabel_, gaze, gaze);
  const QString voice = QString::fromUtf16(OverlayVoiceStatus());
  showEngineStatus(voiceStatusLabel_, voice, tr("%1 · %2 fraz").arg(voice, QString::number(OverlayVoicePhraseCount())));
  const int wheels = OverlayWheelCount();
  wheelsLabel_->setText(tr("%n koło(a)", nullptr, wheels));
  const QString wheelsFile = QString::fromUtf16(OverlayWheelsFile());
  wheelsFileLabel_->setText(wheelsFile.isEmpty() ? tr("brak") : QFileInfo(wheelsFile).fileName());
  wheelsFileLabel_->setToolTip(wheelsFile);
  showWheelButton_->setText(showWheelText(QString::fromUtf16(OverlayToggleKey())));
  preview_->setSegmentCount(std::max(2, 2 * wheels));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::Quit) quitting_ = true;
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (quitting_) {
    event->accept();
    return;
  }
  // The icon counts only where a notification area shows it. Without one the window goes to the
  // desktop's task list instead: a window closed for good would leave the person with no way back
  // but a second start, and the program runs on (the hotkey, voice) either way.
  if (tray_ && tray_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable()) {
    hide();
  } else {
    showMinimized();
  }
  event->ignore();
}

}  // namespace virelo
