/*
 * Builds, at compile time, the list of distinct paths in the balance table and answers run-time
 * searches of that table. One pass counts the paths to size an array and a second fills it;
 * balance_paths then hands out a view of the result. A static check stops the build when two rows
 * share both path and site. Card kinds map to the named keys of the rules.
 */
#include "sim/balance_paths.h"

#include <algorithm>
#include <array>

namespace qv::sim {

namespace {

constexpr std::size_t count_distinct_paths() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < BALANCE_DEFAULT_COUNT; ++i) {
        bool seen = false;
        // Only earlier rows are compared, so the first row of a path counts and later ones do not:
        // the two honor/scale_cap rows add one.
        for (std::size_t j = 0; j < i; ++j) seen = seen || BALANCE_DEFAULTS[j].path == BALANCE_DEFAULTS[i].path;
        if (!seen) ++n;
    }
    return n;
}

constexpr std::size_t DISTINCT_PATHS = count_distinct_paths();

constexpr std::array<std::string_view, DISTINCT_PATHS> make_distinct_paths() {
    std::array<std::string_view, DISTINCT_PATHS> paths{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < BALANCE_DEFAULT_COUNT; ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < n; ++j) seen = seen || paths[j] == BALANCE_DEFAULTS[i].path;
        // Must skip the same rows as count_distinct_paths, or n would run past the array or leave
        // empty entries at its end.
        if (!seen) paths[n++] = BALANCE_DEFAULTS[i].path;
    }
    return paths;
}

constexpr auto PATHS = make_distinct_paths();

// Every site entry of a path read twice must differ in its site, or
// bal::key could not tell them apart.
constexpr bool sites_distinct() {
    for (std::size_t i = 0; i < BALANCE_DEFAULT_COUNT; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (BALANCE_DEFAULTS[i].path == BALANCE_DEFAULTS[j].path &&
                BALANCE_DEFAULTS[i].site == BALANCE_DEFAULTS[j].site) {
                return false;
            }
        }
    }
    return true;
}
static_assert(sites_distinct(), "a balance path is listed twice for the same site");

}  // namespace

std::optional<BalanceKey> bal::card_key(std::string_view kind) {
    if (kind == "blade") return POWER_CARD_BLADE;
    if (kind == "guard") return POWER_CARD_GUARD;
    if (kind == "ki") return POWER_CARD_KI;
    return std::nullopt;
}

const BalanceDefault* find_balance_default(std::string_view path, std::string_view site) {
    auto it = std::find_if(std::begin(BALANCE_DEFAULTS), std::end(BALANCE_DEFAULTS), [&](const BalanceDefault& e) {
        // Without a site the first row in table order wins: honor/scale_cap gives the 6.0 row,
        // where bal::key would refuse the call.
        return e.path == path && (site.empty() || e.site == site);
    });
    return it == std::end(BALANCE_DEFAULTS) ? nullptr : &*it;
}

std::span<const std::string_view> balance_paths() { return PATHS; }

}  // namespace qv::sim
