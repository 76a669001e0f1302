#pragma once

#include <atomic>

namespace virelo {

void VoiceThread(const std::atomic<bool>& stop);

}  // namespace virelo
