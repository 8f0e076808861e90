// The clan window's hero cards: building them, their states, the card
// action (recruit or deploy) and the revive.
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/heroes/hero_windows.h"
#include "ui/frame/lock_mark.h"
#include "ui/frame/menu_style.h"
#include "ui/heroes/roster_window.h"
#include "ui/heroes/revive_rule.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

// A card part that selects its hero on a left press (and, for the
// portrait, shows it in colour while the pointer is over it).
template <class Base>
class Pressable : public Base {
public:
    // Both callbacks may stay empty: without on_press a left press goes to the base class, and
    // without on_hover the pointer changes nothing.
    std::function<void()> on_press;
    std::function<void(bool inside)> on_hover;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && on_press) {
            on_press();
            // Accepting and returning before the base handler keeps the press from travelling to
            // the parent widget; otherwise a press on the portrait could run the card's on_press
            // as well.
            event->accept();
            return;
        }
        Base::mousePressEvent(event);
    }
    void enterEvent(QEnterEvent* event) override {
        if (on_hover) on_hover(true);
        Base::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        if (on_hover) on_hover(false);
        Base::leaveEvent(event);
    }
};

// Built on the first call and then kept, because set_card_state asks for a box for each card on
// every refresh.
const StyleBox& party_skin() {
    static const StyleBox b = MenuStyle::original_box(RosterWindow::PARTY_CARD);
    return b;
}
const StyleBox& other_skin() {
    static const StyleBox b = MenuStyle::original_box(RosterWindow::SLOT_NORMAL);
    return b;
}

