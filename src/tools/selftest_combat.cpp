// Combat, power and healing checks of the headless self-check. Each builds a
// private core (or, where it says so, uses the live one), sets fields
// directly, calls the rules directly and prints its lines.
#include <algorithm>
#include <cmath>

#include "sim/core_door.h"
#include "tools/check_harness.h"
#include "tools/selftest.h"
#include "tools/tool_text.h"

namespace qv::tools {

using sim::SimCore;

namespace {

// Damage is measured as a difference of hit points, and at this size a double still resolves about
// 0.0001, so the subtraction stays precise enough for the ratios tested below.
constexpr double BIG_HP = 1'000'000'000'000.0;

// The foe slot of the target lookup: the index it gives mapped to the slot
// of that foe, -99 when nobody stands.
int64_t target_slot(SimCore& core) {
    // The lookup gives a position in foes, which shifts when a foe is removed. The slot is what
    // set_focus() takes and what the checks compare, so the index is range-checked and translated
    // here.
    const int64_t i = core._focus_or_first();
    if (i < 0 || i >= static_cast<int64_t>(core.foes.size())) return -99;
    return core.foes[static_cast<std::size_t>(i)].slot;
}

// Kills a copy of the foe: the copy is appended and its index killed, so
// the wave the foe belongs to stays as it was.
void kill_copy(SimCore& core, const sim::FoeRecord& foe) {
    // The argument may be an element of this same vector, which push_back allows even when it
    // reallocates. Afterwards the reference may dangle, so the kill goes by index and foe is not
    // touched again.
    core.foes.push_back(foe);
    core._kill_foe(static_cast<int64_t>(core.foes.size()) - 1);
}

void recruit_until(SimCore& core, std::size_t size) {
    // The gold is left on the core, so callers that test prices set their own amount afterwards.
    // The loop also ends when a recruit is refused, so callers must check the size they got.
    core.gold = 10'000'000;
    while (core.party.size() < size && core.recruit_next_hero()) {
    }
}

void set_share(SimCore& core, std::size_t i, double share) {
    sim::HeroRecord& h = core.party[i];
    // The share is of the hero's current maximum, so level, cards or gear must be set before this
    // call. Hit points are written past the core's own methods, which is why it is told about the
    // change.
    h.hp = core.hero_hp_max(h) * share;
    core.stat_inputs_changed();
}

// The result is not clamped: healing past the maximum would show as more than 1. The tiny divisor
// bound only keeps a zero maximum from dividing by zero.
double share_of(SimCore& core, std::size_t i) { return core.party[i].hp / std::max(1e-9, core.hero_hp_max(core.party[i])); }

int64_t ready_count(const SimCore& core) {
    int64_t n = 0;
    // The flag is optional; a hero that has never had it set counts as not ready.
    for (const auto& h : core.party) n += h.power_ready.value_or(false) ? 1 : 0;
    return n;
}

// Readies a hero: a full bar and one basic strike.
void ready(SimCore& core, std::size_t i) {
    // The bar must be full before the strike, because it is the strike that turns a full bar into
    // readiness. That basic strike may also hurt a foe, so damage checks note hit points after it.
    core.party[i].ki = 1.0;
    core.stat_inputs_changed();
    core._hero_strike(static_cast<int64_t>(i));
}

// Only the first foe stays, with enough life never to fall.
bool lone_foe(SimCore& core) {
    // False means there is no foe to measure on, and callers must then not index foes[0].
    if (core.foes.empty()) return false;
    core.foes.resize(1);
    core.foes[0].hp = BIG_HP;
    return true;
}

// Puts the live balance record back on every path out of a check.
struct BalanceGuard {
    // Holds a reference, so the core must outlive the guard. The record is copied on construction,
    // which means the guard has to be created before the balance is changed.
    SimCore& core;
    sim::Json before;
    explicit BalanceGuard(SimCore& c) : core(c), before(c.d.balance()) {}
    ~BalanceGuard() { core.d.set_balance(before); }
};

}  // namespace

// Drives purchases, upgrades and wipes on one private core, setting the gold by hand before each
// group. No time is run, so nothing but the called rules moves the gold between a setting and its
// check.
void _check_money_invariants(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 4242);
    SimCore& k = *core;
    k.gold = 0;
    _check(c, "Geld: Kauf bei 0 Gold scheitert", !k.buy_equipment("blade"));
    _check(c, "Geld: Fehlkauf zieht kein Gold ab", k.gold == 0);
    const auto it = k.equipment.find("blade");
    // The price is that of the next level, so it is read after the refused purchase and before the
    // successful one. Equipment not yet owned counts as level 0, which makes level 1 the next.
    const int64_t next = (it == k.equipment.end() ? 0 : it->second) + 1;
    const sim::EquipmentTier& tier = k.d.tier("blade", next);
    // A missing tier becomes cost 0 and fails the line below instead of passing as a free
    // purchase.
    const int64_t cost = tier.present ? tier.cost : 0;
    _check(c, "Geld: Ausrüstungskosten sind positiv", cost > 0);
    // The surplus makes the deduction exact to test: with a cost of 120 the gold is 620 before and
    // must be 500 after.
    k.gold = cost + 500;
    _check(c, "Geld: Kauf mit Deckung gelingt", k.buy_equipment("blade"));
    _check(c, strf("Geld: Kauf zieht exakt %lld ab", static_cast<long long>(cost)), k.gold == 500);
    _check(c, "Geld: Gold bleibt >= 0 nach Kauf", k.gold >= 0);
    k.gold = 0;
    _check(c, "Geld: Dojo-Ausbau bei 0 Gold scheitert", !k.upgrade_dojo("schmiede"));
    _check(c, "Geld: Fehl-Ausbau zieht kein Gold ab", k.gold == 0);
    bool wipe_ok = true;
    // The small amounts matter as much as the large ones, since a loss that is rounded or has a
    // fixed part would first go below zero at 3, 1 or 0.
    for (const int64_t g : {1000, 100, 3, 1, 0}) {
        k.gold = g;
        k._wipe();
        wipe_ok = wipe_ok && k.gold >= 0;
    }
    _check(c, "Geld: Wipe hält Gold immer >= 0", wipe_ok);
    k.gold = 5000;
    bool never_negative = true;
    // The results of the purchases are ignored on purpose: once 5000 gold no longer covers the
    // next price they are expected to fail, and only the sign of the gold counts. The loop stops
    // at the first negative value.
    for (int i = 0; i < 400 && never_negative; ++i) {
        k.buy_equipment("blade");
        k.upgrade_dojo("schmiede");
        never_negative = k.gold >= 0;
    }
    _check(c, "Geld: Dauerkauf treibt Gold nie unter 0", never_negative);
}

