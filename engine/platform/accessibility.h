#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/screen.h"

namespace virelo {

// The kinds of control the element labels tell apart, numbered as the automation layer of the
// system's first platform numbers them; every accessibility tree maps its roles onto these.
enum class ControlType : int32_t {
  None = 0,
  Button = 50000,
  CheckBox = 50002,
  ComboBox = 50003,
  Edit = 50004,
  Hyperlink = 50005,
  ListItem = 50007,
  MenuItem = 50011,
  RadioButton = 50013,
  Slider = 50015,
  Spinner = 50016,
  TabItem = 50019,
  TreeItem = 50024,
  DataItem = 50029,
  Document = 50030,
  SplitButton = 50031,
  Window = 50032,
  Pane = 50033,
};

// The control types that are clickable by themselves.
constexpr bool IsClickableControl(ControlType type) {
  switch (type) {
    case ControlType::Button:
    case ControlType::SplitButton:
    case ControlType::CheckBox:
    case ControlType::RadioButton:
    case ControlType::ComboBox:
    case ControlType::Edit:
    case ControlType::Hyperlink:
    case ControlType::ListItem:
    case ControlType::MenuItem:
    case ControlType::TabItem:
    case ControlType::TreeItem:
    case ControlType::DataItem:
    case ControlType::Slider:
    case ControlType::Spinner: return true;
    default: return false;
  }
}

// Focusable containers are not clickable controls.
constexpr bool IsContainerControl(ControlType type) {
  return type == ControlType::Document || type == ControlType::Window || type == ControlType::Pane;
}

// A rectangle as another program reports it, right and bottom outside; 64-bit, so absurd
// values are rejected by the filters instead of wrapping.
struct ReportedRect {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ReportedRect&) const = default;
};

// What the filters read of one control. The defaults are those of a control whose values could
// not be read: it is skipped.
struct AccessibleControl {
  ControlType type = ControlType::None;
  bool enabled = false;
  bool offscreen = true;
  bool focusable = false;
  ReportedRect rect;
  // The part of rect that shows when the control reaches out of its scrolled view or window:
  // what is labelled and clicked, once rect itself has passed the size limits.
  std::optional<ReportedRect> shown;
};

// Whether the filters would consider it at all, before its size and place.
constexpr bool IsLabelCandidate(const AccessibleControl& control) {
  return control.enabled && !control.offscreen &&
         (IsClickableControl(control.type) || (control.focusable && !IsContainerControl(control.type)));
}

// A desktop window whose controls are wanted, as the display describes it.
struct ScanWindow {
  int processId = 0;
  std::string title;  // UTF-8
  ScreenRect rect;
  // The windows stacked above it: a control whose middle they hide gets no label.
  std::vector<ScreenRect> coveredBy;
};

struct ControlScanRequest {
  std::optional<ScanWindow> foreground;
  // Scanned after the foreground window, in this order; ignored in page mode.
  std::vector<ScanWindow> docks;
  // Only the web page shown in the foreground window.
  bool pageMode = false;
  // Past it the scan returns what it has found.
  std::chrono::steady_clock::time_point deadline;
};

// Where a scan's findings go.
class ControlSink {
 public:
  virtual ~ControlSink() = default;
  // Page mode: the screen extents of the page, before any of its controls.
  virtual void PageFound(const ReportedRect& extents) = 0;
  // The candidate controls in pre-order of each tree, the foreground window's first; false when
  // no more are wanted.
  virtual bool Take(const AccessibleControl& control) = 0;
  // The controls taken as these numbers (from 0, in the order taken) turn out to be covered by
  // another part of their own window, once the rest of the window is known.
  virtual void Withdraw(std::span<const size_t> taken) = 0;
};

struct ControlScanReport {
  // The foreground window's accessible frame was found.
  bool frameFound = false;
  // The deadline came before the scan was done.
  bool timedOut = false;
};

// On the scan thread only; never blocks past the request's deadline, whatever the other
// programs do. One scan runs at a time in the process: a second waits for the first within its
// own deadline. Without a foreground window the docks are still scanned.
ControlScanReport ScanAccessibleControls(const ControlScanRequest& request, ControlSink& sink);

// Asks the desktop to have applications expose their accessibility trees, as a screen reader
// does (Qt, Chromium and Firefox expose nothing otherwise), and says so once on standard error
// when it was off. Once per process, on a thread of its own: the caller never waits.
void SwitchAccessibilityOn();

}  // namespace virelo
