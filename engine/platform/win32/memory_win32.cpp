#include <malloc.h>

#include "engine/platform/memory.h"

namespace virelo {

// The Windows heap gives large blocks back on its own when they are freed.
void KeepLargeBlocksReturnable() {}

void ReturnFreedMemory() { _heapmin(); }

}  // namespace virelo
