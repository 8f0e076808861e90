// The process's resident memory, for the memory report of the tool modes.
#pragma once

#include <cstdint>

namespace qv::platform {

// Resident bytes of this process; 0 where the system does not say.
int64_t resident_bytes();

}  // namespace qv::platform
