/*
 * Delivers warnings to the host's handler or to standard error, at once or through a queue.
 * ShowWarningSoon adds to the queue under its lock and posts WM_OVERLAY_WARNING;
 * ShowQueuedWarnings then takes the entries out, oldest first, and passes each to ShowWarning.
 */
#include "engine/core/warning.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "engine/config/text.h"
#include "engine/core/messages.h"
#include "engine/platform/event_loop.h"

namespace {

std::atomic<OverlayWarningHandler> warningHandler{nullptr};

struct QueuedWarning {
  std::u16string caption, text;
};

// Never destroyed: a detached worker may still warn while the process exits.
struct WarningQueue {
  std::mutex lock;
  std::deque<QueuedWarning> pending;
};

WarningQueue& Queue() {
  static auto* queue = new WarningQueue;
  return *queue;
}

// A flood of warnings must not pile up boxes (or memory) faster than anybody can read them.
constexpr size_t kMaxQueuedWarnings = 8;

}  // namespace

extern "C" void OverlaySetWarningHandler(OverlayWarningHandler handler) { warningHandler.store(handler); }

namespace virelo {

void ShowWarning(std::u16string_view caption, std::u16string_view text) {
  if (const OverlayWarningHandler handler = warningHandler.load()) {
    // A view need not end in a zero, which the handler's C strings must, so both are copied. The
    // pointers hold only during the call.
    const std::u16string captionText(caption), bodyText(text);
    handler(captionText.c_str(), bodyText.c_str());
    return;
  }
  std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
}

void ShowWarningSoon(std::u16string_view caption, std::u16string_view text) {
  {
    WarningQueue& queue = Queue();
    std::lock_guard hold(queue.lock);
    // A warning still waiting is not queued twice; once taken out, the same text may be queued
    // again.
    for (const QueuedWarning& queued : queue.pending) {
      if (queued.caption == caption && queued.text == text) return;
    }
    if (queue.pending.size() >= kMaxQueuedWarnings) return;
    queue.pending.push_back({std::u16string(caption), std::u16string(text)});
  }
  // The queue's lock is already released here, since ShowQueuedWarnings takes the same mutex.
  if (!PostToMain(WM_OVERLAY_WARNING, 0, 0)) ShowQueuedWarnings();
}

void ShowQueuedWarnings() {
  for (;;) {
    QueuedWarning next;
    {
      WarningQueue& queue = Queue();
      // Held only while one entry is removed: a handler that queues another warning would
      // otherwise deadlock.
      std::lock_guard hold(queue.lock);
      if (queue.pending.empty()) return;
      next = std::move(queue.pending.front());
      queue.pending.pop_front();
    }
    ShowWarning(next.caption, next.text);
  }
}

}  // namespace virelo
