// Shared helpers of the packaged-data tests: the files under data/ as parsed
// JSON (order kept), slash-path lookups and the visible-text scan.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv::datatest {

using Json = nlohmann::ordered_json;

// The packaged data folder of the source tree.
std::filesystem::path data_dir();

// The whole file as text; nullopt when it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// A file below data/ ("balance.json", "dlc/x.json"), parsed without
// throwing; a discarded value when it is missing or no valid JSON. Parsed once
// per run.
const Json& data_file(const std::string& relative);

// Shorthands for the five main files.
inline const Json& balance() { return data_file("balance.json"); }
inline const Json& classes() { return data_file("classes.json"); }
inline const Json& leagues() { return data_file("leagues.json"); }
inline const Json& heroes_file() { return data_file("heroes.json"); }
inline const Json& achievements_file() { return data_file("achievements.json"); }

// The value reached by walking `path` ("a/b/c") through records; nullptr when
// a step is no record or lacks the key.
const Json* at_path(const Json& root, std::string_view path);

// The number at `path`, nullopt when the path is missing or holds no number.
std::optional<double> number_at(const Json& root, std::string_view path);

// True for a JSON number without a fractional part.
bool is_whole(const Json& value);

// The entries of a list, or an empty list when `value` is none.
const Json& list_or_empty(const Json* value);

// The hero packs: file names in data/dlc/ whose extension is "json" in any
// letter case, sorted.
std::vector<std::string> pack_file_names();

// Terms that must never appear (lower-cased, as substrings) in a visible text.
inline constexpr std::string_view FORBIDDEN_TERMS[] = {
    "nft", "blockchain", "crypto", "wallet", "airdrop", "web3", "staking", "$orvl"};

// One forbidden term found: "<file>: <text>".
struct TermHit {
    std::string file;
    std::string term;
    std::string text;
};

// The visible-text scan over the files directly inside `folder` (not its
// subfolders): every non-empty line of a ".csv" file, and every value of a
// "name", "hint" or "flavour" key (written as a quoted value without inner
// quotation marks) of a ".json" file. `files_read` counts the files opened.
std::vector<TermHit> scan_forbidden_terms(const std::filesystem::path& folder, int* files_read);

// The same rules for one file's text (`file_name` decides .csv or .json).
std::vector<TermHit> scan_text(std::string_view file_name, std::string_view text);

// The roster price plan: hero list positions 5 to 30 (from 1) each cost the
// income earned between two target days, rounded to two significant digits.
struct PlannedPrice {
    int position;       // list position, counted from 1
    int64_t cost;       // planned unlock cost in gold
};
std::vector<PlannedPrice> roster_price_plan();
// Gold earned from hour 0 to `hours` of play on the measured income curve.
double roster_income_until(double hours);
// Hours of play after which the income reaches `gold`.
double roster_hours_for_income(double gold);
// First and last target day of the plan and the play hours per day.
inline constexpr double ROSTER_FIRST_DAY = 7.0;
inline constexpr double ROSTER_LAST_DAY = 120.0;
inline constexpr double ROSTER_HOURS_PER_DAY = 5.0;
inline constexpr int ROSTER_FIRST_PRICED = 5;
inline constexpr int ROSTER_LAST_PRICED = 30;

}  // namespace qv::datatest
