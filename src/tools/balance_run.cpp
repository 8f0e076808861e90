/*
 * Simulates the game minute by minute and turns the event counts into hourly rates and closing
 * verdicts. run reads the options, _start prepares or restores the game, and _minute advances it
 * until the next mark, where _row_for_mark computes the rates since the previous row and
 * _print_row prints them. _end then saves the checkpoint if asked and prints the verdicts. The
 * rows leave their last and peak rates in members that _report_stalls reads, so the rows have to
 * come first. Counters only grow during a run; the prev_ members hold their values at the last
 * row.
 */
#include "tools/balance_run.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/durable_file.h"
#include "services/number_format.h"
#include "sim/core_door.h"
#include "sim/json_writer.h"
#include "sim/sim_json.h"
#include "tools/auto_rules.h"
#include "tools/tool_text.h"

namespace qv::tools {

namespace {

using ll = long long;

constexpr int64_t NEU_SEED = 20260809;
constexpr int64_t MARK_BASE[] = {1, 3, 5, 10, 20, 40, 60, 120, 180};
constexpr int64_t MARK_DOUBLING_FROM = 360;
constexpr double IDLE_LIMIT = 3.0;
constexpr double DANGER_PEAK_MIN = 3.0;
// Smallest allowed ratio of the last row's danger rate to the peak; the message in _report_stalls
// spells it out as 25 %, so both have to change together.
constexpr double DANGER_SHARE_MIN = 0.25;
// Rows up to this minute do not feed the peaks, so a burst at the start over a very short span
// cannot set the measure for the end.
constexpr int64_t PEAK_AFTER_MINUTES = 5;

const char* const TABLE_HEAD =
    "min | liga        | ehre | kills | gold       | klinge | rüst | truppe | dojo        | lvl | idle | wipes/h | "
    "käufe/h | gefahr/h | heil/h";
const char* const TABLE_RULE =
    "----+-------------+------+-------+------------+--------+------+--------+-------------+-----+------+---------+"
    "--------";

// A real shown as a grouped whole number; "inf" and "nan" stay visible.
std::string thousands_of(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Just below 2^63 (about 9.22e18), so the cast to int64_t stays in range; larger finite values
    // are shown as this limit.
    constexpr double LIMIT = 9.2e18;
    const double clamped = std::clamp(std::trunc(value), -LIMIT, LIMIT);
    return BalanceRun::_thousands_i(static_cast<int64_t>(clamped));
}

// A missing key reads as 0, while a fraction, a text or a negative number gives nullopt and makes
// the caller reject the whole checkpoint. Unsigned values above INT64_MAX are capped before the
// cast, which would otherwise turn them negative.
std::optional<int64_t> whole_count(const sim::StateJson& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end()) return 0;
    if (!it->is_number_integer()) return std::nullopt;
    const int64_t v = it->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), INT64_MAX))
                                               : it->get<int64_t>();
    if (v < 0) return std::nullopt;
    return v;
}

}  // namespace

// ---- Options, marks, checkpoint file --------------------------------------------------------

BalanceOptions read_balance_options(const ToolArgs& args) {
    BalanceOptions o;
    const auto whole = [&](const char* flag) -> std::optional<int64_t> {
        auto v = args.value(flag);
        if (!v) return std::nullopt;
        // Text that does not parse becomes 0 rather than keeping the default, so a bad --minutes
        // value asks for 0 minutes, not 60.
        return parse_whole(*v).value_or(0);
    };
    if (auto v = whole("--minutes")) o.minutes = *v;
    if (auto v = args.value("--step")) o.step = parse_real(*v).value_or(0.0);
    if (auto v = whole("--bis-ehre")) o.bis_ehre = *v;
    o.weiter = args.value("--weiter");
    o.sichern = args.value("--sichern");
    o.echtzeit_min = whole("--echtzeit-min");
    o.neu = args.has("--neu");
    // Only a positive step is tested, since 0 or less selects the simulation's own step. A step of
    // 0.5 gives 10 / 0.5 = 20 ticks per chunk; a step so small that the division yields infinity
    // fails the comparison too and is refused.
    if (o.step > 0.0) {
        const double ticks = std::trunc(CHUNK_SECONDS / o.step);
        if (!(ticks <= static_cast<double>(MAX_TICKS_PER_CHUNK))) {
            o.refusal = strf("[FEHLER] --step %s ist zu klein: ein 10-s-Abschnitt bräuchte mehr als %s Schritte",
                             args.value("--step").value_or("").c_str(),
                             BalanceRun::_thousands_i(MAX_TICKS_PER_CHUNK).c_str());
        }
    }
    return o;
}

