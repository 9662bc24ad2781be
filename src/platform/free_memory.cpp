/*
 * Asks the allocator to trim its free memory, with zero padding kept.
 */
#include "platform/free_memory.h"

#include <malloc.h>

namespace tarnix {

void ReturnFreedMemory() {
    static_cast<void>(::malloc_trim(0));
}

}  // namespace tarnix
