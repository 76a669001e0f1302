/*
 * Builds the voice page and keeps it current from three sources: the engine's status calls,
 * config.json for the two check boxes and voice.json for the command list. A repeating tick
 * refreshes the status each time and the lists less often, while showing the page reads the lists
 * at once. A toggled box goes through saveVoiceSettings, which returns to the last saved values
 * when writing fails. A large voice.json is read on a worker thread, and its items reach the list
 * widget only back on the GUI thread.
 */
#include "panel/voice_page.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/core/control_api.h"
#include "panel/command_items.h"
#include "panel/config_file.h"
#include "panel/config_folder.h"
#include "panel/config_save.h"
#include "panel/model_download_card.h"
#include "panel/phrase_list_view.h"
#include "panel/status_card.h"
#include "panel/status_refresh.h"
#include "panel/status_style.h"

namespace virelo {

namespace {

// Shared by every voice page of the program and never reset: the command list is read again
// on every fourth tick.
int voiceTicks = 0;

QString translated(const char* text) { return QCoreApplication::translate("VoicePage", text); }

// Asked for anew at each use, by the edit button and the list alike, so both mean the same file.
QString voiceJsonPath() { return configFolder() + QStringLiteral("/voice.json"); }

}  // namespace

VoicePage::VoicePage(std::function<void(const QString&)> openInEditor, QWidget* parent)
    : QWidget(parent), openInEditor_(std::move(openInEditor)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 18);
  layout->setSpacing(10);
  layout->addWidget(makeRoleLabel(translated("Komendy głosowe"), "pageTitle"));

  QVBoxLayout* statusLayout;
  QWidget* status = makeCardContent(statusLayout, 2);
  statusLayout->addWidget(makeRoleLabel(translated("Rozpoznawanie mowy (Vosk, offline)"), "cardTitle"));
  statusLabel_ = makeRoleLabel(QString(), "ok");
  statusLayout->addWidget(statusLabel_);
  layout->addWidget(makeCard(status));
  // A child from the start: shown while it had no parent, the card would flash up as a window of its own.
  modelCard_ = new ModelDownloadCard(this);
  layout->addWidget(modelCard_);

  QVBoxLayout* settingsLayout;
  QWidget* settings = makeCardContent(settingsLayout, 8);
  enabledCheck_ = new QCheckBox(translated("Komendy głosowe włączone"));
  globalCheck_ = new QCheckBox(translated("Frazy pól kół działają zawsze (nie tylko przy otwartym kole)"));
  saveNote_ = makeSaveNote();
  settingsLayout->addWidget(enabledCheck_);
  settingsLayout->addWidget(globalCheck_);
  settingsLayout->addWidget(saveNote_);
  layout->addWidget(makeCard(settings));

  QVBoxLayout* commandsLayout;
  QWidget* commands = makeCardContent(commandsLayout, 8);
  commandsLayout->addWidget(makeRoleLabel(translated("Globalne komendy (voice.json)"), "cardTitle"));
  commandList_ = new QListWidget;
  commandList_->setMinimumHeight(140);
  commandsLayout->addWidget(commandList_, 1);
  auto* edit = new QPushButton(translated("Edytuj w edytorze kół"));
  commandsLayout->addWidget(edit);
  // Stretch 1 here and on the phrases card below shares the spare height between the two lists;
  // the cards above have no stretch.
  layout->addWidget(makeCard(commands), 1);

  QVBoxLayout* phrasesLayout;
  QWidget* phrases = makeCardContent(phrasesLayout, 8);
  phrasesLayout->addWidget(makeRoleLabel(translated("Wszystkie frazy i skąd pochodzą"), "cardTitle"));
  phraseList_ = new PhraseListView;
  phrasesLayout->addWidget(phraseList_, 1);
  layout->addWidget(makeCard(phrases), 1);

  auto* builtIn = makeRoleLabel(
      translated("Wbudowane: \"pokaż/schowaj koło\", \"następne/poprzednie koło\", \"pokaż/schowaj siatkę\", "
                 "\"pokaż elementy (strony)\", \"ukryj elementy\", liczby 1–99, \"kliknij\", \"dwuklik\", "
                 "\"prawy klik\", \"kliknij dwa razy/prawy na N\"."),
      "cardTitle");
  builtIn->setWordWrap(true);
  layout->addWidget(builtIn);

