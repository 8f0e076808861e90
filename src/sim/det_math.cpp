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


// ---- sine and cosine: the fast path -------------------------------------------
//
// Most arguments (the foes' sway asks for one every tick) are decided by a
// cheaper evaluation whose error is known: a three-and-a-half part reduction
// by pi/2 (Cody and Waite) and a table of sin and cos at multiples of 1/64.
// Its result is taken only when the interval it guarantees, widened by the
// error bound of the exact code below, lies strictly inside the rounding
// interval of one double; then both round to that double. Otherwise (about
// one call in twenty, and every argument outside the fast range) the exact
// code runs, so the bits never depend on which path was taken.

// pi/2 = C1 + C2 + C3 + C4 + (below 2^-126): C1 to C3 have 23 significant
// bits, so k * C1, k * C2 and k * C3 are exact for k < 2^30; C4 has 53.
constexpr double PIO2_C1 = 0x1.921fb4p+0;
constexpr double PIO2_C2 = 0x1.4442dp-24;
constexpr double PIO2_C3 = 0x1.846988p-48;
constexpr double PIO2_C4 = 0x1.8cc51701b839ap-72;
constexpr double TWO_OVER_PI_D = 0x1.45f306dc9c883p-1;
// Adding 1.5 * 2^52 rounds a value below 2^51 to a whole number (ties to
// even) and leaves it in the low bits of the sum.
constexpr double ROUNDER = 0x1.8p52;
constexpr double FAST_MAX = 0x1p30;         // k = round(x * 2/pi) < 2^30
constexpr double FAST_MIN_SIN_R = 0x1p-10;  // smaller |r| on a sine quadrant: exact code
constexpr double TABLE_STEPS = 64.0;        // table points j / 64

// Error bound of either evaluation relative to the result. The fast one is
// below 2^-64 (table and reduction about 2^-90, the double-precision
// correction terms about 2^-66); the exact kernels' double-precision tail
// leaves below 2^-63.1 for the cosine and 2^-66 for the sine (measured: no
// difference over 40 million arguments with a bound of 2^-64, the first at
// 2^-66). 2^-60 is more than five times their sum, which also covers the
// rounding of the test itself.
constexpr double ROUNDING_DOUBT = 0x1p-60;

struct SinCosPoint {
    DD s;
    DD c;
};

