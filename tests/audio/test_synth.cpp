// Generated sounds: lengths, peaks, pitch, fades, degenerate arguments and
// pinned bytes (the sounds must be identical on every compiler and system).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "audio/synth.h"

namespace qv::audio {
namespace {

// Tests the generated sounds by measuring finished clips instead of looking inside the generator.
// Small helpers reduce a clip to a peak, a pitch or a hash, and the tests compare those with
// limits or pinned values. Lengths, fallbacks for bad arguments and the ring size are checked
// separately, so a hash mismatch can be narrowed down by the other tests. The clips depend only on
// their arguments, seed included, which is what makes pinning possible.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The range is half open and its end is cut to the clip, so the default covers everything; an
// empty range gives 0. The result is a fraction of 32767.
double peak_of(const Clip& clip, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int peak = 0;
    to = std::min(to, clip.samples.size());
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(clip.samples[i])));
    return peak / 32767.0;
}

// Pitch from the rising zero crossings between two times (seconds).
double pitch_by_crossings(const Clip& clip, double from, double to) {
    // At 22050 Hz, 0.15 s becomes index 3307 and 0.4 s index 8820.
    const auto a = static_cast<std::size_t>(from * clip.rate);
    const auto b = std::min(static_cast<std::size_t>(to * clip.rate), clip.samples.size());
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = a + 1; i < b; ++i) {
        // Counting only the step from negative to non-negative gives one crossing per period for a
        // simple wave; extra partials could add more.
        if (clip.samples[i - 1] < 0 && clip.samples[i] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    // One crossing spans no whole period, and this also keeps the division below from having a
    // zero divisor.
    if (crossings < 2) return 0.0;
    // N crossings enclose N - 1 periods. Averaging over the whole span matters because one period
    // of 440 Hz is about 50 samples, where a single sample of error shifts the pitch by roughly 2
    // percent.
    return static_cast<double>(crossings - 1) * clip.rate / static_cast<double>(last - first);
}

uint64_t fnv1a(const Clip& clip) {
    uint64_t h = 14695981039346656037ULL;
    for (int16_t s : clip.samples) {
        // The unsigned cast and the shifts feed the low byte first whatever the machine's byte
        // order, so the pinned hashes hold everywhere.
        const auto u = static_cast<uint16_t>(s);
        for (int k = 0; k < 2; ++k) {
            h ^= (u >> (8 * k)) & 0xFFU;
            h *= 1099511628211ULL;
        }
    }
    return h;
}

TEST(Synth, EveryClipIsMono16BitAtTheFixedRate) {
    for (const Clip& c : {Synth::pluck(440, 0.1), Synth::hit(200, 0.1, 0.5), Synth::bell(440, 0.1)}) {
        EXPECT_EQ(c.rate, 22050);
        EXPECT_EQ(c.channels, 1);
        EXPECT_EQ(c.samples.size(), 2205U);
    }
}

TEST(Synth, BellLengthAndSilentFirstSample) {
    const Clip c = Synth::bell(440, 0.45);
    // 0.45 * 22050 = 9922.5, and the half sample is dropped.
    EXPECT_EQ(c.samples.size(), 9922U);
    EXPECT_EQ(c.samples[0], 0);
}

TEST(Synth, Peaks) {
    struct Case { const char* name; Clip clip; double low; double high; };
    // Plucks must come close to PEAK, while bells and hits only have to exceed 0.5. The small 1e-4
    // allowance above PEAK leaves room for rounding.
    const Case cases[] = {
        {"pluck 440", Synth::pluck(440, 0.5, 0.999, 1), Synth::PEAK - 0.05, Synth::PEAK + 0.05},
        {"bell 880", Synth::bell(880, 0.4), 0.5, Synth::PEAK + 1e-4},
        {"hit 200", Synth::hit(200, 0.15, 0.8, 1), 0.5, Synth::PEAK + 1e-4},
        {"drone", Synth::pluck(146.83, 3.2, 0.9985, 7), Synth::PEAK - 0.05, Synth::PEAK + 1e-4},
        {"boss", Synth::hit(52, 1.1, 0.35, 41), 0.5, Synth::PEAK + 1e-4},
    };
    for (const Case& c : cases) {
        const double p = peak_of(c.clip);
        EXPECT_GT(p, c.low) << c.name;
        EXPECT_LT(p, c.high) << c.name;
    }
}

TEST(Synth, PluckSoundsAtItsPitchAndFadesOut) {
    const Clip c = Synth::pluck(440, 0.5, 0.999, 1);
    ASSERT_EQ(c.samples.size(), 11025U);
    // After the noise's upper partials have died away.
    EXPECT_NEAR(pitch_by_crossings(c, 0.15, 0.4), 440.0, 22.0);
    const double whole = peak_of(c);
    // Compares the last tenth, 1102 of 11025 samples, with the peak of the whole clip.
    EXPECT_LT(peak_of(c, c.samples.size() - c.samples.size() / 10), whole * 0.5);
    // Integer division cuts toward zero, so this equality holds only when the last sample is
    // exactly 0.
    EXPECT_EQ(c.samples.back(), c.samples.back() / 8);  // within a few steps of 0
}

TEST(Synth, ZeroAndBadLengthsGiveEmptyClips) {
    // The last value is positive but still empty: 1e-6 * 22050 is about 0.022, less than one
    // sample.
    for (double seconds : {0.0, -1.0, NaN, INF, -INF, 1e-6}) {
        EXPECT_TRUE(Synth::pluck(440, seconds).empty()) << seconds;
        EXPECT_TRUE(Synth::hit(200, seconds, 0.5).empty()) << seconds;
        EXPECT_TRUE(Synth::bell(440, seconds).empty()) << seconds;
    }
    // A huge finite length is capped, unlike infinity, which gives an empty clip.
    EXPECT_EQ(Synth::sample_count(1e12), static_cast<std::size_t>(Synth::RATE * Synth::MAX_SECONDS));
}

TEST(Synth, ZerosEncodeAsZeros) {
    std::vector<double> zeros(100, 0.0);
    const Clip c = Synth::encode(zeros);
    ASSERT_EQ(c.samples.size(), 100U);
    EXPECT_TRUE(std::all_of(c.samples.begin(), c.samples.end(), [](int16_t s) { return s == 0; }));
    // A tiny buffer is not blown up to full level: the divisor stays at 0.0001.
    std::vector<double> tiny(10, 0.00001);
    // The samples are a tenth of that divisor, so they land at 0.06 of full scale: 1966.02, cut to
    // 1966.
    EXPECT_EQ(Synth::encode(tiny).samples[0], static_cast<int16_t>(std::trunc(0.06 * 32767)));
}

TEST(Synth, NonFiniteArgumentsGiveSilenceNotGarbage) {
    // A bad pitch or mix keeps the requested length and only silences the samples, whereas a bad
    // length yields no samples at all.
    for (const Clip& c : {Synth::bell(NaN, 0.1), Synth::hit(INF, 0.1, 0.0), Synth::hit(200, 0.1, NaN)}) {
        ASSERT_EQ(c.samples.size(), 2205U);
        EXPECT_TRUE(std::all_of(c.samples.begin(), c.samples.end(), [](int16_t s) { return s == 0; }));
    }
}

TEST(Synth, RingLength) {
    struct Case { double frequency; std::size_t ring; };
    // The ring is the rate divided by the frequency, cut to a whole number and never below 2:
    // 22050 / 440 = 50.1 gives 50, while 22050 / 11025.5 falls just under 2 and is raised. Zero,
    // negative and non-finite frequencies also give 2.
    const Case cases[] = {
        {440.0, 50}, {7350.0, 3}, {11025.0, 2}, {11025.5, 2}, {20000.0, 2},
        {0.0, 2}, {-440.0, 2}, {NaN, 2}, {INF, 2}, {-INF, 2},
        {0.001, 1001},  // longer than the clip: cut to its length plus one
    };
    for (const Case& c : cases) EXPECT_EQ(Synth::ring_length(c.frequency, 1000), c.ring) << c.frequency;
}

// Ring length is the only way the frequency may affect a pluck, so different frequencies with
// equal rings must match sample for sample. At 0.5 and 1 Hz the rings would be 44100 and 22050,
// both cut to 2206 for a clip of 2205 samples.
TEST(Synth, PluckAboveHalfTheRateAndAtZeroUsesTheRingOfTwo) {
    const Clip two = Synth::pluck(11025, 0.1, 0.99, 3);
    for (double f : {11026.0, 20000.0, 0.0, NaN, -5.0}) {
        EXPECT_EQ(Synth::pluck(f, 0.1, 0.99, 3).samples, two.samples) << f;
    }
    // 7350 Hz has a ring of 3, which shows the matches above are not just all plucks being alike.
    EXPECT_NE(Synth::pluck(7350, 0.1, 0.99, 3).samples, two.samples);
    // A ring longer than the clip gives the same bytes as the uncut ring would.
    EXPECT_EQ(Synth::pluck(0.5, 0.1, 0.99, 3).samples, Synth::pluck(1.0, 0.1, 0.99, 3).samples);
}

TEST(Synth, SameArgumentsSameBytesAndSeedsDiffer) {
    EXPECT_EQ(Synth::pluck(293.66, 1.7, 0.9965, 13).samples, Synth::pluck(293.66, 1.7, 0.9965, 13).samples);
    EXPECT_NE(Synth::pluck(293.66, 1.7, 0.9965, 13).samples, Synth::pluck(293.66, 1.7, 0.9965, 114).samples);
    EXPECT_NE(Synth::hit(52, 1.1, 0.35, 41).samples, Synth::hit(52, 1.1, 0.35, 42).samples);
}

// Pinned bytes: a change of maths, generator or encoding shows here on every
// compiler and build type.
TEST(Synth, KnownBytes) {
    struct Case { const char* name; Clip clip; uint64_t hash; };
    // An intended change of sound means replacing the affected hashes; the names only label
    // failures.
    const Case cases[] = {
        {"pluck", Synth::pluck(440, 0.5, 0.999, 1), 9304719911858408381ULL},
        {"drone", Synth::pluck(146.83, 3.2, 0.9985, 7), 4489562347211525221ULL},
        {"boss hit", Synth::hit(52, 1.1, 0.35, 41), 8968070226906368096ULL},
        {"level bell", Synth::bell(440, 0.45), 7967425568263618089ULL},
        {"honor bell", Synth::bell(587.3, 1.6), 10506623891292945987ULL},
    };
    for (const Case& c : cases) EXPECT_EQ(fnv1a(c.clip), c.hash) << c.name;
}

}  // namespace
}  // namespace qv::audio
