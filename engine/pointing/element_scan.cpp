#include "engine/pointing/element_scan.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/platform/desktop_windows.h"
#include "engine/platform/focus.h"
#include "engine/pointing/element_filter.h"

namespace virelo {

namespace {

ScanWindow ScanWindowOf(const DesktopWindowInfo& info) {
  return {info.processId, info.title, info.rect, WindowsAbove(info.window)};
}

// The page's extents are another program's numbers: clamped before they narrow the area.
ScreenRect ClipToPage(const ScreenRect& area, const ReportedRect& page) {
  ScreenRect clipped{static_cast<int>(std::clamp<int64_t>(page.left, area.left, area.right)),
                     static_cast<int>(std::clamp<int64_t>(page.top, area.top, area.bottom)),
                     static_cast<int>(std::clamp<int64_t>(page.right, area.left, area.right)),
                     static_cast<int>(std::clamp<int64_t>(page.bottom, area.top, area.bottom))};
  clipped.right = std::max(clipped.right, clipped.left);
  clipped.bottom = std::max(clipped.bottom, clipped.top);
  return clipped;
}

}  // namespace

ElementScanTarget DescribeScanTarget(bool pageMode, std::chrono::steady_clock::time_point deadline) {
  ElementScanTarget target;
  target.request.pageMode = pageMode;
  target.request.deadline = deadline;
  const DesktopWindow foreground = ForegroundWindow();
  const std::optional<DesktopWindowInfo> info = DescribeDesktopWindow(foreground);
  if (info) {
    target.area = MonitorRectAt({(info->rect.left + info->rect.right) / 2, (info->rect.top + info->rect.bottom) / 2});
    if (info->visible && !IsEngineWindow(foreground) && !IsEngineWindow(info->window)) {
      target.hasForeground = true;
      target.foregroundRect = info->rect;
      // Without its process the window's accessible application cannot be told from the others.
      if (info->processId > 0) target.request.foreground = ScanWindowOf(*info);
    }
  } else {
    target.area = PrimaryMonitorRect();
  }
  // The docks are labelled even when no window is in the foreground.
  if (!pageMode) {
    for (const DesktopWindowInfo& dock : VisibleDockWindows()) {
      if ((!info || dock.window != info->window) && dock.processId > 0) target.request.docks.push_back(ScanWindowOf(dock));
    }
  }
  return target;
}

namespace {

// Filters the controls as they come, in their order, until the list is full.
class ElementCollector final : public ControlSink {
 public:
  ElementCollector(const ScreenRect& area, bool pageMode) : limits_(ElementLimitsFor(pageMode)), pageMode_(pageMode) {
    result_.area = area;
  }
  void PageFound(const ReportedRect& extents) override { result_.area = ClipToPage(result_.area, extents); }
  bool Take(const AccessibleControl& control) override {
    taken_.push_back(control);
    OfferElement(control, result_.area, limits_, result_.elements);
    return result_.elements.size() < kMaxElements;
  }
  // The filters run again without them: one they outdid as a near duplicate may now pass.
  void Withdraw(std::span<const size_t> taken) override {
    for (const size_t index : taken) {
      if (index < taken_.size()) taken_[index].offscreen = true;
    }
    result_.elements = SelectElements(taken_, result_.area, pageMode_);
  }
  ScanResult& result() { return result_; }

 private:
  const ElementLimits limits_;
  const bool pageMode_;
  std::vector<AccessibleControl> taken_;
  ScanResult result_;
};

}  // namespace

ScanResult ScanElements(const ElementScanTarget& target) {
  ElementCollector collector(target.area, target.request.pageMode);
  const ControlScanReport report = ScanAccessibleControls(target.request, collector);
  ScanResult& result = collector.result();
  result.generation = target.generation;
  result.foregroundWithoutFrame = target.hasForeground && !report.frameFound;
  result.foregroundRect = target.foregroundRect;
  result.timedOut = report.timedOut;
  return std::move(result);
}

}  // namespace virelo
