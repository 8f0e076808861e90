// The re-run harness: checks a replay segment by running it again. Its
// checkpoint is restored into a private core with a muted log, the segment's
// commands are applied at their ticks, its offline chunks run as the catch-up
// replay path (given span, step caps, no clock), then its live steps; the
// state hash at the end must equal the segment's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/host.h"
#include "sim/records.h"

namespace qv::sim {

struct RerunResult {
    bool ok = false;       // the segment was well-formed and its hash matched
    std::string reason;    // why not, "" when ok
    std::string expected;  // the segment's hash
    std::string actual;    // the hash the re-run reached ("" when it did not run)
    int64_t ticks = 0;     // live steps run
};

// Re-runs the segment over the packaged data of `data`.
RerunResult rerun_segment(const DataSource& data, const StateJson& segment);
// The same for a segment as JSON text (read with the exact-number reader).
RerunResult rerun_segment_text(const DataSource& data, std::string_view text);

}  // namespace qv::sim
