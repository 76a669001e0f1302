#pragma once

#include <cstdint>
#include <functional>

namespace virelo {

// How long a host's thread waits for the engine's thread to take what it has read: a loop held up
// longer (a modal box, a stopped engine) leaves the work undone rather than the host waiting.
inline constexpr int kEngineThreadWaitMs = 10000;

// Called once by the start, on the thread whose loop the engine attaches to.
void KeepEngineThread();
// True on the engine's thread, and before the start, when every thread's call is its own.
bool OnEngineThread();

// Runs work once on the engine's thread, in posting order with its other messages, also after a
// stop (work checks for one). False, with work not run, when no loop takes it.
bool RunOnEngineThread(std::function<void()> work);
// From another thread: runs work on the engine's thread and gives its result. Past waitMs before
// work began, work is left undone for good and the result is false, so it is always truthful.
bool AskEngineThread(std::function<bool()> work, int waitMs = kEngineThreadWaitMs);

// The hub's side of a posted work.
void RunPostedWork(intptr_t lParam);

}  // namespace virelo
