/*
 * Loads the packaged data files, looks values up in them, scans their visible texts and computes
 * the roster prices. data_file parses each file through read_file and keeps the tree in one static
 * map, so pointers that at_path returns into those trees stay valid while tests run.
 * scan_forbidden_terms sorts a folder's files and passes each text to scan_text, which chooses its
 * rule by the file name's ending. roster_price_plan stands apart from the data files: it takes
 * differences of roster_income_until, the integral of a fixed income curve.
 */
#include "packaged_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace qv::datatest {

std::filesystem::path data_dir() { return std::filesystem::path(QV_SOURCE_DIR) / "data"; }

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const Json& data_file(const std::string& relative) {
    static std::map<std::string, Json> cache;
    // References into a std::map survive later insertions, so callers may keep a returned tree
    // while other files are loaded.
    auto it = cache.find(relative);
    if (it != cache.end()) return it->second;
    // A missing file and a parse error both leave a discarded value. It is cached too, and at_path
    // answers nullptr for it because it is no object.
    Json parsed(Json::value_t::discarded);
    if (auto text = read_file(data_dir() / relative)) parsed = Json::parse(*text, nullptr, false);
    return cache.emplace(relative, std::move(parsed)).first->second;
}

const Json* at_path(const Json& root, std::string_view path) {
    const Json* node = &root;
    std::size_t start = 0;
    // The bound includes path.size(), so an empty path or a trailing slash looks up an empty key.
    // "a/" asks for "a" and then for "" instead of stopping at "a".
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view key = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (!node->is_object()) return nullptr;
        auto it = node->find(key);
        if (it == node->end()) return nullptr;
        node = &*it;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return node;
}

