// The simulation's one random generator: PCG32 (XSH-RR output), 64-bit state,
// fixed increment. Its whole state is one 64-bit number that the save and the
// checkpoints carry, and every draw advances it by exactly one step, so the
// order of draws is part of a replay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::sim {

class Rng {
public:
    static constexpr uint64_t MULTIPLIER = 6364136223846793005ULL;
    static constexpr uint64_t INCREMENT = 1442695040888963407ULL;

    // Seeds as the reference generator does: state = 0, step, state += seed, step.
    void seed(uint64_t seed);

    // One step; the output is taken from the state before the step.
    uint32_t next_u32();

    // Uniform real in [0, 1): next_u32() * 2^-32.
    double randf();

    // Uniform whole number in [lo, hi] (swapped when lo > hi):
    // lo + ((u64)next_u32() * span) >> 32 with span = hi - lo + 1. A span above
    // 2^32 is a fault: the step is still taken, lo is returned and the fault is
    // reported (det_math.h).
    int64_t randi_range(int64_t lo, int64_t hi);

    // Index into a list of n: next_u32() % n. n == 0 is a fault: the step is
    // still taken, 0 is returned and the fault is reported.
    uint32_t pick(uint32_t n);

    // The state's 64 bits viewed as a signed number (as the save keeps it).
    int64_t state() const { return static_cast<int64_t>(state_); }
    void set_state(int64_t state) { state_ = static_cast<uint64_t>(state); }

    // The state as signed decimal text (as every checkpoint keeps it).
    std::string state_text() const;

    // Reads a state text: signed decimal in the int64 range, or unsigned decimal
    // up to 2^64 - 1 (mapped to the same 64 bits). Only an optional '-' and
    // digits; no sign '+', blanks or other characters. nullopt otherwise.
    static std::optional<int64_t> parse_state_text(std::string_view text);

private:
    void step() { state_ = state_ * MULTIPLIER + INCREMENT; }

    uint64_t state_ = 0;
};

}  // namespace qv::sim