// sin(j/64) and cos(j/64) for j = 0 .. 52 (|r| <= pi/4 + 1/64), each the
// nearest double and the nearest double to the rest.
constexpr std::array<SinCosPoint, 53> SIN_COS_TABLE = {{
    {{0.0, 0.0}, {0x1.0000000000000p+0, 0.0}},
    {{0x1.fffaaaaeeeed5p-7, -0x1.2ab639a9f0776p-63}, {0x1.fff000155549fp-1, 0x1.28a28a03a5ef3p-55}},
    {{0x1.ffeaaaeeee86fp-6, -0x1.cd406fb224ae2p-60}, {0x1.ffc00155527d3p-1, -0x1.3b54492d89b5bp-55}},
    {{0x1.7fdc01032fba9p-5, -0x1.599bdf46e997ap-59}, {0x1.ff7006bfdf99fp-1, -0x1.8b3b560648d5fp-56}},
    {{0x1.ffaaaeeed4edbp-5, -0x1.2d16d32684b69p-59}, {0x1.ff0015549f4d3p-1, 0x1.328387b99426fp-55}},
    {{0x1.3facb12d1755bp-4, -0x1.921915299468bp-58}, {0x1.fe7034129ef6fp-1, -0x1.cbf4337c96f97p-57}},
    {{0x1.7f701032550e4p-4, 0x1.afc2d1800501ap-60}, {0x1.fdc06bf7e6b9bp-1, 0x1.31902b535f8dbp-55}},
    {{0x1.bf1b78568391dp-4, 0x1.e91841dea4cc8p-58}, {0x1.fcf0c800e99b1p-1, 0x1.ea3d786d186acp-57}},
    {{0x1.feaaeee86ee36p-4, -0x1.afcb2bcc6f03bp-59}, {0x1.fc015527d5bd3p-1, 0x1.b68f35094efb8p-55}},
    {{0x1.1f0d3d7afceafp-3, -0x1.6ef95099769a5p-57}, {0x1.faf22263c4bd3p-1, -0x1.52ace133a2769p-58}},
    {{0x1.3eb312c5d66cbp-3, 0x1.47d666b66cb91p-57}, {0x1.f9c340a7cc428p-1, 0x1.c5b6b063b7462p-55}},
    {{0x1.5e44fcfa126f3p-3, -0x1.6f443063f89b6p-57}, {0x1.f874c2e1eecf6p-1, -0x1.c6514e1332b16p-55}},
    {{0x1.7dc102fbaf2b5p-3, 0x1.5ab50e23c97c3p-59}, {0x1.f706bdf9ece1cp-1, -0x1.698c80c36dcb4p-55}},
    {{0x1.9d252d0cec312p-3, 0x1.9c43d80b1137dp-58}, {0x1.f57948cff6797p-1, 0x1.e3a0d3e03b1d4p-57}},
    {{0x1.bc6f84edc6199p-3, 0x1.9c1a56a7b0cabp-57}, {0x1.f3cc7c3b3d16ep-1, -0x1.21a3ad28a3494p-57}},
    {{0x1.db9e15fb5a5d0p-3, -0x1.32e20d6cc6fc2p-57}, {0x1.f20073086649fp-1, 0x1.b940416c1984bp-56}},
    {{0x1.faaeed4f31577p-3, -0x1.15d88508e32b8p-57}, {0x1.f01549f7deea1p-1, 0x1.d3c1e99e5cafdp-55}},
    {{0x1.0cd00cef36436p-2, -0x1.9fb0a0c93e2b4p-56}, {0x1.ee0b1fbc0f11cp-1, -0x1.bfd2380bbc3b1p-59}},
    {{0x1.1c37d64c6b876p-2, 0x1.46076fe0dcff4p-56}, {0x1.ebe214f76efa8p-1, -0x1.02f9f12ba543ep-55}},
    {{0x1.2b8ddc43eb49fp-2, 0x1.1553899f2d807p-57}, {0x1.e99a4c3a7cd83p-1, -0x1.2264b1bc53ce8p-55}},
    {{0x1.3ad129769d3d8p-2, 0x1.03d550487839ap-63}, {0x1.e733ea0193d40p-1, -0x1.6428b3546ce13p-55}},
    {{0x1.4a00c9b0f3d20p-2, 0x1.823ba6bb08eadp-56}, {0x1.e4af14b2a449cp-1, -0x1.68ca02e8a6833p-55}},
    {{0x1.591bc9fa2f597p-2, 0x1.7c74bac3fe0cbp-57}, {0x1.e20bf49acd6c1p-1, -0x1.660aec7ef636bp-58}},
    {{0x1.682138a38d7f7p-2, -0x1.d889202444aadp-56}, {0x1.df4ab3ebd875ep-1, -0x1.e2d8a7e6736c4p-55}},
    {{0x1.7710255764214p-2, -0x1.6ead7314bb6cep-57}, {0x1.dc6b7eb995912p-1, 0x1.4b364776dcd35p-58}},
    {{0x1.85e7a12826949p-2, 0x1.8a40e9b5face0p-56}, {0x1.d96e82f71a9dcp-1, 0x1.ff61bd5d2039dp-55}},
    {{0x1.94a6be9f546c5p-2, -0x1.69ce13e683f58p-56}, {0x1.d653f073e4040p-1, -0x1.76236434bec37p-55}},
    {{0x1.a34c91cc50ccap-2, -0x1.a310e3b50cecdp-58}, {0x1.d31bf8d8d7c06p-1, 0x1.e60dd3089cbddp-56}},
    {{0x1.b1d8305321617p-2, -0x1.ae242cb99f519p-56}, {0x1.cfc6cfa52ad9fp-1, 0x1.8b5b5508f2a0dp-55}},
    {{0x1.c048b17b140a3p-2, 0x1.19fe6757e9fa7p-57}, {0x1.cc54aa2b2972ep-1, 0x1.4ee162ba83a98p-57}},
    {{0x1.ce9d2e3d4a51fp-2, -0x1.2fc8a12dae298p-57}, {0x1.c8c5bf8ce1a84p-1, 0x1.ab3d1a1590123p-56}},
    {{0x1.dcd4c15329c9ap-2, 0x1.0d4c6e171fd9ap-56}, {0x1.c51a48b8b175ep-1, -0x1.1bbb43b9aa880p-57}},
    {{0x1.eaee8744b05f0p-2, -0x1.789b43c9b027dp-58}, {0x1.c1528065b7d50p-1, -0x1.892111312e828p-55}},
    {{0x1.f8e99e76abc97p-2, 0x1.9d950af2d00a3p-58}, {0x1.bd6ea310294f5p-1, 0x1.31bbcc88c109dp-56}},
    {{0x1.0362939c69955p-1, -0x1.2d8cd78397b01p-55}, {0x1.b96eeef58840ep-1, 0x1.45a3cc78fade0p-58}},
    {{0x1.0a4021e9e1001p-1, -0x1.6f643a13914f6p-55}, {0x1.b553a410c104ep-1, 0x1.8ff7947027a15p-58}},
    {{0x1.110d0c4b69c3bp-1, 0x1.d918998809981p-55}, {0x1.b11d04162a4c6p-1, 0x1.1dd561efbc0c2p-56}},
    {{0x1.17c8e5f2eedb0p-1, 0x1.35e57102e2488p-57}, {0x1.accb526f69de5p-1, 0x1.8fb6a8dd6b6ccp-55}},
    {{0x1.1e7343236574cp-1, 0x1.22a3fa4f41d5ap-56}, {0x1.a85ed4373e02dp-1, 0x1.9be06385ec792p-57}},
    {{0x1.250bb93788bbbp-1, 0x1.ea3d02457bccep-56}, {0x1.a3d7d0352bdcfp-1, -0x1.68dbaeca19669p-55}},
    {{0x1.2b91dea88421ep-1, -0x1.fa371db216ab0p-55}, {0x1.9f368ed912f85p-1, -0x1.1d200c5791606p-55}},
    {{0x1.32054b148bc4fp-1, 0x1.f6b42095a135bp-55}, {0x1.9a7b5a36a6514p-1, 0x1.722cfcc9fa7a9p-55}},
    {{0x1.386597456282bp-1, -0x1.10fada93b07a8p-56}, {0x1.95a67e00cb1fdp-1, -0x1.0befda21f862dp-55}},
    {{0x1.3eb25d36cd53ap-1, -0x1.be570e1570fc0p-58}, {0x1.90b84784ddaf7p-1, -0x1.0feb10ab93b87p-56}},
    {{0x1.44eb381cf386bp-1, -0x1.3ed6c1e6a5505p-55}, {0x1.8bb105a5dc900p-1, 0x1.863e03e9474c1p-55}},
    {{0x1.4b0fc46aab761p-1, 0x1.0da05738cc59cp-61}, {0x1.869108d77a6c6p-1, 0x1.338ffe2bfe9ddp-56}},
    {{0x1.511f9fd7b351cp-1, -0x1.5c0e861c48831p-55}, {0x1.8158a31916d5dp-1, -0x1.de8b90b8228dep-57}},
    {{0x1.571a6966d59b3p-1, 0x1.c843b4d0fb197p-58}, {0x1.7c0827f09e54fp-1, -0x1.c73d6d72aee68p-57}},
    {{0x1.5cffc16bf8f0dp-1, 0x1.96cb370eb578ap-55}, {0x1.769fec655211fp-1, -0x1.827d5cf8c68c5p-57}},
    {{0x1.62cf49921ac79p-1, -0x1.edd9855b6241ap-55}, {0x1.712046fa77678p-1, 0x1.425b0a5029c81p-55}},
    {{0x1.6888a4e134b2fp-1, -0x1.6b7d37644d5e6p-55}, {0x1.6b898fa9efb5dp-1, 0x1.15ac786ccf4b2p-56}},
    {{0x1.6e2b77c40bde1p-1, -0x1.0e729857fad53p-56}, {0x1.65dc1fdeb8cbap-1, -0x1.97c1b47337c77p-58}},
    {{0x1.73b7680dea578p-1, -0x1.2248306dc12a2p-56}, {0x1.6018526f563dfp-1, 0x1.46ca5e0e432d0p-55}},
}};

