/*
 * Replays a recorded segment in a fresh SimCore and reports whether it ends in the recorded state
 * hash. read_plan first checks the JSON and copies its parts into a Plan, then the checkpoint is
 * restored and Rerun drives the core through commands, offline chunks and live steps in their
 * recorded order. Failures travel as reason texts, with "" for success, and end up in the
 * RerunResult. A match counts only if the whole plan was used up.
 */
#include "sim/rerun.h"

#include <cmath>
#include <vector>

#include "sim/json_read.h"
#include "sim/sim_core.h"
#include "sim/sim_hash.h"
#include "sim/sim_json.h"

namespace qv::sim {
namespace {

// Runs `steps` offline steps once `live` live steps are done. Several chunks may share one live
// count and then run in list order.
struct Chunk {
    int64_t live = 0;
    int64_t steps = 0;
};

struct Plan {
    std::vector<InputLogEntry> inputs;
    int64_t ticks = 0;
    double dt = 0.0;
    std::string hash;
    bool offline = false;
    double away = 0.0;
    std::vector<Chunk> chunks;
};

// Upper-case digits are refused, since the hashes are later compared as plain text.
bool is_hex64(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The segment's parts, or a reason why it is malformed.
std::string read_plan(const StateJson& seg, Plan& plan) {
    if (!seg.is_object()) return "segment is no record";
    auto version = seg.find("sim_version");
    if (version == seg.end() || !version->is_string() || *version != std::string(SimCore::SIM_VERSION)) {
        return "other rules version";
    }
    auto cp = seg.find("checkpoint");
    if (cp == seg.end() || !cp->is_object()) return "no checkpoint";
    auto inputs = seg.find("inputs");
    if (inputs == seg.end() || !inputs->is_array()) return "no inputs";
    for (const auto& e : *inputs) {
        InputLogEntry entry;
        // read_record lets absent keys pass with their defaults, so a missing t would silently
        // become tick 0. Both t and c are therefore demanded here; without a, the arguments stay
        // an empty list.
        if (!e.is_object() || !read_record(e, entry) || !e.contains("t") || !e.contains("c")) return "malformed input";
        plan.inputs.push_back(std::move(entry));
    }
    // value() supplies a JSON null for an absent key, so a missing entry and one of the wrong kind
    // take the same path.
    const auto ticks = jr::whole_9e15(seg.value("ticks", StateJson()));
    if (!ticks || *ticks < 1) return "no steps";
    plan.ticks = *ticks;
    const auto dt = jr::finite_real(seg.value("dt", StateJson()));
    if (!dt || *dt <= 0.0) return "no step length";
    plan.dt = *dt;
    const StateJson hash = seg.value("hash", StateJson());
    if (!hash.is_string() || !is_hex64(hash.get<std::string>())) return "no hash";
    plan.hash = hash.get<std::string>();
    auto offline = seg.find("offline");
    if (offline == seg.end()) return "";
    const auto away = offline->is_object() ? jr::finite_real(offline->value("away", StateJson())) : std::nullopt;
    const StateJson chunks = offline->is_object() ? offline->value("chunks", StateJson()) : StateJson();
    if (!away || *away < 0.0 || !chunks.is_array()) return "malformed offline part";
    plan.offline = true;
    plan.away = *away;
    for (const auto& c : chunks) {
        if (!c.is_array() || c.size() != 2) return "malformed offline chunk";
        // An unreadable number becomes -1 and is refused together with the negative ones.
        const int64_t live = jr::whole_9e15(c[0]).value_or(-1);
        const int64_t steps = jr::whole_9e15(c[1]).value_or(-1);
        if (live < 0 || steps < 0) return "malformed offline chunk";
        plan.chunks.push_back({live, steps});
    }
    return "";
}

class Rerun {
public:
    Rerun(SimCore& core, const Plan& plan) : core_(core), plan_(plan) {}

    // "" when every step, chunk and command ran in its place.
    std::string run() {
        while (true) {
            // Commands come first, then a chunk due at this live count, then the loop returns to
            // the commands before it goes on. The end is tested after both, so work due at the
            // last tick still runs. With 2 ticks and one chunk at live 0, the core runs the chunk,
            // then two live steps.
            if (auto why = apply_due(); !why.empty()) return why;
            if (chunk_ < plan_.chunks.size() && plan_.chunks[chunk_].live == live_) {
                run_chunk();
                continue;
            }
            if (live_ == plan_.ticks) break;
            core_.tick(plan_.dt);
            ++live_;
        }
        // Commands stamped beyond the end remain here. So do chunks out of order: after one at
        // live 5, one at live 3 can never match.
        if (next_ != plan_.inputs.size()) return "commands left over";
        if (chunk_ != plan_.chunks.size()) return "offline chunks left over";
        return "";
    }
    int64_t live() const { return live_; }

private:
    // Applies the commands stamped with the current tick; a command whose
    // tick has passed can no longer be placed.
    std::string apply_due() {
        // Commands are matched by the core's own sim_tick, whereas chunks go by the count of live
        // steps. Only the head of the list is looked at, so the inputs must be in rising order of
        // t.
        while (next_ < plan_.inputs.size() && plan_.inputs[next_].t == core_.sim_tick) {
            const InputLogEntry& e = plan_.inputs[next_];
            if (!core_.apply_input(e.c, e.a)) return "command rejected: " + e.c;
            ++next_;
        }
        if (next_ < plan_.inputs.size() && plan_.inputs[next_].t < core_.sim_tick) return "command out of place";
        return "";
    }

    void run_chunk() {
        const int64_t steps = plan_.chunks[chunk_].steps;
        // The first chunk starts the absence with its full length in seconds; later ones continue
        // it and pass only their steps.
        if (chunk_ == 0) {
            core_.apply_offline_progress(0, plan_.away, steps);
        } else {
            core_.offline_weiter(0, steps);
        }
        ++chunk_;
    }

    SimCore& core_;
    const Plan& plan_;
    std::size_t next_ = 0;
    std::size_t chunk_ = 0;
    int64_t live_ = 0;
};

}  // namespace

RerunResult rerun_segment(const DataSource& data, const StateJson& segment) {
    RerunResult result;
    Plan plan;
    // Filled before the checks, so that a refused segment still reports its hash. value() throws
    // on anything but an object, hence the test.
    if (segment.is_object()) result.expected = segment.value("hash", StateJson()).is_string() ? segment["hash"].get<std::string>() : "";
    if (std::string why = read_plan(segment, plan); !why.empty()) {
        result.reason = why;
        return result;
    }
    NullLogSink muted;
    FakeClock clock;  // read by nothing that enters the hash
    const SimEnv env{data, muted, clock};
    // Declared after the log sink, the clock and env, so the core is destroyed before them.
    SimCore core(env);
    if (!core.d.is_valid()) {
        result.reason = "data tables invalid";
        return result;
    }
    // Indexing a const JSON object needs an existing key; read_plan has made sure of this one.
    if (!core.restore_checkpoint(segment["checkpoint"])) {
        result.reason = "checkpoint refused";
        return result;
    }
    Rerun rerun(core, plan);
    const std::string why = rerun.run();
    // Steps and hash are recorded even when the run broke off, so the result shows how far it
    // came.
    result.ticks = rerun.live();
    result.actual = state_hash(core);
    if (!why.empty()) {
        result.reason = why;
        return result;
    }
    result.ok = result.actual == result.expected;
    if (!result.ok) result.reason = "hash differs";
    return result;
}

RerunResult rerun_segment_text(const DataSource& data, std::string_view text) {
    std::optional<nlohmann::json> parsed = sim_json::parse(text);
    if (!parsed) {
        RerunResult result;
        result.reason = "not JSON";
        return result;
    }
    return rerun_segment(data, *parsed);
}

}  // namespace qv::sim