// Follows a power attack from readiness to release, by hand and by timeout, then compares the
// damage of both ways. The parts use separate private cores so that bars, timers and counters of
// one do not leak into the next.
void _check_power_release(SelftestRun& run) {
    ToolContext& c = run.c;
    const double auto_seconds = c.sim.core().d.b("power/auto_release_seconds", 4.0);
    const double f = c.sim.core().d.b("power/auto_release_factor", 0.7);
    {
        auto a = private_core(c.sim, 4243);
        // Taken before ready(), so a power attack fired by the readying strike itself would show
        // up in the counter.
        const int64_t before = a->power_attacks;
        ready(*a, 0);
        _check(c, "Ki: voller Balken stellt bereit", a->party[0].power_ready.value_or(false));
        _check(c, "Ki: Bereitstellen feuert noch nicht", a->power_attacks == before);
        const bool released = a->release_power(0);
        _check(c, "Ki: Hand-Auslösung feuert", released && a->power_attacks == before + 1);
        _check(c, "Ki: Auslösen leert den Balken", std::abs(a->party[0].ki) < 1e-9);
        _check(c, "Ki: Auslösen räumt die Bereitschaft", !a->party[0].power_ready.value_or(false));
        // Relies on the release above having just emptied the bar; with readiness left over, a
        // second release would succeed.
        _check(c, "Ki: Auslösen ohne Bereitschaft scheitert", !a->release_power(0));
    }
    {
        auto b = private_core(c.sim, 4244);
        const int64_t before = b->power_attacks;
        ready(*b, 0);
        // One second past the deadline: with 4 s set, the core runs 5 s without any release by
        // hand.
        b->fast_forward(auto_seconds + 1.0);
        _check(c, "Ki: Auto-Auslösung feuert von selbst (Idle bleibt lebendig)", b->power_attacks > before);
    }
    _check_power_ganze_truppe(run);
    {
        auto k = private_core(c.sim, 99);
        bool ok = lone_foe(*k);
        double d_full = 0.0, d_red = 0.0;
        if (ok) {
            // The strike is called directly with factor 1 and then with the reduced factor, and
            // the hit points are noted anew in between. For a full hit of 1000 and a factor of 0.7
            // the second must lie between 690 and 710.
            double hp = k->foes[0].hp;
            k->_power_strike(0, 1.0);
            d_full = hp - k->foes[0].hp;
            hp = k->foes[0].hp;
            k->_power_strike(0, f);
            d_red = hp - k->foes[0].hp;
        }
        _check(c, strf("Ki: Auto-Abschlag greift (%.2f×)", f),
               ok && d_full > 0.0 && std::abs(d_red - f * d_full) < 0.01 * d_full);
    }
    // Three runs from the same starting number: 0 releases by hand, 1 lets the timeout release, 2
    // runs the same time with an empty bar. The third shows what the other strikes do in that time
    // and is subtracted from the second.
    double damage[3] = {0.0, 0.0, 0.0};
    for (int way = 0; way < 3; ++way) {
        auto k = private_core(c.sim, 4246);
        // A run without a foe leaves its entry at 0. If that is the hand run, the check that both
        // ways deal damage fails and no ratio is formed.
        if (!lone_foe(*k)) continue;
        k->foes[0].x = k->d.b("field/foe_start", 96.0);
        k->foes[0].ranged = false;
        k->party[0].ki = way < 2 ? 1.0 : 0.0;
        k->stat_inputs_changed();
        k->_hero_strike(0);
        // Noted after the basic strike, so only the damage that follows is counted for any of the
        // three ways.
        const double noted = k->foes.empty() ? 0.0 : k->foes[0].hp;
        if (way == 0)
            k->release_power(0);
        else
            k->fast_forward(auto_seconds + 1.0);
        damage[way] = k->foes.empty() ? 0.0 : noted - k->foes[0].hp;
    }
    const double s_hand = damage[0];
    // If the timed run deals 9000 and the run with an empty bar 2000, the release itself did 7000.
    // Against 10000 by hand that is a ratio of 0.7, which is what the factor asks for.
    const double s_auto = damage[1] - damage[2];
    const bool both = s_hand > 0.0 && s_auto > 0.0;
    _check(c, strf("Ki: beide Wege richten überhaupt Schaden an (%.0f / %.0f)", s_hand, s_auto), both);
    // Guards the division and keeps a second failure line from following when one of the ways
    // dealt no damage.
    if (both)
        _check(c, strf("Ki: der AUTOMATISCHE Weg trägt den Abschlag (%.3f× statt 1,000×)", s_auto / s_hand),
               std::abs(s_auto / s_hand - f) < 0.02);
}

