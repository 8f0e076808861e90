#include "platform/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qv::platform {

void tune_allocator_for_pictures() {
#if defined(__GLIBC__)
    // Setting the threshold fixes it (no dynamic raising): blocks of 128 KiB
    // and more are mapped on their own and unmapped when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace qv::platform
