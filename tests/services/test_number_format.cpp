/*
 * Checks two ways of showing a 64-bit whole number: shortened with a unit letter, and written out
 * in groups of three digits. Each test runs a table of inputs and expected texts through one
 * static function, so a new case is just a new row. The rows gather at the thresholds, at the sign
 * and at both ends of the range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "services/number_format.h"

using qv::services::NumberFormat;

namespace {
// The smallest value has no positive counterpart in int64_t, so a formatter that simply negates it
// would overflow.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
}  // namespace

TEST(NumberFormat, CompactTable) {
    struct Case {
        int64_t n;
        const char* shown;
    };
    // Numbers below 10000 are shown in full. Above that, 12345 / 1000 = 12.345 becomes "12.3K",
    // while 123456 keeps no decimal.
    const Case cases[] = {
        {0, "0"},
        {-1, "-1"},
        {9999, "9999"},
        {-9999, "-9999"},
        {10000, "10K"},
        {-10000, "-10K"},
        {12345, "12.3K"},
        {99940, "99.9K"},
        {99950, "100K"},  // 99.95 rounds up to a whole 100: no ".0" left
        {123456, "123K"},
        {999499, "999K"},
        {999500, "1M"},  // the 999.5 threshold moves on before "1000K" could show
        {1'500'000, "1.5M"},
        {-2'500'000'000, "-2.5B"},
        {999'499'999'999'999, "999T"},
        {999'500'000'000'000, "1Q"},
        {1'000'000'000'000'000'000, "1000Q"},  // no unit after Q: four digits
        {kMax, "9223Q"},
        {kMin, "-9223Q"},
        {kMin + 1, "-9223Q"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberFormat::compact(c.n), c.shown) << "n = " << c.n;
}

TEST(NumberFormat, TausenderTable) {
    struct Case {
        int64_t n;
        const char* sep;
        const char* language;
        const char* shown;
    };
    const Case cases[] = {
        {1234567, "", "de", "1.234.567"},
        {1234567, "", "de_DE", "1.234.567"},
        {1234567, "", "en", "1,234,567"},
        {1234567, "", "fr", "1,234,567"},
        {1234567, ",", "de", "1,234,567"},  // a given separator wins over the language
        {-45678, ",", "en", "-45,678"},
        {1000, "", "de", "1.000"},
        {999, "", "de", "999"},
        {-999, ",", "en", "-999"},
        {0, "", "en", "0"},
        {100000, " ", "en", "100 000"},
        {kMax, ",", "en", "9,223,372,036,854,775,807"},
        {kMin, ",", "en", "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormat::tausender(c.n, c.sep, c.language), c.shown) << "n = " << c.n;
    // Without the optional arguments the grouping uses commas.
    EXPECT_EQ(NumberFormat::tausender(1234567), "1,234,567");
}
