// The generator against the published PCG32 definition and against outputs
// computed once by an independent script.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

#include "sim/det_math.h"
#include "sim/rng.h"

namespace qv::sim {
namespace {

// PCG32 XSH-RR written from its published definition, with the stream
// increment as a parameter so it can be checked against the published demo.
struct ReferencePcg32 {
    uint64_t state = 0;
    uint64_t inc = 0;
    // Seeding takes two steps whose outputs are dropped. The first turns state 0 into the
    // increment, then the initial state is added, and the second step mixes the sum.
    ReferencePcg32(uint64_t init_state, uint64_t increment) : inc(increment) {
        next();
        state += init_state;
        next();
    }
    uint32_t next() {
        const uint64_t old = state;
        // Unsigned arithmetic wraps modulo 2^64, which the definition relies on. The output below
        // is built from the old state, not from this new one.
        state = old * 6364136223846793005ULL + inc;
        const auto xorshifted = static_cast<uint32_t>(((old >> 18U) ^ old) >> 27U);
        const auto rot = static_cast<uint32_t>(old >> 59U);
        // Rotates right by the top five bits of the old state. The mask keeps the left shift below
        // 32: a rotation of 5 pairs with a left shift of 27, and a rotation of 0 pairs with 0
        // instead of an undefined shift by 32.
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31U));
    }
};

TEST(RngReference, MatchesThePublishedDemoStream) {
    ReferencePcg32 ref(42, (54U << 1U) | 1U);  // the demo's seed 42, sequence 54
    const std::array<uint32_t, 6> demo = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                          0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (const uint32_t want : demo) {
        EXPECT_EQ(ref.next(), want);
    }
}

TEST(Rng, FollowsTheReferenceForManySeeds) {
    for (const uint64_t seed : {0ULL, 1ULL, 42ULL, 0x8000000000000000ULL, ~0ULL, 0x123456789abcdefULL}) {
        Rng rng;
        rng.seed(seed);
        ReferencePcg32 ref(seed, Rng::INCREMENT);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(rng.next_u32(), ref.next()) << "seed " << seed << " draw " << i;
        }
        // The outputs show only 32 bits per draw, so the full 64-bit state is compared too. The
        // cast is needed because Rng hands its state out as a signed number.
        EXPECT_EQ(static_cast<uint64_t>(rng.state()), ref.state);
    }
}

// Computed with a python3 one-off of the same definition.
TEST(Rng, KnownFirstOutputs) {
    struct Case {
        uint64_t seed;
        int64_t seeded_state;
        std::array<uint32_t, 6> outputs;
        int64_t state_after;
    };
    const Case cases[] = {
        {42, -7531428700269491564,
         {0xc2f57bd6, 0x6b07c4a9, 0x72b7b29b, 0x44215383, 0xf5af5ead, 0x68beb632}, 5508748764135013882},
        {0, 1876011003808476466,
         {0xe823a24e, 0x7a7ecbd9, 0x89fd6c06, 0xae646aa8, 0xcd3cf945, 0x6204b303}, 6566661184467396264},
        {~0ULL, -4488125220038316539,
         {0xd9313036, 0xcd4b6992, 0x7b8ec69e, 0x999dd010, 0x5c4eb9ab, 0xb7673059}, -2192314269195904925},
    };
    for (const Case& c : cases) {
        Rng rng;
        rng.seed(c.seed);
        EXPECT_EQ(rng.state(), c.seeded_state);
        for (const uint32_t want : c.outputs) {
            EXPECT_EQ(rng.next_u32(), want) << "seed " << c.seed;
        }
        EXPECT_EQ(rng.state(), c.state_after);
    }
}

