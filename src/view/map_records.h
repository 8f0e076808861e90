// The map window's typed copies of the game's league records and stage
// offers, as the port hands them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/snapshot_records.h"

namespace qv::view {

// The texts of one league record; each empty when the record has none (or
// there are no leagues).
struct LeagueInfo {
    std::string name;
    std::string kanji;
    std::string boss_name;
    bool operator==(const LeagueInfo&) const = default;
};

struct DestinationGrade {
    std::string name;
    double bonus = 0.06;
    bool operator==(const DestinationGrade&) const = default;
};

// What a stage can drop: the kinds and grades of a boss stage whose league
// drops equipment, else the drop chance of a normal wave (0..1). `known`
// is false for a stage outside the leagues (all empty, chance 0).
struct DestinationLoot {
    bool known = false;
    std::vector<std::string> kinds;
    std::vector<DestinationGrade> grades;
    double chance = 0.0;
    bool operator==(const DestinationLoot&) const = default;
};

using ChapterReward = sim::ChapterRewardState;

}  // namespace qv::view