// Also called from within _check_power_release(), so its lines appear among those. It fills the
// party, readies each hero, lets the deadline pass and expects nobody to be left ready.
void _check_power_ganze_truppe(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 20260820);
    SimCore& k = *core;
    const int64_t max_size = k.d.bi("party/max_size", 4);
    recruit_until(k, static_cast<std::size_t>(max_size));
    const int64_t size = static_cast<int64_t>(k.party.size());
    _check(c, strf("Ki: volle Truppe für den Test (%lld von %lld)", static_cast<long long>(size), static_cast<long long>(max_size)),
           size == max_size);
    if (size < 2) return;
    const int64_t before = k.power_attacks;
    std::vector<std::string> not_ready;
    // All heroes are readied first and examined in a second loop, so a later hero's strike that
    // took the readiness from an earlier one would be noticed.
    for (std::size_t i = 0; i < k.party.size(); ++i) ready(k, i);
    for (std::size_t i = 0; i < k.party.size(); ++i)
        if (!k.party[i].power_ready.value_or(false)) not_ready.push_back(std::to_string(i));
    _check(c, strf("Ki: ALLE %lld Helden stellen bereit", static_cast<long long>(size)) + offenders("nicht bereit", not_ready),
           not_ready.empty());
    k.fast_forward(k.d.b("power/auto_release_seconds", 4.0) + 1.0);
    std::vector<std::string> hanging;
    for (std::size_t i = 0; i < k.party.size(); ++i)
        if (k.party[i].power_ready.value_or(false))
            hanging.push_back(strf("%d (%s)", static_cast<int>(i), k.party[i].name.empty() ? "?" : k.party[i].name.c_str()));
    _check(c, "Ki: nach der Frist steht KEINER mehr bereit" + offenders("hängen", hanging), hanging.empty());
    // Only the lower bound is required: four heroes need at least four attacks, and a hero
    // releasing a second time within the span is no failure.
    const int64_t rise = k.power_attacks - before;
    _check(c, strf("Ki: die Auto-Auslösung zählt %lld Angriffe für %lld Helden", static_cast<long long>(rise),
                   static_cast<long long>(size)),
           rise >= size);
}