std::vector<int64_t> balance_marks(int64_t minutes) {
    std::vector<int64_t> marks;
    for (int64_t m : MARK_BASE) {
        if (m <= minutes) marks.push_back(m);
    }
    for (int64_t m = MARK_DOUBLING_FROM; m <= minutes;) {
        marks.push_back(m);
        // Tested before doubling, because signed overflow would be undefined and the loop
        // condition could no longer end the loop.
        if (m > std::numeric_limits<int64_t>::max() / 2) break;
        m *= 2;
    }
    // For 100 minutes the list is 1, 3, 5, 10, 20, 40, 60, 100. For 0 or less it holds just that
    // number, so the result is never empty.
    if (marks.empty() || marks.back() != minutes) marks.push_back(minutes);
    return marks;
}

std::string write_balance_checkpoint(const BalanceCheckpoint& c) {
    sim::StateJson j = sim::StateJson::object();
    j["cp"] = c.cp;
    j["elapsed"] = c.elapsed;
    j["ehre"] = c.ehre;
    j["ligen"] = c.ligen;
    return sim::write_json_full_precision(j);
}

std::optional<BalanceCheckpoint> read_balance_checkpoint(std::string_view text) {
    std::optional<sim::StateJson> parsed = sim::sim_json::parse(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    BalanceCheckpoint c;
    auto cp = parsed->find("cp");
    // A file without a game state still parses here; whether the empty object is acceptable is
    // decided by restore_checkpoint in _start.
    c.cp = cp != parsed->end() ? *cp : sim::StateJson::object();
    const auto elapsed = whole_count(*parsed, "elapsed");
    const auto ehre = whole_count(*parsed, "ehre");
    const auto ligen = whole_count(*parsed, "ligen");
    if (!elapsed || !ehre || !ligen) return std::nullopt;
    c.elapsed = *elapsed;
    c.ehre = *ehre;
    c.ligen = *ligen;
    return c;
}

// ---- The run ---------------------------------------------------------------------------------

BalanceRun::BalanceRun(sim::SimAPI& sim, std::ostream& out, std::filesystem::path package_root,
                       std::vector<std::filesystem::path> protected_files)
    : sim_(sim), out_(out), package_root_(std::move(package_root)), protected_files_(std::move(protected_files)) {}

BalanceRun::~BalanceRun() = default;

// Both handlers capture this and write to its counters, so the connections are kept as members and
// must not outlive the object. A danger phase is counted when it begins; the signal for its end is
// ignored.
void BalanceRun::_attach() {
    wiped_link_ = sim_.party_wiped.connect_scoped([this]() { wipes_ += 1; });
    danger_link_ = sim_.danger_changed.connect_scoped([this](const bool& on, const double&) {
        if (on) dangers_ += 1;
    });
}

std::string BalanceRun::_thousands_i(int64_t n) { return services::NumberFormat::tausender(n, ","); }

double BalanceRun::_cheapest_cost() const { return cheapest_cost(sim_); }
double BalanceRun::_idle_ratio() const { return idle_ratio(sim_); }

void BalanceRun::run(const ToolArgs& args) {
    const BalanceOptions options = read_balance_options(args);
    if (!options.refusal.empty()) {
        out_ << options.refusal << '\n';
        return;
    }
    // Taken before _start, so the time spent on resetting or restoring the game counts against the
    // wall-clock limit.
    const int64_t started_ms = sim_.env().clock.monotonic_ms();
    deadline_ms_.reset();
    if (options.echtzeit_min) {
        // Saturating: a huge minute count means no deadline worth the name.
        const int64_t limit = (std::numeric_limits<int64_t>::max() - started_ms) / 60000;
        // Two minutes become started_ms + 120000. With 0 or a negative value the deadline has
        // already passed, but _minute tests it last, so one simulated minute is still played.
        deadline_ms_ = started_ms + std::clamp<int64_t>(*options.echtzeit_min, -limit, limit) * 60000;
    }
    if (!_start(options)) return;

    bool cut = false;
    for (int64_t mark : balance_marks(options.minutes)) {
        // A cut minute still gets its row: if the run stops at minute 47 on the way to mark 60,
        // the row carries the label 60 and its rates cover the minutes since mark 40. The loop
        // then ends here.
        if (mark > options.minutes || cut) break;
        // Matters for a resumed run whose checkpoint already reached the wanted honour: it goes
        // straight to _end without playing.
        if (options.bis_ehre > 0 && honor_announced_ >= options.bis_ehre) break;
        // Skips marks that a resumed run has behind it. Resuming at minute 60 with --minutes 180
        // continues with the marks 120 and 180.
        if (mark <= minutes_) continue;
        while (minutes_ < mark) {
            if (!_minute(options)) {
                cut = true;
                break;
            }
        }
        _row_for_mark(mark);
    }
    _end(options);
}

// Order matters: the reset comes before the restore, so with both options the checkpoint has the
// last word. The counters are cleared after both, which keeps events raised by them out of the
// first row. False means the checkpoint could not be used; run then returns without a table or
// closing report.
bool BalanceRun::_start(const BalanceOptions& options) {
    minutes_ = 0;
    if (options.neu) {
        sim_.debug_reset(NEU_SEED);
        sim_.set_paused(false);
    }
    if (options.weiter) {
        const std::string& path = *options.weiter;
        const platform::ReadResult file = platform::read_whole_file(path);
        std::optional<BalanceCheckpoint> c;
        if (file.ok()) c = read_balance_checkpoint(file.text);
        if (!c || !sim::CoreDoor::restore_checkpoint(sim_, c->cp)) {
            out_ << strf("[FEHLER] --weiter: Checkpoint %s nicht lesbar", path.c_str()) << '\n';
            return false;
        }
        minutes_ = c->elapsed;
        // Restoring the announced counts keeps a chained run from printing the league and honour
        // lines of its earlier parts again.
        honor_announced_ = c->ehre;
        leagues_announced_ = c->ligen;
        out_ << strf("[teil] weiter ab Minute %lld, Ehre %lld", ll(minutes_), ll(honor_announced_)) << '\n';
    }
    out_ << TABLE_HEAD << '\n' << TABLE_RULE << '\n';
    wipes_ = dangers_ = heals_ = purchases_ = 0;
    _attach();
    // The first row measures from the resume point, not from minute 0; otherwise its rates would
    // be spread over minutes this run did not play.
    prev_minute_ = minutes_;
    prev_purchases_ = prev_wipes_ = prev_dangers_ = prev_heals_ = 0;
    earned_mark_ = sim_.economy().gold_earned;
    return true;
}

// Both branches advance CHUNK_SECONDS of game time; a positive step additionally fixes the tick
// length.
void BalanceRun::_advance_chunk(double step) {
    if (step > 0.0) {
        sim::CoreDoor::fast_forward(sim_, CHUNK_SECONDS, step);
    } else {
        sim_.debug_fast_forward(CHUNK_SECONDS);
    }
}

bool BalanceRun::_minute(const BalanceOptions& options) {
    // Six chunks of 10 seconds make the minute. The heal wave can be used only between chunks, so
    // there are at most six heals a minute, and a danger phase that starts and ends inside one
    // chunk gets none.
    for (int i = 0; i < 6; ++i) {
        _advance_chunk(options.step);
        if (sim_.in_danger() && sim_.use_heal_wave()) heals_ += 1;
    }
    // Only purchases feed the buying rate; the count autoplay returns for cards and loot is
    // dropped on purpose of the table's column, which shows buys alone.
    purchases_ += autobuy(sim_);
    autoplay(sim_);
    minutes_ += 1;
    const sim::EconomySnapshot econ = sim_.economy();
    if (first_honor_minute_ < 0 && econ.honor >= 1) first_honor_minute_ = minutes_;

    // Every league counts as finished once honour was earned: the league
    // count comes from the data, so a data set with more leagues counts them.
    const sim::WorldSnapshot world = sim_.world();
    const int64_t finished = econ.honor >= 1 ? world.league_count : world.league_index;
    const double hours = static_cast<double>(minutes_) / 60.0;
    // Several leagues finished within one minute each get their own line, all with the same
    // minute.
    while (leagues_announced_ < finished) {
        leagues_announced_ += 1;
        out_ << strf("[liga] %lld abgeschlossen bei Minute %lld (%.1f h)", ll(leagues_announced_), ll(minutes_), hours)
             << '\n';
    }
    if (options.bis_ehre > 0) {
        // Stops at the wanted honour even if more was earned: with --bis-ehre 2 and honour 3,
        // lines for 1 and 2 appear and the run ends. Without the option honor_announced_ does not
        // move, so a checkpoint stores the value the run started with.
        while (honor_announced_ < econ.honor && honor_announced_ < options.bis_ehre) {
            honor_announced_ += 1;
            out_ << strf("[ehre] %lld bei Minute %lld (%.1f h)", ll(honor_announced_), ll(minutes_), hours) << '\n';
        }
        if (honor_announced_ >= options.bis_ehre) return false;
    }
    // Read once per simulated minute, so the run can pass the deadline by the time one minute
    // takes to compute.
    if (deadline_ms_ && sim_.env().clock.monotonic_ms() >= *deadline_ms_) return false;
    return true;
}

void BalanceRun::_row_for_mark(int64_t mark) {
    // At least one minute, so the division below never meets 0. From minute 40 to 60 the span is
    // 1/3 hour, and 5 wipes in it read as 15 per hour.
    const double span_h = static_cast<double>(std::max<int64_t>(1, minutes_ - prev_minute_)) / 60.0;
    const auto per_hour = [&](int64_t now, int64_t before) { return static_cast<double>(now - before) / span_h; };
    const double wipes_h = per_hour(wipes_, prev_wipes_);
    const double buys_h = per_hour(purchases_, prev_purchases_);
    const double danger_h = per_hour(dangers_, prev_dangers_);
    const double heals_h = per_hour(heals_, prev_heals_);
    // Has to be computed before _print_row, which shows it and then moves earned_mark_ to the
    // current total.
    earn_rate_ = per_hour(sim_.economy().gold_earned, earned_mark_);
    // Overwritten by each row, so after the last one these two hold the closing rates that
    // _report_stalls compares with the peaks.
    danger_end_ = danger_h;
    buy_end_ = buys_h;
    if (minutes_ > PEAK_AFTER_MINUTES) {
        danger_peak_ = std::max(danger_peak_, danger_h);
        buy_peak_ = std::max(buy_peak_, buys_h);
    }
    prev_wipes_ = wipes_;
    prev_purchases_ = purchases_;
    prev_dangers_ = dangers_;
    prev_heals_ = heals_;
    prev_minute_ = minutes_;
    _print_row(mark, wipes_h, buys_h, danger_h, heals_h);
    // Pushes each row out at once, so a long run can be followed and keeps its finished rows if it
    // is stopped.
    out_.flush();
}

void BalanceRun::_print_row(int64_t mark, double wipes_h, double buys_h, double danger_h, double heals_h) {
    const sim::EconomySnapshot econ = sim_.economy();
    const sim::WorldSnapshot world = sim_.world();
    const sim::EquipmentSnapshot eq = sim_.equipment();
    const sim::DojoSnapshot dojo = sim_.dojo();
    const std::vector<sim::PartySnapshot> party = sim_.party();
    const std::vector<sim::FoeRecord> foes = sim_.foes();

    const auto tier_of = [&](const char* slot) {
        auto it = eq.find(slot);
        // Tiers are shown counting from 1, and a slot absent from the snapshot shows as 1.
        return (it == eq.end() ? 0 : it->second.tier) + 1;
    };
    std::string dojo_levels;
    for (const auto& [id, building] : dojo) {
        if (!dojo_levels.empty()) dojo_levels += "/";
        dojo_levels += std::to_string(building.level);
    }
    int64_t level_max = 0;
    double party_damage = 0.0;
    for (const sim::PartySnapshot& hero : party) {
        level_max = std::max(level_max, hero.level);
        party_damage += hero.damage;
    }

    // The field widths mirror TABLE_HEAD; a changed column needs both edited, along with the rule
    // line.
    out_ << strf("%3lld | %s | %4lld | %5lld | %10lld | %6lld | %4lld | %6lld | %s | %3lld | %4.1f | %7.1f | %7.1f | "
                 "%8.1f | %6.1f",
                 ll(mark), pad_right(world.league_name, 11).c_str(), ll(econ.honor), ll(econ.kills_total),
                 ll(econ.gold), ll(tier_of("blade")), ll(tier_of("armor")), ll(party.size()),
                 pad_right(dojo_levels, 11).c_str(), ll(level_max), _idle_ratio(), wipes_h, buys_h, danger_h,
                 heals_h)
         << '\n';

    const double cheapest = _cheapest_cost();
    // Nothing left to buy has no price; the idle ratio counts it as 0.
    const std::string next = std::isinf(cheapest) ? std::string("—") : thousands_of(cheapest);
    out_ << "    └ Gegner: " << _thousands_i(foes.empty() ? 0 : foes.front().gold) << " Gold · "
         << thousands_of(foes.empty() ? 0.0 : foes.front().hp_max) << " LP  |  Truppe: " << thousands_of(party_damage)
         << " Schaden/Schlag  |  nächster Kauf: " << next << "  |  verdient/h: " << thousands_of(earn_rate_) << '\n';
    // The next row's earnings start here. A direct call of this method moves the mark as well, but
    // leaves earn_rate_ unchanged.
    earned_mark_ = econ.gold_earned;
}

// Failed checks raise fehler_ and print a line but stop nothing, so the remaining checks still
// run. Honour and the buying rate are reported without being able to fail.
void BalanceRun::_report_stalls(int64_t minutes) {
    out_ << '\n';
    std::string maxed;
    const auto add = [&](const std::string& name) {
        if (!maxed.empty()) maxed += ", ";
        maxed += name;
    };
    for (const auto& [slot, entry] : sim_.equipment()) {
        if (entry.is_max) add("ausrüstung/" + slot);
    }
    for (const auto& [id, building] : sim_.dojo()) {
        if (building.is_max) add("dojo/" + id);
    }
    if (maxed.empty()) {
        out_ << strf("[ok] nach %lld Minuten nichts maximiert — Kurve trägt", ll(minutes)) << '\n';
    } else {
        fehler_ += 1;
        out_ << strf("[FEHLER] nach %lld Minuten bereits maximiert: %s", ll(minutes), maxed.c_str()) << '\n';
    }

    const double idle = _idle_ratio();
    // The limit itself fails: 600 gold against a cheapest purchase of 200 gives 3.0. When nothing
    // is left to buy the ratio is 0 and passes here; maxed slots and buildings are caught by the
    // check above.
    if (idle < IDLE_LIMIT) {
        out_ << strf("[ok] Leerlauf-Verhältnis %.1f — Gold findet fast immer eine Senke", idle) << '\n';
    } else {
        fehler_ += 1;
        out_ << strf("[FEHLER] Leerlauf-Verhältnis %.1f — Gold staut sich, Senken fehlen", idle) << '\n';
    }

    const sim::EconomySnapshot econ = sim_.economy();
    if (econ.honor >= econ.honor_cap) {
        out_ << strf("[ok] Ehre am Deckel (%lld/%lld) — beabsichtigtes Ende der Achse, kein Stillstand", ll(econ.honor),
                     ll(econ.honor_cap))
             << '\n';
    } else {
        out_ << strf("[ok] Ehre %lld von %lld — Achse läuft noch", ll(econ.honor), ll(econ.honor_cap)) << '\n';
    }

    // Below this peak there were too few danger phases to judge, and no verdict is printed. With a
    // peak of 8 per hour, 2 at the end give 0.25 and pass, while 1 gives 0.125 and fails.
    if (danger_peak_ >= DANGER_PEAK_MIN) {
        const double share = danger_end_ / danger_peak_;
        if (share >= DANGER_SHARE_MIN) {
            out_ << strf("[ok] Entscheidungsmoment hält: %.0f/h am Ende, Spitze %.0f/h (%.0f %%)", danger_end_,
                         danger_peak_, share * 100.0)
                 << '\n';
        } else {
            fehler_ += 1;
            out_ << strf("[FEHLER] Entscheidungsmoment verschwindet: %.0f/h am Ende gegen Spitze %.0f/h (%.0f %% — "
                         "Grenze 25 %%)",
                         danger_end_, danger_peak_, share * 100.0)
                 << '\n';
        }
    }
    // Also keeps the percentage from dividing by 0, as the peak stays 0 in a run without a row
    // after minute 5.
    if (buy_peak_ > 0.0) {
        out_ << strf("[i] Kaufrate: %.1f/h am Ende, Spitze %.0f/h (%.0f %%) — Einordnung siehe Kommentar", buy_end_,
                     buy_peak_, buy_end_ / buy_peak_ * 100.0)
             << '\n';
    }
}

// Compares twice. The canonical form resolves links and dot segments of the existing part of a
// path, so another spelling of a protected file is still recognised; the lexical form still
// compares when the file system reports an error.
bool BalanceRun::_is_protected(const std::filesystem::path& target) const {
    std::error_code ec;
    const std::filesystem::path t = std::filesystem::weakly_canonical(target, ec);
    for (const std::filesystem::path& p : protected_files_) {
        std::error_code ec2;
        const std::filesystem::path q = std::filesystem::weakly_canonical(p, ec2);
        if (!ec && !ec2 && t == q) return true;
        if (target.lexically_normal() == p.lexically_normal()) return true;
    }
    return false;
}

void BalanceRun::_save_checkpoint(const std::string& path) {
    std::filesystem::path target(path);
    // Tied to the package folder, so the result does not depend on the directory the tool was
    // started from.
    if (target.is_relative()) target = package_root_ / target;
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(target, ec);
    if (ec) full = target;
    full = full.lexically_normal();
    BalanceCheckpoint c;
    c.cp = sim::CoreDoor::live(sim_).checkpoint();
    c.elapsed = minutes_;
    c.ehre = honor_announced_;
    c.ligen = leagues_announced_;
    // A tool run never writes the player's save: a checkpoint aimed at one of
    // its files is refused like an unwritable path.
    if (_is_protected(full) || !platform::write_file_durably(full, write_balance_checkpoint(c))) {
        fehler_ += 1;
        out_ << strf("[FEHLER] --sichern nicht schreibbar: %s", full.string().c_str()) << '\n';
        return;
    }
    out_ << strf("[teil] gesichert bei Minute %lld, Ehre %lld -> %s", ll(minutes_), ll(honor_announced_),
                 full.string().c_str())
         << '\n';
}

// Reached after a complete run as well as a cut one, so a chain stopped by the deadline still
// leaves its checkpoint.
void BalanceRun::_end(const BalanceOptions& options) {
    if (options.sichern) _save_checkpoint(*options.sichern);
    _report_stalls(minutes_);
    if (first_honor_minute_ >= 0) {
        out_ << strf("[progression] first Master clear: %lld minutes (%.2f hours)", ll(first_honor_minute_),
                     static_cast<double>(first_honor_minute_) / 60.0)
             << '\n';
    } else {
        out_ << strf("[progression] first Master clear: not reached after %lld minutes", ll(minutes_)) << '\n';
    }
    int64_t stones = 0;
    for (const auto& [id, count] : sim_.gem_stock()) stones += count;
    out_ << strf("[gems] %lld stones after %lld minutes", ll(stones), ll(minutes_)) << '\n';

    // One infinite or NaN value among the damage and health figures of the party or the current
    // foes is enough; values that were not finite earlier but are gone by now go unnoticed.
    bool overflow = false;
    for (const sim::PartySnapshot& hero : sim_.party()) {
        overflow = overflow || !std::isfinite(hero.damage) || !std::isfinite(hero.hp_max);
    }
    for (const sim::FoeRecord& foe : sim_.foes()) {
        overflow = overflow || !std::isfinite(foe.hp) || !std::isfinite(foe.damage);
    }
    const sim::EconomySnapshot econ = sim_.economy();
    if (overflow) {
        fehler_ += 1;
        out_ << "[FEHLER] Zahlenüberlauf — Werte sind inf oder NaN\n";
    } else {
        out_ << strf("[ok] keine Überläufe · Gold %lld · Ehre %lld · %lld Minuten simuliert", ll(econ.gold),
                     ll(econ.honor), ll(minutes_))
             << '\n';
    }
    out_.flush();
}

}  // namespace qv::tools
