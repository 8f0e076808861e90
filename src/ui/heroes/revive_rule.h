// The revive of a fallen party hero as every window with a revive button
// does it: the button carries the price it shows, and a press pays only when
// that price still is the game's next revive cost. A tick may have raised it
// since the button was built (a boss kill moves the league); then the press
// sends nothing and the window rebuilds to show the new price.
#pragma once

#include <cstdint>

class QPushButton;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class ReviveRule {
public:
    // The button property holding the price it shows (whole gold).
    static constexpr const char* PRICE = "revive_preis";

    enum class Outcome {
        Sent,          // revive_hero was sent (the game may still refuse it)
        PriceChanged,  // the shown price is stale: nothing sent
    };

    // Notes the price on the button.
    static void carry_price(QPushButton* button, int64_t price);
    // The press on `button` for the party slot. A button without a carried
    // price (or none at all) pays the current price.
    static Outcome press(view::SimPort& sim, int64_t party_slot, const QPushButton* button);
};

}  // namespace qv::ui
