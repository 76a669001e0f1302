/*
 * Carries messages from any thread to a GLib main context and runs timers on it. A poster queues
 * its message under a mutex and then writes to an eventfd, whose source hands the queue to the
 * handler on the loop's thread. Repeating timers are custom sources that hold their own schedule.
 * Both rely on the state in X().loop, which AttachEventLoop has to fill before messages or timers
 * are accepted.
 */
#include "engine/platform/event_loop.h"

#include <glib-unix.h>
#include <glib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "engine/platform/x11/x_context.h"

namespace virelo {

namespace {

gboolean DeliverPostedMessages(gint fd, GIOCondition, gpointer) {
  EventLoopState& loop = X().loop;
  uint64_t count;
  // One read resets the counter, so three posts made while the loop was busy cause one wake-up.
  // Reading before the queue is counted lets a later post wake the loop again.
  while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
  // Only what was queued at the wake-up: a handler that posts again is served on the next turn.
  size_t pending;
  {
    std::lock_guard lock(loop.queueMutex);
    pending = loop.queue.size();
  }
  for (; pending > 0; --pending) {
    PostedMessage posted;
    {
      std::lock_guard lock(loop.queueMutex);
      if (loop.queue.empty()) break;
      posted = loop.queue.front();
      loop.queue.pop_front();
    }
    // Runs with the lock released, as the handler may call PostToMain, which takes it too.
    loop.handler(posted.message, posted.wParam, posted.lParam);
  }
  return G_SOURCE_CONTINUE;
}

// A timer whose ticks keep to a fixed schedule from its start on the monotonic clock, so that the
// time the callback takes does not stretch the period. A tick missed altogether is skipped.
struct TimerSource {
  // Has to stay first: GLib allocates the whole struct as a GSource, and the casts between the two
  // rely on a shared address.
  GSource source;
  gint64 periodUs;
  gint64 nextUs;
  TimerCallback callback;
};

gboolean DispatchTimer(GSource* source, GSourceFunc, gpointer) {
  auto* timer = reinterpret_cast<TimerSource*>(source);
  timer->nextUs += timer->periodUs;
  const gint64 now = g_source_get_time(source);
  // With a period of 16000, nextUs already moved to 116000 and now at 150000, the points 116000,
  // 132000 and 148000 are skipped and 164000 is next.
  if (timer->nextUs <= now) timer->nextUs += (now - timer->nextUs) / timer->periodUs * timer->periodUs + timer->periodUs;
  // Set before the callback, so that a PauseTimer made inside it is not undone.
  g_source_set_ready_time(source, timer->nextUs);
  timer->callback();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs timerFuncs = {nullptr, nullptr, DispatchTimer, nullptr, nullptr, nullptr};

}  // namespace

bool AttachEventLoop(MessageHandler handler) {
  EventLoopState& loop = X().loop;
  if (loop.wakeFd.load() >= 0) return true;
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return false;
  loop.handler = handler;
  GMainContext* context = g_main_context_ref_thread_default();
  GSource* source = g_unix_fd_source_new(fd, G_IO_IN);
  g_source_set_callback(source, G_SOURCE_FUNC(DeliverPostedMessages), nullptr, nullptr);
  g_source_attach(source, context);
  g_source_unref(source);
  loop.context = context;
  // Stored last, since PostToMain takes a descriptor here as the sign that the handler is in
  // place.
  loop.wakeFd.store(fd);
  return true;
}

bool PostToMain(uint32_t message, intptr_t wParam, intptr_t lParam) {
  EventLoopState& loop = X().loop;
  const int fd = loop.wakeFd.load();
  if (fd < 0) return false;
  {
    std::lock_guard lock(loop.queueMutex);
    loop.queue.push_back({message, wParam, lParam});
  }
  // The message is already queued at this point, so the wake-up is sure to find it.
  const uint64_t one = 1;
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
  return true;
}

unsigned StartTimer(int periodMs, TimerCallback callback) {
  GMainContext* context = X().loop.context;
  // The period is a divisor in DispatchTimer, so zero is refused.
  if (context == nullptr || periodMs <= 0) return 0;
  GSource* source = g_source_new(&timerFuncs, sizeof(TimerSource));
  auto* timer = reinterpret_cast<TimerSource*>(source);
  timer->periodUs = static_cast<gint64>(periodMs) * 1000;
  timer->nextUs = g_get_monotonic_time() + timer->periodUs;
  timer->callback = callback;
  g_source_set_ready_time(source, timer->nextUs);
  const unsigned id = g_source_attach(source, context);
  g_source_unref(source);
  return id;
}

unsigned RunOnceAfter(int delayMs, TimerCallback callback) {
  GMainContext* context = X().loop.context;
  if (context == nullptr) return 0;
  GSource* source = g_timeout_source_new(static_cast<guint>(std::max(0, delayMs)));
  g_source_set_callback(
      source,
      [](gpointer data) {
        reinterpret_cast<TimerCallback>(data)();
        return G_SOURCE_REMOVE;
      },
      reinterpret_cast<gpointer>(callback), nullptr);
  const unsigned id = g_source_attach(source, context);
  g_source_unref(source);
  return id;
}

void StopTimer(unsigned timer) {
  GMainContext* context = X().loop.context;
  if (timer == 0 || context == nullptr) return;
  if (GSource* source = g_main_context_find_source_by_id(context, timer)) g_source_destroy(source);
}

namespace {

constexpr gint64 kLateTickUs = 2000;

// For ids from StartTimer, because ResumeTimer reads the source as a TimerSource.
GSource* TimerOf(unsigned timer) {
  GMainContext* context = X().loop.context;
  return timer == 0 || context == nullptr ? nullptr : g_main_context_find_source_by_id(context, timer);
}

}  // namespace

void PauseTimer(unsigned timer) {
  // A ready time of -1 never comes; nextUs stays as it was, which lets ResumeTimer find the
  // schedule again.
  if (GSource* source = TimerOf(timer)) g_source_set_ready_time(source, -1);
}

void ResumeTimer(unsigned timer) {
  GSource* source = TimerOf(timer);
  if (source == nullptr) return;
  auto* paused = reinterpret_cast<TimerSource*>(source);
  const gint64 now = g_get_monotonic_time();
  if (paused->nextUs <= now) {
    // The point of the schedule that passed last. What wakes the timer reached the loop about
    // then, and a running timer dispatched that late would have had it too: that tick is due.
    const gint64 passed = paused->nextUs + (now - paused->nextUs) / paused->periodUs * paused->periodUs;
    // With a period of 16000 and nextUs at 100000, a resume at 133000 is 1000 past the point
    // 132000 and ticks at once; at 135000 it is 3000 past and waits for 148000.
    paused->nextUs = now - passed < kLateTickUs ? passed : passed + paused->periodUs;
  }
  g_source_set_ready_time(source, paused->nextUs);
}

}  // namespace virelo
