#pragma once

#include <atomic>

namespace virelo {

void GazeThread(const std::atomic<bool>& stop);

}  // namespace virelo