QString plain(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Throws the old cards away and builds one per roster entry, in roster order. A card gets only its
// fixed parts here; the action text, the revive price and the gate row come from set_card_state,
// which _auffrischen runs afterwards. The handlers capture the hero id and not a Karte, because
// the map is cleared on the next rebuild and a reference into it would dangle.
void RosterWindow::_bauen() {
    for (auto& [id, k] : _karten)
        if (k.wurzel) {
            // Deleting the root widget takes the card's labels and buttons with it, since they are
            // its Qt children.
            _card_grid->removeWidget(k.wurzel);
            delete k.wurzel.data();
        }
    _karten.clear();
    for (const sim::RosterEntry& e : sim_.roster()) {
        const std::string id = e.hero_id;
        Karte k;
        k.id = id;
        auto* card = new Pressable<SkinPanel>;
        card->setObjectName(plain("HeroCard_" + id));
        card->setMinimumSize(KARTE);
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        card->setToolTip(qv::ui::tr(e.flavour));
        card->on_press = [this, id] { _auswahl_zeigen(id); };
        auto* col = new QVBoxLayout(card);
        col->setContentsMargins(8, 8, 8, 8);
        col->setSpacing(4);

        auto* bild = new Pressable<PictureLabel>;
        bild->setObjectName(plain("HeroPortrait_" + id));
        bild->setMinimumSize(BILD, BILD);
        // The press colours the portrait even for a locked hero; the grey returns when the pointer
        // leaves.
        bild->on_press = [this, id] {
            if (auto it = _karten.find(id); it != _karten.end()) _portrait_grau(it->second, false);
            _auswahl_zeigen(id);
        };
        // Entering shows the portrait in colour, leaving goes back to what `locked` says at that
        // moment, so an unlocked hero stays in colour either way.
        bild->on_hover = [this, id](bool inside) {
            if (auto it = _karten.find(id); it != _karten.end())
                _portrait_grau(it->second, inside ? false : it->second.locked);
        };
        k.bild = bild;
        col->addWidget(bild, 1);
        k.name = _text(qv::ui::tr(e.name), C_GOLD, 18);
        col->addWidget(k.name);
        k.class_label = _text(Texts::qtr_fill("Class: %s", {_klassenname(e.class_id).toStdString()}), C_DIM, 14);
        col->addWidget(k.class_label);
        k.favour_label = _text(Texts::qtr_fill("Favours: %s", {_gebaeudename(e.favours).toStdString()}), C_DIM, 14);
        col->addWidget(k.favour_label);
        k.cost_label = _text(Texts::qtr_fill("Cost: %s gold", {_kurz(e.unlock_cost).toStdString()}), C_GOLD, 14);
        k.cost_label->setObjectName("HeroCost");
        col->addWidget(k.cost_label);

        auto* party_row = new QHBoxLayout;
        party_row->setSpacing(4);
        auto* details = new QLabel;
        details->setFont(MenuStyle::font(14));
        MenuStyle::set_text_colour(details, QColor(C_TEXT));
        details->setTextFormat(Qt::PlainText);
        details->setMinimumHeight(54);
        details->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        details->setObjectName("HeroDetails");
        k.party_details = details;
        party_row->addWidget(details, 1);
        auto* revive = new QPushButton;
        revive->setObjectName(plain("RosterRevive_" + id));
        revive->setMinimumWidth(112);
        revive->setFont(MenuStyle::font(12));
        // Stays hidden until _update_revive_button finds the hero out and puts a price on the
        // button.
        revive->hide();
        connect(revive, &QPushButton::clicked, this, [this, id] { _revive_hero(id); });
        k.revive = revive;
        party_row->addWidget(revive);
        col->addLayout(party_row);

        // The lock mark and its short reason. This row and the details label share the card:
        // set_card_state shows one or the other, never both.
        auto* gate = new QWidget;
        gate->setObjectName("GateRow");
        gate->setMinimumHeight(42);
        auto* gr = new QHBoxLayout(gate);
        gr->setContentsMargins(0, 0, 0, 0);
        gr->setSpacing(6);
        auto* lock = new LockMark;
        lock->setFixedSize(20, 24);
        gr->addWidget(lock, 0, Qt::AlignVCenter);
        auto* gate_label = new QLabel;
        gate_label->setFont(MenuStyle::font(14));
        MenuStyle::set_text_colour(gate_label, QColor("#e0a060"));
        gate_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        gate_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        gr->addWidget(gate_label, 1);
        gate->hide();
        k.gate_row = gate;
        k.gate_label = gate_label;
        col->addWidget(gate);

        // Created without a text, because the wording and the enabled state depend on the hero's
        // situation, which set_card_state works out.
        auto* action = _knopf("");
        action->setObjectName(plain("HeroAction_" + id));
        action->setProperty(MenuStyle::KARTE, plain(id));
        connect(action, &QPushButton::clicked, this, [this, id] { _waehlen(id); });
        k.knopf = action;
        col->addWidget(action);
        auto* inspect = _knopf(qv::ui::tr("Inspect"));
        inspect->setObjectName(plain("HeroInspect_" + id));
        inspect->setProperty("roster_tr_key", "Inspect");
        connect(inspect, &QPushButton::clicked, this, [this, id] { _auswahl_zeigen(id); });
        col->addWidget(inspect);

        k.wurzel = card;
        k.locked = !e.unlocked;
        // Stored before the portrait is set, and the stored copy is the one passed on:
        // _portrait_grau writes `material` into the Karte it gets, and that has to be the one in
        // the map.
        _karten[id] = k;
        _portrait_grau(_karten[id], k.locked);
        _card_grid->addWidget(card);
    }
    arrange_cards();
}

// Notes the grey strength first, so it is kept even when there is no picture to change, then swaps
// the image for the grey or the coloured look of the same hero.
void RosterWindow::_portrait_grau(Karte& karte, bool grau) {
    karte.material = grau ? LOCKED_GREY : 0.0;
    if (!karte.bild || !karte.wurzel) return;
    karte.bild->set_image(portrait_look(karte.id, grau));
}

// Brings one card in line with the given snapshots. The cases are tried in this order: in the
// party, unlocked on the bench, locked with an open gate (recruitable), locked by its gate. The
// widgets must exist, so the card has to come from _bauen; _auffrischen checks its root before
// calling.
void RosterWindow::set_card_state(Karte& k, const sim::RosterEntry& e, const sim::EconomySnapshot& eco,
                                  const std::vector<sim::PartySnapshot>& party) {
    const QSignalBlocker block(k.knopf);
    // Hidden first, so that a hero who left the party loses the button; the last line shows it
    // again for a party member who is still out.
    k.revive->hide();
    k.locked = !e.unlocked;
    _portrait_grau(k, k.locked);
    k.wurzel->set_box(e.in_party ? party_skin() : other_skin());
    // Texts that follow the language.
    k.name->setText(qv::ui::tr(e.name));
    k.class_label->setText(Texts::qtr_fill("Class: %s", {_klassenname(e.class_id).toStdString()}));
    k.favour_label->setText(Texts::qtr_fill("Favours: %s", {_gebaeudename(e.favours).toStdString()}));
    k.cost_label->setText(Texts::qtr_fill("Cost: %s gold", {_kurz(e.unlock_cost).toStdString()}));
    // Rounds to the nearest whole number, halves away from zero: 99.5 health is passed on as 100.
    const auto r = [](double v) { return int64_t(std::llround(v)); };
    bool gate_shown = false;
    if (e.in_party) {
        k.knopf->setText(qv::ui::tr("In the party"));
        k.knopf->setEnabled(false);
        k.knopf->setToolTip(qv::ui::tr("Already fighting in your party."));
        // Level, health and damage are read from the party snapshot, matched by hero id and not by
        // position.
        const auto m = std::find_if(party.begin(), party.end(), [&](const auto& p) { return p.hero_id == e.hero_id; });
        if (m != party.end()) {
            k.party_details->setText(Texts::qtr_fill("Level: %d", {m->level}) + "\n" +
                                     Texts::qtr_fill("Health: %s / %s", {_kurz(r(m->hp)).toStdString(),
                                                                          _kurz(r(m->hp_max)).toStdString()}) +
                                     "\n" + Texts::qtr_fill("Damage: %s", {_kurz(r(m->damage)).toStdString()}));
        }
    } else if (e.unlocked) {
        k.knopf->setText(qv::ui::tr("To the front"));
        k.knopf->setEnabled(true);
        k.knopf->setToolTip(QString());
        k.party_details->setText(Texts::qtr_fill("Level: %d · Cards: %d · Reserve", {e.level, e.cards}));
    } else if (e.gate.ok) {
        const std::string cost = _kurz(e.unlock_cost).toStdString();
        k.knopf->setText(Texts::qtr_fill("Recruit new fighter — %s gold", {cost}));
        // Having exactly the price is enough. With a cost of 500, 500 gold enables the button,
        // while 420 gold leaves it disabled and the tooltip names the missing 80.
        const bool afford = eco.gold >= e.unlock_cost;
        k.knopf->setEnabled(afford);
        k.knopf->setToolTip(afford ? Texts::qtr_fill("Unlock this fighter for %s gold.", {cost})
                                   : Texts::qtr_fill("Need %s more gold.", {_kurz(e.unlock_cost - eco.gold).toStdString()}));
        k.party_details->setText(QString());
    } else {
        k.knopf->setText(qv::ui::tr("Locked"));
        k.knopf->setEnabled(false);
        k.knopf->setToolTip(gate_reason_text(e.gate));
        k.gate_label->setText(gate_card_text(e.gate));
        gate_shown = true;
    }
    k.gate_row->setVisible(gate_shown);
    k.party_details->setVisible(!gate_shown);
    if (e.in_party) _update_revive_button(k.revive, e.hero_id);
}

// The short form for the card; gate_reason_text makes the full sentence for the tooltip from the
// same two kinds. Another kind gives an empty text in both, so a new gate kind needs a case in
// each.
QString RosterWindow::gate_card_text(const sim::HeroGate& gate) {
    if (gate.kind == "league") return Texts::qtr_fill("From %s", {gate.league_name});
    if (gate.kind == "level") return Texts::qtr_fill("From level %d", {gate.level_max});
    return {};
}

QString RosterWindow::gate_reason_text(const sim::HeroGate& gate) {
    if (gate.kind == "league") return Texts::qtr_fill("Locked until you reach %s.", {gate.league_name});
    if (gate.kind == "level") return Texts::qtr_fill("Locked until a fighter reaches level %d.", {gate.level_max});
    return {};
}

// One button with two actions, chosen from a fresh roster and not from the card, which may be
// older than the game state. A locked hero is sent to unlock_hero, a benched one is swapped in,
// and one already in the party changes nothing. Gate and price are not tested here: set_card_state
// disables the button when they are not met.
void RosterWindow::_waehlen(const std::string& hero_id) {
    const std::vector<sim::RosterEntry> roster = sim_.roster();
    const auto e = std::find_if(roster.begin(), roster.end(), [&](const auto& r) { return r.hero_id == hero_id; });
    if (e == roster.end()) return;
    if (!e->unlocked) {
        sim_.unlock_hero(hero_id);
    } else if (!e->in_party) {
        const std::vector<sim::PartySnapshot> party = sim_.party();
        const std::string target = swap_target_id();
        // An empty target is the "Fill free slot" choice. The party size then serves as the index
        // of the first free slot: with members in slots 0 and 1, the new hero goes to slot 2.
        if (target.empty() && int(party.size()) < party_max()) {
            sim_.swap_party_member(int64_t(party.size()), hero_id);
        } else {
            // The target is kept as a hero id, so its position is searched in the current party.
            // If that hero has left meanwhile, no swap is sent.
            for (size_t i = 0; i < party.size(); ++i) {
                if (party[i].hero_id == target) {
                    sim_.swap_party_member(int64_t(i), hero_id);
                    break;
                }
            }
        }
    }
    _auffrischen();
}

// Shows the button only for a party member who is out, and hides it for anyone else. It takes its
// own snapshots of party and economy, so a caller needs to supply only the button and the hero id.
void RosterWindow::_update_revive_button(QPushButton* button, const std::string& hero_id) {
    if (button == nullptr) return;
    const std::vector<sim::PartySnapshot> party = sim_.party();
    const auto m = std::find_if(party.begin(), party.end(), [&](const auto& p) { return p.hero_id == hero_id; });
    if (m == party.end() || !m->is_out) {
        button->hide();
        return;
    }
    const sim::EconomySnapshot eco = sim_.economy();
    const int64_t cost = eco.next_revive_cost;
    const std::string shown = Texts::compact(cost);
    button->setText(Texts::qtr_fill("Revive · %s gold", {shown}));
    const bool afford = eco.gold >= cost;
    button->setEnabled(afford);
    button->setToolTip(afford ? qv::ui::tr("Revive this fighter") : Texts::qtr_fill("Needs %s gold", {shown}));
    // The text shows the compact form, but the button carries the exact cost, so ReviveRule
    // notices a change even where both prices would read the same.
    ReviveRule::carry_price(button, cost);
    button->show();
}

// Without `pressed`, the revive button on the hero's own card is taken as the one whose price the
// player saw. A hero who is no longer in the party is ignored.
void RosterWindow::_revive_hero(const std::string& hero_id, QPushButton* pressed) {
    const std::vector<sim::PartySnapshot> party = sim_.party();
    const auto m = std::find_if(party.begin(), party.end(), [&](const auto& p) { return p.hero_id == hero_id; });
    if (m == party.end()) return;
    // The press pays the price the button showed (ReviveRule).
    QPushButton* button = pressed;
    if (button == nullptr)
        if (const auto k = _karten.find(hero_id); k != _karten.end() && k->second.revive) button = k->second.revive;
    // On a changed price nothing was sent. The refresh puts the new cost on the button, and the
    // player has to press again to accept it.
    if (ReviveRule::press(sim_, m->slot, button) == ReviveRule::Outcome::PriceChanged) {
        _auffrischen();
        return;
    }
    // Put off to the next turn of the event loop, so the refresh runs after the click handler has
    // returned. With `this` as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { _auffrischen(); });
}

// The class data is loose JSON, so object, key and type are checked before the name is read;
// get<std::string> on another type would throw.
QString RosterWindow::_klassenname(const std::string& class_id) const {
    const sim::Json c = sim_.hero_class(class_id);
    if (c.is_object() && c.contains("name") && c["name"].is_string()) return qv::ui::tr(c["name"].get<std::string>());
    return qv::ui::tr("Unknown class");
}

QString RosterWindow::_gebaeudename(const std::string& building_id) const {
    const std::string_view name = HeroWindows::building_name(building_id);
    return qv::ui::tr(name.empty() ? std::string_view("Unknown building") : name);
}

// Joins every piece whose `held` is this hero. The bonus is a fraction, so 0.15 prints as +15%.
QString RosterWindow::_getragenes_stueck(const std::string& hero_id) const {
    QStringList parts;
    for (const sim::LootView& l : sim_.loot()) {
        if (l.held != hero_id) continue;
        QString art = QString::fromStdString(l.art);
        if (!art.isEmpty()) art[0] = art[0].toUpper();
        parts << Texts::qtr_fill("%s · %s (+%.0f%%)", {art.toStdString(), l.name, l.bonus * 100.0});
    }
    return parts.isEmpty() ? qv::ui::tr("nothing") : parts.join(", ");
}

// The text block for the details. A slot of 0 or more marks a party member, a negative one a
// reserve fighter. If the sim gives no details, an unlocked hero still gets the short reserve
// line, and a locked or unknown one an empty text.
QString RosterWindow::_details_truppeninfo(const std::string& hero_id) const {
    const std::optional<sim::PartySnapshot> d = sim_.hero_details(hero_id);
    const auto r = [](double v) { return int64_t(std::llround(v)); };
    if (d) {
        QStringList lines;
        lines << qv::ui::tr(d->slot >= 0 ? "Party details" : "Reserve details");
        lines << Texts::qtr_fill("Level: %d", {d->level});
        lines << Texts::qtr_fill("XP: %d / %d", {d->xp, d->xp_needed});
        lines << Texts::qtr_fill("Health: %s / %s", {_kurz(r(d->hp)).toStdString(), _kurz(r(d->hp_max)).toStdString()});
        lines << Texts::qtr_fill("Damage: %s", {_kurz(r(d->damage)).toStdString()});
        lines << Texts::qtr_fill("Attack interval: %.2f s", {d->attack_speed});
        // The rate is a fraction too: 0.025 prints as 2.50%.
        lines << Texts::qtr_fill("Ki / hit: %.2f%%", {d->ki_rate * 100.0});
        lines << Texts::qtr_fill("Cards: %d · Blade %d · Guard %d · Ki %d",
                                 {d->cards, d->card_blade, d->card_guard, d->card_ki});
        lines << Texts::qtr_fill("Carries: %s", {_getragenes_stueck(hero_id).toStdString()});
        lines << Texts::qtr_fill("Lives: %d / %d", {d->lives, d->lives_max});
        return lines.join("\n");
    }
    for (const sim::RosterEntry& e : sim_.roster())
        if (e.hero_id == hero_id && e.unlocked) return Texts::qtr_fill("Level: %d · Cards: %d · Reserve", {e.level, e.cards});
    return {};
}

}  // namespace qv::ui
