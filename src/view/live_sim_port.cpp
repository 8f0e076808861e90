#include "view/live_sim_port.h"

namespace qv::view {

bool LiveSimPort::class_ranged(const std::string& class_id) const {
    const auto& cls = sim_.hero_class(class_id);
    if (!cls.is_object()) return false;
    const auto it = cls.find("ranged");
    return it != cls.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace qv::view
