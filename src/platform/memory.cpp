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

void return_free_memory() {
#if defined(__GLIBC__)
    // Besides the heap's top, glibc gives back whole free pages in the middle
    // of every arena.
    malloc_trim(0);
#endif
}

HeapFigures heap_figures() {
    HeapFigures h;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 m = mallinfo2();
    h.in_use = m.uordblks;
    h.free_held = m.fordblks;
    h.mapped = m.hblkhd;
#endif
    return h;
}

}  // namespace qv::platform