// x = k * pi/2 + r for pi/4 < x <= 2^30 and k in [0, 2^30); r = hi + lo
// (not normalised) to about 2^-96 absolutely.
struct FastReduced {
    uint32_t k;
    DD r;
};

FastReduced fast_reduce(double ax) {
    const double shifted = ax * TWO_OVER_PI_D + ROUNDER;
    const double kd = shifted - ROUNDER;
    const double t0 = ax - kd * PIO2_C1;  // exact: k * C1 is exact and within a factor 2 of x
    const DD t1 = two_sum(t0, -(kd * PIO2_C2));
    const DD t2 = two_sum(t1.hi, -(kd * PIO2_C3));
    const double lo = (t1.lo + t2.lo) - kd * PIO2_C4;
    return {static_cast<uint32_t>(std::bit_cast<uint64_t>(shifted)), {t2.hi, lo}};
}

// sin(|r|) (cosine = false) or cos(r) as the unevaluated sum hi + lo of two
// doubles within 2^-64 of the value, for |r| <= pi/4 + 2^-20 (so j <= 50).
DD fast_kernel(DD r, bool cosine) {
    // sin is odd (the caller's sign), cos even: |r|, without a branch (the
    // signs of successive arguments are random).
    const double r_sign = std::copysign(1.0, r.hi);
    r = {r.hi * r_sign, r.lo * r_sign};
    const double shifted = r.hi * TABLE_STEPS + ROUNDER;
    const double a = (shifted - ROUNDER) / TABLE_STEPS;
    const SinCosPoint& p = SIN_COS_TABLE[static_cast<size_t>(std::bit_cast<uint64_t>(shifted) & 63U)];
    // d = r - j/64 with |d| <= 1/128 + 2^-46: r.hi - j/64 is exact (Sterbenz, or j = 0).
    const DD d = two_sum(r.hi - a, r.lo);
    const double z = d.hi * d.hi;
    // cos d - 1 and sin d - d in plain doubles: they are below 2^-15 and
    // 2^-23 of the result, so their rounding stays near 2^-66 of it.
    const double cos_m1 = z * (-0.5 + z * (1.0 / 24 + z * (-1.0 / 720 + z * (1.0 / 40320))));
    const double sin_md = d.hi * z * (-1.0 / 6 + z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880))));
    // sin(a + d) = S + (C d + S (cos d - 1) + C (sin d - d))
    // cos(a + d) = C + (-S d + C (cos d - 1) - S (sin d - d))
    // (chosen by index, not by a branch: the quadrant is random too)
    const std::array<const DD*, 2> pair = {&p.s, &p.c};
    const DD lead = *pair[cosine ? 1 : 0];
    const double other_sign = cosine ? -1.0 : 1.0;
    const DD other{pair[cosine ? 0 : 1]->hi * other_sign, pair[cosine ? 0 : 1]->lo * other_sign};
    DD linear = two_prod(other.hi, d.hi);
    linear.lo += other.hi * d.lo + other.lo * d.hi;
    const DD top = two_sum(lead.hi, linear.hi);
    const double rest = (top.lo + lead.lo) + (linear.lo + (lead.hi * cos_m1 + other.hi * sin_md));
    return two_sum(top.hi, rest);
}

