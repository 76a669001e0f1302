#pragma once

#include <QFutureWatcher>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QListWidget;

namespace virelo {

class ModelDownloadCard;
class PhraseListView;

// The page "Komendy głosowe": the recogniser's status and phrase count, voice commands on or
// off, whether the wheels' phrases work while no wheel is open (both kept in config.json), and
// the global commands of voice.json, which openInEditor, when given, opens in the wheel editor.
class VoicePage : public QWidget {
  Q_OBJECT

 public:
  explicit VoicePage(std::function<void(const QString&)> openInEditor, QWidget* parent = nullptr);

 protected:
  // The list rests with the status while the page is out of view: read it again on coming back.
  void showEvent(QShowEvent* event) override;

 private:
  void saveVoiceSettings();
  void reloadCommandList();
  void showCommandItems(const std::optional<QStringList>& items);
  void refreshStatus();
  void tick();
  // The check boxes as the file last had them.
  void showSavedSettings();

  QLabel* statusLabel_ = nullptr;
  QCheckBox* enabledCheck_ = nullptr;
  QCheckBox* globalCheck_ = nullptr;
  QListWidget* commandList_ = nullptr;
  ModelDownloadCard* modelCard_ = nullptr;
  std::function<void(const QString&)> openInEditor_;
  bool loading_ = false;
  QLabel* saveNote_ = nullptr;
  bool savedEnabled_ = true;
  bool savedGlobal_ = true;
  PhraseListView* phraseList_ = nullptr;
  QFutureWatcher<std::optional<QStringList>>* commandReading_ = nullptr;
};

}  // namespace virelo
