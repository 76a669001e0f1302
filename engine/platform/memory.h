#pragma once

namespace virelo {

// Hands the memory freed so far back to the system, so that a large file once loaded does not
// keep the process large after it is gone.
void ReturnFreedMemory();

}  // namespace virelo