void _check_level_cards(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 4245);
    SimCore& k = *core;
    const int64_t every = k.d.bi("power/card_every", 5);
    // Puts hero 0 at a level with exactly the experience that level needs, then kills a foe copy
    // so that the gain triggers the level-up. The level is set first because xp_needed() is asked
    // for the changed hero. The original foe stays and serves the next call.
    const auto level_up_from = [&k](int64_t level) {
        if (k.foes.empty()) return;
        sim::HeroRecord& h = k.party[0];
        h.level = level;
        k.stat_inputs_changed();
        h.xp = k.xp_needed(h);
        kill_copy(k, k.foes[0]);
    };
    const auto cards = [&k] { return k.party.empty() ? 0 : k.party[0].cards.value_or(0); };
    if (k.party.empty() || k.foes.empty()) {
        _check(c, "Karte: Held und Gegner für den Test", false);
        return;
    }
    // With a card every 5 levels the hero goes from 4 to 5 here, and the later calls go from 9 to
    // 10 and from 14 to 15. Each call jumps straight to the level before a card.
    level_up_from(every - 1);
    _check(c, strf("Karte: kommt bei Stufe %lld", static_cast<long long>(every)), cards() >= 1);
    const int64_t before = cards();
    level_up_from(2 * every - 1);
    const int64_t after = cards();
    _check(c, strf("Karte: ein Aufstieg gibt genau eine dazu (%lld → %lld)", static_cast<long long>(before),
                   static_cast<long long>(after)),
           after == before + 1);
    level_up_from(3 * every - 1);
    _check(c, strf("Karte: die alte verfällt dabei nicht (%lld)", static_cast<long long>(cards())), cards() == before + 2);
    // Both baselines are taken after the last level-up, so a rise measured below comes from the
    // card and not from the level.
    const double dmg = k.hero_damage(k.party[0]);
    const double hp_max = k.hero_hp_max(k.party[0]);
    // Exactly three cards for the three choices that follow; the fourth attempt must then fail for
    // want of a card. Inserting another take_card() in between would upset that count.
    k.party[0].cards = 3;
    k.stat_inputs_changed();
    _check(c, "Karte: Klinge erhöht Schaden", k.take_card(0, "blade") && k.hero_damage(k.party[0]) > dmg);
    _check(c, "Karte: Schild erhöht Leben", k.take_card(0, "guard") && k.hero_hp_max(k.party[0]) > hp_max);
    _check(c, "Karte: Ki-Karte wird gezählt", k.take_card(0, "ki") && k.party[0].card_ki.value_or(0) == 1);
    _check(c, "Karte: Einlösen ohne Karte scheitert", !k.take_card(0, "blade"));
    // One card is in hand, so a refusal can only be due to the unknown kind, and the count
    // afterwards shows whether the refusal cost anything.
    k.party[0].cards = 1;
    k.stat_inputs_changed();
    _check(c, "Karte: unbekannte Art wird abgelehnt", !k.take_card(0, "unfug"));
    _check(c, "Karte: abgelehnte Art verbraucht nichts", k.party[0].cards.value_or(0) == 1);
}

void _check_focus_target(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 4246);
    SimCore& k = *core;
    int tries = 0;
    // Moves through encounters until one has two foes, because with a single foe the first and the
    // marked one would be the same. Twenty tries bound the search.
    while (k.foes.size() < 2 && tries < 20) {
        ++k.encounter_in_wave;
        k._spawn_wave();
        ++tries;
    }
    _check(c, strf("Ziel: genug Gegner für den Test (%d nach %d Wellen)", static_cast<int>(k.foes.size()), tries),
           k.foes.size() >= 2);
    if (k.foes.size() < 2 || k.party.empty()) return;
    const int64_t back = k.foes.back().slot;
    _check(c, "Ziel: ohne Markierung der vorderste", target_slot(k) == k.foes.front().slot);
    _check(c, "Ziel: Markieren wird übernommen", k.set_focus(back) == back);
    _check(c, "Ziel: markierter wird geschlagen", target_slot(k) == back);
    const double hp = k.foes.back().hp;
    k.party[0].cooldown = 0.0;
    k._hero_strike(0);
    const int64_t idx = k._foe_index_of_slot(back);
    // A negative index means the strike felled the foe, which counts as damage too; testing it
    // first keeps the index from being used.
    _check(c, "Ziel: markierter nimmt Schaden", idx < 0 || k.foes[static_cast<std::size_t>(idx)].hp < hp);
    _check(c, "Ziel: nochmal klicken hebt auf", k.set_focus(back) == -1);
    k.set_focus(back);
    // The marked foe may already have fallen to the strike above, so it is looked up again by slot
    // and killed only if it still stands.
    if (const int64_t i = k._foe_index_of_slot(back); i >= 0) k._kill_foe(i);
    // The lookup runs before focus_slot is read, so it makes no difference whether the kill or the
    // lookup clears the mark.
    const bool gone = target_slot(k) != back;
    _check(c, "Ziel: gefallenes Ziel räumt die Markierung", gone && k.focus_slot == -1);
    _check(c, "Ziel: unbekannter Gegner wird abgelehnt", k.set_focus(9999) == -1);
}

