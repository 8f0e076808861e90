#include "sim/det_math.h"

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>

// Only + - * / and exact operations (trunc, floor, fabs, copysign, bit access)
// below. The transcendental functions work in double-double arithmetic (a
// value is the unevaluated sum hi + lo of two doubles, about 106 bits), so the
// result is the correctly rounded double of a value whose own error is far
// below half an ulp. Error-free transformations (two_sum, two_prod) rely on
// round-to-nearest doubles without fused multiply-add, which the build pins.

namespace qv::sim {
namespace {

std::atomic<LogSink*> g_math_sink{nullptr};
std::atomic<uint64_t> g_math_errors{0};

constexpr double TWO_POW_63 = 0x1p63;
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// ---- double-double arithmetic ---------------------------------------------

struct DD {
    double hi;
    double lo;
};

DD two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

DD quick_two_sum(double a, double b) {  // requires |a| >= |b| (or a == 0)
    const double s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp split: a = hi + lo with 26-bit halves. Valid for |a| < 2^995.
DD split(double a) {
    constexpr double SPLITTER = 134217729.0;  // 2^27 + 1
    const double t = SPLITTER * a;
    const double hi = t - (t - a);
    return {hi, a - hi};
}

DD two_prod(double a, double b) {
    const double p = a * b;
    const DD as = split(a);
    const DD bs = split(b);
    const double err = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, err};
}

DD neg(DD a) { return {-a.hi, -a.lo}; }

DD add(DD a, DD b) {
    DD s = two_sum(a.hi, b.hi);
    const DD t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = quick_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return quick_two_sum(s.hi, s.lo);
}

DD sub(DD a, DD b) { return add(a, neg(b)); }

DD mul(DD a, DD b) {
    DD p = two_prod(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quick_two_sum(p.hi, p.lo);
}

DD mul_d(DD a, double b) {
    DD p = two_prod(a.hi, b);
    p.lo += a.lo * b;
    return quick_two_sum(p.hi, p.lo);
}

DD div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = sub(a, mul_d(b, q1));
    const double q2 = r.hi / b.hi;
    r = sub(r, mul_d(b, q2));
    const double q3 = r.hi / b.hi;
    return add(quick_two_sum(q1, q2), DD{q3, 0.0});
}

// a / b for a double a, b = hi + lo: one correction step, about 104 bits.
DD div_by(double a, DD b) {
    const double q = a / b.hi;
    const DD p = two_prod(q, b.hi);
    const double rem = ((a - p.hi) - p.lo) - q * b.lo;  // a - p.hi is exact (Sterbenz)
    return quick_two_sum(q, rem / b.hi);
}

double round_dd(DD a) { return a.hi + a.lo; }

// ---- constants ----------------------------------------------------------------

constexpr DD LN2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr DD PI_OVER_2{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr double INV_LN2 = 0x1.71547652b82fep+0;
constexpr double SQRT2 = 0x1.6a09e667f3bcdp+0;
constexpr double PI_OVER_4 = 0x1.921fb54442d18p-1;

// 2/pi in binary: 0.A2F9836E 4E441529 ..., 40 words of 32 bits (1280 bits),
// enough to reduce the largest double exactly.
constexpr std::array<uint32_t, 40> TWO_OVER_PI = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D,
};

// 1/n! for n = 0 .. 26 and 1/(2n+1) for n = 0 .. 21, as double-doubles.
constexpr int FACT_TERMS = 27;
constexpr int ODD_TERMS = 22;

struct Coefficients {
    std::array<DD, FACT_TERMS> inv_fact{};
    std::array<DD, ODD_TERMS> inv_odd{};
};

const Coefficients& coefficients() {
    static const Coefficients table = [] {
        Coefficients c;
        c.inv_fact[0] = {1.0, 0.0};
        for (int n = 1; n < FACT_TERMS; ++n) {
            c.inv_fact[n] = div(c.inv_fact[n - 1], DD{static_cast<double>(n), 0.0});
        }
        for (int n = 0; n < ODD_TERMS; ++n) {
            c.inv_odd[n] = div(DD{1.0, 0.0}, DD{static_cast<double>(2 * n + 1), 0.0});
        }
        return c;
    }();
    return table;
}

// 2^n for n in [-1022, 1023], built from its bits.
double pow2(int n) {
    return std::bit_cast<double>(static_cast<uint64_t>(n + 1023) << 52U);
}

// v * 2^n with a single rounding, for v in [0.5, 2] and |n| <= 1100.
double scale(double v, int n) {
    if (n > 1023) {
        return v * pow2(n - 1023) * pow2(1023);
    }
    if (n < -1021) {
        return v * pow2(n + 600) * pow2(-600);
    }
    return v * pow2(n);
}

int biased_exponent(double v) {
    return static_cast<int>((std::bit_cast<uint64_t>(v) >> 52U) & 0x7ffU);
}

// ---- logarithm and exponential ------------------------------------------------

// ln(x) for finite x > 0.
DD log_dd(double x) {
    int k = 0;
    if (biased_exponent(x) == 0) {  // subnormal: scale into the normal range
        x *= 0x1p54;
        k = -54;
    }
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    k += biased_exponent(x) - 1023;
    double m = std::bit_cast<double>((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
    if (m > SQRT2) {
        m *= 0.5;
        k += 1;
    }
    // ln(m) = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.1716.
    const DD s = div_by(m - 1.0, two_sum(m, 1.0));
    const DD s2 = mul(s, s);
    const Coefficients& c = coefficients();
    // The small high-order terms in plain doubles, the leading five in double-double.
    double tail = c.inv_odd[ODD_TERMS - 1].hi;
    for (int n = ODD_TERMS - 2; n >= 5; --n) {
        tail = tail * s2.hi + c.inv_odd[n].hi;
    }
    DD series{tail, 0.0};
    for (int n = 4; n >= 0; --n) {
        series = add(mul(series, s2), c.inv_odd[n]);
    }
    DD ln_m = mul(s, series);
    ln_m = {ln_m.hi * 2.0, ln_m.lo * 2.0};
    return add(mul_d(LN2, static_cast<double>(k)), ln_m);
}

// e^a rounded to a double.
double exp_dd(DD a) {
    if (a.hi > 710.0) {
        return INF;
    }
    if (a.hi < -746.0) {
        return 0.0;
    }
    const double kd = round_half_away(a.hi * INV_LN2);
    const int k = static_cast<int>(*checked_trunc(kd, 2000.0));
    const DD r = sub(a, mul_d(LN2, kd));  // |r| <= ln2 / 2 (a little more)
    const Coefficients& c = coefficients();
    constexpr int TERMS = 18;
    double tail = c.inv_fact[TERMS].hi;
    for (int n = TERMS - 1; n >= 6; --n) {
        tail = tail * r.hi + c.inv_fact[n].hi;
    }
    DD series{tail, 0.0};
    for (int n = 5; n >= 1; --n) {
        series = add(mul(series, r), c.inv_fact[n]);
    }
    const DD e = add(DD{1.0, 0.0}, mul(series, r));  // e^r = 1 + r * sum r^(n-1)/n!
    return scale(round_dd(e), k);
}

// ---- sine and cosine ------------------------------------------------------------

struct Reduced {
    int quadrant;  // x = quadrant * pi/2 + r (mod 2 pi)
    DD r;          // |r| <= pi/4 (a little more)
};

// Exact reduction of a finite x > pi/4 by multiples of pi/2: x * 2/pi is formed
// as a big integer product of the 53-bit significand with the 224 bits of 2/pi
// that matter at this exponent.
Reduced reduce(double x) {
    const det_detail::ReductionBits b = det_detail::reduction_bits(x);
    int quadrant = static_cast<int>(b.quadrant);
    uint64_t f_hi = b.f_hi;
    uint64_t f_lo = b.f_lo;
    double sign = 1.0;
    if ((f_hi >> 63U) != 0) {  // fraction >= 1/2: take the next quadrant, r < 0
        quadrant = (quadrant + 1) & 3;
        sign = -1.0;
        f_lo = ~f_lo + 1U;
        f_hi = ~f_hi + (f_lo == 0 ? 1U : 0U);
    }
    DD f{0.0, 0.0};
    const std::array<uint64_t, 4> chunks = {f_hi >> 32U, f_hi & 0xffffffffULL, f_lo >> 32U,
                                            f_lo & 0xffffffffULL};
    for (size_t i = 0; i < chunks.size(); ++i) {
        f = add(f, DD{static_cast<double>(chunks[i]) * pow2(-32 * static_cast<int>(i + 1)), 0.0});
    }
    const DD r = mul(f, PI_OVER_2);
    return {quadrant, {sign * r.hi, sign * r.lo}};
}

Reduced reduce_abs(double ax) {
    if (ax <= PI_OVER_4) {
        return {0, {ax, 0.0}};
    }
    return reduce(ax);
}

// sin(r) and cos(r) for |r| <= pi/4 + a little: Taylor series, the leading
// three terms in double-double.
double sin_kernel(DD r) {
    const DD z = mul(r, r);
    const Coefficients& c = coefficients();
    constexpr int TERMS = 13;  // up to z^12 / 25!
    double tail = c.inv_fact[2 * TERMS - 1].hi;
    for (int k = TERMS - 2; k >= 3; --k) {
        tail = c.inv_fact[2 * k + 1].hi - tail * z.hi;
    }
    DD series{-tail, 0.0};  // the sum from k = 3 carries the sign (-1)^3
    for (int k = 2; k >= 0; --k) {
        const DD term = (k % 2 == 0) ? c.inv_fact[2 * k + 1] : neg(c.inv_fact[2 * k + 1]);
        series = add(mul(series, z), term);
    }
    return round_dd(mul(r, series));
}

double cos_kernel(DD r) {
    const DD z = mul(r, r);
    const Coefficients& c = coefficients();
    constexpr int TERMS = 13;  // up to z^12 / 24!
    double tail = c.inv_fact[2 * (TERMS - 1)].hi;
    for (int k = TERMS - 2; k >= 3; --k) {
        tail = c.inv_fact[2 * k].hi - tail * z.hi;
    }
    DD series{-tail, 0.0};
    for (int k = 2; k >= 0; --k) {
        const DD term = (k % 2 == 0) ? c.inv_fact[2 * k] : neg(c.inv_fact[2 * k]);
        series = add(mul(series, z), term);
    }
    return round_dd(series);
}

// ---- power --------------------------------------------------------------------

bool is_odd_integer(double y) {
    const double half = y * 0.5;
    return std::fabs(y) < 0x1p53 && std::trunc(y) == y && std::trunc(half) != half;
}

// x^n for x > 0 normal by repeated squaring, when every intermediate stays
// well inside the range of doubles; nullopt otherwise.
std::optional<double> pow_integer(double x, double y) {
    const double ay = std::fabs(y);
    const int ex = biased_exponent(x) - 1023;
    if (biased_exponent(x) == 0 || ay > 1024.0 ||
        (std::fabs(static_cast<double>(ex)) + 1.0) * ay > 900.0) {
        return std::nullopt;
    }
    auto n = static_cast<uint32_t>(*checked_trunc(ay, 1024.0));
    DD base{x, 0.0};
    DD acc{1.0, 0.0};
    while (n != 0) {
        if ((n & 1U) != 0) {
            acc = mul(acc, base);
        }
        n >>= 1U;
        if (n != 0) {
            base = mul(base, base);
        }
    }
    if (y < 0) {
        acc = div(DD{1.0, 0.0}, acc);
    }
    return round_dd(acc);
}

// |x|^y for finite x != 0 and finite y != 0.
double pow_magnitude(double ax, double y) {
    if (std::trunc(y) == y) {
        if (const auto exact = pow_integer(ax, y)) {
            return *exact;
        }
    }
    const DD l = log_dd(ax);
    const double p = y * l.hi;
    if (!(std::fabs(p) <= 1000.0)) {
        return p > 0 ? INF : 0.0;
    }
    DD prod = two_prod(y, l.hi);
    prod.lo += y * l.lo;
    return exp_dd(quick_two_sum(prod.hi, prod.lo));
}

// The special values of pow as C defines them; nullopt for the ordinary case.
std::optional<double> pow_special(double x, double y) {
    if (y == 0.0 || x == 1.0) {
        return 1.0;
    }
    if (std::isnan(x) || std::isnan(y)) {
        return NAN_VALUE;
    }
    if (std::isinf(y)) {
        const double ax = std::fabs(x);
        if (ax == 1.0) {
            return 1.0;
        }
        return ((ax < 1.0) == (y > 0)) ? 0.0 : INF;
    }
    const bool odd = is_odd_integer(y);
    if (x == 0.0) {
        if (y < 0) {
            return odd ? std::copysign(INF, x) : INF;
        }
        return odd ? x : 0.0;
    }
    if (std::isinf(x)) {
        const double magnitude = y < 0 ? 0.0 : INF;
        return (x < 0 && odd) ? -magnitude : magnitude;
    }
    if (x < 0 && std::trunc(y) != y) {
        return NAN_VALUE;
    }
    return std::nullopt;
}

}  // namespace

// ---- error reporting --------------------------------------------------------------

void set_math_error_sink(LogSink* sink) {
    g_math_sink.store(sink);
}

void report_math_error(std::string_view message) {
    g_math_errors.fetch_add(1);
    if (LogSink* sink = g_math_sink.load()) {
        sink->error(message);
    }
}

uint64_t math_error_count() {
    return g_math_errors.load();
}

// ---- conversions --------------------------------------------------------------------

int64_t safe_int(double v) {
    if (std::isnan(v)) {
        report_math_error("safe_int: NaN becomes 0");
        return 0;
    }
    constexpr auto LIMIT = static_cast<double>(SAFE_MAX);  // exact: below 2^53
    if (v >= LIMIT) {
        return SAFE_MAX;
    }
    if (v <= -LIMIT) {
        return -SAFE_MAX;
    }
    return static_cast<int64_t>(std::trunc(v));
}

namespace {

std::optional<int64_t> to_int64_within(double whole, double bound) {
    if (!std::isfinite(whole) || !(std::fabs(whole) <= bound)) {
        return std::nullopt;
    }
    if (whole >= TWO_POW_63 || whole < -TWO_POW_63) {
        return std::nullopt;
    }
    return static_cast<int64_t>(whole);
}

}  // namespace

std::optional<int64_t> checked_trunc(double v, double bound) {
    return to_int64_within(std::trunc(v), bound);
}

std::optional<int64_t> checked_floor(double v, double bound) {
    return to_int64_within(std::floor(v), bound);
}

std::optional<int64_t> checked_trunc_i64(double v) {
    return to_int64_within(std::trunc(v), INF);
}

std::optional<int64_t> checked_floor_i64(double v) {
    return to_int64_within(std::floor(v), INF);
}

// ---- reals ---------------------------------------------------------------------------

// Not std::round: the Windows C library rounds 0.49999999999999994 up to 1
// (it adds 0.5 first). The whole part is exact, and so is a - whole (Sterbenz
// for a >= 1), so the comparison with 0.5 decides ties and nothing else.
double round_half_away(double v) {
    const double a = std::fabs(v);
    if (!(a < 0x1p52)) return v;  // already whole, inf or NaN
    double whole = std::trunc(a);
    if (a - whole >= 0.5) whole += 1.0;
    return std::copysign(whole, v);
}

double det_pow(double base, double exponent) {
    if (const auto special = pow_special(base, exponent)) {
        return *special;
    }
    const double magnitude = pow_magnitude(std::fabs(base), exponent);
    return (base < 0 && is_odd_integer(exponent)) ? -magnitude : magnitude;
}

// The product is formed in 64-bit limbs with exact 128-bit partial products
// (the foes' sway asks for a sine every tick); the bits are those of the exact
// product, so the result is the same as forming it 32 bits at a time.
det_detail::ReductionBits det_detail::reduction_bits(double x) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const uint64_t m = (bits & 0x000fffffffffffffULL) | 0x0010000000000000ULL;
    const int e = biased_exponent(x) - 1075;  // x = m * 2^e
    // Words before i0 contribute whole multiples of 4 quadrants.
    const int i0 = e >= 2 ? (e - 2) / 32 : 0;
    constexpr int WORDS = 7;
    // The 224 bits of 2/pi from word i0 as a little-endian number of 64-bit
    // limbs: word i0 + i has weight 2^(32 * (WORDS - 1 - i)).
    std::array<uint64_t, 4> t{};
    for (int i = 0; i < WORDS; ++i) {
        const int weight = WORDS - 1 - i;
        t[static_cast<size_t>(weight / 2)] |= static_cast<uint64_t>(TWO_OVER_PI[static_cast<size_t>(i0 + i)])
                                              << (32 * (weight % 2));
    }
    // m * t below 2^277; one zero limb on top so every window has two limbs.
    // m * t[j] + carry < 2^128, so the carry out of the low half fits the high one.
    std::array<uint64_t, 6> p{};
    uint64_t carry = 0;
    for (size_t j = 0; j < t.size(); ++j) {
        const det_detail::Product128 v = det_detail::mul_64x64_128(m, t[j]);
        p[j] = v.lo + carry;
        carry = v.hi + (p[j] < carry ? 1U : 0U);
    }
    p[4] = carry;
    // Binary point of x * 2/pi in p: 191 .. 277 for every finite x > pi/4,
    // so the windows below read bits 63 .. 340 (above 276 all zero).
    const int point = 32 * (i0 + WORDS) - e;
    const auto window = [&p](int pos) {  // bits pos .. pos + 63
        const auto w = static_cast<size_t>(pos / 64);
        const int s = pos % 64;
        const uint64_t lo = p[w] >> s;
        return s == 0 ? lo : lo | (p[w + 1] << (64 - s));
    };
    return {static_cast<uint32_t>(window(point) & 3U), window(point - 64), window(point - 128)};
}

double det_sin(double x) {
    if (!std::isfinite(x)) {
        return NAN_VALUE;
    }
    const double ax = std::fabs(x);
    if (ax < 0x1p-27) {
        return x;  // sin x = x - x^3/6 rounds to x
    }
    const Reduced red = reduce_abs(ax);
    double v = 0.0;
    switch (red.quadrant) {
        case 0: v = sin_kernel(red.r); break;
        case 1: v = cos_kernel(red.r); break;
        case 2: v = -sin_kernel(red.r); break;
        default: v = -cos_kernel(red.r); break;
    }
    return x < 0 ? -v : v;
}

double det_cos(double x) {
    if (!std::isfinite(x)) {
        return NAN_VALUE;
    }
    const double ax = std::fabs(x);
    if (ax < 0x1p-27) {
        return 1.0;  // cos x = 1 - x^2/2 rounds to 1
    }
    const Reduced red = reduce_abs(ax);
    switch (red.quadrant) {
        case 0: return cos_kernel(red.r);
        case 1: return -sin_kernel(red.r);
        case 2: return -cos_kernel(red.r);
        default: return sin_kernel(red.r);
    }
}

double det_exp(double x) {
    if (std::isnan(x)) {
        return x;
    }
    return exp_dd(DD{x, 0.0});
}

double det_log(double x) {
    if (std::isnan(x) || x < 0) {
        return NAN_VALUE;
    }
    if (x == 0.0) {
        return -INF;
    }
    if (std::isinf(x)) {
        return x;
    }
    return round_dd(log_dd(x));
}

}  // namespace qv::sim
