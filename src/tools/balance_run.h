// The balance run (--balance): plays the live game headless for a number of
// simulated minutes with the fixed buying and playing rules, prints a table
// row at fixed marks, league and honour events, a stall report with verdicts
// and an overflow check. Only prints; verdicts never change how it ends.
// Resumed runs form a chain through a checkpoint file (--sichern, --weiter).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/det_math.h"
#include "sim/sim_api.h"
#include "tools/tool_args.h"

namespace qv::tools {

struct BalanceOptions {
    int64_t minutes = 60;                // --minutes
    double step = 0.0;                   // --step; 0 or less: the simulation's own step
    int64_t bis_ehre = 0;                // --bis-ehre; 0 or less: off
    std::optional<std::string> weiter;   // --weiter
    std::optional<std::string> sichern;  // --sichern
    std::optional<int64_t> echtzeit_min; // --echtzeit-min
    bool neu = false;                    // --neu
    // Not empty: the options are refused and the run prints only this line.
    std::string refusal;
};

// A chunk of game time and the most ticks one chunk may take: the most
// whole steps the simulation's fast forward counts. A smaller --step would
// run no step at all while the rows go on as if the game had played.
inline constexpr double CHUNK_SECONDS = 10.0;
inline constexpr int64_t MAX_TICKS_PER_CHUNK = static_cast<int64_t>(sim::COMMAND_INT_BOUND);

// Options as the run reads them from the whole argument list. A value that
// is no number reads as 0; an option standing last counts as absent.
BalanceOptions read_balance_options(const ToolArgs& args);

// The minutes at which a row is printed: 1, 3, 5, 10, 20, 40, 60, 120, 180,
// then 360 doubling, each while it does not exceed `minutes`, then `minutes`
// itself unless it is already the last.
std::vector<int64_t> balance_marks(int64_t minutes);

// The checkpoint file of --sichern and --weiter.
struct BalanceCheckpoint {
    sim::StateJson cp = sim::StateJson::object();
    int64_t elapsed = 0;
    int64_t ehre = 0;
    int64_t ligen = 0;
};
// One line, sorted keys, numbers at full precision.
std::string write_balance_checkpoint(const BalanceCheckpoint& c);
// nullopt when the text is no JSON object; missing counts read as 0.
std::optional<BalanceCheckpoint> read_balance_checkpoint(std::string_view text);

class BalanceRun {
public:
    // package_root: the parent folder of the packaged data folder; a relative
    // --sichern path is taken from there. protected_files: the player's save
    // files, which a checkpoint must never replace.
    BalanceRun(sim::SimAPI& sim, std::ostream& out, std::filesystem::path package_root,
               std::vector<std::filesystem::path> protected_files = {});
    ~BalanceRun();
    BalanceRun(const BalanceRun&) = delete;
    BalanceRun& operator=(const BalanceRun&) = delete;

    // The whole mode.
    void run(const ToolArgs& args);

    // Pieces of the run, open for tests.
    void _print_row(int64_t mark, double wipes_h = 0.0, double buys_h = 0.0, double danger_h = 0.0,
                    double heals_h = 0.0);
    void _report_stalls(int64_t minutes);
    static std::string _thousands_i(int64_t n);
    double _cheapest_cost() const;
    double _idle_ratio() const;
    // The "[FEHLER]" verdicts of the last run; the mode's exit status ignores them.
    int64_t fehler_count() const { return fehler_; }

private:
    void _attach();
    bool _start(const BalanceOptions& options);
    // One simulated minute; false when the run was cut short (--bis-ehre or
    // the wall-clock deadline).
    bool _minute(const BalanceOptions& options);
    void _advance_chunk(double step);
    void _row_for_mark(int64_t mark);
    void _end(const BalanceOptions& options);
    void _save_checkpoint(const std::string& path);
    bool _is_protected(const std::filesystem::path& target) const;

    sim::SimAPI& sim_;
    std::ostream& out_;
    std::filesystem::path package_root_;
    std::vector<std::filesystem::path> protected_files_;
    // Counting the wipes and danger phases; end with the run object.
    sim::ScopedConnection wiped_link_;
    sim::ScopedConnection danger_link_;

    // Run-wide counters.
    int64_t minutes_ = 0;  // minutes so far in the run chain
    int64_t purchases_ = 0;
    int64_t wipes_ = 0;
    int64_t dangers_ = 0;
    int64_t heals_ = 0;
    int64_t earned_mark_ = 0;
    double earn_rate_ = 0.0;  // gold earned per hour over the span of the row being printed
    int64_t first_honor_minute_ = -1;
    double danger_peak_ = 0.0, danger_end_ = 0.0;
    double buy_peak_ = 0.0, buy_end_ = 0.0;
    int64_t leagues_announced_ = 0;
    int64_t honor_announced_ = 0;
    int64_t fehler_ = 0;
    // The previous row.
    int64_t prev_minute_ = 0;
    int64_t prev_purchases_ = 0, prev_wipes_ = 0, prev_dangers_ = 0, prev_heals_ = 0;
    std::optional<int64_t> deadline_ms_;
};

}  // namespace qv::tools
