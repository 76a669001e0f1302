#pragma once

namespace virelo {

// From the engine's start on, large blocks go back to the system as soon as they are freed,
// however large the blocks freed before (the allocator would otherwise learn to keep them).
void KeepLargeBlocksReturnable();
// Hands the memory freed so far back to the system, so that a large file once loaded does not
// keep the process large after it is gone.
void ReturnFreedMemory();

}  // namespace virelo
