// The full-precision save writer and the exact-number reader, alone and as a
// pair: every value written and read back is the same, bit for bit and kind
// for kind.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <random>

#include "sim/canonical_json.h"
#include "sim/det_math.h"
#include "sim/json_writer.h"
#include "sim/record_fields.h"
#include "sim/sim_json.h"

namespace qv::sim {
namespace {

using nlohmann::json;
using Type = json::value_t;

// Reals are compared by their bits, because == treats 0.0 and -0.0 as equal and would hide a lost
// sign.
uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

// ---- writer -----------------------------------------------------------------------

TEST(JsonWriter, RealsStayRealsAtFullPrecision) {
    // A whole real keeps its ".0", since a bare 2 would be read back as an integer. The digits are
    // the fewest that identify the value, which for 0.1 + 0.2 takes 17. Large and tiny values use
    // an exponent with a sign and at least two digits, so 1e-7 becomes 1e-07.
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {2.0, "2.0"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {100.0, "100.0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e16, "1e+16"},
        {1e21, "1e+21"},
        {1e-7, "1e-07"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-2.5, "-2.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(full_precision_real(c.value), c.text);
        // The document writer has to give the same text as the function for a single real.
        EXPECT_EQ(write_json_full_precision(json(c.value)), c.text);
    }
}

TEST(JsonWriter, SortedCompactIntegersAndEscapes) {
    // ordered_json keeps the order of insertion, here zeta, Alpha, mid. Sorted output therefore
    // proves that the writer sorts by itself. Capitals come before small letters, as in byte
    // order.
    nlohmann::ordered_json v;
    v["zeta"] = std::numeric_limits<uint64_t>::max();
    v["Alpha"] = std::numeric_limits<int64_t>::min();
    v["mid"] = nlohmann::ordered_json::array({1, 2.0, "t\"x\n\x01", true, nullptr,
                                              nlohmann::ordered_json::object()});
    const std::string want =
        R"({"Alpha":-9223372036854775808,"mid":[1,2.0,"t\"x\n\u0001",true,null,{}],"zeta":18446744073709551615})";
    EXPECT_EQ(write_json_full_precision(v), want);
    // Plain json already holds its keys sorted; both container types must give the same text.
    EXPECT_EQ(write_json_full_precision(json(v)), want);
}

TEST(JsonWriter, NonFiniteRealsAreWrittenAsNullSoTheFileStaysLoadable) {
    // The error counter runs on across tests, so the check uses the difference from its value at
    // the start.
    const uint64_t before = math_error_count();
    const json v = {{"gold", std::numeric_limits<double>::infinity()},
                    {"hp", std::numeric_limits<double>::quiet_NaN()}};
    const std::string text = write_json_full_precision(v);
    EXPECT_EQ(text, R"({"gold":null,"hp":null})");
    // Each of the two replaced reals counts as one error. JSON has no form for infinity or NaN,
    // and null keeps the rest of the file readable.
    EXPECT_EQ(math_error_count(), before + 2);
    EXPECT_TRUE(sim_json::parse(text).has_value());
}

TEST(JsonWriter, InvalidUtf8IsReplacedSoTheFileStaysLoadable) {
    const uint64_t before = math_error_count();
    // Three kinds of broken UTF-8: a byte that never occurs in it (ff), a three-byte character cut
    // off after two bytes (e7 8e), and an overlong form (c0 af) in a key.
    const json v = {{"name", std::string("Ka\xffte \xe7\x8e")}, {std::string("k\xc0\xaf"), 1}};
    const std::string text = write_json_full_precision(v);
    // Every broken byte becomes one U+FFFD, so the key gets two marks and the name three.
    EXPECT_EQ(text, "{\"k\xef\xbf\xbd\xef\xbf\xbd\":1,\"name\":\"Ka\xef\xbf\xbdte \xef\xbf\xbd\xef\xbf\xbd\"}");
    // Errors are counted per text and not per byte: five marks, but one key and one value make
    // two.
    EXPECT_EQ(math_error_count(), before + 2);
    EXPECT_TRUE(sim_json::parse(text).has_value());

    // Characters of two, three and four bytes pass through unchanged and are not written as
    // escapes.
    const json valid = std::string("\xe7\x8e\x89\xe9\x8b\xbc \xf0\x9f\x97\xbe \xc3\xa9");
    std::string quoted = "\"";
    quoted += valid.get<std::string>();
    quoted += '"';
    EXPECT_EQ(write_json_full_precision(valid), quoted);
    EXPECT_EQ(math_error_count(), before + 2) << "valid UTF-8 is no fault";
}

// ---- reader --------------------------------------------------------------------------

TEST(SimJson, RefusesInvalidText) {
    for (const char* bad : {"", " ", "{", "[1,]", "{\"a\":1} x", "nan", "01", "1e400", "'a'",
                            "{\"a\" 1}", "[1 2]", "\"\xff\"", "-", "1.", ".5"}) {
        // The result is an empty optional rather than an exception. 1e400 is well-formed JSON but
        // lies beyond the largest double, so it is refused instead of becoming infinity.
        EXPECT_EQ(sim_json::parse(bad), std::nullopt) << bad;
    }
}

TEST(SimJson, NulByteIsRefusedWherever) {
    using namespace std::string_literals;
    // The ordinary reader stops at a NUL as if the text ended there: what
    // follows must not be ignored.
    for (const std::string& bad : {"{\"a\":1}\0garbage"s, "{\"a\":1}\0"s, "\0{\"a\":1}"s, "[1,\0 2]"s,
                                   "{\"a\":\"x\0y\"}"s, "1\0"s}) {
        // The s suffix keeps the bytes behind the NUL in the string; a string made from a plain
        // literal would end there and test nothing. PrintToString makes the NUL visible in the
        // failure message.
        EXPECT_EQ(sim_json::parse(bad), std::nullopt) << testing::PrintToString(bad);
    }
    EXPECT_EQ(sim_json::parse("{\"a\":\"x\\u0000y\"}"), json({{"a", "x\0y"s}}));  // an escaped NUL is a text
}

TEST(SimJson, WholeNumbersKeepTheOrdinaryReading) {
    // The last number is 2^64, one more than the largest unsigned 64-bit value, and so the first
    // that no longer fits an integer kind.
    const auto v = sim_json::parse(R"([123, -5, 18446744073709551615, -9223372036854775808, 18446744073709551616])");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, json::parse(R"([123, -5, 18446744073709551615, -9223372036854775808, 18446744073709551616])"));
    // A whole number without a minus sign is read as unsigned, a negative one as signed. Code that
    // asks for the kind has to expect both.
    EXPECT_EQ((*v)[0].type(), Type::number_unsigned);
    EXPECT_EQ((*v)[1].type(), Type::number_integer);
    EXPECT_EQ((*v)[2].get<uint64_t>(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ((*v)[3].get<int64_t>(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ((*v)[4].type(), Type::number_float) << "beyond uint64 the ordinary reader gives a real";
}

TEST(SimJson, TextsAreNeverTouchedAndRealTokensBecomeReals) {
    // The key and the value "1.5" look like the real token beside them and must still come back as
    // texts. The 2.0 and 1E2 are whole in value, but their spelling makes them reals.
    const auto v = sim_json::parse(R"({"1.5": "1.5", "n": 1.5, "w": 2.0, "e": 1E2, "z": -0.0, "m": "__qvt_float_0"})");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ((*v)["1.5"], "1.5");
    EXPECT_EQ((*v)["n"].type(), Type::number_float);
    EXPECT_EQ((*v)["n"].get<double>(), 1.5);
    EXPECT_EQ((*v)["w"].type(), Type::number_float);
    EXPECT_EQ((*v)["e"].get<double>(), 100.0);
    // The sign of -0.0 shows only in the bits.
    EXPECT_EQ(bits((*v)["z"].get<double>()), bits(-0.0));
    EXPECT_EQ((*v)["m"], "__qvt_float_0");
}

TEST(SimJson, RepeatedKeysKeepTheLastValueLikeTheOrdinaryReader) {
    // The value that is dropped is an integer and the one that is kept is a real, with a nested
    // object between them. A real assigned to the wrong occurrence of the key would show at once.
    const auto v = sim_json::parse(R"({"a": 1, "b": {"c": 2}, "a": 3.5})");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, json::parse(R"({"a": 1, "b": {"c": 2}, "a": 3.5})"));
    EXPECT_EQ((*v)["a"].get<double>(), 3.5);
}

TEST(SimJson, NestingDepthIsLimited) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The limit itself is still allowed; one level more is refused.
    EXPECT_TRUE(sim_json::parse(nested(sim_json::MAX_DEPTH)).has_value());
    EXPECT_FALSE(sim_json::parse(nested(sim_json::MAX_DEPTH + 1)).has_value());
    // A reader that calls itself for each bracket could run out of stack on such a text, so the
    // depth has to be checked on the way in and not after reading.
    EXPECT_FALSE(sim_json::parse(std::string(200000, '[')).has_value());
    std::string objects;
    // The loop includes MAX_DEPTH, so it opens one object more than allowed. The text is closed
    // properly, which leaves the depth as the reason for the refusal.
    for (int i = 0; i <= sim_json::MAX_DEPTH; ++i) {
        objects += "{\"k\":";
    }
    objects += '1';
    objects.append(sim_json::MAX_DEPTH + 1, '}');
    EXPECT_FALSE(sim_json::parse(objects).has_value());
}

TEST(SimJson, NudgeRecoversTheRealThatPrintsAsTheToken) {
    // nextafter moves by one unit in the last place, the smallest step between two doubles.
    const double up1 = std::nextafter(0.1, 1.0);
    const double up2 = std::nextafter(up1, 1.0);
    const double down1 = std::nextafter(0.1, 0.0);
    const double down3 = std::nextafter(std::nextafter(down1, 0.0), 0.0);
    EXPECT_EQ(bits(sim_json::nudge_to_token(up1, "0.1")), bits(0.1)) << "reader one unit high";
    EXPECT_EQ(bits(sim_json::nudge_to_token(up2, "0.1")), bits(0.1)) << "two units high";
    EXPECT_EQ(bits(sim_json::nudge_to_token(down1, "0.1")), bits(0.1)) << "one unit low";
    // The search goes two units to either side. From three units away it does not reach 0.1 and
    // returns its input unchanged.
    EXPECT_EQ(bits(sim_json::nudge_to_token(down3, "0.1")), bits(down3)) << "three units: kept";
    // The match is made on the printed text. 0.1 prints as "0.1" and never as "0.10", so nothing
    // matches and the value is kept.
    EXPECT_EQ(bits(sim_json::nudge_to_token(0.1, "0.10")), bits(0.1)) << "no print matches: kept";
    EXPECT_EQ(bits(sim_json::nudge_to_token(-0.0, "-0.0")), bits(-0.0));
    const double max = std::numeric_limits<double>::max();
    EXPECT_EQ(bits(sim_json::nudge_to_token(max, "1.7976931348623157e+308")), bits(max))
        << "the neighbour above is infinity and is skipped";
    const double tiny = std::numeric_limits<double>::denorm_min();
    // The smallest double prints as 5e-324. Its upper neighbour is twice as large and prints as
    // 1e-323, so one step up finds it.
    EXPECT_EQ(bits(sim_json::nudge_to_token(tiny, "1e-323")), bits(2 * tiny));
}

// ---- writer and reader together ----------------------------------------------------------

std::vector<double> round_trip_reals() {
    // The chosen edge cases come first: both zeros, values near the switch to exponents, subnormal
    // and extreme values, and the neighbours of 1.0.
    std::vector<double> values = {0.1 + 0.2, 1e300, -0.0, 0.0, 2.0, -2.0, 1e16, 9e15, 1e21, 1e22, 123.0,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  -std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), 1.0 / 3.0};
    // A fixed seed gives the same values in every run, so a reported index can be looked up again.
    std::mt19937_64 gen(1105);
    while (values.size() < 10000) {
        // The pattern is used in one of two ways. Its top 53 bits scaled by 2^-53 give a value
        // from 0 up to below 1, then up to below a million; otherwise its 64 bits are taken
        // directly as a double.
        const uint64_t pattern = gen();
        // Every third value from a narrow range so that ordinary magnitudes
        // dominate too, not only the extremes that random bit patterns favour.
        const double v = values.size() % 3 == 0
                             ? std::ldexp(static_cast<double>(pattern >> 11U), -53) * 1e6
                             : std::bit_cast<double>(pattern);
        // Infinity and NaN are skipped, since the writer would turn them into null. The list does
        // not grow then, so the loop draws another pattern for the same place.
        if (std::isfinite(v)) {
            values.push_back(v);
        }
    }
    return values;
}

TEST(SimJsonRoundTrip, TenThousandRealsComeBackBitForBit) {
    const std::vector<double> values = round_trip_reals();
    json list = json::array();
    for (const double v : values) {
        list.push_back(v);
    }
    const auto read = sim_json::parse(write_json_full_precision(list));
    ASSERT_TRUE(read.has_value());
    // The sizes must agree before the loop below indexes both lists.
    ASSERT_EQ(read->size(), values.size());
    int mismatches = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const json& r = (*read)[i];
        // The kind is checked as well, because a 2.0 read back as the integer 2 would give the
        // same bits through get<double>().
        if (r.type() != Type::number_float || bits(r.get<double>()) != bits(values[i])) {
            ADD_FAILURE() << "value " << i << ": wrote " << full_precision_real(values[i]) << " read "
                          << r.dump();
            // The loop ends at the eleventh mismatch, so a general fault does not flood the log.
            if (++mismatches > 10) {
                break;
            }
        }
    }
}

