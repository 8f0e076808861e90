// Loading a save image: the entry with its refusals, the exact restore of the
// replay checkpoint, and the transaction around both. The full path (every
// test and repair of a plain image) is in save_refuse.cpp and save_repair.cpp.
#include <array>
#include <string_view>

#include "sim/json_read.h"
#include "sim/sim_core.h"
#include "sim/state_fields.h"

namespace qv::sim {
namespace {

StateJson without(const StateJson& record, std::initializer_list<std::string_view> keys) {
    StateJson copy = record;
    for (std::string_view k : keys) copy.erase(std::string(k));
    return copy;
}

// The checkpoint without its own keys (its private part, the rules' version,
// the exact generator text, the stamp) against the image's state part.
bool same_state(const StateJson& checkpoint, const StateJson& image) {
    StateJson cp = without(checkpoint, {"sim_version", "rng_state", "saved_at"});
    state_fields::each(state_fields::CHECKPOINT, [&](const auto& f) { cp.erase(f.key); });
    return cp == without(image, {"replay_checkpoint", "rng_state", "saved_at"});
}

}  // namespace

// ---- The transaction ------------------------------------------------------------------------

bool SimCore::from_save(const StateJson& image) { return _load_transaction(image, &SimCore::_from_save_entry); }

bool SimCore::restore_checkpoint(const StateJson& checkpoint) {
    return _load_transaction(checkpoint, &SimCore::_restore_checkpoint_entry);
}

bool SimCore::_load_transaction(const StateJson& record, bool (SimCore::*step)(const StateJson&)) {
    const StatEvent stat_event(_memo.serial);  // loaded or put back: stat memos end
    const SimState before = *this;  // put back on a refusal
    const bool replay_before = offline_from_replay_;
    const int64_t unseen_before = unseen_loot();
    LoadNotes notes;
    LoadNotes* const outer_notes = load_notes_;
    const bool was_muted = muted_;
    load_notes_ = &notes;
    muted_ = true;  // the load's signals wait until it has succeeded
    const bool ok = (this->*step)(record);
    muted_ = was_muted;
    load_notes_ = outer_notes;
    if (!ok) {
        static_cast<SimState&>(*this) = before;
        offline_from_replay_ = replay_before;
        return false;
    }
    for (const std::string& line : notes.warnings) env_.log.error(line);
    _emit_loot_seen_changed(unseen_before);
    if (notes.backpay_gold > 0) sig().gold_changed.emit(gold, notes.backpay_gold);
    if (host_ != nullptr) host_->game_loaded(*this);
    return true;
}

bool SimCore::_restore_checkpoint_scratch(const StateJson& checkpoint) {
    const SimState before = *this;
    LoadNotes* const outer = load_notes_;
    LoadNotes notes;
    load_notes_ = &notes;
    const bool ok = _restore_checkpoint_entry(checkpoint);
    load_notes_ = outer;
    if (!ok) {
        static_cast<SimState&>(*this) = before;
        return false;
    }
    if (outer != nullptr) *outer = std::move(notes);
    return true;
}

// ---- The entry ------------------------------------------------------------------------------------

bool SimCore::_from_save_entry(const StateJson& image) {
    if (!image.is_object()) return false;
    const int64_t version = jr::whole_or_clamped(image, "version", 0);
    if (version < 1 || version > SAVE_VERSION) return false;
    if (!image.contains("gold") || !image.contains("party")) return false;

    // No catch-up survives a load.
    _offline_rest = 0.0;
    _offline_gesamt = 0.0;
    _offline_before = StateJson::object();
    _offline_loot.clear();
    _offline_lager = 0;
    _offline_gems = 0;
    _offline_gold_delta = _offline_kills_delta = _offline_honor_delta = 0;
    _saved_at_boden = 0;
    _holt_nach = false;
    offline_from_replay_ = false;

    auto cp = image.find("replay_checkpoint");
    if (cp != image.end()) {
        if (!cp->is_object()) return false;
        const StateJson& stamp = jr::at(image, "saved_at");
        if (same_state(*cp, image) && jr::finite_real(stamp)) {
            StateJson exact = *cp;
            exact["saved_at"] = stamp;
            if (_restore_checkpoint_scratch(exact)) return true;
        }
    }
    return _load_full_path(image);
}

bool SimCore::_restore_checkpoint_entry(const StateJson& c) {
    if (!c.is_object()) return false;
    const StateJson& version = jr::at(c, "sim_version");
    if (!version.is_string() || version.get_ref<const std::string&>() != SIM_VERSION) return false;
    const StateJson& rng_text = jr::at(c, "rng_state");
    if (!rng_text.is_string() || !Rng::parse_state_text(rng_text.get_ref<const std::string&>())) return false;

    // The private part, read aside: it is taken over only once the image part loaded.
    SimState part;
    bool ok = true;
    state_fields::each(state_fields::CHECKPOINT,
                       [&](const auto& f) { ok = ok && state_fields::read_one(c, part, f); });
    if (!ok) return false;

    // The checkpoint read as an image: it holds no checkpoint of its own.
    if (!_from_save_entry(c)) return false;

    state_fields::each(state_fields::CHECKPOINT,
                       [&](const auto& f) { this->*(f.member) = std::move(part.*(f.member)); });
    input_log.clear();
    return true;
}

}  // namespace qv::sim
