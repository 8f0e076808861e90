// The allocator's settings for a long-running window, and handing its free
// memory back.
#pragma once

#include <cstddef>

namespace qv::platform {

// Keeps large blocks (decoded pictures and their copies) in memory of their
// own that goes back to the system when they are freed, and the number of
// allocator arenas small. Without it the C library raises its threshold for
// such blocks after the first ones are freed, later pictures land in the
// heap, and the resident size keeps what a long run ever held. Call once at
// start, before any thread is started. No effect where the C library has no
// such settings.
void tune_allocator_for_pictures();

// Hands the free pages inside the allocator's heap back to the system (after
// many pictures were let go at once). No effect where the C library cannot.
void return_free_memory();

// What the allocator holds: bytes in use in its heap, free bytes it keeps
// there, bytes of blocks mapped on their own. All 0 where it does not say.
struct HeapFigures {
    std::size_t in_use = 0;
    std::size_t free_held = 0;
    std::size_t mapped = 0;
};
HeapFigures heap_figures();

}  // namespace qv::platform
