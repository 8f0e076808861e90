// The memory report of --mem: what the program counts of itself after a
// few seconds of running game.
#pragma once

#include <cstdint>
#include <ostream>

namespace qv::tools {

struct MemoryFigures {
    int64_t resident_bytes = 0;  // the process's resident memory
    int64_t objects = 0;         // live toolkit objects of the window tree
    int64_t nodes = 0;           // widgets
    int64_t resources = 0;       // packaged files looked up
    int64_t texture_bytes = 0;   // cached tinted pictures
    int64_t buffer_bytes = 0;    // video buffers (none in a raster program)
};

// "=== Speicher ===" and its seven lines; sizes as "%.1f MB".
void _report_memory(std::ostream& out, const MemoryFigures& figures);

}  // namespace qv::tools
