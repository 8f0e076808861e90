// The allocator's settings for a long-running window.
#pragma once

namespace qv::platform {

// Keeps large blocks (decoded pictures and their copies) in memory of their
// own that goes back to the system when they are freed, and the number of
// allocator arenas small. Without it the C library raises its threshold for
// such blocks after the first ones are freed, later pictures land in the
// heap, and the resident size keeps what a long run ever held. Call once at
// start, before any thread is started. No effect where the C library has no
// such settings.
void tune_allocator_for_pictures();

}  // namespace qv::platform
