// Death, revival and roster pacing checks of the headless self-check: lives,
// permanent loss, paid and prepaid revivals, defeats, the stalemate retreat,
// catch-up and their saving; and the hero list's art and price plan.
#include <array>
#include <cmath>
#include <system_error>

#include "sim/json_writer.h"
#include "sim/sim_hash.h"
#include "sim/sim_json.h"
#include "tools/check_harness.h"
#include "tools/selftest.h"
#include "tools/tool_text.h"

namespace qv::tools {

using sim::SimCore;
using sim::StateJson;
namespace fs = std::filesystem;

namespace {

// Puts the last loss of a life so far back that the time since then can't spare the hero from
// losing another.
constexpr double LONG_AGO = -99999.0;

const char* tf(bool on) { return on ? "true" : "false"; }

// Read through the economy snapshot, so the checks see the stock as a caller outside the core
// does.
int64_t stock(const SimCore& k) { return k.economy_snapshot().auto_revives; }

int out_count(const SimCore& k) {
    int n = 0;
    for (const auto& h : k.party) n += h.out ? 1 : 0;
    return n;
}

// A hero that loses its last life on the next going-down.
void last_life(SimCore& k, std::size_t i) {
    k.party[i].lives = 1;
    k.party[i].last_life_loss = LONG_AGO;
    k.stat_inputs_changed();
}

// The measured income curve: hours of play and gold per hour, as
// single-precision pairs.
constexpr std::array<std::array<float, 2>, 7> KADER_EINKOMMENSKURVE = {{
    {0.0f, 5000.0f},
    {1.0f, 5157.0f},
    {4.5f, 22088.0f},
    {7.7f, 40388.0f},
    {13.6f, 215543.0f},
    {24.0f, 324488.0f},
    {48.0f, 576362.0f},
}};
// Targets of the price plan in days: the first priced hero on day 7, the last on day 120.
constexpr double FIRST_DAY = 7.0;
constexpr double LAST_DAY = 120.0;
// Turns days into hours of play for the income curve: day 7 is hour 35.
constexpr double HOURS_PER_DAY = 5.0;
// Heroes 5 to 30 of the list are priced, which makes 25 steps between the first target day and the
// last.
constexpr int PRICED = 26;

}  // namespace

// Gold earned from the start up to hour `h`: the rate runs in straight lines between the measured
// points, and the area below is summed. For h = 2 the first hour gives (5000 + 5157) / 2 = 5078.5.
// The rate at hour 2 is about 9994, so the second hour adds about 7576, together about 12654.
double _kader_einkommen_bis(double h) {
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < KADER_EINKOMMENSKURVE.size(); ++i) {
        const double t0 = KADER_EINKOMMENSKURVE[i][0], r0 = KADER_EINKOMMENSKURVE[i][1];
        const double t1 = KADER_EINKOMMENSKURVE[i + 1][0], r1 = KADER_EINKOMMENSKURVE[i + 1][1];
        if (h <= t0) return sum;
        // Cuts the last piece at `h`; the rate at that point is then interpolated, not taken from
        // the end of the segment.
        const double end = std::min(h, t1);
        const double r_end = r0 + (r1 - r0) * (end - t0) / (t1 - t0);
        sum += (r0 + r_end) / 2.0 * (end - t0);
        if (h <= t1) return sum;
    }
    // After the last measurement at 48 hours the rate stays at its final value. Hour 50 therefore
    // adds 2 * 576362 gold.
    const double last_t = KADER_EINKOMMENSKURVE.back()[0];
    return sum + static_cast<double>(KADER_EINKOMMENSKURVE.back()[1]) * (h - last_t);
}

// Rounds to two leading digits: for 12654 the unit is 1000, giving 13000. `v` must be above 0, as
// the logarithm has no finite value there.
int64_t _kader_gold_auf_zwei_stellen(double v) {
    const double unit = std::pow(10.0, std::floor(std::log(v) / std::log(10.0)) - 1.0);
    return static_cast<int64_t>(std::round(v / unit) * unit);
}

