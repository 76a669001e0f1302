#pragma once

#include <atomic>

namespace virelo {

// A voice run's status write. It is dropped once the run was asked to stop, so a run that
// outlived its stop wait never overwrites what a newer run or the control functions set.
void PublishVoiceStatus(const std::atomic<bool>& stop, int status);
// A write of the control functions (voice switched off, a run about to start).
void SetVoiceStatus(int status);

}  // namespace virelo
