/*
 * Turns the game's current state into lists of menu rows, one list per page, and keeps nothing
 * between calls. entries() picks the builder by page number; each builder reads its views from the
 * SimPort and returns finished rows by value, so a row is a snapshot that goes stale once the game
 * moves on. What a pick may do is encoded in the row: a cost of 0 or more is checked against the
 * gold, while a cost of -1 leaves the decision to `clickable`. The `frei` flags mark text that is
 * already translated or filled and must not be looked up again.
 */
#include "ui/hud/upgrades_pages.h"

#include <algorithm>
#include <cmath>

#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/heroes/hero_windows.h"
#include "view/sim_port.h"
#include "view/view_tr.h"

namespace qv::ui {

namespace {

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Infinities, NaN and magnitudes
// above 9e15 give 0, because llround has no defined result for values outside its range; the limit
// also lies just below 2^53, up to which a double holds whole numbers exactly.
int64_t round_i(double v) {
    if (!std::isfinite(v) || std::abs(v) > 9e15) return 0;
    return int64_t(std::llround(v));
}

std::string th(double v) { return Texts::tausender(round_i(v)); }

std::string tr_s(const std::string& key) { return qv::ui::tr(key).toStdString(); }

// An equipment tier's label ("Oak II"): its material translated, its step as it stands.
std::string tier_text(const std::string& label) {
    // The last space separates the step, so a material of several words stays together: "Black Oak
    // II" looks up "Black Oak" and appends " II" with its space. A label without a space is
    // translated whole.
    const size_t space = label.rfind(' ');
    if (space == std::string::npos) return tr_s(label);
    return tr_s(label.substr(0, space)) + label.substr(space);
}

// Whatever is neither "blade" nor "guard" counts as a charm, "ki" included. stat_name() splits the
// same way, so a new kind has to be added to both.
const char* kind_name(const std::string& art) {
    if (art == "blade") return "Blade";
    if (art == "guard") return "Guard";
    return "Charm";
}

const char* stat_name(const std::string& art) {
    if (art == "blade") return "damage";
    if (art == "guard") return "health";
    return "charge";
}

}  // namespace

const char* UpgradesPages::slot_name(const std::string& id) {
    if (id == "blade") return "Blade";
    if (id == "armor") return "Armour";
    if (id == "guard") return "Guard";
    if (id == "talisman") return "Charm";
    if (id == "sandals") return "Boots";
    return nullptr;
}

// The page is a plain int, so a number outside the Page values can arrive; it gives an empty list.
std::vector<PageEntry> UpgradesPages::entries(int page, const view::SimPort& sim) {
    switch (page) {
        case AUSRUESTUNG: return gear(sim);
        case DOJO: return dojo(sim);
        case TRUPPE: return party(sim);
        case FUNDE: return finds(sim);
        case ZIELE: return goals(sim);
        default: return {};
    }
}

std::vector<PageEntry> UpgradesPages::gear(const view::SimPort& sim) {
    std::vector<PageEntry> out;
    for (const auto& [id, s] : sim.equipment()) {  // the map walks the ids in ascending order
        PageEntry e;
        const char* name = slot_name(id);
        // An id that slot_name() does not know appears under its own id, so new equipment still
        // gets a row.
        e.title = name ? name : id;
        e.icon = id;
        // "max" is a translation key, whereas the tier text is translated already; frei_sub in the
        // next line has to follow the same condition.
        e.sub = s.is_max ? "max" : tier_text(s.next_label);
        e.frei_sub = !s.is_max;  // the tier's label, translated already
        e.cost = s.is_max ? -1 : s.next_cost;
        e.tip = Texts::tr_fill("%s — currently %s (%s)", {e.title, tier_text(s.label), th(s.value)}) + "\n";
        if (s.is_max) {
            e.tip += tr_s("Maxed — more honour raises the cap");
        } else {
            // From 40 to 50 the gain is 10 and the tip says +25%. The lower bound of 0.0001 keeps
            // the division finite when the current value is 0.
            const double gain = s.next_value - s.value;
            e.tip += Texts::tr_fill("Next: %s (%s)  ·  +%s  (+%d%%)",
                                    {tier_text(s.next_label), th(s.next_value), th(gain),
                                     round_i(gain / std::max(s.value, 0.0001) * 100.0)});
        }
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<PageEntry> UpgradesPages::dojo(const view::SimPort& sim) {
    std::vector<PageEntry> out;
    for (const auto& [id, b] : sim.dojo()) {
        PageEntry e;
        const std::string_view name = HeroWindows::building_name(id);
        e.title = name.empty() ? id : std::string(name);
        e.icon = id;
        // fill() may yield no text, in which case the line under the title stays empty. Level 3 of
        // 10 reads "3/10", and being free of words it needs no translation.
        e.sub = Texts::fill("%d/%d", {b.level, b.max_level}).value_or("");
        e.frei_sub = true;
        e.cost = b.is_max ? -1 : b.next_cost;
        e.tip = Texts::tr_fill("%s — level %d of %d", {e.title, b.level, b.max_level}) + "\n" + b.effect_text;
        if (b.is_max) e.tip += "\n" + tr_s("Maxed — more honour raises the cap");
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<PageEntry> UpgradesPages::party(const view::SimPort& sim) {
    std::vector<PageEntry> out;
    const auto roster = sim.roster();
    // 1. Recruit: the hero the recruit command takes, at his price. With no
    //    open gate the first locked hero is named and cannot be picked.
    {
        PageEntry e;
        e.title = "Recruit";
        e.icon = "recruit";
        const std::string next = sim.next_recruit();
        const auto locked = std::find_if(roster.begin(), roster.end(), [](const auto& r) { return !r.unlocked; });
        // The test for an empty `next` makes sure that no roster entry is chosen when the game
        // offers no recruit.
        const auto chosen = std::find_if(roster.begin(), roster.end(),
                                         [&](const auto& r) { return !next.empty() && r.hero_id == next; });
        // Three cases in order of preference: a hero who can be recruited now, with his price;
        // otherwise the first locked hero in roster order, with the reason as the tip; otherwise a
        // note that nobody is left. The last two keep cost -1 and `clickable` false, so buyable()
        // refuses them whatever the gold.
        if (chosen != roster.end()) {
            e.sub = chosen->name;
            e.frei_sub = true;
            e.cost = chosen->unlock_cost;
        } else if (locked != roster.end()) {
            e.sub = locked->name;
            e.frei_sub = true;
            e.cost = -1;
            e.tip = locked->gate.kind == "league" && !locked->gate.league_name.empty()
                        ? Texts::tr_fill("Unlocks in %s", {locked->gate.league_name})
                        : tr_s("Not unlocked yet");
        } else {
            e.sub = "all unlocked";
            e.cost = -1;
        }
        out.push_back(std::move(e));
    }
    // 2. The party, with the bench count and waiting cards.
    int64_t bench = 0;
    for (const auto& r : roster) bench += (r.unlocked && !r.in_party) ? 1 : 0;
    for (const auto& h : sim.party()) {
        PageEntry e;
        e.title = h.name;
        e.icon = "hero";
        e.sub = bench > 0 ? Texts::tr_fill("Lv %d · %d on the bench", {h.level, bench})
                          : Texts::tr_fill("Lv %d", {h.level});
        // The row has no price, so `clickable` alone decides: without an unlocked hero outside the
        // party there is nobody to swap in.
        e.clickable = bench > 0;
        e.frei = true;
        e.hero_slot = h.slot;
        out.push_back(std::move(e));
        if (h.cards <= 0) continue;
        // KINDS and TITLES are read with the same index and must keep the same order. A hero with
        // cards gets three rows straight after his own, one per kind, and each shows his full card
        // count, since one card can go to any of the three. A bonus of 0.05 shows as 5.
        static const char* KINDS[] = {"blade", "guard", "ki"};
        static const char* TITLES[] = {"Blade +%d%% damage", "Guard +%d%% health", "Ki +%d%% charge"};
        for (int i = 0; i < 3; ++i) {
            PageEntry c;
            c.title = Texts::tr_fill(TITLES[i], {round_i(sim.card_bonus(KINDS[i]) * 100.0)});
            c.icon = "hero";
            c.sub = Texts::tr_fill("%s: %d card(s)", {h.name, h.cards});
            c.clickable = true;
            c.frei = true;
            c.card_slot = h.slot;
            c.card_kind = KINDS[i];
            out.push_back(std::move(c));
        }
    }
    // 3. Auto-revive.
    const auto eco = sim.economy();
    PageEntry r;
    r.title = "Auto-revive";
    r.icon = "recruit";
    r.sub = Texts::fill("%d/%d", {eco.auto_revives, eco.auto_revive_cap}).value_or("");
    r.frei_sub = true;
    // With the stock at its cap the price becomes -1, and as `clickable` stays false the row can
    // no longer be bought.
    r.cost = eco.auto_revives >= eco.auto_revive_cap ? -1 : eco.next_revive_cost;
    r.tip = Texts::tr_fill("Auto-revive - a fallen hero returns on his own. In stock: %d of %d",
                           {eco.auto_revives, eco.auto_revive_cap});
    r.auto_revive = true;
    out.push_back(std::move(r));
    return out;
}

std::vector<PageEntry> UpgradesPages::finds(const view::SimPort& sim) {
    std::vector<PageEntry> out;
    auto loot = sim.loot();
    // Pieces with a non-empty `held` come first even at a lower grade; within each group the
    // higher grade leads. The stable sort leaves equal pieces in the order the game gave them, so
    // rows don't swap places between two builds. It works on a local list.
    std::stable_sort(loot.begin(), loot.end(), [](const auto& a, const auto& b) {
        const bool wa = !a.held.empty(), wb = !b.held.empty();
        if (wa != wb) return wa;
        return a.grad > b.grad;
    });
    if (loot.empty()) {
        PageEntry e;
        e.title = "Nothing found yet";
        e.icon = "goal";
        e.sub = "beat a boss";
        e.tip = "Every boss leaves one piece behind.\nOne per hero — so it stays a choice.";
        out.push_back(std::move(e));
        return out;
    }
    // The limit counts pieces, not rows: each shown piece adds a row to pass it on and a row to
    // sell it, so eight pieces fill sixteen rows.
    const size_t shown = std::min<size_t>(loot.size(), FUNDE_PRO_SEITE);
    for (size_t i = 0; i < shown; ++i) {
        const auto& p = loot[i];
        const std::string effect = Texts::fill("+%d%% %s", {round_i(p.bonus * 100.0), tr_s(stat_name(p.art))}).value_or("");
        PageEntry f;
        f.title = view::piece_name(p.name, kind_name(p.art)).text();
        f.frei = true;  // the piece's name and its kind, filled in already
        f.icon = p.art == "ki" ? "talisman" : p.art;
        if (!p.traeger.empty())
            f.sub = Texts::tr_fill("worn by %s", {p.traeger});
        else if (p.besser)
            f.sub = tr_s("better") + " · " + effect;
        else
            f.sub = effect;
        f.clickable = true;
        f.frei = true;
        // The index comes from the piece itself, not from `i`, because sorting has changed the
        // positions. Both rows of a piece carry its uid; whether loot_index or loot_sell is set
        // tells them apart.
        f.loot_index = p.index;
        f.loot_uid = p.uid;
        f.tip = effect + "\n" + tr_s("Click passes it on — or back to the case.");
        out.push_back(std::move(f));
        PageEntry s;
        s.title = Texts::tr_fill("Sell for %s", {Texts::tausender(p.wert)});
        s.icon = "goal";
        s.sub = tr_s(p.name);
        s.clickable = true;
        s.frei = true;
        s.loot_sell = p.index;
        s.loot_uid = p.uid;
        s.tip = "Gold instead of a piece you will not use.\nThere is no trading here — that is deliberate.";
        out.push_back(std::move(s));
    }
    if (loot.size() > FUNDE_PRO_SEITE) {
        std::vector<std::string> uids;
        int64_t value = 0;
        // Gathers the pieces past the page limit, leaving out locked and worn ones. With 11 pieces
        // and one of the last three locked, two uids and their summed value remain; if none
        // remains, no row is added.
        for (size_t i = FUNDE_PRO_SEITE; i < loot.size(); ++i) {
            const auto& p = loot[i];
            if (p.locked || !p.traeger.empty()) continue;
            uids.push_back(p.uid);
            value += p.wert;
        }
        if (!uids.empty()) {
            PageEntry e;
            e.title = Texts::fill("%s · %s", {tr_s("Sell rest"), Texts::tausender(value)}).value_or("");
            e.icon = "goal";
            e.sub = Texts::tr_fill("%d more pieces", {int64_t(uids.size())});
            e.clickable = true;
            e.frei = true;
            // The move empties `uids`, so the count in the subtitle has to be taken before it.
            e.loot_sell_rest = std::move(uids);
            e.tip = "Pieces that do not fit in this menu.\nOpen Gear to equip them; protected pieces stay.";
            out.push_back(std::move(e));
        }
    }
    return out;
}

std::vector<PageEntry> UpgradesPages::goals(const view::SimPort& sim) {
    std::vector<PageEntry> out;
    // Goal rows only inform: they have neither a price nor `clickable`, so buyable() is false for
    // them. Of the pages here, this one alone fills `progress`.
    for (const auto& g : sim.next_goals(5)) {
        PageEntry e;
        e.title = g.name;
        e.icon = "goal";
        e.sub = Texts::fill("%s / %s", {Texts::tausender(g.have), Texts::tausender(g.target)}).value_or("");
        e.frei_sub = true;
        e.progress = g.progress;
        e.tip = g.hint;
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace qv::ui
