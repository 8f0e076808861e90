// The journal: short untranslated lines (an English format text with its
// arguments), merged when the same line repeats, at most CHRONICLE_MAX kept.
#include "sim/capped.h"
#include "sim/sim_core.h"

namespace qv::sim {

void SimCore::note(const std::string& text, const StateJson& args) {
    const StateJson list = args.is_array() ? args : StateJson::array();
    if (!chronicle.empty()) {
        ChronicleEntry& last = chronicle.back();
        if (last.text == text && last.args == list) {
            last.n = sat_add(last.n, 1);
            last.t = playtime;
            return;
        }
    }
    ChronicleEntry entry;
    entry.t = playtime;
    entry.text = text;
    entry.n = 1;
    entry.args = list;
    chronicle.push_back(std::move(entry));
    while (chronicle.size() > CHRONICLE_MAX) chronicle.erase(chronicle.begin());
}

}  // namespace qv::sim