void _check_heal_choice(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 4247);
    SimCore& k = *core;
    // The price is read before anything is healed and compared later with the exact amount
    // deducted.
    const int64_t focus_cost = k.heal_focus_cost();
    _check(c, "Heilung: die gezielte ist billiger als die Welle", 0 < focus_cost && focus_cost < k.heal_wave_cost());
    recruit_until(k, 2);
    if (k.party.size() < 2) {
        _check(c, "Heilung: zwei Helden für den Test", false);
        return;
    }
    k.gold = 10000;
    // Hero 1 is made the weakest, not hero 0, so a heal that simply took the first hero would be
    // caught by the two share checks.
    set_share(k, 0, 0.8);
    set_share(k, 1, 0.2);
    _check(c, "Heilung: gezielt gelingt", k.use_heal_focus());
    _check(c, "Heilung: der schwächste ist voll", std::abs(share_of(k, 1) - 1.0) < 1e-9);
    _check(c, "Heilung: der andere bleibt unangetastet", std::abs(share_of(k, 0) - 0.8) <= 0.01);
    _check(c, strf("Heilung: sie kostet genau %lld", static_cast<long long>(focus_cost)), k.gold == 10000 - focus_cost);
    k.gold = 0;
    // Somebody is wounded again, so the refusal below is down to the missing gold. The next block
    // turns this round: gold enough, but nobody to heal.
    set_share(k, 1, 0.1);
    _check(c, "Heilung: ohne Gold scheitert sie", !k.use_heal_focus());
    k.gold = 10000;
    for (std::size_t i = 0; i < k.party.size(); ++i) set_share(k, i, 1.0);
    _check(c, "Heilung: ohne Verletzte kein Kauf", !k.use_heal_focus() && k.gold == 10000);
}

void _check_downed_not_counted(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 4248);
    SimCore& k = *core;
    // The hero as the save image writes it: the key is what a reader sees.
    const sim::StateJson image = k.to_save();
    // Stays null when the party is missing, no array or empty, and the check then fails instead of
    // indexing. It points into image, which therefore has to live as long as it is used.
    const sim::StateJson* first = image.contains("party") && image["party"].is_array() && !image["party"].empty()
                                      ? &image["party"][0]
                                      : nullptr;
    _check(c, "Gefallen: der Kern kennt `down`, nicht `is_down`",
           first != nullptr && first->contains("down") && !first->contains("is_down"));
    // Read with the party standing; it must be above zero, or the zero expected after the fall
    // would prove nothing.
    const double before = k._wave_hp_floor(3);
    // Every hero has to be down, as a single one standing could still hold the floor above zero.
    // The marching check at the end uses this same state.
    for (auto& h : k.party) h.down = 5.0;
    k.stat_inputs_changed();
    const double after = k._wave_hp_floor(3);
    _check(c, strf("Gefallen: liegende Truppe hebt die Gegner-Untergrenze nicht (%.0f → %.0f)", before, after),
           before > 0.0 && after == 0.0);
    _check(c, "Gefallen: eine liegende Truppe marschiert nicht", !k.marching());
}

void _check_opening_march(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 4249);
    SimCore& k = *core;
    if (k.party.empty()) {
        _check(c, "Anmarsch: Truppe für den Test", false);
        return;
    }
    // With the defaults hero 0 must start at 4, be past 14 but no further than 60.01 after three
    // seconds, and not fall back by more than 0.01 in the twenty seconds after that.
    const double start = k.d.b("field/hero_start", 4.0);
    const double anchor = k.d.b("field/hero_anchor", 60.0);
    const double x0 = k.party[0].x;
    _check(c, strf("Anmarsch: Truppe startet links (%.0f)", x0), std::abs(x0 - start) <= 0.01);
    k.fast_forward(3.0);
    const double x1 = k.party.empty() ? 0.0 : k.party[0].x;
    _check(c, strf("Anmarsch: nach 3 s am Anker (%.1f von %.0f)", x1, anchor), x1 > start + 10.0 && x1 <= anchor + 0.01);
    k.fast_forward(20.0);
    const double x2 = k.party.empty() ? 0.0 : k.party[0].x;
    _check(c, strf("Anmarsch: bleibt danach rechts stehen (%.1f)", x2), x2 >= x1 - 0.01);
}

void _check_reinforcements(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 6);
    SimCore& k = *core;
    k.wave = 3;
    k._spawn_wave();
    // Searches for a wave that has at least two foes and reinforcements planned. The limit on the
    // encounter number ends the search if none turns up, and the count check below then decides.
    while ((k.foes.size() < 2 || !k._reinforcements_planned) && k.encounter_in_wave < 60) {
        ++k.encounter_in_wave;
        k._spawn_wave();
    }
    // Computed once, before the first trimming: a wave of 4 foes and a share of 0.5 give 2. The
    // lambda holds a copy, so both rounds trim to the same number.
    const double threshold = static_cast<double>(k._wave_initial_foes) * k.d.b("reinforcements/schwelle", 0.5);
    const auto trim_and_tick = [&k, threshold] {
        while (!k.foes.empty() && static_cast<double>(k.foes.size()) > threshold) k.foes.pop_back();
        // The long cooldown keeps the heroes from striking in the three short ticks, so a kill of
        // theirs cannot hide an arrival in the count.
        for (auto& h : k.party) h.cooldown = 99.0;
        const int before = static_cast<int>(k.foes.size());
        for (int i = 0; i < 3; ++i) k.tick(0.01);
        return std::pair<int, int>{before, static_cast<int>(k.foes.size())};
    };
    const auto [b1, a1] = trim_and_tick();
    _check(c, strf("Verstaerkung: Gegnerzahl steigt wieder (%d -> %d)", b1, a1), a1 > b1);
    // The second round trims the same wave below the threshold again. The count must now stay
    // where it is, as the reinforcements were used up in the first round.
    const auto [b2, a2] = trim_and_tick();
    _check(c, strf("Verstaerkung: nur einmal je Welle (%d -> %d)", b2, a2), a2 == b2);
}

