// Canonical JSON (the state hash's text form) and SHA-256.
#include <gtest/gtest.h>

#include <limits>

#include "sim/canonical_json.h"
#include "sim/det_math.h"
#include "sim/sha256.h"

namespace qv::sim {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

TEST(CanonicalJson, SortsKeysWritesWholeRealsAsIntegersNoWhitespace) {
    const auto value = json::parse(R"({"b": 1.0, "a": [2.5, true, null]})");
    EXPECT_EQ(canonical_json(value), R"({"a":[2.5,true,null],"b":1})");

    // json already holds its objects sorted by key, so only ordered_json, which keeps b before a,
    // shows that canonical_json sorts by itself.
    ordered_json ordered;  // file order must not leak into the text
    ordered["b"] = 1.0;
    ordered["a"] = ordered_json::array({2.5, true, nullptr});
    EXPECT_EQ(canonical_json(ordered), R"({"a":[2.5,true,null],"b":1})");
}

TEST(CanonicalJson, KeysSortBytewise) {
    ordered_json v;
    // By byte value: the empty key, B (0x42), Z (0x5a), _ (0x5f), a (0x61), aa, then 0xc3. The
    // last holds only if bytes compare as unsigned; as signed char 0xc3 would be negative and sort
    // before B.
    for (const char* key : {"a", "\xc3\xa9", "B", "", "aa", "Z", "_"}) {
        v[key] = 0;
    }
    EXPECT_EQ(canonical_json(v), "{\"\":0,\"B\":0,\"Z\":0,\"_\":0,\"a\":0,\"aa\":0,\"\xc3\xa9\":0}");
    // Both value kinds must give the same text, or equal states would hash differently.
    EXPECT_EQ(canonical_json(json(v)), canonical_json(v));
}

TEST(CanonicalJson, Numbers) {
    struct Case { json value; const char* text; };
    // Whole reals print as integers only while their magnitude is below 9e15; from there on they
    // take the exponent form. Values stored as integers have no such bound and keep all their
    // digits. Minus zero loses its sign, so it hashes like 0.
    const Case cases[] = {
        {2.0, "2"},
        {-0.0, "0"},
        {-7.0, "-7"},
        {8999999999999999.0, "8999999999999999"},
        {9e15, "9e+15"},
        {-9e15, "-9e+15"},
        {1e16, "1e+16"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-7, "1e-07"},
        {123456.789, "123456.789"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
        {0, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(canonical_json(c.value), c.text) << c.value.dump();
    }
}

TEST(CanonicalJson, NonFiniteRealsBecomeNullAndAreReported) {
    // The counter is not reset here, so the test checks its growth: one for each of the three
    // values.
    const uint64_t before = math_error_count();
    const json v = json::array({std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()});
    EXPECT_EQ(canonical_json(v), "[null,null,null]");
    EXPECT_EQ(math_error_count(), before + 3);
}

TEST(CanonicalJson, StringEscapes) {
    // The NUL is appended as a char, because a string literal converted to std::string would end
    // there.
    const std::string raw = std::string("q\"b\\/\b\f\n\r\t") + '\0' + "\x01\x1f\x7f" + "\xc3\xa9\xe7\x8e\x89";
    const std::string want = std::string("\"q\\\"b\\\\/\\b\\f\\n\\r\\t\\u0000\\u0001\\u001f\x7f") +
                             "\xc3\xa9\xe7\x8e\x89\"";
    EXPECT_EQ(canonical_json(json(raw)), want);
    // Keys pass through the same escapes as values.
    EXPECT_EQ(canonical_json(json::object({{raw, 1}})), "{" + want + ":1}");
}

TEST(CanonicalJson, EmptyContainers) {
    EXPECT_EQ(canonical_json(json::parse(R"({"x": {}, "y": [], "z": [[], {}]})")),
              R"({"x":{},"y":[],"z":[[],{}]})");
}

TEST(Sha256, StandardVectors) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Two blocks (the padding spills into a second one).
    EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // 1,000,000 bytes are exactly 15,625 blocks of 64, so the padding fills a block of its own.
    EXPECT_EQ(sha256_hex(std::string(1'000'000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_EQ(sha256_hex(std::string_view("a\0b", 3)), sha256_hex(std::string("a\0b", 3)));
    // The two would be equal if hashing stopped at the NUL.
    EXPECT_NE(sha256_hex(std::string_view("a\0b", 3)), sha256_hex("a"));
}

TEST(Sha256, OfCanonicalText) {  // reference digest from python's hashlib
    const auto value = json::parse(R"({"b": 1.0, "a": [2.5, true, null]})");
    // Any change to the canonical text, even one byte, changes this digest.
    EXPECT_EQ(sha256_hex(canonical_json(value)),
              "e002b222c17585d96cbd3a6a10640b5b1848346683fb3d43a6d2e6f938db7c31");
}

}  // namespace
}  // namespace qv::sim
