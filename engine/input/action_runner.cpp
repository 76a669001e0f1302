#include "engine/input/action_runner.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/config/text.h"
#include "engine/core/warning.h"
#include "engine/input/key_input.h"
#include "engine/platform/detached_thread.h"
#include "engine/platform/shell_open.h"

namespace virelo {

namespace {

void SleepMs(int64_t milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void PlayStep(const Step& step) {
  switch (step.kind) {
    case StepClick:
      ClickKeyOrButton(step.key, step.value);
      break;
    case StepHold:
      // A hold of 0 or less leaves the key down for a later Release, of this function or another.
      SendKeyOrButton(step.key, true);
      if (step.value >= 1) {
        SleepMs(step.value);
        SendKeyOrButton(step.key, false);
      }
      break;
    case StepRelease:
      SendKeyOrButton(step.key, false);
      break;
    case StepOpen:
      // A target that names nothing, or fails to start, is told where a hands-free user sees it,
      // by the GUI thread: a host's box cannot open on this one.
      if (const std::u16string warning = ShellOpen(step.target); !warning.empty()) ShowWarningSoon(u"Virelo", warning);
      break;
  }
}

std::atomic<int> liveRuns{0};
// One warning while the runs are full, not one per refused run.
std::atomic<bool> warnedFull{false};

void WarnFull() {
  if (warnedFull.exchange(true)) return;
  ShowWarningSoon(u"Virelo", u"Działa już " + FromUtf8(std::to_string(kMaxLiveActionRuns)) +
                                 u" funkcji naraz (to górna granica). Kolejne nie są uruchamiane, "
                                 u"dopóki któraś się nie skończy.");
}

}  // namespace

bool StartRun(std::function<void()> body) {
  if (liveRuns.fetch_add(1) >= kMaxLiveActionRuns) {
    liveRuns.fetch_sub(1);
    WarnFull();
    return false;
  }
  warnedFull.store(false);
  // Without a thread there is no run; the engine goes on.
  const bool started = StartDetachedThread([body = std::move(body)] {
    body();
    liveRuns.fetch_sub(1);
  });
  if (!started) liveRuns.fetch_sub(1);
  return started;
}

bool RunAction(const Action& action, uint32_t initialDelayMs) {
  return StartRun([run = ActionRun{action, initialDelayMs}] { PlayActionRun(run); });
}

int LiveActionRuns() { return liveRuns.load(); }

void PlayActionRun(const ActionRun& run) {
  SleepMs(run.initialDelayMs);
  const std::vector<Step>& steps = run.action.steps;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) SleepMs(run.action.delay);
    PlayStep(steps[i]);
  }
}

}  // namespace virelo
