/*
 * Asks glibc to give free heap memory back to the system.
 */
#include <malloc.h>

#include "engine/platform/memory.h"

namespace virelo {

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace virelo
