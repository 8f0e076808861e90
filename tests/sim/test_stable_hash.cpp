// Known answers of the list hash, computed with an independent python3
// one-off of the encoding documented in stable_hash.h.
#include <gtest/gtest.h>

#include <limits>

#include "sim/det_math.h"
#include "sim/stable_hash.h"

namespace qv::sim {
namespace {

TEST(StableHash, KnownAnswers) {
    struct Case {
        const char* name;
        std::vector<HashValue> values;
        uint32_t expected;
    };
    // 7 and 7.0 share one answer, because a whole real is encoded like the integer. The last case
    // holds an integer that a double cannot represent exactly, so integers must reach the hash
    // without a detour through double.
    const std::vector<Case> cases = {
        {"empty", {}, 0x80ddc1f7},
        {"seed and text", {int64_t{12345}, std::string("boss")}, 0xfe886df1},
        {"int", {int64_t{7}}, 0x272a8094},
        {"whole real", {7.0}, 0x272a8094},
        {"negative zero", {-0.0}, 0xaada7f33},
        {"fraction", {0.5}, 0x8e5eaff9},
        {"real at 9e15", {9e15}, 0x0b003c15},
        {"negative int", {int64_t{-1}}, 0x6b40b767},
        {"utf-8", {std::string("Tamahagane \xe7\x8e\x89\xe9\x8b\xbc")}, 0x52b28ff8},
        {"empty text", {std::string()}, 0x7e3938b9},
        {"mixed", {int64_t{42}, int64_t{3}, 2.25, std::string("a"), int64_t{-9007199254740993}}, 0xbd57cbf1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stable_hash(c.values), c.expected) << c.name;
    }
}

TEST(StableHash, WholeRealsHashLikeIntegersBelowTheBound) {
    EXPECT_EQ(stable_hash({-0.0}), stable_hash({int64_t{0}}));
    EXPECT_EQ(stable_hash({0.0}), stable_hash({int64_t{0}}));
    EXPECT_EQ(stable_hash({-3.0}), stable_hash({int64_t{-3}}));
    // Just below 9e15 a whole real still counts as an integer; at 9e15 itself it does not, so the
    // bound is exclusive.
    EXPECT_EQ(stable_hash({8999999999999998.0}), stable_hash({int64_t{8999999999999998}}));
    EXPECT_NE(stable_hash({9e15}), stable_hash({int64_t{9'000'000'000'000'000}}));
    EXPECT_NE(stable_hash({0.5}), stable_hash({int64_t{0}}));
}

TEST(StableHash, OrderLengthAndKindMatter) {
    EXPECT_NE(stable_hash({int64_t{1}, int64_t{2}}), stable_hash({int64_t{2}, int64_t{1}}));
    // If the encoding did not mark where a text ends, both sides would be the same bytes "ab".
    EXPECT_NE(stable_hash({std::string("ab")}), stable_hash({std::string("a"), std::string("b")}));
    EXPECT_NE(stable_hash({std::string("1")}), stable_hash({int64_t{1}}));
    EXPECT_NE(stable_hash({}), stable_hash({std::string()}));
}

TEST(StableHash, NaNIsReportedAndHashedAsOneValue) {
    // The error counter keeps its count from earlier calls, so the test compares with its value at
    // the start.
    const uint64_t before = math_error_count();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(stable_hash({nan}), stable_hash({-nan}));
    // Each of the two hash calls above reports its NaN once.
    EXPECT_EQ(math_error_count(), before + 2);
}

}  // namespace
}  // namespace qv::sim
