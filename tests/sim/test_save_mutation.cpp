// Mutated save images: truncated texts, keys removed, values retyped,
// numbers out of range and huge lists, made by a seeded generator. A load
// never crashes and never half-loads: it refuses (the target keeps its exact
// state) or it repairs (the loaded game is sound and saves and loads again
// to the same state).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "save_support.h"
#include "sim/balance_paths.h"
#include "sim/rng.h"

namespace {

using save_test::Game;
using save_test::StateJson;

struct Node {
    StateJson::json_pointer at;
    bool container = false;
};

void collect(const StateJson& v, const StateJson::json_pointer& at, std::vector<Node>& out) {
    out.push_back({at, v.is_structured()});
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) collect(it.value(), at / it.key(), out);
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i) collect(v[i], at / i, out);
    }
}

StateJson odd_value(qv::sim::Rng& rng) {
    const double inf = std::numeric_limits<double>::infinity();
    static const std::vector<StateJson> values = {
        "x", "", 7, -1, 0, 0.5, -0.0, 1e300, -1e300, 9e15, 4e15, 4000000000000001, 9223372036854775807,
        18446744073709551615ULL, std::numeric_limits<double>::quiet_NaN(), inf, -inf, true, false, nullptr,
        StateJson::array(), StateJson::object(), StateJson::array({1, "a"}), StateJson{{"hero_id", 3}}, "12",
        "007", std::string(300, 'z')};
    return values[rng.pick(static_cast<uint32_t>(values.size()))];
}

// One mutation of the image; the text form only for the truncation.
StateJson mutate(const StateJson& image, qv::sim::Rng& rng, bool& as_text, std::string& text) {
    StateJson m = image;
    std::vector<Node> nodes;
    collect(m, StateJson::json_pointer(), nodes);
    const Node& n = nodes[1 + rng.pick(static_cast<uint32_t>(nodes.size() - 1))];
    as_text = false;
    switch (rng.pick(5)) {
        case 0: {  // truncated file
            const std::string full = qv::sim::write_json_full_precision(image);
            text = full.substr(0, rng.pick(static_cast<uint32_t>(full.size())));
            as_text = true;
            break;
        }
        case 1: {  // a key or element removed
            StateJson& parent = m[n.at.parent_pointer()];
            if (parent.is_object()) {
                parent.erase(n.at.back());
            } else if (parent.is_array() && !parent.empty()) {
                parent.erase(parent.begin() + static_cast<std::ptrdiff_t>(rng.pick(static_cast<uint32_t>(parent.size()))));
            }
            break;
        }
        case 2:  // retyped
        case 3:  // out of range (numbers mostly)
            m[n.at] = odd_value(rng);
            break;
        default: {  // a huge list where a list or record stood
            StateJson& target = n.container ? m[n.at] : m[n.at.parent_pointer()];
            const StateJson item = target.empty() ? StateJson(1) : *target.begin();
            StateJson big = StateJson::array();
            for (int i = 0; i < 20000; ++i) big.push_back(item);
            target = std::move(big);
            break;
        }
    }
    return m;
}

void expect_sound(const qv::sim::SimCore& core, const std::string& what) {
    ASSERT_FALSE(core.party.empty()) << what;
    EXPECT_LE(core.party.size(), static_cast<std::size_t>(core.d.bi(qv::sim::bal::PARTY_MAX_SIZE))) << what;
    std::set<std::string> ids;
    for (const auto& h : core.party) EXPECT_TRUE(ids.insert(h.hero_id).second) << what;
    std::set<std::string> uids;
    for (const auto& p : core.loot) EXPECT_TRUE(uids.insert(p.uid).second) << what;
    EXPECT_GE(core.gold, 0) << what;
    EXPECT_TRUE(std::isfinite(core.playtime)) << what;
}

TEST(SaveMutation, EveryMutatedImageIsRefusedWholeOrRepaired) {
#ifdef NDEBUG
    const int runs = 600;
#else
    const int runs = 120;
#endif
    Game src;
    save_test::play(*src.core, 9001, 900.0);
    const StateJson base = src.core->to_save();
    StateJson plain = base;
    plain.erase("replay_checkpoint");

    Game target;
    save_test::play(*target.core, 17, 120.0);
    const std::string target_hash = save_test::hash(*target.core);
    const StateJson target_checkpoint = target.core->checkpoint();
    qv::sim::Rng rng;
    rng.seed(20260101);
    int refused = 0;
    int loaded = 0;
    for (int i = 0; i < runs; ++i) {
        bool as_text = false;
        std::string text;
        StateJson m = mutate(i % 2 == 0 ? base : plain, rng, as_text, text);
        if (as_text) {
            auto parsed = qv::sim::sim_json::parse(text);
            if (!parsed) {
                ++refused;
                continue;
            }
            m = *parsed;
        }
        const std::string what = "mutation " + std::to_string(i);
        if (!target.core->from_save(m)) {
            ++refused;
            ASSERT_EQ(save_test::hash(*target.core), target_hash) << what << " half-loaded";
            continue;
        }
        ++loaded;
        expect_sound(*target.core, what);
        // What a repair produced saves and loads again to the same state.
        Game again;
        ASSERT_TRUE(again.core->from_save(save_test::through_text(target.core->to_save()))) << what;
        EXPECT_EQ(save_test::hash(*again.core), save_test::hash(*target.core))
            << what << "\n" << save_test::state_diff(*target.core, *again.core);
        again.core->fast_forward(2.0);
        // Back to the known state for the next mutation.
        ASSERT_TRUE(target.core->restore_checkpoint(target_checkpoint));
        ASSERT_EQ(save_test::hash(*target.core), target_hash);
    }
    EXPECT_GT(refused, runs / 10);
    EXPECT_GT(loaded, runs / 10);
}

}  // namespace
