#include "engine/core/warning.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>

#include "engine/config/text.h"
#include "engine/core/never_destroyed.h"
#include "engine/platform/event_loop.h"

namespace {

std::atomic<OverlayWarningHandler> warningHandler{nullptr};

struct LaterWarnings {
  std::deque<std::pair<std::u16string, std::u16string>> queue;
  unsigned timer = 0;
  bool showing = false;
};

LaterWarnings& Later() { return virelo::NeverDestroyed<LaterWarnings>(); }

}  // namespace

extern "C" void OverlaySetWarningHandler(OverlayWarningHandler handler) { warningHandler.store(handler); }

namespace virelo {

void ShowWarning(std::u16string_view caption, std::u16string_view text) {
  if (const OverlayWarningHandler handler = warningHandler.load()) {
    const std::u16string captionText(caption), bodyText(text);
    handler(captionText.c_str(), bodyText.c_str());
    return;
  }
  std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
}

}  // namespace virelo

namespace virelo {

namespace {

void ShowLaterWarnings() {
  LaterWarnings& later = Later();
  StopTimer(later.timer);
  later.timer = 0;
  // A box runs a loop of its own, in which more warnings may queue up: they follow this one.
  later.showing = true;
  while (!later.queue.empty()) {
    const auto [caption, text] = std::move(later.queue.front());
    later.queue.pop_front();
    ShowWarning(caption, text);
  }
  later.showing = false;
}

}  // namespace

void ShowWarningLater(std::u16string caption, std::u16string text) {
  LaterWarnings& later = Later();
  later.queue.emplace_back(std::move(caption), std::move(text));
  if (later.showing || later.timer != 0) return;
  later.timer = StartTimer(1, ShowLaterWarnings);
  // Without an event loop there is no later: now is the only time.
  if (later.timer == 0) ShowLaterWarnings();
}

}  // namespace virelo