TEST(Rng, DerivedDrawsAreOneStepEach) {
    Rng rng;
    rng.seed(7);
    // Hex literals state the doubles exactly, so no tolerance is needed. The first one equals
    // 1273465047 / 2^32.
    EXPECT_EQ(rng.randf(), 0x1.2f9e235cp-2);
    EXPECT_EQ(rng.randf(), 0x1.f4d593b8p-1);
    EXPECT_EQ(rng.randf(), 0x1.a3be47a8p-2);

    rng.seed(7);
    // The same seed gives the same raw draws as above, and the results fit a remainder: 1273465047
    // leaves 1 when divided by 7.
    for (const uint32_t want : {1U, 2U, 3U, 1U, 2U, 1U, 1U, 0U}) {
        EXPECT_EQ(rng.pick(7), want);
    }

    rng.seed(42);
    // Here the results fit scaling, not a remainder. The first raw draw for seed 42, 0xc2f57bd6,
    // is about 0.7616 of 2^32; times the 11 possible values that is 8.38, and -5 + 8 gives 3.
    // Exchanging the two methods would change these sequences.
    for (const int64_t want : {3, -1, -1, -3, 5, -1, 3, 4}) {
        EXPECT_EQ(rng.randi_range(5, -5), want) << "bounds are swapped";
    }

    rng.seed(123);  // the widest allowed span, 2^32
    const int64_t lo = std::numeric_limits<int32_t>::min();
    const int64_t hi = std::numeric_limits<int32_t>::max();
    // With a span of 2^32 a raw draw is only shifted by the lower bound: 3639711377 - 2^31 =
    // 1492227729.
    for (const int64_t want : {1492227729, 532167452, -172134166}) {
        EXPECT_EQ(rng.randi_range(lo, hi), want);
    }
}

TEST(Rng, RangeStaysInsideItsBoundsAtTheInt64Edges) {
    Rng rng;
    rng.seed(99);
    const int64_t max = std::numeric_limits<int64_t>::max();
    const int64_t min = std::numeric_limits<int64_t>::min();
    for (int i = 0; i < 200; ++i) {
        // One-sided checks are enough, since no int64 lies above max or below min. A sum that
        // wrapped around would land at the other end of the range and fail them.
        const int64_t top = rng.randi_range(max - 3, max);
        EXPECT_GE(top, max - 3);
        const int64_t bottom = rng.randi_range(min, min + 3);
        EXPECT_LE(bottom, min + 3);
        EXPECT_EQ(rng.randi_range(17, 17), 17);
    }
}

TEST(Rng, FaultsStillTakeExactlyOneStepAndAreReported) {
    Rng rng;
    Rng twin;
    rng.seed(5);
    twin.seed(5);
    // The counter is shared beyond this generator, so the test compares the increase and not an
    // absolute value.
    const uint64_t before = math_error_count();
    EXPECT_EQ(rng.randi_range(0, int64_t{1} << 32), 0) << "span 2^32 + 1";
    EXPECT_EQ(rng.randi_range(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()),
              std::numeric_limits<int64_t>::min())
        << "span 2^64 wraps to 0 and must not pass the check";
    EXPECT_EQ(rng.pick(0), 0U);
    EXPECT_EQ(math_error_count(), before + 3);
    for (int i = 0; i < 3; ++i) {
        // Three plain draws on the twin match the three faulty calls. If a fault took no step, or
        // two, every later draw would shift against a run without it.
        twin.next_u32();
    }
    EXPECT_EQ(rng.state(), twin.state());
}

TEST(Rng, StateTextRoundTripsAndAcceptsUnsignedText) {
    Rng rng;
    rng.seed(42);
    EXPECT_EQ(rng.state_text(), "-7531428700269491564");
    EXPECT_EQ(Rng::parse_state_text(rng.state_text()), rng.state());
    // The same 64 bits written as unsigned decimal.
    EXPECT_EQ(Rng::parse_state_text("10915315373440060052"), -7531428700269491564);
    // 2^64 - 1 has all bits set, which reads as -1 when signed.
    EXPECT_EQ(Rng::parse_state_text("18446744073709551615"), -1);
    EXPECT_EQ(Rng::parse_state_text("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Rng::parse_state_text("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Rng::parse_state_text("-0"), 0);
    EXPECT_EQ(Rng::parse_state_text("007"), 7);

    // The two long numbers lie just outside the accepted range: 2^64 at the top and one below the
    // int64 minimum at the bottom.
    for (const char* bad : {"", "-", "+5", " 5", "5 ", "18446744073709551616", "-9223372036854775809",
                            "1e5", "0x10", "12a", "--1", "5.0"}) {
        EXPECT_EQ(Rng::parse_state_text(bad), std::nullopt) << '"' << bad << '"';
    }

    Rng restored;
    // The parsed number is the state itself and not a seed, so it goes in through set_state and
    // the sequence continues where it stood.
    restored.set_state(*Rng::parse_state_text(rng.state_text()));
    EXPECT_EQ(restored.next_u32(), rng.next_u32());
}

}  // namespace
}  // namespace qv::sim
