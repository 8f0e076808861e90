// The facade's views of the economy, roster, training and achievement rules:
// each forwards to the live core, which builds its result anew; the party,
// the world and the economy are kept between changes (sim_api.h).
#include <cassert>

#include "sim/sim_api.h"

namespace qv::sim {

// A kept view may be served only while every change of the state also moves the stamp. That does
// not hold once the core has been handed out, nor inside a change or a tick, where the state moves
// on between two reads.
bool SimAPI::_views_keepable() const {
    return !_core_handed_out && busy_ == 0 && _changing == 0 && !core_->_im_takt;
}

// The core's address and the data generation stand beside the change count, so swapping the core
// or reloading the tables also outdates the kept views.
SimAPI::ViewStamp SimAPI::_view_stamp() const { return {_changes, core_, core_->d.balance_generation()}; }

// The facade's own pointer counts as one holder: a use count of 1 lets the list be written in
// place, 2 or more forces a copy.
std::shared_ptr<const std::vector<PartySnapshot>> SimAPI::party_shared() const {
    if (_core_handed_out) return std::make_shared<const std::vector<PartySnapshot>>(core_->party_snapshot(false));
    const bool keepable = _views_keepable();
    const ViewStamp now = _view_stamp();
    if (!keepable || !_kept_party || _kept_party_at != now) {
        // The basis holds no change count. After a change that left the stat serial alone the
        // stamp differs but the basis still matches, and the refresh keeps the derived fields.
        const PartyBasis basis{core_, now.data, core_->stat_serial()};
        // A reader still holding the list keeps it as it was: the new one
        // starts as a copy of it. Otherwise it is written over in place.
        if (!_kept_party) _kept_party = std::make_shared<std::vector<PartySnapshot>>();
        else if (_kept_party.use_count() > 1) _kept_party = std::make_shared<std::vector<PartySnapshot>>(*_kept_party);
        core_->refresh_party_snapshot(*_kept_party, _kept_party_basis == basis);
        _kept_party_basis = basis;
        // Inside a change or a tick the state moves on between reads with the
        // change count standing: such a read is made anew every time (its
        // derived fields still kept while the stat serial stands).
        _kept_party_at = keepable ? now : ViewStamp{};
    }
    // The check builds a second full snapshot on each read, a cost of debug builds only. With
    // NDEBUG a write that bypasses the stamp shows up merely as an outdated list.
    assert(*_kept_party == core_->party_snapshot(false) && "a change of the party went past the facade");
    return _kept_party;
}

std::vector<PartySnapshot> SimAPI::party() const { return *party_shared(); }

WorldSnapshot SimAPI::_world_built() const {
    if (_core_handed_out) return core_->world_snapshot();
    const SimCore& c = *core_;
    // The key lists the inputs of the reused stage fields by value. A new stage field that reads
    // any other state must add it here, or it would keep the value of an earlier read.
    const StageKey key{core_, c.d.balance_generation(), c.league, c.wave, c.encounter_in_wave, c.honor, c.seed_value};
    if (_kept_stage && _kept_stage_at == key) {
        WorldSnapshot w = c.world_snapshot(&*_kept_stage);
        assert(w == c.world_snapshot() && "a stage field of the world depends on more than its key");
        return w;
    }
    WorldSnapshot w = c.world_snapshot();
    _kept_stage = w;
    _kept_stage_at = key;
    return w;
}

WorldSnapshot SimAPI::world() const {
    // Inside a change or a tick the whole view cannot be kept, yet its stage part can: that key
    // compares the core's current values instead of the change count.
    if (!_views_keepable()) return _world_built();
    const ViewStamp now = _view_stamp();
    if (!_kept_world || _kept_world_at != now) {
        _kept_world = _world_built();
        _kept_world_at = now;
    }
    assert(*_kept_world == core_->world_snapshot() && "a change of the world went past the facade");
    return *_kept_world;
}
std::vector<PartySnapshot> SimAPI::equipment_recipients() const { return core_->party_snapshot(true); }
std::vector<PartySnapshot> SimAPI::training_fighters() const { return core_->party_snapshot(true); }

std::optional<PartySnapshot> SimAPI::hero_details(const std::string& hero_id) const {
    return core_->hero_details(hero_id);
}

SimAPI::EconomyKey SimAPI::_economy_key() const {
    const SimCore& c = *core_;
    // The purse, the counts and the play time are absent because economy_snapshot_live writes them
    // anew. Any other input of the economy view has to be in this key.
    return {core_, c.d.balance_generation(), c.stat_serial(), c.honor, c.league, c.best_stage, c.revive_uses};
}

EconomySnapshot SimAPI::economy() const {
    if (!_views_keepable()) return core_->economy_snapshot();
    const ViewStamp now = _view_stamp();
    if (!_kept_economy || _kept_economy_at != now) {
        const EconomyKey key = _economy_key();
        // If gold rises while all seven key values stand, only the live fields are overwritten; if
        // honour goes from 4 to 5, the whole view is rebuilt. Writing in place disturbs no reader,
        // since economy() returns a copy.
        if (_kept_economy && _kept_economy_key == key) core_->economy_snapshot_live(*_kept_economy);
        else _kept_economy = core_->economy_snapshot();
        _kept_economy_at = now;
        _kept_economy_key = key;
    }
    assert(*_kept_economy == core_->economy_snapshot() && "a change of the economy went past the facade");
    return *_kept_economy;
}
EquipmentSnapshot SimAPI::equipment() const { return core_->equipment_snapshot(); }
MaterialVaultView SimAPI::material_vault() const { return core_->material_vault(); }
DojoSnapshot SimAPI::dojo() const { return core_->dojo_snapshot(); }
std::vector<RosterEntry> SimAPI::roster() const { return core_->roster_snapshot(); }
std::string SimAPI::next_recruit() const { return core_->next_recruit(); }
int64_t SimAPI::dojo_visual_tier() const { return core_->dojo_visual_tier(); }
std::vector<GoalEntry> SimAPI::next_goals(int64_t count) const { return core_->next_goals(count); }
RewardRecord SimAPI::reward_of(const Json& achievement_entry) const { return SimCore::reward_of(achievement_entry); }

std::optional<FighterUpgradeOffer> SimAPI::fighter_upgrade_offer(const std::string& hero_id,
                                                                 const std::string& path) const {
    return core_->fighter_upgrade_offer(hero_id, path);
}

HeroGate SimAPI::hero_gate(const std::string& hero_id) const { return core_->hero_gate(hero_id); }

TrainingGate SimAPI::training_gate(const std::string& hero_id, const std::string& kind) const {
    return core_->training_gate(hero_id, kind);
}

std::optional<TrainingPreview> SimAPI::hero_training_preview(const std::string& hero_id,
                                                             const std::string& kind) const {
    return core_->hero_training_preview(hero_id, kind);
}

std::optional<TrainingPreview> SimAPI::training_preview(int64_t party_index, const std::string& kind) const {
    return core_->training_preview(party_index, kind);
}

bool SimAPI::can_apply_formation(int64_t preset) const { return core_->can_apply_formation(preset); }

}  // namespace qv::sim