// Uses the live core: first it checks the threat formula for several attack rates, then it builds
// two bosses under a changed balance. Guards restore balance and wave before the boss results are
// judged.
void _check_boss_threat(SelftestRun& run) {
    ToolContext& c = run.c;
    SimCore& live = sim::CoreDoor::live(c.sim);
    const double hold = live.d.b("combat/boss_hold_seconds", 18.0);
    const double threat = live.d.b("combat/boss_threat", 0.85);
    double party_hp = 0.0;
    for (const auto& h : c.sim.party()) party_hp += h.hp_max;
    const double target = party_hp * threat;
    double worst = 0.0;
    for (const double cd : {0.4, 0.65, 1.0, 1.2, 2.0}) {
        const double per_hit = live._boss_threat(cd).damage;
        // Strikes within the hold time: 18 s at a cooldown of 2 s are 9, at 1.2 s they are 15.
        // Damage per hit times strikes must give the same target for each rate. The minimum of 1
        // covers a cooldown longer than the hold time.
        const double hits = std::max(1.0, hold / cd);
        worst = std::max(worst, std::abs(per_hit * hits - target) / std::max(1.0, target));
    }
    _check(c, strf("Bossbedrohung ist taktunabhängig (max %.2f%% Abweichung)", worst * 100.0), worst < 0.01);
    const double boss_cd = live.foe_cooldown(true);
    const double foe_cd = live.foe_cooldown(false);
    _check(c, strf("Bosstakt kommt aus den Daten (%.2f s, Wache %.2f s)", boss_cd, foe_cd),
           boss_cd == live.d.b("combat/boss_attack_cooldown", 0.65) &&
               foe_cd == live.d.b("combat/foe_attack_cooldown", 1.2) && boss_cd != foe_cd);

    // Declared outside the block because they are judged after it, when the guards have already
    // put the live core back.
    double first_damage = 0.0, second_damage = 0.0;
    bool boss_found = true;
    {
        // The old wave and the old balance come back on every path out.
        struct WaveGuard {
            SimCore& k;
            int64_t wave;
            ~WaveGuard() {
                // The number must be set before the spawn, which builds the foes for the current
                // wave. The foes that stood before are not brought back; a new set for the old
                // wave replaces them.
                k.wave = wave;
                k._spawn_wave();
                k.stat_inputs_changed();
            }
        } wave_guard{live, live.wave};
        // Declared after the wave guard and so destroyed before it: the old balance is back by the
        // time the old wave is spawned. In the other order those foes would be built with the
        // changed threat.
        BalanceGuard balance_guard(live);
        sim::Json changed = live.d.balance();
        changed["combat"]["boss_threat"] = 500.0;
        live.d.set_balance(std::move(changed));
        live.wave = live.waves_per_league() + 1;
        for (int i = 0; i < 2 && boss_found; ++i) {
            live._spawn_wave();
            const std::vector<sim::FoeRecord> foes = c.sim.foes();
            // That this wave number gives a boss is tested, not assumed. The flag leaves the loop,
            // and the failure line is printed only after the guards have run.
            if (foes.empty() || !foes.front().is_boss) {
                boss_found = false;
                break;
            }
            (i == 0 ? first_damage : second_damage) = foes.front().damage;
        }
    }
    if (!boss_found) {
        _check(c, "Bosswelle liefert einen Boss", false);
        return;
    }
    // Two spawns of the same wave must give the same damage within 0.1 %; a random roll in
    // building the boss would show here.
    _check(c, strf("Bossschaden ist nicht ausgewürfelt (%.0f / %.0f)", first_damage, second_damage),
           std::abs(first_damage - second_damage) / std::max(1.0, first_damage) < 0.001);
    const double carried = first_damage * std::max(1.0, hold / boss_cd);
    _check(c, strf("Gebauter Boss trägt mindestens boss_threat ab (%.0f von %.0f)", carried, target), carried > 0.98 * target);
}

