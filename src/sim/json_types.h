// The two JSON kinds of the simulation: data tables keep the file's order
// (Json), state records, images and command arguments sort their keys
// (StateJson). Headers that only pass JSON values along include this one.
#pragma once

#include <nlohmann/json.hpp>

namespace qv::sim {

using Json = nlohmann::ordered_json;
using StateJson = nlohmann::json;

}  // namespace qv::sim
