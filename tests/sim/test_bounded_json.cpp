// The bounded reader of JSON from outside the program: the same depth bound
// as the save's reader, for both value kinds, without building a deep value.
#include <gtest/gtest.h>

#include <string>

#include "sim/bounded_json.h"

using qv::sim::JSON_MAX_DEPTH;
using qv::sim::parse_bounded;

namespace {

std::string lists(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string records(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{\"queue\":";
    s += "1";
    s.append(depth, '}');
    return s;
}

}  // namespace

TEST(BoundedJson, AcceptsTheBoundAndRefusesOneLevelMore) {
    EXPECT_TRUE(parse_bounded<nlohmann::json>(lists(JSON_MAX_DEPTH)).has_value());
    EXPECT_FALSE(parse_bounded<nlohmann::json>(lists(JSON_MAX_DEPTH + 1)).has_value());
    EXPECT_TRUE(parse_bounded<nlohmann::ordered_json>(records(JSON_MAX_DEPTH)).has_value());
    EXPECT_FALSE(parse_bounded<nlohmann::ordered_json>(records(JSON_MAX_DEPTH + 1)).has_value());
}

// The hostile inputs: a user file or an answer nested 100,000 and 1,000,000
// deep (each would overflow the stack in a later copy or dump), text with a
// NUL byte and text that is no JSON.
TEST(BoundedJson, RefusesHostileTextWithoutThrowing) {
    for (const std::string& text : {records(100000), lists(1000000), std::string("{\"a\":1}\0{", 9),
                                    std::string("{\"a\":"), std::string()}) {
        EXPECT_FALSE(parse_bounded<nlohmann::json>(text).has_value()) << text.substr(0, 20);
        EXPECT_FALSE(parse_bounded<nlohmann::ordered_json>(text).has_value()) << text.substr(0, 20);
        EXPECT_TRUE(qv::sim::parse_bounded_or_discarded(text).is_discarded());
    }
    // Keys keep the file's order in ordered_json, as the ordinary reader does.
    const auto ordered = parse_bounded<nlohmann::ordered_json>(R"({"b":1,"a":[2,{"c":3}]})");
    ASSERT_TRUE(ordered.has_value());
    EXPECT_EQ(ordered->dump(), R"({"b":1,"a":[2,{"c":3}]})");
}