// The double nearest to v = hi + lo (v > 0) when v's error bound, widened by
// the exact code's, keeps it strictly inside that double's rounding
// interval; NaN when the rounding is in doubt (a NaN, not an optional: this
// runs every tick and the value stays in a register).
double decided(DD v) {
    const double h = v.hi;
    const uint64_t hb = std::bit_cast<uint64_t>(h);
    if (!(h > 0x1p-900) || !(h < 2.0)) return NAN_VALUE;
    const int e = biased_exponent(h);
    // The gap to the next double toward zero: half an ulp when h is a power of two.
    const double gap_low = (hb & 0x000fffffffffffffULL) == 0 ? pow2(e - 1023 - 53) : pow2(e - 1023 - 52);
    return std::fabs(v.lo) + h * ROUNDING_DOUBT < 0.5 * gap_low ? h : NAN_VALUE;
}

// sin (cosine = false) or cos of 2^-27 <= ax <= 2^30 through the fast path,
// or NaN when the exact code must decide.
double fast_sin_cos(double ax, bool cosine) {
    const FastReduced red = ax <= PI_OVER_4 ? FastReduced{0, {ax, 0.0}} : fast_reduce(ax);
    const uint32_t q = (red.k + (cosine ? 1U : 0U)) & 3U;  // cos x = sin(x + pi/2)
    const bool on_cos = (q & 1U) != 0;
    if (!on_cos && std::fabs(red.r.hi) < FAST_MIN_SIN_R) return NAN_VALUE;
    const double v = decided(fast_kernel(red.r, on_cos));
    // The sign of the quadrant, and on a sine quadrant that of r.
    const double quadrant_sign = q >= 2 ? -1.0 : 1.0;
    const double r_sign = on_cos ? 1.0 : std::copysign(1.0, red.r.hi);
    return v * (quadrant_sign * r_sign);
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
    if (ax <= FAST_MAX) {
        const double v = fast_sin_cos(ax, false);
        if (!std::isnan(v)) return v * std::copysign(1.0, x);
    }
    return det_detail::det_sin_exact(x);
}

double det_cos(double x) {
    if (!std::isfinite(x)) {
        return NAN_VALUE;
    }
    const double ax = std::fabs(x);
    if (ax < 0x1p-27) {
        return 1.0;  // cos x = 1 - x^2/2 rounds to 1
    }
    if (ax <= FAST_MAX) {
        const double v = fast_sin_cos(ax, true);
        if (!std::isnan(v)) return v;
    }
    return det_detail::det_cos_exact(x);
}

double det_detail::det_sin_exact(double x) {
    if (!std::isfinite(x)) {
        return NAN_VALUE;
    }
    const double ax = std::fabs(x);
    if (ax < 0x1p-27) {
        return x;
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

double det_detail::det_cos_exact(double x) {
    if (!std::isfinite(x)) {
        return NAN_VALUE;
    }
    const double ax = std::fabs(x);
    if (ax < 0x1p-27) {
        return 1.0;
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
