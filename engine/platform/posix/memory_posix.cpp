#include <malloc.h>

#include "engine/platform/memory.h"

namespace virelo {

namespace {

// glibc's own starting values, kept fixed: a worker's heap then shrinks too once its top is free.
constexpr int kReturnableBytes = 128 * 1024;

}  // namespace

void KeepLargeBlocksReturnable() {
  mallopt(M_MMAP_THRESHOLD, kReturnableBytes);
  mallopt(M_TRIM_THRESHOLD, kReturnableBytes);
}

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace virelo
