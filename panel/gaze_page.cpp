/*
 * Fills the controls from the configuration once, then writes a change back as the user makes it.
 * The saved members hold the values last read or last written with success, and a failed save puts
 * the controls back to them. Setting a control from code emits the same signals as a user's
 * change, so loading_ keeps such updates from starting another save. Gaze and dwell are written
 * together, the follow setting by itself. The status text is fetched from the engine independently
 * of this, once at construction and again through refreshWhileShown.
 */
#include "panel/gaze_page.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/core/control_api.h"
#include "panel/config_file.h"
#include "panel/config_save.h"
#include "panel/status_card.h"
#include "panel/status_refresh.h"

namespace virelo {

namespace {

// Shared by the slider's range and the clamp in dwellOf, so that a loaded value fits the slider.
constexpr int kMaxDwellMs = 3000;

QString translated(const char* text) { return QCoreApplication::translate("GazePage", text); }

// A fractional dwell is truncated, as the engine reads it, so that the slider shows the time in
// use and a save of the check box alone leaves it so.
int dwellOf(const QJsonValue& value) {
  // A missing or non-numeric entry gives 900, the same as the initial savedDwell_.
  if (!value.isDouble()) return 900;
  // 750.9 becomes 750, -20 becomes 0 and 5000 becomes 3000. The clamp comes before the cast
  // because converting a double outside int's range is undefined.
  return static_cast<int>(std::clamp(std::trunc(value.toDouble()), 0.0, static_cast<double>(kMaxDwellMs)));
}

}  // namespace

GazePage::GazePage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 18);
  layout->setSpacing(10);
  layout->addWidget(makeRoleLabel(translated("Sterowanie wzrokiem"), "pageTitle"));

  // makeCardContent sets this pointer, so it must not be used before that call.
  QVBoxLayout* statusLayout;
  QWidget* status = makeCardContent(statusLayout, 2);
  statusLayout->addWidget(makeRoleLabel(translated("Tobii Eye Tracker"), "cardTitle"));
  statusLabel_ = makeRoleLabel(QString(), "ok");
  statusLayout->addWidget(statusLabel_);
  layout->addWidget(makeCard(status));

  QVBoxLayout* settingsLayout;
  QWidget* settings = makeCardContent(settingsLayout, 10);
  enabledCheck_ = new QCheckBox(translated("Steruj wirtualnym kursorem wzrokiem, gdy koło jest otwarte"));
  settingsLayout->addWidget(enabledCheck_);
  followCheck_ = new QCheckBox(translated("Koło podąża za wskaźnikiem (np. sterowanie głową)"));
  settingsLayout->addWidget(followCheck_);
  settingsLayout->addWidget(makeRoleLabel(translated("Czas wyboru spojrzeniem (dwell)"), "cardTitle"));
  auto* dwellRow = new QHBoxLayout;
  dwellSlider_ = new QSlider(Qt::Horizontal);
  dwellSlider_->setRange(0, kMaxDwellMs);
  dwellSlider_->setSingleStep(50);
  dwellSlider_->setPageStep(100);
  dwellValueLabel_ = makeRoleLabel(QString(), "value");
  dwellValueLabel_->setMinimumWidth(140);
  dwellRow->addWidget(dwellSlider_, 1);
  dwellRow->addWidget(dwellValueLabel_);
  settingsLayout->addLayout(dwellRow);
  auto* explanation = makeRoleLabel(
      translated("Zatrzymanie wzroku na polu przez ten czas wybiera funkcję. Wartość 0 wyłącza wybór "
                 "spojrzeniem — wtedy potwierdzasz kliknięciem albo komendą \"kliknij\"."),
      "cardTitle");
  explanation->setWordWrap(true);
  settingsLayout->addWidget(explanation);
  saveNote_ = makeSaveNote();
  settingsLayout->addWidget(saveNote_);
  layout->addWidget(makeCard(settings));
  layout->addStretch();

  const QJsonObject config = readConfigJson().object;
  // An absent key or one of another type counts as gaze on and following off.
  savedEnabled_ = config.value(u"gazeEnabled").toBool(true);
  savedDwell_ = dwellOf(config.value(u"gazeDwell"));
  savedFollows_ = config.value(u"wheelFollowsPointer").toBool(false);
  showSavedSettings();

  // Connected after the controls hold the saved values, so that opening the page writes nothing.
  connect(dwellSlider_, &QSlider::valueChanged, this, &GazePage::updateDwellLabel);
  // The label follows the drag, but the file is written on release, once a drag instead of at each
  // step.
  connect(dwellSlider_, &QSlider::sliderReleased, this, &GazePage::saveGazeSettings);
  connect(enabledCheck_, &QCheckBox::toggled, this, &GazePage::saveGazeSettings);
  connect(followCheck_, &QCheckBox::toggled, this, &GazePage::saveFollowSetting);

  refreshStatus();
  refreshWhileShown(this, 1500, [this] { refreshStatus(); });
}

void GazePage::showSavedSettings() {
  loading_ = true;
  enabledCheck_->setChecked(savedEnabled_);
  dwellSlider_->setValue(savedDwell_);
  followCheck_->setChecked(savedFollows_);
  loading_ = false;
  // Called directly because setValue emits nothing for an unchanged value, such as 0 on a new
  // slider, and the constructor's first call comes before the signals are connected.
  updateDwellLabel();
}

void GazePage::updateDwellLabel() {
  const int dwell = dwellSlider_->value();
  dwellValueLabel_->setText(dwell >= 1 ? translated("%1 ms").arg(dwell) : translated("tylko kliknięcie"));
}

void GazePage::saveGazeSettings() {
  if (loading_) return;
  const bool enabled = enabledCheck_->isChecked();
  const int dwell = dwellSlider_->value();
  if (!saveToConfig({{QStringLiteral("gazeEnabled"), enabled}, {QStringLiteral("gazeDwell"), dwell}}, saveNote_)) {
    showSavedSettings();
    return;
  }
  savedEnabled_ = enabled;
  savedDwell_ = dwell;
}

void GazePage::saveFollowSetting() {
  if (loading_) return;
  const bool follows = followCheck_->isChecked();
  if (!saveToConfig({{QStringLiteral("wheelFollowsPointer"), follows}}, saveNote_)) {
    // Resets the gaze controls too, since the three are restored together.
    showSavedSettings();
    return;
  }
  savedFollows_ = follows;
}

void GazePage::refreshStatus() { statusLabel_->setText(QString::fromUtf16(OverlayGazeStatus())); }

}  // namespace virelo
