#include "engine/input/action_runner.h"

#include <chrono>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/warning.h"
#include "engine/input/key_input.h"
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
      // A target that names nothing, or fails to start, is told where a hands-free user sees it.
      if (const std::u16string warning = ShellOpen(step.target); !warning.empty()) ShowWarning(u"Virelo", warning);
      break;
  }
}

}  // namespace

void RunAction(const Action& action, uint32_t initialDelayMs) {
  auto run = std::make_unique<ActionRun>(ActionRun{action, initialDelayMs});
  try {
    std::thread([run = std::move(run)] { PlayActionRun(*run); }).detach();
  } catch (const std::system_error&) {
    // Without a thread there is no run; the engine goes on.
  }
}

void PlayActionRun(const ActionRun& run) {
  SleepMs(run.initialDelayMs);
  const std::vector<Step>& steps = run.action.steps;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) SleepMs(run.action.delay);
    PlayStep(steps[i]);
  }
}

}  // namespace virelo
