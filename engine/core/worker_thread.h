#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace virelo {

// One run of a worker thread. The thread is detached; the run outlives it as long as anybody
// still holds it, so a wait that gave up can still tell later whether the thread ended.
struct WorkerRun {
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
};

using WorkerBody = std::function<void(const std::atomic<bool>& stop)>;

// A kind of worker (gaze or voice): the handle of the run the engine holds, and the latest run
// started, which a new run waits for so that two of a kind never work at the same time.
struct WorkerSlot {
  std::shared_ptr<WorkerRun> handle;
  std::shared_ptr<WorkerRun> latest;
};

// Starts a run of body unless a handle is held. False when no thread could be created.
bool StartWorker(WorkerSlot& slot, WorkerBody body);
// Asks the held run to stop, waits for it at most timeoutMs and lets the handle go either way.
// True when the run had ended by then (or none was held).
bool StopWorker(WorkerSlot& slot, int timeoutMs);
bool WorkerHandleHeld(const WorkerSlot& slot);

// A worker's status belongs to its current run: a run publishes only until it is asked to stop,
// and the GUI thread's own writes take the same lock, so a run that outlived its stop wait never
// overwrites a newer status.
void PublishRunStatus(const std::atomic<bool>& stop, std::atomic<int>& status, int value);
void SetWorkerStatus(std::atomic<int>& status, int value);

}  // namespace virelo
