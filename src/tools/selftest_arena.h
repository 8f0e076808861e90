// The battle view's headless checks of the loot chain: the tuning requests
// of the arena (a private core), and the two checks that need the view
// itself (its damage-number placement and its overlay fields), which the
// program hands in through the self-check's environment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/selftest.h"

namespace qv::tools {

// Hero spacing, boss stillness and attack rate, the wave hit-point floor and
// its hold time, boss size, and the party's own line guard; eight lines.
void _check_ebrinths_ansagen(SelftestRun& run);

// A loot-chain row over a check of the environment's view checks: runs it,
// or prints the row's skip line when the environment has none.
std::function<void(SelftestRun&)> view_step(std::string check, std::string topic, std::string missing);

// The member names a header declares that begin with one of the prefixes
// (a declaration: a line ending in ";" whose declarator is such a name,
// outside comments), in order of appearance, each once.
std::vector<std::string> declared_members_with_prefix(std::string_view header_text,
                                                      const std::vector<std::string_view>& prefixes);

// The names of `declared` that `listed` lacks, in the order of `declared`.
std::vector<std::string> missing_from_list(const std::vector<std::string>& declared,
                                           const std::vector<std::string_view>& listed);

}  // namespace qv::tools
