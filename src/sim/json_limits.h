// Bounds for JSON values that arrive from outside the game (a market server's
// payload): how many bytes they take when serialized and how deep records and
// lists nest. Checked before such a value is copied into the state or the
// input log.
#pragma once

#include <cstddef>

#include "sim/records.h"

namespace qv::sim {

// True when `value` nests at most `max_depth` levels (a scalar is depth 0, a
// flat record depth 1) and its compact serialization takes at most
// `max_bytes` bytes. The walk stops as soon as either bound is passed, so
// the cost is bounded by the limits, not by the value.
bool json_within_limits(const StateJson& value, std::size_t max_bytes, int max_depth);

}  // namespace qv::sim
