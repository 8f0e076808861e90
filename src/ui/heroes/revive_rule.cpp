/*
 * Keeps the shown price as a dynamic property on the button itself, which press reads back and
 * compares with the live cost.
 */
#include "ui/heroes/revive_rule.h"

#include <QPushButton>
#include <QVariant>

#include "view/sim_port.h"

namespace qv::ui {

void ReviveRule::carry_price(QPushButton* button, int64_t price) {
    if (button) button->setProperty(PRICE, qlonglong(price));
}

ReviveRule::Outcome ReviveRule::press(view::SimPort& sim, int64_t party_slot, const QPushButton* button) {
    const QVariant shown = button ? button->property(PRICE) : QVariant();
    // A property that was never set reads as an invalid QVariant, which skips the comparison.
    if (shown.isValid() && shown.toLongLong() != sim.economy().next_revive_cost) return Outcome::PriceChanged;
    sim.revive_hero(party_slot);
    return Outcome::Sent;
}

}  // namespace qv::ui
