/*
 * Runs detached worker threads, one body at a time per slot, and stops them through a flag the
 * body has to watch. StartWorker stores the run as both handle and latest; StopWorker clears only
 * the handle, so the next run can still wait for one that outlasted its timeout.
 */
#include "engine/core/worker_thread.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace virelo {

namespace {

// Never destroyed: a detached run may still publish while the process exits.
std::mutex& StatusLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

void WaitUntilFinished(WorkerRun& run) {
  std::unique_lock lock(run.mutex);
  run.ended.wait(lock, [&] { return run.finished; });
}

}  // namespace

bool StartWorker(WorkerSlot& slot, WorkerBody body) {
  if (slot.handle) return false;
  auto run = std::make_shared<WorkerRun>();
  std::shared_ptr<WorkerRun> previous = slot.latest;
  try {
    std::thread([run, previous = std::move(previous), body = std::move(body)] {
      if (previous) WaitUntilFinished(*previous);
      // A run stopped while waiting for its predecessor skips the body but still marks itself
      // finished, or its successor would wait forever.
      if (!run->stop.load()) body(run->stop);
      std::lock_guard lock(run->mutex);
      run->finished = true;
      run->ended.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // The slot is untouched so far, so a later start can simply try again.
    return false;
  }
  slot.handle = run;
  slot.latest = std::move(run);
  return true;
}

bool StopWorker(WorkerSlot& slot, int timeoutMs) {
  std::shared_ptr<WorkerRun> run = std::move(slot.handle);
  slot.handle.reset();
  if (!run) return true;
  run->stop.store(true);
  std::unique_lock lock(run->mutex);
  return run->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return run->finished; });
}

bool WorkerHandleHeld(const WorkerSlot& slot) { return slot.handle != nullptr; }

void PublishRunStatus(const std::atomic<bool>& stop, std::atomic<int>& status, int value) {
  // Check and store share one lock: a SetWorkerStatus made after the stop flag was set either
  // follows this store or makes it not happen.
  std::lock_guard lock(StatusLock());
  if (!stop.load()) status.store(value);
}

void SetWorkerStatus(std::atomic<int>& status, int value) {
  std::lock_guard lock(StatusLock());
  status.store(value);
}

}  // namespace virelo
