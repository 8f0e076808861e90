// Synth: the game's generated sounds (plucked strings, percussive hits,
// bells). Each call computes a buffer, normalises it to PEAK and returns a
// mono 16-bit clip at RATE. Noise comes from the project's PCG32 generator and
// every sine and power from the deterministic maths of src/sim, so equal
// arguments give equal bytes on every compiler and system.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/clip.h"

namespace qv::audio {

class Synth {
public:
    static constexpr int RATE = 22050;
    static constexpr double PEAK = 0.6;
    static constexpr std::array<double, 7> HIRAJOSHI = {293.66, 329.63, 349.23, 440.0, 466.16, 587.33, 698.46};
    // Longest clip a call makes; a longer request is cut to it (a bad
    // argument must not ask for gigabytes).
    static constexpr double MAX_SECONDS = 600.0;

    // Karplus-Strong string.
    static Clip pluck(double frequency, double seconds, double damping = 0.996, uint64_t seed = 1);
    // Sine body gliding down to 40 % of its frequency, mixed with filtered noise.
    static Clip hit(double body_frequency, double seconds, double noise_amount, uint64_t seed = 1);
    // Two partials (1 and 2.76 times the frequency) with an 8 ms attack.
    static Clip bell(double frequency, double seconds);

    // Whole part of RATE x seconds; 0 for a negative or non-finite length.
    static std::size_t sample_count(double seconds);
    // The string's ring: the whole part of RATE / frequency, at least 2. A
    // frequency that is not a positive finite number (0 would ask for an
    // endless ring) uses the ring of 2. A ring longer than the clip is cut to
    // the clip's length plus one: the output only ever reads its first values.
    static std::size_t ring_length(double frequency, std::size_t samples);

    // Peak normalisation and 16-bit encoding; non-finite samples count as 0.
    static Clip encode(std::span<double> buffer);
};

}  // namespace qv::audio
