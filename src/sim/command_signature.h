// One row of the command table as the command layer reads it: the name,
// the argument codes and the operation. The rows themselves are built in
// command_table.h from the members they call.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "sim/records.h"

namespace qv::sim {

// Argument codes of the command table.
enum class ArgCode : uint8_t {
    Text,       // "s"
    Whole,      // "i"
    Flag,       // "b"
    WholeList,  // "ia"
    Record,     // "d"
};

class SimCore;

struct CommandSignature {
    std::string_view name;
    uint8_t count = 0;
    std::array<ArgCode, 4> codes{};
    // Runs the command's operation with already normalised arguments.
    StateJson (*apply)(SimCore& core, const StateJson& args) = nullptr;

    std::span<const ArgCode> args() const { return {codes.data(), count}; }
};

}  // namespace qv::sim
