// Offline and catch-up checks of the headless self-check: the configured cap
// bounds the counted time, a catch-up never takes gold and grows with the
// time away, slices end where one go ends, the report counts only the
// catch-up, a save with a remainder moves its stamp back, the journal and the
// achievements survive, every signal of a catch-up has its reason, and a
// coarse catch-up step keeps the yield.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "sim/balance_paths.h"
#include "tools/check_harness.h"
#include "tools/selftest.h"
#include "tools/source_scan.h"
#include "tools/tool_text.h"

namespace qv::tools {

using sim::SimCore;
using sim::StateJson;

namespace {

// A whole number of a report, or the fallback when it is absent.
int64_t figure(const StateJson& report, const char* key, int64_t fallback) {
    if (!report.is_object()) return fallback;
    const auto it = report.find(key);
    if (it == report.end() || !it->is_number()) return fallback;
    return static_cast<int64_t>(it->get<double>());
}

StateJson report_or_empty(StateJson report) { return report.is_object() ? report : StateJson::object(); }

// Sets the core's balance value offline/max_hours; gives the record before.
sim::Json set_max_hours(SimCore& core, double hours) {
    sim::Json before = core.d.balance();
    sim::Json changed = before;
    if (!changed.is_object()) changed = sim::Json::object();
    if (!changed.contains("offline") || !changed["offline"].is_object()) changed["offline"] = sim::Json::object();
    changed["offline"]["max_hours"] = hours;
    core.d.set_balance(std::move(changed));
    return before;
}

// Puts a balance record back when the scope ends, on every path.
class BalanceBack {
public:
    BalanceBack(SimCore& core, sim::Json before) : core_(core), before_(std::move(before)) {}
    ~BalanceBack() { core_.d.set_balance(std::move(before_)); }
    BalanceBack(const BalanceBack&) = delete;
    BalanceBack& operator=(const BalanceBack&) = delete;

private:
    SimCore& core_;
    sim::Json before_;
};

// The journal key of a party defeat.
constexpr std::string_view DEFEAT_KEY = "Defeated — back to Wave";

// The signals that may fire while a core is run live and caught up: each has
// its reason why the view can do without it afterwards. Honour and
// achievements need none, since the report carries them.
const std::set<std::string, std::less<>>& signals_with_reason() {
    static const std::set<std::string, std::less<>> names = {
        "loot_changed",     "wave_cleared",      "simulated",        "hero_attacked",      "foe_attacked",
        "foe_killed",       "hero_power_attack", "hero_power_ready", "hero_downed",        "hero_revived",
        "danger_changed",   "focus_changed",     "wave_started",     "gold_changed",       "party_wiped",
        "party_defeated",   "league_changed",    "hero_card_ready",  "loot_found",         "hero_leveled",
        "equipment_upgraded", "dojo_upgraded",   "hero_recruited",   "save_written",       "offline_progress_ready",
        "loot_seen_changed", "loot_kept",        "honor_gained",     "achievement_unlocked",
    };
    return names;
}

}  // namespace

double catch_up_hours_for_budgets(double ms_per_step, double step_seconds, double efficiency, int budgets,
                                  int budget_ms) {
    if (!(ms_per_step > 0.0) || !(step_seconds > 0.0) || !(efficiency > 0.0)) return 1.0;
    const double steps = static_cast<double>(budgets) * budget_ms / ms_per_step;
    const double hours = steps * step_seconds / efficiency / 3600.0;
    return std::clamp(hours, 1.0, 24.0);
}

void _check_offline_deckel(SelftestRun& run) {
    ToolContext& c = run.c;
    const int64_t now = c.sim.env().clock.unix_seconds();
    auto base = private_core(c.sim, 20260820);
    StateJson image = base->to_save();
    image["saved_at"] = static_cast<double>(now - 48 * 3600);

    auto look = bare_core(c.sim);
    const sim::Json& balance = look->d.balance();
    const bool has_cap = balance.is_object() && balance.contains("offline") && balance["offline"].is_object() &&
                         !balance["offline"].empty() && balance["offline"].contains("max_hours");
    _check(c, "Offline: balance.json hat einen offline-Block mit max_hours", has_cap);
    if (!has_cap) return;

    for (const auto& [hours, expected] : {std::pair{0.05, 180}, std::pair{0.1, 360}}) {
        auto core = bare_core(c.sim);
        set_max_hours(*core, hours);
        _check(c, strf("Offline: configured cap %.2f h is active", hours),
               std::abs(core->d.b(sim::bal::OFFLINE_MAX_HOURS) - hours) <= 0.0001);
        const bool loaded = core->from_save(image);
        const StateJson report = loaded ? report_or_empty(core->apply_offline_progress(0)) : StateJson::object();
        _check(c, strf("Offline: 48 h absence is detected for %.2f h cap", hours),
               loaded && figure(report, "seconds_away", -1) >= 47 * 3600);
        const int64_t counted = figure(report, "seconds_counted", -1);
        _check(c, strf("Offline: %.2f h cap counts %d s, not a fixed value (%d s)", hours, expected, static_cast<int>(counted)),
               counted == expected);
    }
}

void _check_offline_nimmt_nichts(SelftestRun& run) {
    ToolContext& c = run.c;
    const sim::Clock& clock = c.sim.env().clock;
    const int64_t t0 = clock.unix_seconds();

    // Growth with the time away.
    {
        std::vector<std::string> entries, parts;
        int64_t previous = 0;
        int64_t last = 0;
        bool first = true;
        for (const int minutes : {15, 60, 120}) {
            auto core = private_core(c.sim, 4251);
            core->fast_forward(1200.0);
            const int64_t noted = core->gold;
            // The absence is counted from now, not from the check's start:
            // the earlier cases' catch-ups take real time (much more in a
            // sanitizer build under load), which would otherwise be added
            // to each later absence and make the gains depend on the
            // machine's speed.
            core->_last_saved_unix = clock.unix_seconds() - minutes * 60;
            const StateJson report = report_or_empty(core->apply_offline_progress(0));
            const int64_t delta = core->gold - noted;
            entries.push_back(strf("%dmin %+lld", minutes, static_cast<long long>(delta)));
            if (delta < 0) parts.push_back(strf("%d min → %+lld", minutes, static_cast<long long>(delta)));
            if (report.empty()) parts.push_back(strf("%d min → kein Bericht", minutes));
            if (!first && delta < previous) parts.push_back(strf("%d min bringt weniger als die kürzere Abwesenheit", minutes));
            previous = delta;
            last = delta;
            first = false;
        }
        _check(c,
               "Offline: Abwesenheit nimmt nichts und wächst mit der Zeit (" + join(entries) + ")" +
                   (parts.empty() ? std::string() : " — " + join(parts)),
               parts.empty() && last > 0);
    }

    // The catch-up rate of this run: one hour away from a core run live as
    // the slice cores are, caught up in one go. The slice cores are then
    // given enough time away that their first call faces at least ten
    // budgets, so a fast machine cannot finish inside the first one.
    double ms_per_step = 0.0;
    {
        auto probe = private_core(c.sim, 777);
        probe->fast_forward(600.0);
        probe->_last_saved_unix = clock.unix_seconds() - 3600;
        const int64_t started = clock.monotonic_ms();
        probe->apply_offline_progress(0);
        const int64_t elapsed = std::max<int64_t>(1, clock.monotonic_ms() - started);
        const double steps = std::min(3600.0, probe->d.b(sim::bal::OFFLINE_MAX_HOURS) * 3600.0) *
                             std::max(0.0, probe->d.b(sim::bal::OFFLINE_EFFICIENCY)) / std::max(1e-6, probe->_offline_dt);
        ms_per_step = steps > 0.0 ? static_cast<double>(elapsed) / steps : 0.0;
    }
    const double efficiency = std::max(0.01, c.sim.core().d.b(sim::bal::OFFLINE_EFFICIENCY));
    const double coarse_dt = c.sim.core().d.b(sim::bal::OFFLINE_CATCHUP_DT);
    const double step_seconds = coarse_dt > 0.0 ? coarse_dt : c.sim.core().tick_dt();
    const double slice_hours = catch_up_hours_for_budgets(ms_per_step, step_seconds, efficiency, 10, 30);

    // Slices end with the gold of one go.
    {
        auto g1 = private_core(c.sim, 777);
        auto g2 = private_core(c.sim, 777);
        g1->fast_forward(600.0);
        g2->fast_forward(600.0);
        const int64_t away = std::max<int64_t>(8 * 3600, static_cast<int64_t>(slice_hours * 3600.0) + 60);
        const int64_t stamp = clock.unix_seconds() - away;
        g1->_last_saved_unix = stamp;
        g2->_last_saved_unix = stamp;
        int rounds = 0;
        {
            const BalanceBack back1(*g1, set_max_hours(*g1, slice_hours));
            const BalanceBack back2(*g2, set_max_hours(*g2, slice_hours));
            const int64_t started = clock.monotonic_ms();
            g1->apply_offline_progress(30);
            const int64_t elapsed = clock.monotonic_ms() - started;
            const double rest = g1->offline_rest();
            _check(c, strf("Offline: Ladepfad gibt nach %d ms ab (Budget 30) und laesst %.0f s Rest", static_cast<int>(elapsed), rest),
                   elapsed < 300 && rest > 0.0);
            while (g1->offline_rest() > 0.0 && rounds < 100000) {
                g1->offline_weiter(50);
                ++rounds;
            }
            g2->apply_offline_progress(0);
        }
        // Without a single slice the line would prove nothing about slicing.
        _check(c,
               strf("Offline: Haeppchen (%d Runden) ergeben dasselbe Gold wie ein Rutsch (%lld gegen %lld)", rounds,
                    static_cast<long long>(g1->gold), static_cast<long long>(g2->gold)),
               rounds > 0 && g1->gold == g2->gold && g1->offline_rest() == 0.0);
    }

    // The report counts the catch-up, not the live steps in between.
    {
        auto g5 = private_core(c.sim, 777);
        g5->fast_forward(600.0);
        const int64_t away = std::max<int64_t>(3600, static_cast<int64_t>(slice_hours * 3600.0));
        const double cap = std::max(g5->d.b(sim::bal::OFFLINE_MAX_HOURS), static_cast<double>(away) / 3600.0);
        const BalanceBack back(*g5, set_max_hours(*g5, cap));
        g5->_last_saved_unix = t0 - away;
        g5->apply_offline_progress(30);
        int loops = 0;
        while (g5->offline_rest() > 0.0 && loops < 100000) {
            g5->offline_weiter(50);
            g5->tick(1.0 / 20.0);
            ++loops;
        }
        // A private core's report is its own; the live facade keeps the live core's.
        const StateJson report = report_or_empty(g5->offline_report());
        const int64_t reported = figure(report, "gold", -1);
        _check(c,
               strf("Offline: report with live ticks counts catch-up only (%d rounds, %lld report, %lld catch-up, %lld total)",
                    loops, static_cast<long long>(reported), static_cast<long long>(g5->_offline_gold_delta),
                    static_cast<long long>(g5->gold)),
               loops > 0 && !report.empty() && reported == g5->_offline_gold_delta);
    }

    // A save with a remainder moves its stamp back by what is still owed.
    {
        auto g3 = private_core(c.sim, 777);
        g3->fast_forward(600.0);
        g3->_last_saved_unix = clock.unix_seconds() - 8 * 3600;
        g3->apply_offline_progress(30);
        double e = c.sim.core().d.b(sim::bal::OFFLINE_EFFICIENCY);
        if (!(e > 0.0)) e = 0.5;
        e = std::max(0.01, e);
        const double rest = g3->offline_rest();
        const int64_t n3 = clock.unix_seconds();
        const int64_t p = figure(g3->to_save(), "saved_at", 0);
        const int64_t owed = static_cast<int64_t>(rest / e);
        auto g4 = private_core(c.sim, 777);
        const int64_t p4 = figure(g4->to_save(), "saved_at", 0);
        const int64_t n4 = clock.unix_seconds();
        const int64_t deviation = std::llabs((n3 - p) - owed);
        _check(c,
               strf("Offline: Speichern mit %.0f s Rest rueckt saved_at um %lld s zurueck (Abweichung %lld s); ohne Rest "
                    "bleibt jetzt (%lld s)",
                    rest, static_cast<long long>(n3 - p), static_cast<long long>(deviation),
                    static_cast<long long>(std::llabs(n4 - p4))),
               rest > 0.0 && deviation <= 2 && std::llabs(n4 - p4) <= 2);
    }
}

void _check_signale_der_nachrechnung(SelftestRun& run) {
    ToolContext& c = run.c;
    std::map<std::string, int, std::less<>> fired;
    std::vector<sim::ScopedConnection> observers;
    int observed = 0;
    sim::for_each_signal(c.sim, [&](std::string_view name, auto& signal) {
        if (name.starts_with("_")) return;
        ++observed;
        const std::string key(name);
        observers.push_back(signal.connect_scoped([&fired, key](const auto&...) { ++fired[key]; }));
    });

    auto core = private_core(c.sim, 4251);
    core->fast_forward(1200.0);
    core->_last_saved_unix = c.sim.env().clock.unix_seconds() - 7200;
    core->apply_offline_progress(0);
    observers.clear();

    int defeats = 0;
    std::set<std::string> texts;
    for (const sim::ChronicleEntry& e : core->chronicle) {
        if (e.text.starts_with(DEFEAT_KEY)) ++defeats;
        texts.insert(e.text);
    }
    const int lines = static_cast<int>(core->chronicle.size());
    _check(c, strf("Offline: Chronik überlebt die Rückkehr (%d Zeilen, davon %d Truppenfälle)", lines, defeats),
           lines - defeats >= 1);
    _check(c,
           strf("Offline: die Chronik trägt mehrere Arten von Ereignissen (%d: %s)", static_cast<int>(texts.size()),
                join(std::vector<std::string>(texts.begin(), texts.end())).c_str()),
           texts.size() >= 2);
    if (run.env.source_root) {
        const std::optional<std::string> text = source_text(*run.env.source_root, "core");
        _check(c, strf("Offline: der Schlüssel „%s…“ steht noch im Kern", std::string(DEFEAT_KEY).c_str()),
               text && !text->empty() && text->find(DEFEAT_KEY) != std::string::npos);
    }
    const StateJson report = report_or_empty(core->offline_report());
    const int achievements =
        report.contains("achievements") && report["achievements"].is_array() ? static_cast<int>(report["achievements"].size()) : 0;
    _check(c, strf("Offline: der Bericht trägt die Erfolge der Pause (%d)", achievements), achievements >= 1);

    std::vector<std::string> without;
    for (const auto& [name, count] : fired) {
        if (count > 0 && !signals_with_reason().contains(name)) without.push_back(name);
    }
    _check(c,
           strf("Nachrechnung: %d Signale beobachtet, %d haben gefeuert", observed, static_cast<int>(fired.size())) +
               (without.empty() ? std::string() : " — OHNE NETZ und ohne Grund: " + join(without)),
           without.empty() && fired.size() > 3);
}

void _check_offline_catchup(SelftestRun& run) {
    ToolContext& c = run.c;
    const sim::Clock& clock = c.sim.env().clock;
    constexpr double PROBE_STEP = 0.25;
    auto lead = private_core(c.sim, 4250);
    lead->fast_forward(120.0);
    const StateJson image = lead->to_save();
    auto fine = bare_core(c.sim);
    auto coarse = bare_core(c.sim);
    const bool loaded = fine->from_save(image) && coarse->from_save(image);
    int64_t fine_ms = 0;
    int64_t coarse_ms = 0;
    if (loaded) {
        int64_t t = clock.monotonic_ms();
        fine->fast_forward(1800.0);
        fine_ms = clock.monotonic_ms() - t;
        t = clock.monotonic_ms();
        coarse->fast_forward(1800.0, PROBE_STEP);
        coarse_ms = clock.monotonic_ms() - t;
    }
    const int64_t fine_gold = loaded ? fine->gold : 0;
    const int64_t coarse_gold = loaded ? coarse->gold : 0;
    const double loss = static_cast<double>(fine_gold - coarse_gold) / static_cast<double>(std::max<int64_t>(1, fine_gold));
    const double speedup = static_cast<double>(fine_ms) / static_cast<double>(std::max<int64_t>(1, coarse_ms));
    c.out << strf("  Nachholen: fein %lld ms → %lld Gold · grob (%.2f s) %lld ms → %lld Gold", static_cast<long long>(fine_ms),
                  static_cast<long long>(fine_gold), PROBE_STEP, static_cast<long long>(coarse_ms),
                  static_cast<long long>(coarse_gold))
          << "\n";
    const bool active = coarse->d.b(sim::bal::OFFLINE_CATCHUP_DT) > 0.0;
    _check(c,
           strf("Nachholtakt: aktiver Takt wahrt Ertrag (%s, %.1f× schneller, %.0f %% Verlust — Grenze 5 %%)",
                active ? "grob an" : "fein", speedup, loss * 100.0),
           loaded && (!active || std::abs(loss) <= 0.05));
}

}  // namespace qv::tools
