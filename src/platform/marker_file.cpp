/*
 * Filters environment entries by variable name, keeping the others in order.
 */
#include "platform/marker_file.h"

#include "platform/restart.h"

namespace qv::platform {

std::vector<std::string> environment_without_launcher(const std::vector<std::string>& env) {
    std::vector<std::string> out;
    for (const std::string& e : env) {
        bool launcher = false;
        // The "=" makes the match exact: ORVEL_LAUNCHER_JWT_X=1 stays.
        for (const char* name : LAUNCHER_ENV)
            if (e.rfind(std::string(name) + "=", 0) == 0) launcher = true;
        if (!launcher) out.push_back(e);
    }
    return out;
}

}  // namespace qv::platform
