// data/player_names.json: the reserved parts of a player name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "packaged_data.h"

namespace qv::datatest {
namespace {

// Lower case, umlauts and ß folded, "_", "-" and spaces dropped, then the
// digits the name check reads as letters (0 o, 1 i, 3 e, 4 a, 5 s).
std::string folded(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c == '_' || c == '-' || c == ' ') continue;
        if (c == '0') c = 'o';
        if (c == '1') c = 'i';
        if (c == '3') c = 'e';
        if (c == '4') c = 'a';
        if (c == '5') c = 's';
        out += c;
    }
    return out;
}

TEST(PlayerNames, TheReservedPartsAreTwentyFourPlainLowerCaseWords) {
    const Json& file = data_file("player_names.json");
    ASSERT_TRUE(file.is_object()) << "data/player_names.json is missing or no JSON object";
    const auto it = file.find("blocked_name_parts");
    ASSERT_NE(it, file.end());
    ASSERT_TRUE(it->is_array());
    ASSERT_EQ(it->size(), 24u);
    const char* const named[] = {"admin", "administrator", "moderator", "support", "orvel", "orvellin"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ((*it)[i], named[i]) << "entry " << i;
    std::set<std::string> seen;
    for (const Json& e : *it) {
        ASSERT_TRUE(e.is_string());
        const std::string s = e.get<std::string>();
        EXPECT_FALSE(s.empty());
        EXPECT_TRUE(seen.insert(s).second) << s << " twice";
        for (char c : s) EXPECT_TRUE(c >= 'a' && c <= 'z') << s << ": only the letters a-z";
        EXPECT_EQ(folded(s), s) << s << " is not its own fold, so it could never match";
    }
}

}  // namespace
}  // namespace qv::datatest
