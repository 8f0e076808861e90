// The one revive rule of the clan window and Home: a press pays only the
// price its button carries.
#include <gtest/gtest.h>

#include <QPushButton>

#include "../../view/fake_sim_port.h"
#include "ui/heroes/revive_rule.h"

using namespace qv;
using namespace qv::ui;
using view::testing::FakeSimPort;

// A button without a price and a missing button both leave press nothing to compare, so the revive
// goes out at the current price. A carried 250 against a current 100 is held back just like a
// rise, because any difference counts.
TEST(ReviveRule, APressPaysOnlyTheCarriedPrice) {
    struct Case {
        const char* what;
        bool with_button;
        int64_t carried;  // -1: no price carried
        int64_t now;
        ReviveRule::Outcome want;
    };
    const std::vector<Case> cases = {
        {"same price", true, 250, 250, ReviveRule::Outcome::Sent},
        {"price rose", true, 250, 400, ReviveRule::Outcome::PriceChanged},
        {"price fell", true, 250, 100, ReviveRule::Outcome::PriceChanged},
        {"no price carried", true, -1, 400, ReviveRule::Outcome::Sent},
        {"no button", false, -1, 400, ReviveRule::Outcome::Sent},
    };
    for (const Case& c : cases) {
        FakeSimPort port;
        port.economy_rec.next_revive_cost = c.now;
        QPushButton button;
        // The -1 rows skip this call, so their button has no price at all, which is not the same
        // as carrying 0.
        if (c.carried >= 0) ReviveRule::carry_price(&button, c.carried);
        EXPECT_EQ(ReviveRule::press(port, 2, c.with_button ? &button : nullptr), c.want) << c.what;
        const bool sent = c.want == ReviveRule::Outcome::Sent;
        // The 2 is the party index given to press; a held-back press must also leave the port's
        // record empty.
        EXPECT_EQ(port.revive_calls, sent ? std::vector<int64_t>{2} : std::vector<int64_t>{}) << c.what;
    }
    QPushButton b;
    ReviveRule::carry_price(&b, 77);
    EXPECT_EQ(b.property(ReviveRule::PRICE).toLongLong(), 77);
}
