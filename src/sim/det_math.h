// Numeric discipline of the simulation: every real-to-integer conversion and
// every transcendental function the rules use goes through this file, so that
// replays give the same bits on every compiler and machine.
//
// The functions below are written only from + - * / (IEEE binary64, round to
// nearest, no fused multiply-add: the build uses -ffp-contract=off) and exact
// operations (trunc, floor, fabs, bit access). They never call the C maths
// library, whose results differ between platforms.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/fp_eval.h"
#include "sim/host.h"

namespace qv::sim {

// Largest magnitude any whole-number counter (gold, kills, costs) may take.
inline constexpr int64_t SAFE_MAX = 4'000'000'000'000'000;

// Bound for whole numbers read from command arguments and for `sim_tick`.
inline constexpr double COMMAND_INT_BOUND = 9e15;

// ---- Error reporting ------------------------------------------------------

// Where numeric faults (a NaN turned into a count, a non-finite real written to
// JSON, a bad generator range) are reported. Process-wide; nullptr (the start
// value) keeps them silent. The sink must outlive its installation.
void set_math_error_sink(LogSink* sink);

// Reports one numeric fault: counts it and passes it to the sink, if any.
void report_math_error(std::string_view message);

// Number of faults reported since the process started (tests compare before
// and after).
uint64_t math_error_count();

// ---- Real to whole number ---------------------------------------------------

// Clamps v to [-SAFE_MAX, SAFE_MAX] and takes its whole part (toward zero).
// +inf gives SAFE_MAX, -inf gives -SAFE_MAX; NaN gives 0 and is reported, so a
// broken formula never pays out the cap.
int64_t safe_int(double v);

// Whole part toward zero of v, or nullopt when v is not finite or the result's
// magnitude exceeds `bound` (or does not fit int64).
std::optional<int64_t> checked_trunc(double v, double bound);

// Largest whole number <= v, or nullopt when v is not finite or the result's
// magnitude exceeds `bound` (or does not fit int64).
std::optional<int64_t> checked_floor(double v, double bound);

// As above with the whole int64 range as bound: results in [-2^63, 2^63 - 1].
// (2^63 itself is a double but no int64, so it is refused.)
std::optional<int64_t> checked_trunc_i64(double v);
std::optional<int64_t> checked_floor_i64(double v);

// ---- Reals --------------------------------------------------------------------

// Rounds half away from zero (2.5 -> 3, -2.5 -> -3).
double round_half_away(double v);

// base^exponent with the special cases of C's pow (pow(x, 0) = 1 even for NaN,
// pow(1, y) = 1, pow(-8, 1/3) = NaN, pow(-2, 3) = -8, pow(0, -1) = inf, ...).
// Error below 1 ulp (below 0.5 ulp plus a tiny margin except for subnormal
// results); exactly representable results (2^10, 3^2, 4^0.5) come out exact.
double det_pow(double base, double exponent);

// Sine and cosine in radians, error below 1 ulp for every finite argument
// (large arguments are reduced exactly). inf and NaN give NaN. A fast path
// answers most arguments up to 2^30; where its rounding is in doubt the exact
// evaluation decides, so the bits are those of det_detail::det_sin_exact.
double det_sin(double x);
double det_cos(double x);

namespace det_detail {
// The exact evaluation alone (no fast path), for the tests that compare the two.
double det_sin_exact(double x);
double det_cos_exact(double x);

// The integer step of the sine and cosine argument reduction, open for the
// tests that compare it with the first (limb by limb) version: for a finite
// x > pi/4, bits 0..1 of floor(x * 2/pi) and the first 128 bits of its
// fraction, from the exact product of x's significand with 224 bits of 2/pi.
struct ReductionBits {
    uint32_t quadrant = 0;
    uint64_t f_hi = 0;
    uint64_t f_lo = 0;
};
ReductionBits reduction_bits(double x);

// The exact 128-bit product of two 64-bit numbers, built from 32-bit halves:
// standard C++ has no 128-bit integer (MSVC and 32-bit targets lack the GNU
// one), and the reduction needs the same bits everywhere.
struct Product128 {
    uint64_t hi = 0;
    uint64_t lo = 0;
};
constexpr Product128 mul_64x64_128(uint64_t a, uint64_t b) {
    constexpr uint64_t LOW = 0xffffffffULL;
    const uint64_t a_lo = a & LOW;
    const uint64_t a_hi = a >> 32U;
    const uint64_t b_lo = b & LOW;
    const uint64_t b_hi = b >> 32U;
    const uint64_t ll = a_lo * b_lo;
    const uint64_t lh = a_lo * b_hi;
    const uint64_t hl = a_hi * b_lo;
    const uint64_t hh = a_hi * b_hi;
    // Bits 32..95 of the product before the carries: below 3 * 2^32, no overflow.
    const uint64_t mid = (ll >> 32U) + (lh & LOW) + (hl & LOW);
    return {hh + (lh >> 32U) + (hl >> 32U) + (mid >> 32U), (mid << 32U) | (ll & LOW)};
}
}  // namespace det_detail

// e^x and the natural logarithm, error below 1 ulp. det_exp overflows to inf
// and underflows to 0 as exp does; det_log(0) = -inf, det_log(x < 0) = NaN.
double det_exp(double x);
double det_log(double x);

}  // namespace qv::sim