std::optional<double> number_at(const Json& root, std::string_view path) {
    const Json* value = at_path(root, path);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

bool is_whole(const Json& value) {
    if (value.is_number_integer()) return true;
    if (!value.is_number_float()) return false;
    const double v = value.get<double>();
    // A float such as 3.0 counts as whole. The finite check is needed because trunc(infinity)
    // equals infinity.
    return std::isfinite(v) && std::trunc(v) == v;
}

const Json& list_or_empty(const Json* value) {
    // Static, so the returned reference outlives the call.
    static const Json empty = Json::array();
    return (value && value->is_array()) ? *value : empty;
}

std::vector<std::string> pack_file_names() {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop and so an empty list
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(data_dir() / "dlc", ec)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        // Taking unsigned char matters: tolower is undefined for negative char values.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".json") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

void add_hits(std::vector<TermHit>& hits, std::string_view file, std::string_view text) {
    const std::string lowered = lower_ascii(text);
    // One text gives at most one hit per term, however often the term occurs. The hit keeps the
    // original spelling for the failure message.
    for (std::string_view term : FORBIDDEN_TERMS) {
        if (lowered.find(term) != std::string::npos) hits.push_back({std::string(file), std::string(term), std::string(text)});
    }
}

}  // namespace

std::vector<TermHit> scan_text(std::string_view file_name, std::string_view text) {
    std::vector<TermHit> hits;
    if (ends_with(file_name, ".csv")) {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            // A last line without a line break ends at the text's end; start then passes size and
            // the loop stops.
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = text.substr(start, end - start);
            if (!line.empty()) add_hits(hits, file_name, line);
            start = end + 1;
        }
    } else if (ends_with(file_name, ".json")) {
        static const std::regex shown(R"re("(name|hint|flavour)"\s*:\s*"([^"]*)")re");
        // The regex iterators point into this string, so it must live as long as the loop.
        const std::string owned(text);
        for (auto it = std::sregex_iterator(owned.begin(), owned.end(), shown); it != std::sregex_iterator(); ++it) {
            add_hits(hits, file_name, (*it)[2].str());
        }
    }
    return hits;
}

std::vector<TermHit> scan_forbidden_terms(const std::filesystem::path& folder, int* files_read) {
    std::vector<TermHit> hits;
    int read = 0;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps the order of the hits stable.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        if (!ends_with(name, ".json") && !ends_with(name, ".csv")) continue;
        auto text = read_file(path);
        if (!text) continue;
        ++read;
        for (TermHit& hit : scan_text(name, *text)) hits.push_back(std::move(hit));
    }
    if (files_read) *files_read = read;
    return hits;
}

// ---- Roster price plan ------------------------------------------------------------

namespace {

struct IncomePoint {
    double hours;
    double gold_per_hour;
};

// The measured income curve; its points are single-precision values.
std::array<IncomePoint, 7> income_curve() {
    constexpr std::array<std::array<float, 2>, 7> raw = {{
        {0.0f, 5000.0f}, {1.0f, 5157.0f}, {4.5f, 22088.0f}, {7.7f, 40388.0f},
        {13.6f, 215543.0f}, {24.0f, 324488.0f}, {48.0f, 576362.0f},
    }};
    std::array<IncomePoint, 7> points{};
    // Widening from float keeps the float's rounding: 7.7 arrives as about 7.6999998.
    for (std::size_t i = 0; i < raw.size(); ++i) points[i] = {double(raw[i][0]), double(raw[i][1])};
    return points;
}

// The value must be above 0 for the logarithm. Example: 12345 has unit 1000, 12.345 rounds to 12,
// and the result is 12000.
int64_t two_significant_digits(double value) {
    const double unit = std::pow(10.0, std::floor(std::log(value) / std::log(10.0)) - 1.0);
    return static_cast<int64_t>(std::round(value / unit) * unit);
}

}  // namespace

double roster_income_until(double hours) {
    const auto points = income_curve();
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const IncomePoint a = points[i];
        const IncomePoint b = points[i + 1];
        if (hours <= a.hours) return sum;
        const double end = std::min(hours, b.hours);
        const double rate_end = a.gold_per_hour + (b.gold_per_hour - a.gold_per_hour) * (end - a.hours) / (b.hours - a.hours);
        // Trapezoid area of the piece. For half an hour the rate climbs from 5000 to 5078.5, which
        // adds 2519.625 gold.
        sum += (a.gold_per_hour + rate_end) / 2.0 * (end - a.hours);
        if (hours <= b.hours) return sum;
    }
    const IncomePoint last = points.back();
    // Past the last point, at 48 hours, the rate stays flat.
    return sum + last.gold_per_hour * (hours - last.hours);
}

double roster_hours_for_income(double gold) {
    double lo = 0.0;
    double hi = 1000.0;
    // Bisection works because income grows with hours. Fifty halvings shrink 1000 hours to under
    // 1e-11; a sum out of reach ends near 1000.
    for (int i = 0; i < 50; ++i) {
        const double mid = (lo + hi) / 2.0;
        if (roster_income_until(mid) < gold) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return (lo + hi) / 2.0;
}

std::vector<PlannedPrice> roster_price_plan() {
    const int steps = ROSTER_LAST_PRICED - ROSTER_FIRST_PRICED;
    const double factor = std::pow(ROSTER_LAST_DAY / ROSTER_FIRST_DAY, 1.0 / steps);
    // The day before the first target, about 6.25, gives the first position a span of its own. The
    // factor is about 1.12 over 25 steps, so position 5 aims at day 7 and position 30 at day 120.
    double previous_day = ROSTER_FIRST_DAY / factor;
    std::vector<PlannedPrice> plan;
    for (int position = ROSTER_FIRST_PRICED; position <= ROSTER_LAST_PRICED; ++position) {
        const double target_day = ROSTER_FIRST_DAY * std::pow(factor, position - ROSTER_FIRST_PRICED);
        const double earned = roster_income_until(target_day * ROSTER_HOURS_PER_DAY) -
                              roster_income_until(previous_day * ROSTER_HOURS_PER_DAY);
        plan.push_back({position, two_significant_digits(earned)});
        previous_day = target_day;
    }
    return plan;
}

}  // namespace qv::datatest
