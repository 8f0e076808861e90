// Known answers and accuracy of the deterministic maths. The committed bit
// patterns make every compiler, build type and target prove it computes the
// same bits. The long double reference (test only) proves those bits are
// within 1 ulp, but only where long double is wider than double (x86's 80-bit
// format, the 128-bit format of ARM64 Linux): where it is double itself (the
// Windows and MSVC targets), the host library is no reference and those
// checks are left out; the bit patterns still hold everywhere.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "sim/det_math.h"

namespace qv::sim {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Comparing patterns is stricter than ==: it tells -0.0 from 0.0, and it lets a NaN equal itself
// when sign and payload agree.
uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

// digits counts significand bits: 53 for double, 64 for the 80-bit format, 113 for the 128-bit
// one. As a constant expression it can steer the if constexpr branches below.
constexpr bool WIDE_LONG_DOUBLE = std::numeric_limits<long double>::digits > std::numeric_limits<double>::digits;

// Distance of `got` from the exact value `ref` in ulps of the double nearest ref.
double ulp_error(double got, long double ref) {
    const auto nearest = static_cast<double>(ref);
    // An infinity or NaN has no distance in ulps. The same pattern, such as both sides overflowing
    // to +infinity, counts as 0; any mismatch counts as infinity, which fails a "less than 1.0"
    // check.
    if (!std::isfinite(nearest) || !std::isfinite(got)) {
        return bits(got) == bits(nearest) ? 0.0 : INF;
    }
    int exponent = 0;
    // frexp puts the value in [2^(exponent-1), 2^exponent), so one ulp is 2^(exponent-53): for 1.0
    // the exponent is 1 and the ulp 2^-52. Zero would report exponent 0 and a far too large ulp,
    // so the smallest normal double stands in; its exponent -1021 gives 2^-1074, the true spacing
    // around zero.
    std::frexp(nearest == 0.0 ? std::numeric_limits<double>::min() : nearest, &exponent);
    // Subnormals are evenly spaced, so the ulp stops shrinking at 2^-1074. Without the clamp, the
    // smallest subnormal (exponent -1073) would be measured in units of 2^-1126.
    const long double ulp = std::ldexp(1.0L, std::max(exponent - 53, -1074));
    // The difference is taken from ref and not from nearest, and in long double, so fractions of
    // an ulp survive: a correctly rounded result scores up to about 0.5, not 0.
    return static_cast<double>(std::fabs(static_cast<long double>(got) - ref) / ulp);
}

// ---- the portable 64 x 64 -> 128-bit product ---------------------------------------

// Known answers worked out with arbitrary-precision integers: the carries
// through every half (all ones squared, a carry out of the middle, powers of
// two) and the significand-times-2/pi products the reduction forms.
TEST(Product128, KnownAnswers) {
    // hi and lo are the upper and lower 64 bits: a * b = hi * 2^64 + lo.
    struct Case {
        uint64_t a, b, hi, lo;
    };
    // Worked example, third row: (2^64 - 1)^2 = 2^128 - 2^65 + 1, so hi is 2^64 - 2 (0xff...fe)
    // and lo is 1.
    constexpr Case CASES[] = {
        {0x0000000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL},
        {0x0000000000000001ULL, 0x0000000000000001ULL, 0x0000000000000000ULL, 0x0000000000000001ULL},
        {0xffffffffffffffffULL, 0xffffffffffffffffULL, 0xfffffffffffffffeULL, 0x0000000000000001ULL},
        {0xffffffffffffffffULL, 0x0000000000000001ULL, 0x0000000000000000ULL, 0xffffffffffffffffULL},
        {0xffffffffffffffffULL, 0x0000000000000002ULL, 0x0000000000000001ULL, 0xfffffffffffffffeULL},
        {0x00000000ffffffffULL, 0x00000000ffffffffULL, 0x0000000000000000ULL, 0xfffffffe00000001ULL},
        {0x0000000100000000ULL, 0x0000000100000000ULL, 0x0000000000000001ULL, 0x0000000000000000ULL},
        {0x8000000000000000ULL, 0x0000000000000002ULL, 0x0000000000000001ULL, 0x0000000000000000ULL},
        {0x0010000000000000ULL, 0xa2f9836e4e441529ULL, 0x000a2f9836e4e441ULL, 0x5290000000000000ULL},
        {0x001fffffffffffffULL, 0xfc2757d1f534ddc0ULL, 0x001f84eafa3ea69aULL, 0xbbd8a82e0acb2240ULL},
        {0x123456789abcdef0ULL, 0x0fedcba987654321ULL, 0x0121fa00ad77d742ULL, 0x2236d88fe5618cf0ULL},
        {0xffffffff00000000ULL, 0x00000000ffffffffULL, 0x00000000fffffffeULL, 0x0000000100000000ULL},
    };
    for (const Case& c : CASES) {
        const det_detail::Product128 p = det_detail::mul_64x64_128(c.a, c.b);
        EXPECT_EQ(p.hi, c.hi) << std::hex << c.a << " * " << c.b;
        EXPECT_EQ(p.lo, c.lo) << std::hex << c.a << " * " << c.b;
        // Multiplication commutes, so swapped operands must give the same halves; a slip that
        // treats a and b differently shows up here even where the table lists only one order.
        const det_detail::Product128 swapped = det_detail::mul_64x64_128(c.b, c.a);
        EXPECT_TRUE(swapped.hi == p.hi && swapped.lo == p.lo);
    }
    // Also demands that the product can be evaluated at compile time; if mul_64x64_128 stopped
    // being constexpr, the test would no longer compile.
    static_assert(det_detail::mul_64x64_128(~0ULL, ~0ULL).hi == ~1ULL);
}

#if defined(__SIZEOF_INT128__)
// Against the compiler's own 128-bit integer (the product the reduction used
// before), on targets that have one: random operands and all-ones halves.
TEST(Product128, MatchesTheCompilersInt128) {
    // __extension__ keeps pedantic builds from warning about a type that is not standard C++.
    __extension__ using u128 = unsigned __int128;
    // The standard fixes this generator's output for a given seed, so a failing pair comes back on
    // every run.
    std::mt19937_64 gen(4242);
    for (int i = 0; i < 200000; ++i) {
        uint64_t a = gen();
        uint64_t b = gen();
        // All ones in the low half of a make the partial products, and so the carries between
        // halves, as large as they get.
        if (i % 4 == 1) a |= 0xffffffffULL;
        // Here i % 4 is 2, so the shift runs through 2, 6, ... 62 and stays below 64, where a
        // shift would be undefined. The run of ones slides down from the upper half across the
        // boundary at bit 32.
        if (i % 4 == 2) b = (b | 0xffffffff00000000ULL) >> (i % 64);
        // One operand must be widened before the multiplication; two uint64_t factors would wrap
        // at 64 bits and lose the upper half.
        const u128 want = static_cast<u128>(a) * b;
        const det_detail::Product128 got = det_detail::mul_64x64_128(a, b);
        ASSERT_TRUE(got.hi == static_cast<uint64_t>(want >> 64U) && got.lo == static_cast<uint64_t>(want))
            << std::hex << a << " * " << b;
    }
}
#endif

// ---- conversions -----------------------------------------------------------------

TEST(SafeInt, ClampsTruncatesAndNeverPaysTheCapForNaN) {
    struct Case { double in; int64_t out; };
    // Doubles between 2^51 and 2^52 lie 0.5 apart, so 3999999999999999.5 is stored exactly and
    // must be truncated, not clamped. The entries at 4e15 and just past it meet the cap from both
    // sides of zero.
    const Case cases[] = {
        {1.9, 1}, {-1.9, -1}, {0.0, 0}, {-0.0, 0}, {3999999999999999.5, 3999999999999999},
        {4e15, SAFE_MAX}, {4e15 + 2, SAFE_MAX}, {-4e15 - 2, -SAFE_MAX}, {1e300, SAFE_MAX},
        {INF, SAFE_MAX}, {-INF, -SAFE_MAX},
    };
    // The count runs on across calls, so the test compares differences from this starting value
    // and not absolute numbers.
    const uint64_t before = math_error_count();
    for (const Case& c : cases) {
        EXPECT_EQ(safe_int(c.in), c.out) << c.in;
    }
    EXPECT_EQ(math_error_count(), before) << "finite and infinite inputs are no fault";

    MemoryLogSink sink;
    set_math_error_sink(&sink);
    EXPECT_EQ(safe_int(NaN), 0);
    EXPECT_EQ(safe_int(-NaN), 0);
    // The sink is a local object known to the maths code by its address. It is unregistered before
    // the ASSERT below, which can leave the test early and would otherwise leave a dangling
    // pointer behind.
    set_math_error_sink(nullptr);
    EXPECT_EQ(math_error_count(), before + 2);
    ASSERT_EQ(sink.errors.size(), 2U);
    EXPECT_NE(sink.errors[0].find("NaN"), std::string::npos);
    safe_int(NaN);  // silent without a sink, still counted
    EXPECT_EQ(math_error_count(), before + 3);
    EXPECT_EQ(sink.errors.size(), 2U);
}

TEST(CheckedConversions, RefuseNonFiniteAndOutOfBound) {
    EXPECT_EQ(checked_trunc(2.9, 10), 2);
    EXPECT_EQ(checked_trunc(-2.9, 10), -2);
    EXPECT_EQ(checked_floor(-2.1, 10), -3);
    EXPECT_EQ(checked_floor(2.9, 10), 2);
    EXPECT_EQ(checked_trunc(10.5, 10), 10) << "the whole part is compared with the bound";
    EXPECT_EQ(checked_floor(-10.5, 10), std::nullopt) << "floor gives -11";
    // Whole numbers are exact in a double up to 2^53 (about 9.007e15), so 9e15 + 2 is truly a
    // different value and lies just outside the bound.
    EXPECT_EQ(checked_trunc(9e15, COMMAND_INT_BOUND), 9'000'000'000'000'000);
    EXPECT_EQ(checked_trunc(9e15 + 2, COMMAND_INT_BOUND), std::nullopt);
    EXPECT_EQ(checked_trunc(-9e15 - 2, COMMAND_INT_BOUND), std::nullopt);
    // Ordered comparisons with NaN are false, so a check phrased as "refuse if too large" would
    // let it through to an undefined integer conversion. The bound 1e300 is itself finite, so
    // infinities must be refused too.
    for (const double bad : {NaN, INF, -INF}) {
        EXPECT_EQ(checked_trunc(bad, 1e300), std::nullopt);
        EXPECT_EQ(checked_floor(bad, 1e300), std::nullopt);
        EXPECT_EQ(checked_trunc_i64(bad), std::nullopt);
        EXPECT_EQ(checked_floor_i64(bad), std::nullopt);
    }
    EXPECT_EQ(checked_trunc(1.0, NaN), std::nullopt) << "a NaN bound admits nothing";
}

// The range is lopsided: -2^63 fits an int64_t, 2^63 does not. The largest int64_t, 2^63 - 1, has
// no double of its own and rounds up to 2^63, so a "<=" against it as a double would admit a value
// that overflows.
TEST(CheckedConversions, Int64RangeExcludesTwoToThe63) {
    const double two63 = 0x1p63;
    const double below = std::nextafter(two63, 0.0);  // 2^63 - 1024
    EXPECT_EQ(checked_trunc_i64(two63), std::nullopt);
    EXPECT_EQ(checked_floor_i64(two63), std::nullopt);
    EXPECT_EQ(checked_trunc_i64(below), 9'223'372'036'854'774'784);
    EXPECT_EQ(checked_trunc_i64(-two63), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(checked_floor_i64(-two63), std::numeric_limits<int64_t>::min());
    // Doubles beyond -2^63 are 2048 apart, so this is -2^63 - 2048, the first value below the
    // range.
    EXPECT_EQ(checked_trunc_i64(std::nextafter(-two63, -INF)), std::nullopt);
    EXPECT_EQ(checked_trunc(two63, 1e300), std::nullopt) << "a large bound cannot widen int64";
    EXPECT_EQ(checked_floor_i64(-0.5), -1);
}

TEST(RoundHalfAway, RoundsTiesAwayFromZero) {
    EXPECT_EQ(round_half_away(2.5), 3.0);
    EXPECT_EQ(round_half_away(-2.5), -3.0);
    // The largest double below 0.5. Adding 0.5 to it rounds to exactly 1.0, so a plain floor(x +
    // 0.5) would answer 1.
    EXPECT_EQ(round_half_away(0.49999999999999994), 0.0);
    // EXPECT_EQ on doubles treats -0.0 as equal to 0.0, so the sign of this zero is left open.
    EXPECT_EQ(round_half_away(-0.4), 0.0);
    // This is 2^52 + 1, already whole. Adding 0.5 would land halfway between two doubles and round
    // to the even one, 2^52 + 2.
    EXPECT_EQ(round_half_away(4503599627370497.0), 4503599627370497.0);
}

// ---- power ------------------------------------------------------------------------

struct PowCase { double base; double exponent; uint64_t expected; };
// Hexadecimal floats name the exact double, with no decimal conversion in between. The results are
// raw patterns: (-2)^3 is 0xc020000000000000, that is -8, and 0.9^100000 underflows to the
// all-zero pattern of +0.
const PowCase POW_CASES[] = {
    {0x1.8cccccccccccdp+0, 0x1p+2, 0x40171688ce703afcULL},
    {0x1.51eb851eb851fp+0, 0x1.2p+3, 0x4028553e76192c71ULL},
    {0x1p+1, 0x1.3333333333333p-2, 0x3ff3b2c47bff8329ULL},
    {-0x1p+1, 0x1.8p+1, 0xc020000000000000ULL},
    {-0x1.8p+0, -0x1.8p+1, 0xbfd2f684bda12f68ULL},
    {0x1.4p+3, -0x1p+1, 0x3f847ae147ae147bULL},
    {0x1.00068db8bac71p+0, 0x1.3884p+13, 0x4005bf0a8b622801ULL},
    {0x1.c666666666666p+2, 0x1.2c4cccccccccdp+8, 0x75024db6b52ad113ULL},
    {0x1.56e1fc2f8f359p-997, 0x1.ccccccccccccdp-1, 0x07e0e7c9eebc4401ULL},
    {0x1.edd2f1a9fbe77p+6, -0x1.6cccccccccccdp+5, 0x2c22198839eba86dULL},
    {0x1p+1, 0x1p-1, 0x3ff6a09e667f3bcdULL},
    {0x1.51eb851eb851fp+0, 0x1.88p+5, 0x4128b2d8c825ff84ULL},
    {0x1.ccccccccccccdp-1, 0x1.86ap+16, 0x0000000000000000ULL},
    {0x1.0cccccccccccdp+0, -0x1.9p+7, 0x3f0e519429c3d353ULL},
    {0x1.8p+1, 0x1.5555555555555p-2, 0x3ff7137449123ef6ULL},
    {0x1.2a05f2p+33, 0x1.e8p+4, 0x7f423a516e82d9baULL},
    {0x1.ffffde7210be9p-1, 0x1.e848p+19, 0x3fd78b5570a90a47ULL},
    {0x1.4p+1, -0x1.8p-1, 0x3fe0185b9cde883aULL},
};

// The committed bits (every target); then their distance from the long double
// reference of the C library, which only an accurate library (glibc's) can
// judge: the Windows and other libraries are off by many ulps.
TEST(DetPow, KnownAnswers) {
    for (const PowCase& c : POW_CASES) {
        EXPECT_EQ(bits(det_pow(c.base, c.exponent)), c.expected) << c.base << " ^ " << c.exponent;
    }
}

TEST(DetPow, KnownAnswersWithinOneUlpOfTheLibrary) {
    for (const PowCase& c : POW_CASES) {
        const double got = det_pow(c.base, c.exponent);
        if constexpr (WIDE_LONG_DOUBLE) {
            // Widening is exact, so the reference is the power of the very same doubles and not of
            // the decimals they approximate.
            const long double ref = std::pow(static_cast<long double>(c.base), static_cast<long double>(c.exponent));
            // Correct rounding would keep the error at or below 0.5; the limit of 1 also admits
            // the double on the other side of the exact value.
            EXPECT_LT(ulp_error(got, ref), 1.0) << c.base << " ^ " << c.exponent;
        }
    }
}

TEST(DetPow, ExactResultsComeOutExact) {
    EXPECT_EQ(det_pow(2, 10), 1024.0);
    EXPECT_EQ(det_pow(3, 2), 9.0);
    EXPECT_EQ(det_pow(10, 15), 1e15);
    // 10^22 is the largest power of ten a double holds exactly, because 5^22 still fits in 53
    // bits.
    EXPECT_EQ(det_pow(10, 22), 1e22);
    EXPECT_EQ(det_pow(-2, 3), -8.0);
    EXPECT_EQ(det_pow(-2, 4), 16.0);
    EXPECT_EQ(det_pow(4, 0.5), 2.0);
    // 1.0 / 3.0 lies slightly below one third, so the true power is about 7.7e-17 under 2. That is
    // less than half the spacing of doubles there, so it rounds to 2.
    EXPECT_EQ(det_pow(8, 1.0 / 3.0), 2.0);
    EXPECT_EQ(det_pow(0.5, -3), 8.0);
    EXPECT_EQ(det_pow(1.5, 2), 2.25);
    EXPECT_EQ(det_pow(2, -1074), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(det_pow(2, 1023), 0x1p1023);
    EXPECT_EQ(det_pow(2, 1024), INF);
    // 2^-1075.5 is less than half the smallest subnormal (2^-1074), so it rounds to zero.
    EXPECT_EQ(det_pow(2, -1075.5), 0.0);
    // The magnitude overflows, but the odd exponent must still carry the sign of the base into the
    // infinity.
    EXPECT_EQ(det_pow(-10, 309), -INF);
    EXPECT_EQ(det_pow(1.0000001, 1e300), INF);
    EXPECT_EQ(det_pow(0.9999999, 1e300), 0.0);
}

// The special values follow C's pow; std::pow on doubles is the reference here.
TEST(DetPow, SpecialValuesMatchCsPow) {
    // Odd, even and fractional exponents are mixed because the sign of a negative base, or of
    // -0.0, depends on them: (-0.0)^-3 is -infinity, (-0.0)^-2 is +infinity, and (-2)^2.5 is NaN.
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0, 3.0, -3.0, 2.5, -2.5,
                             1e300, -1e300, INF, -INF, NaN};
    for (const double x : values) {
        for (const double y : values) {
            const double got = det_pow(x, y);
            const double want = std::pow(x, y);
            // Only the fact of being NaN is compared, as its sign and payload may differ. Other
            // results are compared by pattern, so that (-0.0)^3 must give -0.0 and not 0.0.
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << x << " ^ " << y;
            } else {
                EXPECT_EQ(bits(got), bits(want)) << x << " ^ " << y << " = " << got;
            }
        }
    }
}

// ---- sine, cosine, exponential, logarithm -------------------------------------------

struct TrigCase { double x; uint64_t sin; uint64_t cos; };
// The row 0x1.921fb54442d18p+1 is the double nearest pi; its sine is about 1.2e-16, the gap to the
// true pi, where a reduction with pi cut to a double would give 0. The argument near 2^849 lies so
// close to an odd multiple of pi/2 that its cosine is only about -4.7e-19, which takes many more
// bits of 2/pi to resolve.
const TrigCase TRIG_CASES[] = {
    {-0x1.c6bf52634p+49, 0xbfeb76f88136cebaULL, 0xbfe06c154609d33fULL},
    {0x1p-1, 0x3fdeaee8744b05f0ULL, 0x3fec1528065b7d50ULL},
    {0x1p+0, 0x3feaed548f090ceeULL, 0x3fe14a280fb5068cULL},
    {0x1.921fb54442d18p+1, 0x3ca1a62633145c07ULL, 0xbff0000000000000ULL},
    {0x1.e848p+19, 0xbfd6664b2568d867ULL, 0x3fedf9df9906d32cULL},
    {0x1.0f0cf064dd592p+73, 0xbfeb453ab76bf397ULL, 0x3fe0be2cef01c8f4ULL},
    {-0x1.4p+1, 0xbfe326af0dcfcab1ULL, 0xbfe9a2f7ef858b7dULL},
    {0x1.b7cdfd9d7bdbbp-34, 0x3ddb7cdfd9d7bdbbULL, 0x3ff0000000000000ULL},
    {0x1.6ac5b262ca1ffp+849, 0x3ff0000000000000ULL, 0xbc214ae72e6ba22fULL},
    {0x1.6a8e6dd0e5f5ep+800, 0x3fd015e29b8b6936ULL, 0xbfeef9095654a1cfULL},
    {0x1.7e43c8800759cp+996, 0xbfea2c16b010e385ULL, 0xbfe2699022adc4c1ULL},
    {0x1.9p+6, 0xbfe03425b78c4db8ULL, 0x3feb981dbf665fdfULL},
    {0x1.921fb54442d18p-1, 0x3fe6a09e667f3bccULL, 0x3fe6a09e667f3bcdULL},
    {0x1.921fb54442d18p+0, 0x3ff0000000000000ULL, 0x3c91a62633145c07ULL},
    {0x1.2d97c7f3321d2p+2, 0xbff0000000000000ULL, 0xbcaa79394c9e8a0aULL},
};

TEST(DetSinCos, KnownAnswersIncludingHugeArguments) {
    for (const TrigCase& c : TRIG_CASES) {
        EXPECT_EQ(bits(det_sin(c.x)), c.sin) << "sin " << c.x;
        EXPECT_EQ(bits(det_cos(c.x)), c.cos) << "cos " << c.x;
    }
}

TEST(DetSinCos, KnownAnswersWithinOneUlpOfTheLibrary) {
    for (const TrigCase& c : TRIG_CASES) {
        const double s = det_sin(c.x);
        const double co = det_cos(c.x);
        if constexpr (WIDE_LONG_DOUBLE) {
            EXPECT_LT(ulp_error(s, std::sin(static_cast<long double>(c.x))), 1.0) << "sin " << c.x;
            EXPECT_LT(ulp_error(co, std::cos(static_cast<long double>(c.x))), 1.0) << "cos " << c.x;
        }
    }
}

TEST(DetSinCos, SignsZerosAndNonFinite) {
    // Compared as patterns, since == would accept either zero.
    EXPECT_EQ(bits(det_sin(-0.0)), bits(-0.0));
    EXPECT_EQ(bits(det_sin(0.0)), bits(0.0));
    EXPECT_EQ(det_cos(-0.0), 1.0);
    EXPECT_EQ(det_sin(-1.25), -det_sin(1.25));
    EXPECT_EQ(det_cos(-1.25), det_cos(1.25));
    // For tiny x the next term of the series, x^3/6, is far below half an ulp, so the sine is x
    // itself.
    EXPECT_EQ(det_sin(1e-300), 1e-300);
    for (const double bad : {INF, -INF, NaN}) {
        EXPECT_TRUE(std::isnan(det_sin(bad)));
        EXPECT_TRUE(std::isnan(det_cos(bad)));
    }
}

struct UnaryCase { double x; uint64_t expected; };
// The row -0x1.748p+9 is -745: its exponential is about 0.57 times the smallest subnormal and so
// rounds up to pattern 1 instead of vanishing.
const UnaryCase EXP_CASES[] = {
    {0x1p+0, 0x4005bf0a8b145769ULL},
    {-0x1p+0, 0x3fd78b56362cef38ULL},
    {0x1p-1, 0x3ffa61298e1e069cULL},
    {0x1.5ep+9, 0x7f0d945df4f8ec8eULL},
    {-0x1.5ep+9, 0x00d14f2b0fb9307fULL},
    {0x1.b7cdfd9d7bdbbp-34, 0x3ff000000006df38ULL},
    {-0x1.748p+9, 0x0000000000000001ULL},
    {0x1.d99999999999ap+1, 0x4044394144eeec81ULL},
    {-0x1.44p+4, 0x3e1b93de1e27ca3bULL},
};
// The logarithms of 2 and 0.5 must differ in the sign bit alone. The smallest subnormal, 2^-1074,
// gives about -744.44. Rows close to 1 are the delicate ones: just below 1, adding the exponent
// times ln 2 to the logarithm of the significand cancels almost all leading digits.
const UnaryCase LOG_CASES[] = {
    {0x1p+1, 0x3fe62e42fefa39efULL},
    {0x1p-1, 0xbfe62e42fefa39efULL},
    {0x1.4p+3, 0x40026bb1bbb55516ULL},
    {0x1.56e1fc2f8f359p-997, 0xc085963447f87fb5ULL},
    {0x1.7e43c8800759cp+996, 0x4085963447f87fb5ULL},
    {0x1.000000006df38p+0, 0x3ddb7cdffffa18d8ULL},
    {0x0.0000000000001p-1022, 0xc0874385446d71c3ULL},
    {0x1.ff7ced916872bp-1, 0xbf5064670d979b73ULL},
    {0x1.34ap+10, 0x401c79436f818745ULL},
};

TEST(DetExpLog, KnownAnswers) {
    for (const UnaryCase& c : EXP_CASES) EXPECT_EQ(bits(det_exp(c.x)), c.expected) << "exp " << c.x;
    for (const UnaryCase& c : LOG_CASES) EXPECT_EQ(bits(det_log(c.x)), c.expected) << "log " << c.x;
}

TEST(DetExpLog, KnownAnswersWithinOneUlpOfTheLibrary) {
    for (const UnaryCase& c : EXP_CASES) {
        const double got = det_exp(c.x);
        if constexpr (WIDE_LONG_DOUBLE) {
            EXPECT_LT(ulp_error(got, std::exp(static_cast<long double>(c.x))), 1.0) << "exp " << c.x;
        }
    }
    for (const UnaryCase& c : LOG_CASES) {
        const double got = det_log(c.x);
        if constexpr (WIDE_LONG_DOUBLE) {
            EXPECT_LT(ulp_error(got, std::log(static_cast<long double>(c.x))), 1.0) << "log " << c.x;
        }
    }
}

TEST(DetExpLog, EdgesAsTheLibraryDefinesThem) {
    EXPECT_EQ(det_exp(0.0), 1.0);
    EXPECT_EQ(det_exp(-0.0), 1.0);
    EXPECT_EQ(det_exp(710.0), INF);
    EXPECT_EQ(det_exp(INF), INF);
    EXPECT_EQ(det_exp(-INF), 0.0);
    // e^-746 is about 0.21 of the smallest subnormal and rounds to 0, while -745 in the table
    // above still gives a nonzero result.
    EXPECT_EQ(det_exp(-746.0), 0.0);
    EXPECT_TRUE(std::isnan(det_exp(NaN)));
    // Overflow begins near 709.7827, so 709.78 must stay finite although 710 does not.
    EXPECT_LT(det_exp(709.78), INF);
    EXPECT_EQ(det_log(1.0), 0.0);
    EXPECT_EQ(det_log(0.0), -INF);
    EXPECT_EQ(det_log(-0.0), -INF);
    EXPECT_EQ(det_log(INF), INF);
    EXPECT_TRUE(std::isnan(det_log(-1.0)));
    EXPECT_TRUE(std::isnan(det_log(-INF)));
    EXPECT_TRUE(std::isnan(det_log(NaN)));
}

// A fixed-seed sweep over many magnitudes, subnormal results included.
TEST(DetMath, SweepStaysWithinOneUlp) {
    if constexpr (!WIDE_LONG_DOUBLE) GTEST_SKIP() << "long double is no wider than double on this target";
    // The generator is specified bit for bit, but uniform_real_distribution is not, so inputs can
    // differ between standard libraries; they are therefore judged against the reference and not
    // against stored patterns.
    std::mt19937_64 gen(20260101);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    double worst[5] = {};
    for (int i = 0; i < 20000; ++i) {
        // fabs keeps the base from being negative, since a negative base with a fractional
        // exponent has no real power. The remainder is cast to int before 40 is subtracted; as an
        // unsigned value it would wrap instead of giving exponents from -40 to 39.
        const double x = std::fabs(std::ldexp(unit(gen), static_cast<int>(gen() % 80) - 40));
        // The exponent reaches a magnitude of 256, so some powers run past both ends of the double
        // range; ulp_error then asks for the same infinity, or measures against the subnormal
        // spacing.
        const double y = std::ldexp(unit(gen), static_cast<int>(gen() % 14) - 5);
        const double a = std::ldexp(unit(gen), static_cast<int>(gen() % 100) - 30);
        const double e = unit(gen) * 745.0;
        const double l = std::ldexp(std::fabs(unit(gen)), static_cast<int>(gen() % 2000) - 1000);
        const long double lx = x;
        worst[0] = std::max(worst[0], ulp_error(det_pow(x, y), std::pow(lx, static_cast<long double>(y))));
        worst[1] = std::max(worst[1], ulp_error(det_sin(a), std::sin(static_cast<long double>(a))));
        worst[2] = std::max(worst[2], ulp_error(det_cos(a), std::cos(static_cast<long double>(a))));
        worst[3] = std::max(worst[3], ulp_error(det_exp(e), std::exp(static_cast<long double>(e))));
        // The draw can be exactly 0, whose logarithm is -infinity and says nothing about accuracy.
        if (l > 0) {
            worst[4] = std::max(worst[4], ulp_error(det_log(l), std::log(static_cast<long double>(l))));
        }
    }
    // The order must follow the indices of worst filled above, or a failure would name the wrong
    // function.
    const char* names[] = {"pow", "sin", "cos", "exp", "log"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_LT(worst[k], 1.0) << names[k];
    }
}

// ---- argument reduction: the 64-bit-limb product against the first version ----

// The reduction's integer step as first written: the product formed in 32-bit
// limbs and read through a bit window. Kept here as the reference the faster
// version must match bit for bit (the replays depend on every sine's bits).
constexpr uint32_t REF_TWO_OVER_PI[40] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D,
};

// Reads 64 bits from bit pos upwards out of nine 32-bit limbs, lowest limb first. Each 32-bit half
// of the result is pieced together from two neighbouring limbs: for pos 40 the first half takes
// limb 1 shifted right by 8 and limb 2 shifted left by 24.
uint64_t ref_window64(const uint32_t (&limbs)[9], int pos) {
    uint64_t out = 0;
    for (int b = 0; b < 64; b += 32) {
        const int p = pos + b;
        uint64_t chunk = 0;
        for (int part = 0; part < 2; ++part) {
            const int at = p + 32 * part;
            // Division rounds down here, where C++ would round towards zero: at = -1 must give
            // limb -1 with shift 31, and at = -33 limb -2 with shift 31.
            const int limb = at >= 0 ? at / 32 : -1 - (-at - 1) / 32;
            const int shift = at - 32 * limb;
            // Positions outside the product read as zero bits.
            if (limb < 0 || limb >= 9) continue;
            const uint64_t v = limbs[limb];
            // v is 64 bits wide, so even a left shift by 32 (when shift is 0) is defined; the mask
            // below then drops what exceeds the half.
            chunk |= part == 0 ? (v >> shift) : (v << (32 * part - shift));
        }
        out |= (chunk & 0xffffffffULL) << b;
    }
    return out;
}

// Writes x as m * 2^e with a 53-bit integer m and multiplies m by seven words of 2/pi. It ignores
// the sign bit and sets the implicit leading bit, so x must be positive, finite and normal.
det_detail::ReductionBits ref_reduction_bits(double x) {
    const uint64_t b = bits(x);
    const uint64_t m = (b & 0x000fffffffffffffULL) | 0x0010000000000000ULL;
    // 1075 is the exponent bias 1023 plus the 52 fraction bits: for x = 1, m is 2^52 and e is -52.
    const int e = static_cast<int>((b >> 52U) & 0x7ffU) - 1075;
    // Words before i0 contribute only multiples of 4 to x * 2/pi, which leave the quadrant and the
    // fraction unchanged, so they are skipped. The largest double has e = 971 and i0 = 30, so the
    // last word read is number 36 of the 40.
    const int i0 = e >= 2 ? (e - 2) / 32 : 0;
    constexpr int WORDS = 7;
    uint32_t product[9] = {};
    const uint64_t m_limbs[2] = {m & 0xffffffffULL, m >> 32U};
    for (int i = 0; i < WORDS; ++i) {
        const uint64_t w = REF_TWO_OVER_PI[i0 + i];
        uint64_t carry = 0;
        const int base = WORDS - 1 - i;
        // After the two limbs of m the loop goes on only to pass the carry upwards. It stays
        // inside the nine limbs, because 224 bits times 53 bits need at most 277 of the 288.
        for (int j = 0; j < 2 || carry != 0; ++j) {
            // The sum cannot overflow: (2^32 - 1)^2 plus twice 2^32 - 1 is exactly 2^64 - 1.
            const uint64_t term = (j < 2 ? m_limbs[j] * w : 0) + product[base + j] + carry;
            product[base + j] = static_cast<uint32_t>(term);
            carry = term >> 32U;
        }
    }
    // Bit index of the binary point in the product. The two bits from there up are the quotient
    // modulo 4, the quadrant; the 64 bits below are f_hi and the next 64 are f_lo. For x = 1 the
    // point is 224 + 52 = 276.
    const int point = 32 * (i0 + WORDS) - e;
    return {static_cast<uint32_t>(ref_window64(product, point) & 3U), ref_window64(product, point - 64),
            ref_window64(product, point - 128)};
}

// A failed ASSERT returns from this helper only, so a caller that wants to stop has to ask
// HasFatalFailure.
void expect_same_reduction(double x) {
    const det_detail::ReductionBits got = det_detail::reduction_bits(x);
    const det_detail::ReductionBits want = ref_reduction_bits(x);
    ASSERT_TRUE(got.quadrant == want.quadrant && got.f_hi == want.f_hi && got.f_lo == want.f_lo)
        << std::hexfloat << x;
}

// Every exponent a reduced argument can have (pi/4 up to the largest double),
// each with the extreme significands and random ones; then the sway arguments
// the fight forms (3 * playtime + 1.7 * slot) over two simulated days at the
// step of 0.05 s.
TEST(DetSinCos, ReductionMatchesTheLimbByLimbProductBitForBit) {
    std::mt19937_64 gen(977);
    const uint64_t top = bits(std::numeric_limits<double>::max());
    // Runs the biased exponent from 1022 to 2046; the comparison with top leaves out 2047, the
    // pattern of infinities and NaNs.
    for (uint64_t exponent = (bits(0x1.921fb54442d18p-1) >> 52U); (exponent << 52U) <= top; ++exponent) {
        for (uint64_t mantissa : {0ULL, 1ULL, 0xfffffffffffffULL, 0x8000000000000ULL}) {
            const double x = std::bit_cast<double>((exponent << 52U) | mantissa);
            // The first exponent covers [0.5, 1), which begins below pi/4; those smaller arguments
            // need no reduction and are passed over.
            if (x > 0x1.921fb54442d18p-1) expect_same_reduction(x);
        }
        for (int k = 0; k < 300; ++k) {
            const double x = std::bit_cast<double>((exponent << 52U) | (gen() & 0xfffffffffffffULL));
            if (x > 0x1.921fb54442d18p-1) expect_same_reduction(x);
        }
    }
    double playtime = 0.0;
    for (int64_t tick = 0; tick < 2 * 24 * 3600 * 20; ++tick) {
        // The time is summed step by step, so it carries the accumulated rounding of 0.05, which
        // tick * 0.05 would not reproduce.
        playtime += 0.05;
        const double x = 3.0 * playtime + 1.7 * static_cast<double>(tick % 12);
        if (x > 0x1.921fb54442d18p-1) expect_same_reduction(x);
        // Ends the loop of 3,456,000 ticks at the first mismatch instead of reporting each one.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace qv::sim

namespace qv::sim {
namespace {

void expect_fast_equals_exact(double x) {
    ASSERT_EQ(bits(det_sin(x)), bits(det_detail::det_sin_exact(x))) << "sin " << std::hexfloat << x;
    ASSERT_EQ(bits(det_cos(x)), bits(det_detail::det_cos_exact(x))) << "cos " << std::hexfloat << x;
}

// The fast path answers only where its rounding is certain, so sine and cosine
// give the exact evaluation's bits everywhere: random arguments of every
// exponent the fast path takes (and past its end at 2^30), arguments within a
// few ulps of multiples of pi/2 (tiny remainders, which it leaves to the exact
// code), of its table points j/64 and of the midpoints between them, and the
// sway arguments the fight forms over a simulated day.
TEST(DetSinCos, FastPathGivesTheExactBits) {
    std::mt19937_64 gen(4343);
    // Neighbouring patterns are neighbouring doubles, so adding an integer to the pattern moves v
    // by up to spread ulps either way. The unsigned arithmetic wraps, which makes subtracting
    // spread come out right.
    const auto nudge = [&gen](double v, int spread) {
        return std::bit_cast<double>(bits(v) + gen() % static_cast<uint64_t>(2 * spread + 1) - spread);
    };
    for (int i = 0; i < 200000; ++i) {
        const int exponent = static_cast<int>(gen() % 62) - 28;  // 2^-28 .. 2^33
        // The top 53 bits of the draw scaled by 2^-53 give a fraction in [0, 1), so m spans one
        // binade before ldexp moves it.
        const double m = 1.0 + static_cast<double>(gen() >> 11U) * 0x1p-53;
        const double x = std::ldexp(m, exponent) * ((gen() & 1U) != 0 ? -1.0 : 1.0);
        expect_fast_equals_exact(x);
        // k stays below 2^29, so k * pi/2 remains under about 8.4e8, inside the fast path's range.
        // The rounded product may miss the true multiple by a few ulps, and the nudge of up to 40
        // covers that neighbourhood.
        const auto k = static_cast<double>(gen() % (1ULL << 29U));
        expect_fast_equals_exact(nudge(k * 0x1.921fb54442d18p+0, 40));
        // Steps of 1/128 hit the table points j/64 at even numerators and the midpoints at odd
        // ones; the last, 102/128, lies just above pi/4.
        const auto j = static_cast<double>(gen() % 103) / 128.0;
        // Stepping down from the pattern of 0 would wrap round to that of a NaN, so a small number
        // replaces it.
        expect_fast_equals_exact(nudge(j == 0.0 ? 0x1p-20 : j, 8));
        if (HasFatalFailure()) return;
    }
    double playtime = 0.0;
    for (int64_t tick = 0; tick < 24 * 3600 * 20; ++tick) {
        playtime += 0.05;
        expect_fast_equals_exact(3.0 * playtime + 1.7 * static_cast<double>(tick % 4));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace qv::sim
