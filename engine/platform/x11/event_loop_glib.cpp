/*
 * Delivers posted messages and timer ticks on a GLib main context. AttachEventLoop ties an eventfd
 * to the calling thread's default context; PostToMain then queues a message under the mutex from
 * whichever thread calls it and writes the eventfd, which wakes that context to pass the messages
 * to the handler in the order they were queued. Before attaching, posts are dropped and StartTimer
 * returns 0.
 */
#include "engine/platform/event_loop.h"

#include <glib-unix.h>
#include <glib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>

namespace virelo {

namespace {

struct PostedMessage {
  uint32_t message;
  intptr_t wParam;
  intptr_t lParam;
};

std::mutex queueMutex;
std::deque<PostedMessage> queue;
std::atomic<int> wakeFd{-1};
MessageHandler messageHandler = nullptr;
GMainContext* loopContext = nullptr;

gboolean DeliverPostedMessages(gint fd, GIOCondition, gpointer) {
  uint64_t count;
  // One read resets the eventfd's whole count, so several posts may share a wake-up; unread, it
  // would stay readable and fire again at once.
  while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
  // Only what was queued at the wake-up: a handler that posts again is served on the next turn.
  size_t pending;
  {
    std::lock_guard lock(queueMutex);
    pending = queue.size();
  }
  for (; pending > 0; --pending) {
    PostedMessage posted;
    {
      std::lock_guard lock(queueMutex);
      if (queue.empty()) break;
      posted = queue.front();
      queue.pop_front();
    }
    // Called with the mutex released, so the handler may itself call PostToMain without a
    // deadlock.
    messageHandler(posted.message, posted.wParam, posted.lParam);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

bool AttachEventLoop(MessageHandler handler) {
  if (wakeFd.load() >= 0) return true;
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return false;
  messageHandler = handler;
  GMainContext* context = g_main_context_ref_thread_default();
  GSource* source = g_unix_fd_source_new(fd, G_IO_IN);
  g_source_set_callback(source, G_SOURCE_FUNC(DeliverPostedMessages), nullptr, nullptr);
  g_source_attach(source, context);
  g_source_unref(source);
  loopContext = context;
  wakeFd.store(fd);
  return true;
}

void PostToMain(uint32_t message, intptr_t wParam, intptr_t lParam) {
  const int fd = wakeFd.load();
  if (fd < 0) return;
  {
    std::lock_guard lock(queueMutex);
    queue.push_back({message, wParam, lParam});
  }
  // Written only after the message is queued: woken earlier, the loop could find the queue empty
  // and leave the message until the next post.
  const uint64_t one = 1;
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

unsigned StartTimer(int periodMs, TimerCallback callback) {
  if (loopContext == nullptr) return 0;
  GSource* source = g_timeout_source_new(static_cast<guint>(periodMs));
  g_source_set_callback(
      source, [](gpointer data) -> gboolean {
        reinterpret_cast<TimerCallback>(data)();
        return G_SOURCE_CONTINUE;
      },
      reinterpret_cast<gpointer>(callback), nullptr);
  const unsigned id = g_source_attach(source, loopContext);
  g_source_unref(source);
  return id;
}

void StopTimer(unsigned timer) {
  if (timer == 0 || loopContext == nullptr) return;
  // Timer ids are unique only within their context, so the lookup names loopContext.
  if (GSource* source = g_main_context_find_source_by_id(loopContext, timer)) g_source_destroy(source);
}

}  // namespace virelo