  // A member that is missing or not a boolean counts as true: "voiceEnabled": 0 still gives a
  // ticked box. The boxes are set before their signals are connected, so opening the page writes
  // nothing.
  const QJsonObject config = readConfigJson().object;
  savedEnabled_ = config.value(u"voiceEnabled").toBool(true);
  savedGlobal_ = config.value(u"voiceGlobal").toBool(true);
  showSavedSettings();

  connect(enabledCheck_, &QCheckBox::toggled, this, &VoicePage::saveVoiceSettings);
  connect(globalCheck_, &QCheckBox::toggled, this, &VoicePage::saveVoiceSettings);
  connect(edit, &QPushButton::clicked, this, [this] {
    if (openInEditor_) openInEditor_(voiceJsonPath());
  });

  reloadCommandList();
  refreshStatus();
  refreshWhileShown(this, 1500, [this] { tick(); });
}

void VoicePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  reloadCommandList();
  phraseList_->reload();
}

// setChecked emits toggled at once when the state changes, which would lead straight back into
// saveVoiceSettings. With loading_ raised that call returns early, so putting a box back after a
// failed save does not start another save.
void VoicePage::showSavedSettings() {
  loading_ = true;
  enabledCheck_->setChecked(savedEnabled_);
  globalCheck_->setChecked(savedGlobal_);
  loading_ = false;
}

void VoicePage::tick() {
  refreshStatus();
  // With one page on show, four ticks of 1500 ms make the lists follow the files about every 6
  // seconds.
  if (++voiceTicks % 4 == 0) {
    reloadCommandList();
    phraseList_->reload();
  }
}

void VoicePage::saveVoiceSettings() {
  if (loading_) return;
  // Either box saves both values in one call. The saved pair changes only after a successful
  // write, so if unticking the first box fails, savedEnabled_ is still true and the box is ticked
  // again.
  const bool enabled = enabledCheck_->isChecked();
  const bool global = globalCheck_->isChecked();
  if (!saveToConfig({{QStringLiteral("voiceEnabled"), enabled}, {QStringLiteral("voiceGlobal"), global}}, saveNote_)) {
    showSavedSettings();
    return;
  }
  savedEnabled_ = enabled;
  savedGlobal_ = global;
}

void VoicePage::refreshStatus() {
  modelCard_->refresh();
  // fromUtf16 without a length reads up to the terminating zero and copies the text. The status
  // and count then go into one arg call, so a percent sign in the status is not taken for a
  // marker; a count of 12 ends the line in "12 fraz".
  const QString status = QString::fromUtf16(OverlayVoiceStatus());
  showEngineStatus(statusLabel_, status,
                   translated("%1 · %2 fraz").arg(status, QString::number(OverlayVoicePhraseCount())));
}

void VoicePage::reloadCommandList() {
  const QString path = voiceJsonPath();
  // A missing file has size 0 and so takes the direct way too.
  if (QFileInfo(path).size() <= kCommandsReadAtOnceBytes) {
    showCommandItems(commandItems(path));
    return;
  }
  // A large file is read off the GUI thread, one reading at a time; the list shows it when done.
  if (commandReading_ != nullptr) return;
  // While this pointer is set, further requests are dropped, and a later tick asks again. The
  // signal is connected before setFuture, so that even a very quick reading is noticed. The
  // watcher is inside its own signal when the handler runs, hence deleteLater and not delete.
  commandReading_ = new QFutureWatcher<std::optional<QStringList>>(this);
  connect(commandReading_, &QFutureWatcherBase::finished, this, [this] {
    showCommandItems(commandReading_->result());
    commandReading_->deleteLater();
    commandReading_ = nullptr;
  });
  commandReading_->setFuture(QtConcurrent::run(commandItems, path));
}

// Without a value the list keeps what it showed before; an empty list of items, by contrast,
// clears it.
void VoicePage::showCommandItems(const std::optional<QStringList>& read) {
  if (!read) return;
  const QStringList& items = *read;
  // An unchanged list stays as it is, so that its scroll position and selection are not lost
  // every few seconds.
  QStringList shown;
  for (int row = 0; row < commandList_->count(); ++row) shown << commandList_->item(row)->text();
  if (items == shown) return;
  commandList_->clear();
  commandList_->addItems(items);
}

}  // namespace virelo