// Works on the live core: it moves the party to its anchors and spawns a wave, and both remain in
// place afterwards.
void _check_party_holds_line(SelftestRun& run) {
    ToolContext& c = run.c;
    SimCore& live = sim::CoreDoor::live(c.sim);
    if (live.party.empty()) {
        _check(c, "Truppe vorhanden für den Linientest", false);
        return;
    }
    // Each hero starts at its own anchor, so any step back after the spawn is caused by the change
    // of wave and not by a march still under way.
    for (std::size_t i = 0; i < live.party.size(); ++i) live.party[i].x = live._anchor_x(static_cast<int64_t>(i), false);
    live.stat_inputs_changed();
    const std::vector<sim::PartySnapshot> before = c.sim.party();
    live._spawn_wave();
    const std::vector<sim::PartySnapshot> after = c.sim.party();
    double back = 0.0, over = 0.0;
    const double anchor = live.d.b("field/hero_anchor", 60.0);
    for (std::size_t i = 0; i < after.size(); ++i) {
        // The largest step back over all heroes: from 60 to 52 counts as 8, while a move forward
        // leaves the value at 0. The size test covers a party that grew in between.
        if (i < before.size()) back = std::max(back, before[i].x - after[i].x);
        over = std::max(over, after[i].x - anchor);
    }
    _check(c, strf("Truppe bleibt beim Wellenwechsel stehen (Rücksprung %.1f)", back), back < 0.01);
    _check(c, strf("Truppe läuft nicht über die Haltelinie (%.1f darüber)", over), over < 0.01);
}

void _check_formation_nach_klasse(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 20260820);
    SimCore& k = *core;
    const sim::Json& bogen = k.d.hero_class("bogen");
    const sim::Json& klinge = k.d.hero_class("klinge");
    const auto ranged = [](const sim::Json& cls) {
        // The type is tested before the value is read, so a class without the entry, or with
        // something other than a boolean there, counts as melee.
        return cls.is_object() && cls.contains("ranged") && cls["ranged"].is_boolean() && cls["ranged"].get<bool>();
    };
    _check(c, "Formation: `bogen` gilt als Fernkampf, `klinge` nicht", ranged(bogen) && !ranged(klinge));
    const double setback = k.d.b("field/ranged_setback", 16.0);
    _check(c, strf("Formation: der Rueckversatz steht in balance.json (%.0f)", setback), setback > 0.0);
    // Loose records that never join the party; only the class is set, as that is what the two
    // anchors are meant to differ by.
    sim::HeroRecord melee;
    melee.class_id = "klinge";
    sim::HeroRecord far;
    far.class_id = "bogen";
    int compared = 0;
    for (int slot = 0; slot < 4; ++slot) {
        const double mx = k._anchor_x(slot, melee);
        const double rx = k._anchor_x(slot, far);
        // Smaller x is further back: with a setback of 16 a blade at 60 needs the bow at 44. The
        // difference must match in each slot, so the setback may not depend on the place in the
        // line.
        _check(c, strf("Formation: Platz %d — Bogen %.0f steht hinter Klinge %.0f (%.0f zurueck)", slot, rx, mx, mx - rx),
               std::abs((mx - rx) - setback) < 1e-6);
        ++compared;
    }
    _check(c, strf("Formation: %d Plaetze geprueft", compared), compared == 4);
}

void _check_alle_power_loesen_aus(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 4251);
    SimCore& k = *core;
    recruit_until(k, 3);
    if (k.party.size() < 3) {
        _check(c, "Power: drei Helden für den Test", false);
        return;
    }
    k.gold = 0;
    for (std::size_t i = 0; i < k.party.size(); ++i) {
        // A recruited or starting hero is put on its feet at full health first, so that lying down
        // cannot be the reason for a missing readiness.
        k.party[i].down = 0.0;
        k.party[i].hp = k.hero_hp_max(k.party[i]);
        ready(k, i);
    }
    const int64_t n = ready_count(k);
    const int64_t size = static_cast<int64_t>(k.party.size());
    _check(c, strf("Power: %lld Helden sind bereit", static_cast<long long>(n)), n == size);
    // No time runs between readying and this release, so the automatic release cannot take any of
    // the attacks counted here.
    const int64_t before = k.power_attacks;
    const int64_t released = k.release_all_power();
    _check(c, strf("Power: ein Druck löst ALLE aus (%lld von %lld)", static_cast<long long>(released), static_cast<long long>(n)),
           released == n);
    _check(c, strf("Power: die Zählung steigt um genau so viele (%lld)", static_cast<long long>(k.power_attacks - before)),
           k.power_attacks - before == n);
    _check(c, strf("Power: danach ist keiner mehr bereit (%lld)", static_cast<long long>(ready_count(k))), ready_count(k) == 0);
    const int64_t again = k.release_all_power();
    _check(c, strf("Power: ohne Bereitschaft löst nichts aus (%lld)", static_cast<long long>(again)), again == 0);
}