// The reverse of the income function, found by halving the range. This works because income only
// grows with time. Fifty halvings of 1000 hours leave far less than a second. Incomes beyond hour
// 1000 all end up at about 1000, which is day 200.
double _kader_stunden_fuer_einkommen(double g) {
    double lo = 0.0, hi = 1000.0;
    for (int i = 0; i < 50; ++i) {
        const double mid = (lo + hi) / 2.0;
        if (_kader_einkommen_bis(mid) < g)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2.0;
}

// Does two things in one pass: it works out the price each hero should have from the target days,
// and the day on which the actual prices would really be paid off.
KaderPlan kader_plan(const std::vector<int64_t>& actual) {
    KaderPlan plan;
    // Target days grow by a constant factor, here (120 / 7) to the power 1/25, about 1.12, so the
    // waits between heroes get longer towards the end.
    const double factor = std::pow(LAST_DAY / FIRST_DAY, 1.0 / (PRICED - 1));
    // Lies one step before the first target, at about day 6.25, so that hero 5 has an interval to
    // be priced from like the others.
    double prev_day = FIRST_DAY / factor;
    // Gold earned up to that day is treated as already spent, and the actual prices are added on
    // top.
    double income = _kader_einkommen_bis(prev_day * HOURS_PER_DAY);
    for (int pos = 5; pos < 5 + PRICED; ++pos) {
        const double target_day = FIRST_DAY * std::pow(factor, pos - 5);
        // A hero costs what is earned between the previous target day and its own.
        const double between = _kader_einkommen_bis(target_day * HOURS_PER_DAY) -
                               _kader_einkommen_bis(prev_day * HOURS_PER_DAY);
        plan.planned.push_back(_kader_gold_auf_zwei_stellen(between));
        const std::size_t i = static_cast<std::size_t>(pos - 5);
        // A price that isn't in the list counts as 0, so the calculated day simply doesn't move on
        // for that hero.
        income += static_cast<double>(i < actual.size() ? actual[i] : 0);
        const double day = _kader_stunden_fuer_einkommen(income) / HOURS_PER_DAY;
        if (pos == 5) plan.first_day = day;
        if (pos == 5 + PRICED - 1) plan.last_day = day;
        // Goes on from the target day, not the calculated one. A wrong actual price therefore
        // doesn't shift the planned prices after it.
        prev_day = target_day;
    }
    return plan;
}

// Reads the hero file itself and checks pictures, price order, starters, requirements and the
// price plan; only a few limits and the class data come from the simulation.
void _check_kader_dauert_monate(SelftestRun& run) {
    ToolContext& c = run.c;
    std::optional<StateJson> file;
    if (const auto text = c.sim.env().data.read_text("data/heroes.json")) file = plain_json(*text);
    const bool readable = file && file->is_object();
    _check(c, "Kader: heroes.json ist lesbar", readable);
    if (!readable) return;
    // A missing or wrongly typed list becomes an empty one, which the size check below then
    // reports.
    const StateJson list = file->contains("heroes") && (*file)["heroes"].is_array() ? (*file)["heroes"] : StateJson::array();
    _check(c, strf("Kader: Figuren im Kader (%d)", static_cast<int>(list.size())), list.size() >= 30);
    if (list.size() < 30) return;

    const auto text = [](const StateJson& e, const char* key) {
        return e.contains(key) && e[key].is_string() ? e[key].get<std::string>() : std::string();
    };
    // Anything that isn't a number gives 0, so a hero without a price is caught by the price order
    // below.
    const auto number = [](const StateJson& e, const char* key) {
        return e.contains(key) && e[key].is_number() ? static_cast<int64_t>(e[key].get<double>()) : int64_t{0};
    };
    // Whether a hero fights at range is stated by its class, so the class is looked up for each
    // entry.
    const auto ranged_class = [&c](const std::string& cls) {
        const sim::Json& r = c.sim.hero_class(cls);
        return r.is_object() && r.contains("ranged") && r["ranged"].is_boolean() && r["ranged"].get<bool>();
    };
    std::vector<std::string> without_image, falls;
    int with_image = 0, starters = 0, ranged_starters = 0, ranged = 0, records = 0;
    int64_t highest = 0;
    for (const StateJson& e : list) {
        if (!e.is_object()) continue;
        ++records;
        const std::string id = text(e, "id");
        std::error_code ec;
        if (fs::is_regular_file(c.package_root / "assets" / "fighters" / (id + "_walk.png"), ec))
            ++with_image;
        else
            without_image.push_back(id);
        const bool starter = e.contains("starter") && e["starter"].is_boolean() && e["starter"].get<bool>();
        const bool far = ranged_class(text(e, "class"));
        if (starter) {
            ++starters;
            ranged_starters += far ? 1 : 0;
            // Starters leave here, before the price comparison, and aren't counted among the
            // ranged heroes to be recruited.
            continue;
        }
        const int64_t cost = number(e, "unlock_cost");
        // Compared with the highest price so far, not with the neighbour: for 100, 50, 80 both 50
        // and 80 are reported. Equal prices count as a fall too, and since the start value is 0
        // the first price must be above 0.
        if (cost <= highest)
            falls.push_back(strf("%s (%lld <= %lld)", id.c_str(), static_cast<long long>(cost), static_cast<long long>(highest)));
        highest = std::max(highest, cost);
        ranged += far ? 1 : 0;
    }
    const int all = static_cast<int>(list.size());
    _check(c,
           strf("Kader: jede Figur hat ein Laufbild (%d von %d, ohne: %s)", with_image, all,
                without_image.empty() ? "keine" : join(without_image).c_str()),
           without_image.empty());
    _check(c, strf("Kader: die Preise steigen durchweg (%d Abfaelle%s)", static_cast<int>(falls.size()),
                   falls.empty() ? "" : (": " + join(falls)).c_str()),
           falls.empty());
    _check(c, strf("Kader: Fernkaempfer sind im Kader (%d von %d)", ranged, all), ranged >= 3);
    _check(c, strf("Kader: mehr als ein Held startet (%d)", starters), starters >= 2);
    _check(c, strf("Kader: unter den Starthelden ist ein Fernkaempfer (%d von %d)", ranged_starters, starters),
           ranged_starters >= 1);
    {
        auto k = private_core(c.sim, 20260821);
        const int64_t max_size = c.sim.core().d.bi("party/max_size", 4);
        // The party can't be larger than its limit: with five starters and a limit of four, four
        // heroes are expected.
        const int64_t want = std::min<int64_t>(starters, max_size);
        _check(c,
               strf("Kader: die ECHTE Starttruppe hat so viele Helden wie die Datei Starter (%d von %d)",
                    static_cast<int>(k->party.size()), starters),
               static_cast<int64_t>(k->party.size()) == want);
    }
    const int leagues = static_cast<int>(c.sim.core().d.leagues().contains("leagues") &&
                                                 c.sim.core().d.leagues()["leagues"].is_array()
                                             ? c.sim.core().d.leagues()["leagues"].size()
                                             : 0);
    int bad = 0;
    for (const StateJson& e : list) {
        if (!e.is_object()) continue;
        // A hero without requirements gets 0 for both values, which counts as reachable.
        const StateJson req = e.contains("requires") && e["requires"].is_object() ? e["requires"] : StateJson::object();
        const int64_t lg = number(req, "league"), lv = number(req, "level_max");
        // The required league is an index counted from 0, so it must be below the number of
        // leagues.
        if (lg < 0 || lg >= leagues || lv < 0 || lv > 50) ++bad;
    }
    _check(c, strf("Kader: jede Anwerbe-Huerde ist erreichbar (Liga < %d, Stufe <= 50) — %d schlecht", leagues, bad),
           bad == 0);
    std::vector<int64_t> actual;
    // Index 4 is hero 5. With 26 prices the range ends at index 29, which the check for at least
    // 30 entries has made sure of.
    for (std::size_t i = 4; i < 4 + PRICED && i < list.size(); ++i)
        actual.push_back(list[i].is_object() ? number(list[i], "unlock_cost") : 0);
    const KaderPlan plan = kader_plan(actual);
    std::vector<std::string> mismatches;
    for (std::size_t i = 0; i < plan.planned.size(); ++i) {
        const int64_t have = i < actual.size() ? actual[i] : 0;
        // Compared exactly, so the file has to hold the price already rounded to two leading
        // digits.
        if (have != plan.planned[i])
            mismatches.push_back(strf("Held %d: %lld != %lld", static_cast<int>(i + 5), static_cast<long long>(have),
                                      static_cast<long long>(plan.planned[i])));
    }
    _check(c, "Kader: alle 26 Preise folgen der gemessenen Kurve" + (mismatches.empty() ? "" : " — " + join(mismatches)),
           mismatches.empty());
    _check(c,
           strf("Kader: Held 5 an Tag %.1f (Ziel 5 bis 10), letzter an Tag %.1f (Ziel 90 bis 180)", plan.first_day,
                plan.last_day),
           plan.first_day >= 5.0 && plan.first_day <= 10.0 && plan.last_day >= 90.0 && plan.last_day <= 180.0);
}

// The first part follows one core through loss, paid revival and prepaid revival, where each step
// needs the state before it. The blocks after that use cores of their own, and some of them start
// from the save taken here.
void _check_tod_und_wiederbelebung(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 20260821);
    SimCore& k = *core;
    const int64_t lives = k.hero_lives();
    const int64_t cap = k.auto_revive_cap();
    _check(c, strf("Tod: jeder Held hat mehrere Leben (%lld)", static_cast<long long>(lives)), lives >= 3);
    _check(c, strf("Tod: der Vorrat ist gedeckelt (%lld, Ebrinth sagte hoechstens 20)", static_cast<long long>(cap)),
           cap > 0 && cap <= 20);
    if (k.party.empty()) {
        _check(c, "Tod: Truppe für den Test", false);
        return;
    }
    last_life(k, 0);
    // Comes before any prepaid revival is bought. With one in stock, the hero would be brought
    // back at once and not stay out.
    k._down_hero(0);
    _check(c, strf("Tod: das letzte Leben macht den Helden dauerhaft ausgefallen (out=%s)", tf(k.party[0].out)),
           k.party[0].out);
    const int64_t price = k.revive_hero_cost();
    _check(c, strf("Tod: die Wiederbelebung hat einen Preis (%lld)", static_cast<long long>(price)), price > 0);
    // One gold short of the price, then below exactly the price, so both sides of the limit are
    // tested and the payment must leave 0.
    k.gold = price - 1;
    _check(c, "Tod: ohne genug Gold gelingt die Wiederbelebung NICHT", !k.revive_hero(0));
    _check(c, strf("Tod: der Fehlversuch kostet kein Gold (%lld)", static_cast<long long>(k.gold)), k.gold == price - 1);
    k.gold = price;
    _check(c, "Tod: mit genug Gold gelingt sie", k.revive_hero(0));
    _check(c, strf("Tod: sie bucht das Gold ab (%lld von %lld uebrig)", static_cast<long long>(k.gold), static_cast<long long>(price)),
           k.gold == 0);
    _check(c, strf("Tod: der Held ist danach wieder da (out=%s)", tf(k.party[0].out)), !k.party[0].out);
    const int64_t next_price = k.revive_hero_cost();
    _check(c, strf("Tod: die naechste Wiederbelebung kostet mehr (%lld -> %lld)", static_cast<long long>(price),
                   static_cast<long long>(next_price)),
           next_price > price);
    // So much gold that a refusal can only be due to the cap and not to the price.
    k.gold = 1'000'000'000'000;
    const int64_t noted = k.gold;
    _check(c, strf("Tod: ein Kauf UEBER dem Deckel wird abgelehnt (%lld)", static_cast<long long>(cap + 1)),
           !k.buy_auto_revives(cap + 1));
    _check(c, strf("Tod: der abgelehnte Kauf nimmt KEIN Gold (%lld)", static_cast<long long>(noted - k.gold)), k.gold == noted);
    _check(c, strf("Tod: ein Kauf ueber genau den Deckel gelingt (%lld)", static_cast<long long>(cap)), k.buy_auto_revives(cap));
    _check(c, strf("Tod: der Vorrat steht auf dem Deckel (%lld von %lld)", static_cast<long long>(stock(k)), static_cast<long long>(cap)),
           stock(k) == cap);
    _check(c, strf("Tod: der gelungene Kauf hat Gold gekostet (%lld)", static_cast<long long>(noted - k.gold)), k.gold < noted);
    // Takes another hero than the one revived above if there is one, otherwise the first again.
    const std::size_t second = k.party.size() > 1 ? 1 : 0;
    k.party[second].out = false;
    last_life(k, second);
    const int64_t stock_before = stock(k);
    k._down_hero(static_cast<int64_t>(second));
    // One is used from the full stock, so it must now be one below the cap. The save taken below
    // holds this number.
    const int64_t stock_after = stock(k);
    _check(c, strf("Tod: ein Ausfall verbraucht eine Wiederbelebung aus dem Vorrat (%lld -> %lld)",
                   static_cast<long long>(stock_before), static_cast<long long>(stock_after)),
           stock_after == stock_before - 1);
    _check(c, strf("Tod: der Held bleibt dadurch im Spiel (out=%s)", tf(k.party[second].out)), !k.party[second].out);

    const StateJson image = k.to_save();
    {
        // A core with a different seed that never bought anything, so the stock can only have come
        // from the save.
        auto c2 = private_core(c.sim, 1);
        const bool loaded = c2->from_save(image);
        _check(c, "Tod: der Spielstand laedt", loaded);
        // After a failed load -1 is used, which no real stock can equal.
        const int64_t s2 = loaded ? stock(*c2) : -1;
        _check(c, strf("Tod: der Vorrat ueberlebt den Neustart (%lld -> %lld)", static_cast<long long>(stock_after),
                       static_cast<long long>(s2)),
               s2 == stock_after);
    }
    {
        // The state hash survives the save service's text and the exact reader.
        auto h = private_core(c.sim, 20261105);
        bool loaded = false, same = false;
        if (!h->party.empty()) {
            // The remaining down time is shorter than the tick of 0.05 that follows, so it runs
            // out within this tick.
            h->party[0].down = 0.01;
            h->stat_inputs_changed();
            h->_tick_heroes(0.05);
            h->_beute(false, -1, 0);
            // A value with so many digits changes as soon as the text is written with less
            // precision, and the hash would then differ.
            h->party[0].cooldown = 0.226791188120842;
            h->stat_inputs_changed();
            // Taken after the last change to the core and before it is saved; any change in
            // between would make the comparison meaningless.
            const std::string noted_hash = sim::state_hash(*h);
            const std::string text = sim::write_json_full_precision(h->to_save());
            const std::optional<nlohmann::json> back = sim::sim_json::parse(text);
            auto fresh = bare_core(c.sim);
            loaded = back && back->is_object() && fresh->from_save(*back);
            same = loaded && sim::state_hash(*fresh) == noted_hash;
        }
        _check(c, "Tod: G502-Spielstand laedt", loaded);
        _check(c, "Tod: G502-Spielstand bleibt nach Neustart hashgleich", same);
    }
    {
        auto c4 = private_core(c.sim, 20260822);
        // Nobody can fight any more. The defeat must bring back exactly one hero, because
        // otherwise the game couldn't go on, while the others stay out.
        for (auto& hero : c4->party) {
            hero.out = true;
            hero.lives = 0;
        }
        c4->stat_inputs_changed();
        c4->_wipe();
        const int size = static_cast<int>(c4->party.size());
        int standing = 0;
        for (const auto& hero : c4->party) standing += !hero.out && hero.lives > 0 ? 1 : 0;
        _check(c, strf("Tod: nach der Niederlage bleiben Ausgefallene draussen (%d von %d)", out_count(*c4), size),
               out_count(*c4) == std::max(0, size - 1));
        _check(c, strf("Tod: und mindestens EINER kann weiterkaempfen (%d)", standing), standing >= 1);
        _check(c, strf("Tod: der Notausgang zaehlt nicht als Wiederbelebung (%lld)", static_cast<long long>(c4->revive_uses)),
               c4->revive_uses == 0);
    }
    {
        auto c7 = private_core(c.sim, 20261104);
        const int64_t limit = c7->d.bi("combat/wipe_stuck_retreat", 0);
        c7->wave = c7->waves_per_league() + 1;
        c7->encounter_in_wave = 1;
        c7->_spawn_wave();
        for (std::size_t i = 0; i < c7->party.size(); ++i) {
            sim::HeroRecord& hero = c7->party[i];
            // Two heroes are out and the third is at full strength. As someone can still fight,
            // the rescue for a party that is entirely out plays no part here.
            if (i < 2) {
                hero.out = true;
                hero.lives = 0;
                hero.hp = 0.0;
            } else {
                hero.out = false;
                hero.lives = c7->hero_lives();
                hero.hp = c7->hero_hp_max(hero);
            }
            hero.down = 0.0;
        }
        c7->stat_inputs_changed();
        _check(c, strf("Tod: Patt-Pruefung startet mit genau drei Helden (%d)", static_cast<int>(c7->party.size())),
               c7->party.size() == 3);
        _check(c, strf("Tod: Patt-Rueckzug braucht mehrere Niederlagen (%lld)", static_cast<long long>(limit)), limit >= 2);
        const int64_t boss_wave = c7->wave;
        // One defeat fewer than the limit. The last one is suffered by the loaded core, which
        // retreats only if the count so far came along in the save.
        for (int64_t i = 0; i + 1 < limit; ++i) c7->_wipe();
        auto c8 = private_core(c.sim, 1);
        const bool loaded = c8->from_save(c7->to_save());
        _check(c, "Tod: Patt-Zaehler ueberlebt Speichern/Laden", loaded);
        c8->_wipe();
        // The retreat goes back two waves per defeat of the limit, but not below wave 1. From wave
        // 11 with a limit of 3 it leads to wave 5, from wave 5 to wave 1.
        const int64_t want = std::max<int64_t>(1, boss_wave - 2 * limit);
        _check(c, strf("Tod: nach %lld Niederlagen sinkt die Boss-Welle (%lld -> %lld)", static_cast<long long>(limit),
                       static_cast<long long>(boss_wave), static_cast<long long>(c8->wave)),
               loaded && c8->wave == want);
        _check(c, strf("Tod: Patt-Rueckzug belebt niemanden gratis wieder (%d weiter out)", out_count(*c8)),
               loaded && out_count(*c8) == 2 && c8->revive_uses == 0);
    }
    {
        auto c5 = private_core(c.sim, 20260822);
        const int64_t before = c5->party.empty() ? 0 : c5->party[0].lives;
        // Marks the following defeats as part of catching up, during which no lives may be lost.
        c5->_holt_nach = true;
        for (int i = 0; i < 5 && !c5->party.empty(); ++i) {
            // Set again before each fall, so that the unchanged number of lives can't be explained
            // by a loss shortly before.
            c5->party[0].last_life_loss = LONG_AGO;
            c5->stat_inputs_changed();
            c5->_down_hero(0);
        }
        c5->_holt_nach = false;
        const int64_t after = c5->party.empty() ? -1 : c5->party[0].lives;
        _check(c, strf("Tod: fuenf Niederlagen beim Nachholen kosten kein Leben (%lld -> %lld)", static_cast<long long>(before),
                       static_cast<long long>(after)),
               !c5->party.empty() && after == before);
        _check(c, "Tod: und der Held bleibt dabei im Spiel", !c5->party.empty() && !c5->party[0].out);
    }
    {
        // Works on a copy, because the next block needs the save unchanged.
        StateJson dead = image;
        if (dead.contains("party") && dead["party"].is_array())
            for (auto& hero : dead["party"]) {
                if (!hero.is_object()) continue;
                hero["out"] = true;
                hero["lives"] = 0;
            }
        auto c6 = private_core(c.sim, 7);
        // Loading has to put one hero back on their feet itself, since no defeat follows here that
        // could do it.
        const bool loaded = c6->from_save(dead);
        _check(c, "Tod: ein Stand mit toter Truppe laedt", loaded);
        const int size = static_cast<int>(c6->party.size());
        _check(c, strf("Tod: nach dem Laden steht genau EINER wieder (%d von %d aus)", out_count(*c6), size),
               loaded && size > 0 && out_count(*c6) == size - 1);
    }
    {
        StateJson old = image;
        // Removes both keys from the save, as in one written before they existed; they must not be
        // required for loading.
        old.erase("auto_revives");
        old.erase("revive_uses");
        auto c3 = private_core(c.sim, 2);
        _check(c, "Tod: ein ALTER Stand ohne die neuen Felder laedt trotzdem", c3->from_save(old));
    }
}

}  // namespace qv::tools
