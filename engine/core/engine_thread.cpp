#include "engine/core/engine_thread.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/messages.h"
#include "engine/platform/event_loop.h"

namespace virelo {

namespace {

std::atomic<bool> engineThreadKept{false};
std::thread::id engineThread;

// One asked work: the asker and the engine's thread meet here, whichever comes last.
struct Question {
  std::mutex lock;
  std::condition_variable answered;
  bool done = false;
  bool abandoned = false;
  bool result = false;
};

}  // namespace

void KeepEngineThread() {
  engineThread = std::this_thread::get_id();
  engineThreadKept.store(true);
}

bool OnEngineThread() { return !engineThreadKept.load() || std::this_thread::get_id() == engineThread; }

bool RunOnEngineThread(std::function<void()> work) {
  auto posted = std::make_unique<std::function<void()>>(std::move(work));
  // The hub owns it from the post on.
  if (!PostToMain(WM_OVERLAY_RUN_WORK, 0, reinterpret_cast<intptr_t>(posted.get()))) return false;
  posted.release();
  return true;
}

bool AskEngineThread(std::function<bool()> work, int waitMs) {
  auto question = std::make_shared<Question>();
  // The work runs under the lock, so the asker's deadline either comes before it began or after
  // it ended.
  const bool posted = RunOnEngineThread([question, work = std::move(work)] {
    const std::lock_guard<std::mutex> held(question->lock);
    if (question->abandoned) return;
    question->result = work();
    question->done = true;
    question->answered.notify_one();
  });
  if (!posted) return false;
  std::unique_lock<std::mutex> held(question->lock);
  if (!question->answered.wait_for(held, std::chrono::milliseconds(waitMs), [&] { return question->done; })) {
    question->abandoned = true;
    return false;
  }
  return question->result;
}

void RunPostedWork(intptr_t lParam) {
  const std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lParam));
  if (work && *work) (*work)();
}

}  // namespace virelo