TEST(SimJsonRoundTrip, SaveLikeDocumentKeepsKindsTextAndStateHashText) {
    const json save = {
        {"version", 2},
        {"gold", 4'000'000'000'000'000},
        {"rng_state", std::numeric_limits<int64_t>::min()},
        {"seed", std::numeric_limits<uint64_t>::max()},
        {"playtime", 7200.0},
        {"heroes", {{{"hero_id", "ronin"}, {"xp", 12.5}, {"x", -0.0}, {"level", 3}},
                    {{"hero_id", "\xe5\xbc\x93"}, {"xp", 0.30000000000000004}, {"x", 1e-310}, {"level", 1}}}},
        {"flags", {{"done", true}, {"none", nullptr}, {"text", "1.5e3"}}},
    };
    const std::string text = write_json_full_precision(save);
    const auto read = sim_json::parse(text);
    ASSERT_TRUE(read.has_value());
    // Writing the read document again must give the same text, so loading and saving does not
    // alter a file.
    EXPECT_EQ(write_json_full_precision(*read), text);
    EXPECT_EQ(canonical_json(*read), canonical_json(save));
    EXPECT_EQ((*read)["playtime"].type(), Type::number_float);
    // The gold went in as a signed number and comes back unsigned, because its text has no minus
    // sign. The final comparison still holds, as nlohmann compares numbers of different kinds by
    // value.
    EXPECT_EQ((*read)["gold"].type(), Type::number_unsigned);
    EXPECT_EQ((*read)["rng_state"].get<int64_t>(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(bits((*read)["heroes"][0]["x"].get<double>()), bits(-0.0));
    EXPECT_EQ(*read, save);
}

}  // namespace
}  // namespace qv::sim

// ---- One field table for writer and reader ---------------------------------------------

namespace {

// One member for each sort of field the table handles: a number, a text, an optional that may be
// absent, and a map spread over prefixed keys.
struct TableRecord {
    int64_t level = 0;
    std::string name;
    std::optional<double> timer;
    std::map<std::string, int64_t> upgrades;
};

constexpr auto TABLE = std::make_tuple(qv::sim::fields::field("level", &TableRecord::level),
                                       qv::sim::fields::field("name", &TableRecord::name),
                                       qv::sim::fields::field("timer", &TableRecord::timer),
                                       qv::sim::fields::prefixed("upgrade_", &TableRecord::upgrades));

// The writer puts each key once, so a table that names a key twice, or a key
// under a prefixed field's prefix, does not compile.
static_assert(qv::sim::fields::distinct_keys(TABLE));
// The two fields point to different members of different types; the repeated key alone makes the
// table invalid.
static_assert(!qv::sim::fields::distinct_keys(std::make_tuple(qv::sim::fields::field("level", &TableRecord::level),
                                                              qv::sim::fields::field("level", &TableRecord::name))));
// An entry "blade" in the map would be written as upgrade_blade, the same key as the plain field.
// The clash is found from the prefix, before any map has entries.
static_assert(!qv::sim::fields::distinct_keys(
    std::make_tuple(qv::sim::fields::prefixed("upgrade_", &TableRecord::upgrades),
                    qv::sim::fields::field("upgrade_blade", &TableRecord::level))));

}  // namespace

TEST(FieldTable, WritesEveryFieldOnceLeavesEmptyOptionalsOutAndReadsItBack) {
    TableRecord r;
    r.level = 7;
    r.name = "Kenji";
    r.upgrades = {{"blade", 2}, {"guard", 0}};
    qv::sim::StateJson j;
    qv::sim::fields::write_fields(j, r, TABLE);
    // The unset timer leaves no key, while guard is written although its value is 0: being absent
    // and being zero are different things.
    EXPECT_EQ(j, qv::sim::StateJson::parse(R"({"level":7,"name":"Kenji","upgrade_blade":2,"upgrade_guard":0})"));

    r.timer = 0.25;
    qv::sim::fields::write_fields(j, r, TABLE);  // the old content goes
    // Five keys: level, name, timer and the two upgrades.
    EXPECT_EQ(j.size(), 5u);
    EXPECT_EQ(j.at("timer").get<double>(), 0.25);

    TableRecord back;
    ASSERT_TRUE(qv::sim::fields::read_fields(j, back, TABLE));
    EXPECT_EQ(back.level, 7);
    EXPECT_EQ(back.name, "Kenji");
    EXPECT_EQ(back.timer, std::optional<double>(0.25));
    // The reader has to strip the prefix again, so that upgrade_blade returns as the entry
    // "blade".
    EXPECT_EQ(back.upgrades, r.upgrades);
}
