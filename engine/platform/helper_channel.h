#pragma once

#include <cstddef>
#include <string_view>

namespace virelo {

// The helper program's side of its channel to the engine (see helper_process.h). Every call
// retries on interruption; false means the engine is gone or the channel broke.
namespace helper_channel {

// Exactly size bytes, waiting as long as it takes.
bool ReadExactly(char* buffer, size_t size);
// All of bytes, waiting as long as it takes.
bool WriteAll(std::string_view bytes);

enum class Wait { Ready, TimedOut, Broken };
// Until the engine has sent something (or closed the channel), at most timeoutMs.
Wait WaitReadable(int timeoutMs);
// What the engine has sent, at most size bytes, without waiting: 0 when it closed the channel,
// -1 on a fault, -2 when nothing is there yet.
long ReadSome(char* buffer, size_t size);
// As much of bytes as the channel takes now; -1 when the engine is gone.
long WriteSome(std::string_view bytes);
// Lets the channel hold only a few kilobytes the engine has not read yet, for a sender that
// would rather send something newer than queue.
void KeepUnreadBytesFew();

}  // namespace helper_channel

}  // namespace virelo