void _check_heilwelle(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 4251);
    SimCore& k = *core;
    const int64_t max_size = k.d.bi("party/max_size", 4);
    recruit_until(k, static_cast<std::size_t>(max_size));
    const int64_t size = static_cast<int64_t>(k.party.size());
    _check(c, strf("Heilwelle: volle Truppe für den Test (%lld von %lld)", static_cast<long long>(size), static_cast<long long>(max_size)),
           size == max_size);
    if (size < 2) return;
    std::vector<double> before;
    for (std::size_t i = 0; i < k.party.size(); ++i) {
        // The shares rise by hero: 0.2, 0.35, 0.5 and 0.65 for a party of four. All lie below
        // full, so each hero has room to gain.
        set_share(k, i, 0.2 + 0.15 * static_cast<double>(i));
        before.push_back(k.party[i].hp);
    }
    k.gold = 1'000'000;
    const int64_t cost = k.heal_wave_cost();
    _check(c, "Heilwelle: gelingt", k.use_heal_wave());
    _check(c, strf("Heilwelle: kostet genau %lld", static_cast<long long>(cost)), k.gold == 1'000'000 - cost);
    const auto max_of = [&k](std::size_t i) { return k.hero_hp_max(k.party[i]); };
    // Hero 1 starts at 0.35 but must end above 0.5, so the wave has to give it more than 15
    // points; for hero 0 any gain above the tolerance will do.
    _check(c, strf("Heilwelle: hebt beide an (%.0f%% / %.0f%%)", share_of(k, 0) * 100.0, share_of(k, 1) * 100.0),
           k.party[0].hp > 0.2 * max_of(0) + 0.01 && k.party[1].hp > 0.5 * max_of(1) + 0.01);
    _check(c, "Heilwelle: heilt nie über das Maximum",
           k.party[0].hp <= max_of(0) + 0.01 && k.party[1].hp <= max_of(1) + 0.01);
    std::vector<std::string> shares, skipped, over;
    for (std::size_t i = 0; i < k.party.size(); ++i) {
        shares.push_back(strf("%.0f%%", share_of(k, i) * 100.0));
        // Written as a negated comparison so that a value that is not a number is reported as
        // skipped as well.
        if (!(k.party[i].hp > before[i] + 0.01))
            skipped.push_back(strf("%d (%s)", static_cast<int>(i), k.party[i].name.c_str()));
        if (k.party[i].hp > max_of(i) + 0.01) over.push_back(std::to_string(i));
    }
    _check(c, strf("Heilwelle: ALLE %lld Helden steigen (%s)", static_cast<long long>(size), join(shares).c_str()) +
                  offenders("übersprungen", skipped),
           skipped.empty());
    _check(c, "Heilwelle: kein Held über seinem Maximum" + offenders("darüber", over), over.empty());
    k.gold = 0;
    // Gives the wave someone to heal, so the refusal is about gold and not about a healthy party.
    set_share(k, 0, 0.2);
    _check(c, "Heilwelle: ohne Gold scheitert sie", !k.use_heal_wave());
    k.gold = 1'000'000;
    k.party[0].down = 5.0;
    k.party[0].hp = 0.0;
    // Comes after the writes to hero 0 because set_share() also reports the change to the core,
    // which covers that hero's fall too.
    set_share(k, 1, 0.3);
    k.use_heal_wave();
    _check(c, strf("Heilwelle: ein Gefallener bleibt gefallen (%.0f LP)", k.party[0].hp),
           k.party[0].hp <= 0.01 && k.party[0].down > 0.0);
    _check(c, "Heilwelle: die Stehenden bekommen trotzdem ihren Anteil", k.party[1].hp > 0.3 * max_of(1) + 0.01);
}

void _check_simultaneous_power(SelftestRun& run) {
    ToolContext& c = run.c;
    if (!run.env.battle_view) {
        skip_not_built(c, "Power-Bild", "the battle view");
        return;
    }
    std::unique_ptr<BattleViewProbe> view = run.env.battle_view(c.sim);
    // All four come before the first step of the view, so none can have run out when they are
    // counted. The cap may be lower than four, hence the two separate bounds.
    for (int i = 0; i < 4; ++i) view->on_power_attack(0, "iai", 100, 1, 1);
    const int drawn = view->powers();
    _check(c, strf("Power-Bild: mehrere gleichzeitig sichtbar (%d)", drawn), drawn > 1);
    _check(c, strf("Power-Bild: gedeckelt bei %d", view->power_max()), drawn <= view->power_max());
    {
        // The game runs for the step; its paused state comes back on every path.
        struct PauseGuard {
            sim::SimAPI& sim;
            bool paused;
            ~PauseGuard() {
                // Switches only when the state differs, so a game that was already running gets no
                // needless call.
                if (sim.is_paused() != paused) sim.set_paused(paused);
            }
        } guard{c.sim, c.sim.is_paused()};
        if (c.sim.is_paused()) c.sim.set_paused(false);
        // One tenth of a second past the display time, so each picture started above must have
        // ended in a single step.
        view->step(view->power_time() + 0.1);
    }
    _check(c, "Power-Bild: läuft ab", view->powers() == 0);
    // A fresh picture is started because the earlier ones have run out; without it
    // clear_overlays() would have nothing to remove and the last check would prove nothing.
    view->on_power_attack(0, "nagi", 100, 3, 1);
    view->clear_overlays();
    _check(c, "Power-Bild: Store-Aufnahme ist frei", view->powers() == 0 && !view->newest_power());
}

}  // namespace qv::tools
