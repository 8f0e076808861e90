// The loadout export, its code and the way back: the round trip, the refusal
// of every broken or hostile code (length, Base64, gzip, size, nesting, JSON
// kind), the party's strength, and the Base64 codec beneath it.
#include <gtest/gtest.h>

#include "economy_support.h"
#include "sim/base64.h"
#include "sim/gzip.h"

namespace qv::sim {
namespace {

using econtest::Game;

// Codes are built by hand as gzip inside Base64, the two layers SimCore::decode_loadout undoes, so
// the tests can send it records the game would not export as well as text that breaks a layer. A
// game's own code is checked against its exported record. A refusal shows as an empty JSON object,
// not as an error. The strength test and the Base64 vectors stand apart and do not use these
// codes.
std::string code_of(std::string_view text) { return base64_encode(gzip_compress(text).value()); }

TEST(Loadout, CodeDecodesToTheExportedRecord) {
    Game g;
    SimCore& c = g.c();
    c.honor = 1;
    c.equipment["armor"] = 2;
    c.dojo_levels["schrein"] = 1;
    c.party[1].level = 12;
    const std::string code = c.loadout_code();
    EXPECT_LT(code.size(), 400u);
    const Json decoded = SimCore::decode_loadout(code);
    // Nothing may change the game between making the code and this second export, as the two are
    // compared whole.
    EXPECT_EQ(decoded, loadout_json(c.export_loadout()));
    ASSERT_EQ(decoded["party"].size(), c.party.size());
    EXPECT_EQ(decoded["party"][1], (Json{{"id", "bo"}, {"cls", "bogen"}, {"lvl", 12}}));
    EXPECT_EQ(decoded["v"], 1);
    EXPECT_EQ(decoded["honor"], 1);
    EXPECT_EQ(decoded["dojo"], (Json{{"schmiede", 0}, {"schrein", 1}, {"teestube", 0}}));

    // Every slot of the data, tier 0 included, in the data's order.
    g.patch_balance(Json{{"equipment", {{"slots", {{"a_late_slot", {{"cost0", 10}}}}}}}});
    const Json eq = SimCore::decode_loadout(c.loadout_code())["eq"];
    std::vector<std::string> slots;
    for (auto it = eq.begin(); it != eq.end(); ++it) slots.push_back(it.key());
    // In alphabetical order a_late_slot would come first, so its place at the end shows that the
    // record keeps the order of the data.
    EXPECT_EQ(slots, (std::vector<std::string>{"armor", "blade", "a_late_slot"}));
    EXPECT_EQ(eq["a_late_slot"], 0);
}

TEST(Loadout, DecodingReturnsAnyRecordAsFound) {
    EXPECT_EQ(SimCore::decode_loadout(code_of(R"({"v":99,"extra":[1,2]})")), (Json{{"v", 99}, {"extra", {1, 2}}}));
    EXPECT_EQ(SimCore::decode_loadout(code_of("{}")), Json::object());
    // A code pasted with line breaks and spaces around it.
    std::string wrapped = code_of(R"({"honor":3})");
    // The break lands inside the code, after eight characters, so trimming the ends alone would
    // not be enough to read it.
    wrapped.insert(8, "\r\n");
    EXPECT_EQ(SimCore::decode_loadout("  " + wrapped + "\n"), (Json{{"honor", 3}}));
}

// The object is level one and the lists add depth - 1 more: nested(3) gives {"a":[[]]}. The depth
// must be at least 2, since 1 leaves "a" without a value and 0 turns into a huge string length.
std::string nested(int depth) {
    return R"({"a":)" + std::string(static_cast<std::size_t>(depth - 1), '[') +
           std::string(static_cast<std::size_t>(depth - 1), ']') + "}";
}

// Spaces after the braces are JSON whitespace, so the size grows while the record stays valid.
// Sizes below 2 would wrap around in the subtraction.
std::string padded_record(std::size_t bytes) { return "{}" + std::string(bytes - 2, ' '); }

TEST(Loadout, BrokenOrHostileCodesGiveAnEmptyRecord) {
    const std::string valid = code_of(R"({"honor":2})");
    // The raw stream is kept so that rows can cut or extend it before encoding; their Base64 is
    // then valid and the fault lies in the gzip layer.
    std::string packed = gzip_compress(R"({"honor":2})").value();
    struct Row {
        const char* what;
        std::string code;
    };
    // Rows with a NUL give std::string an explicit length, or it would stop at the NUL. The record
    // is 11 characters, so 19 covers the NUL and "garbage", while 13 takes in the written NUL and
    // the literal's own terminator.
    const std::vector<Row> rows = {
        {"empty code", ""},
        {"only whitespace", " \n\t"},
        {"not Base64", "!!!notbase64!!!"},
        {"Base64 of no gzip stream", base64_encode("foobar")},
        {"random Base64", "q83vEjRWeJq83vEjRWeJ0w=="},
        {"padding inside", valid.substr(0, 4) + "=" + valid.substr(4)},
        {"a length no encoding has", valid + "A"},
        {"truncated stream", base64_encode(packed.substr(0, packed.size() - 4))},
        {"bytes after the stream", base64_encode(packed + "junk")},
        {"a gzip stream of nothing", code_of("")},
        {"not JSON", code_of("honor = 2")},
        {"a list", code_of("[1, 2]")},
        {"a text", code_of(R"("honor")")},
        {"invalid UTF-8", code_of("{\"s\":\"\xff\xfe\"}")},
        // The JSON reader stops at a NUL byte: what follows must not be ignored.
        {"NUL and garbage after the record", code_of(std::string("{\"honor\":2}\0garbage", 19))},
        {"NUL after the record", code_of(std::string("{\"honor\":2}\0", 13))},
        {"one byte over 65,536 unpacked", code_of(padded_record(65'537))},
        {"a ten-megabyte bomb", code_of(padded_record(10'000'000))},
        {"nested one level too deep", code_of(nested(SimCore::LOADOUT_MAX_DEPTH + 1))},
        {"over-long text, refused before decoding", valid + std::string(SimCore::LOADOUT_MAX_CODE, '\n')},
    };
    for (const Row& r : rows) EXPECT_EQ(SimCore::decode_loadout(r.code), Json::object()) << r.what;

    // The bounds themselves are allowed.
    EXPECT_EQ(SimCore::decode_loadout(code_of(padded_record(65'536))), Json::object());
    EXPECT_FALSE(SimCore::decode_loadout(code_of(nested(SimCore::LOADOUT_MAX_DEPTH))).empty());
    // Brackets within a string are text, not nesting, and the escaped quote among them does not
    // end the string.
    EXPECT_FALSE(SimCore::decode_loadout(code_of(R"({"s":"[[[[[[[[[[[[[[[[[[[[[[[[\"]]"})")).empty());
}

TEST(Loadout, StrengthOfALoneLevelOneHero) {
    Game g;
    SimCore& c = g.c();
    c.party.pop_back();  // aki alone: a blade of class cooldown 0.8 s
    // By hand: 66 × 0.25 = 16.5 and 6.33 / 0.8 = 7.9125, together 24.4125.
    EXPECT_NEAR(c.loadout_power(), 66.0 * 0.25 + 6.33 / 0.8, 1e-9);
    c.bench["bo"] = fighttest::hero("bo", "bogen", 30);  // the bench does not count
    EXPECT_NEAR(c.loadout_power(), 66.0 * 0.25 + 6.33 / 0.8, 1e-9);
}

TEST(Base64, KnownVectorsAndRefusals) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64_encode(plain), encoded);
        // The result must hold a value to equal the string, so the empty code has to decode to an
        // empty text and not count as refused.
        EXPECT_EQ(base64_decode(encoded), std::string(plain));
    }
    std::string all_bytes;
    for (int i = 0; i < 256; ++i) all_bytes.push_back(static_cast<char>(i));
    EXPECT_EQ(base64_decode(base64_encode(all_bytes)), all_bytes);
    EXPECT_EQ(base64_decode("Zm9vYg"), std::string("foob"));  // padding left off
    // In order: too little padding, one symbol with too few bits for a byte, a lone symbol left
    // over, padding in the middle, text after the padding, a character from the URL alphabet, and
    // a byte outside ASCII.
    for (const char* bad : {"Zg=", "Z===", "Zm9vY", "Zm9v=Yg==", "Zg==Zg==", "Zm9-", "Zm9v\x80"}) {
        EXPECT_FALSE(base64_decode(bad)) << bad;
    }
}

}  // namespace
}  // namespace qv::sim
