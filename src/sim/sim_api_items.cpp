// The facade's item views (inventory, stash, buy-back list, catalogues) and
// the offers, prices and reasons the item windows ask for. Views are built
// anew on every call; offers are forwarded from the core unchanged.
#include <algorithm>

#include "sim/sim_api.h"

namespace qv::sim {

namespace {

// Wearing the piece costs the hero nothing: the preview allows it and no
// stat falls by more than 0.0001.
bool keine_einbusse(const EquipPreview& p) {
    if (!p.ok) return false;
    // Only stats listed in nachher are compared. One that vorher lacks cannot count as a loss, and
    // one found in vorher alone is not looked at.
    for (const auto& [stat, after] : p.nachher) {
        auto before = p.vorher.find(stat);
        // The margin absorbs tiny differences: from 1.25, an after value of 1.24995 passes, while
        // 1.2498 lies below 1.2499 and counts as a loss.
        if (before != p.vorher.end() && after < before->second - 0.0001) return false;
    }
    return true;
}

// What the inventory and the stash views show alike of a piece.
template <class View>
View piece_view(const SimCore& c, const LootItem& piece, std::size_t index) {
    View v;
    // The index is the piece's position in the list it was read from, inventory or stash, so it
    // goes stale once pieces of that list are added, removed or moved.
    v.index = static_cast<int64_t>(index);
    v.uid = piece.uid;
    v.art = piece.art;
    v.grad = piece.grad;
    v.name = c._grade_name(piece.grad);
    v.bonus = piece.bonus;
    v.affixes = c.affixe_von(piece);
    v.sockets = c.sockel_anzahl(piece);
    v.gems = c.steine_von(piece);
    v.engraving = c.gravur_von(piece);
    v.inscription = c.inschrift_von(piece);
    v.server_item_id = piece.server_item_id.value_or("");
    return v;
}

}  // namespace

std::vector<LootView> SimAPI::loot() const {
    const SimCore& c = *core_;
    std::map<std::string, std::string> names;
    // Bench names go in first and party names overwrite them, so the party record wins if an id
    // stands in both.
    for (const auto& [id, hero] : c.bench) names[id] = hero.name;
    for (const HeroRecord& hero : c.party) names[hero.hero_id] = hero.name;

    // Per active hero and kind, the bonus of the piece it wears.
    std::map<std::pair<std::string, std::string>, double> worn_bonus;
    for (const HeroRecord& hero : c.party) {
        for (const LootItem& piece : c.loot) {
            const auto key = std::make_pair(hero.hero_id, piece.art);
            // When a hero holds two pieces of one kind, the first in inventory order decides; the
            // count test keeps later ones from replacing it.
            if (piece.held == hero.hero_id && worn_bonus.count(key) == 0) worn_bonus[key] = piece.bonus;
        }
    }

    std::vector<LootView> out;
    for (std::size_t i = 0; i < c.loot.size(); ++i) {
        const LootItem& piece = c.loot[i];
        LootView v = piece_view<LootView>(c, piece, i);
        v.held = piece.held;
        v.seen = piece.seen;
        v.locked = piece.locked;
        if (!piece.held.empty()) {
            auto name = names.find(piece.held);
            // A holder found in neither the party nor the bench leaves traeger at its initial
            // value.
            if (name != names.end()) v.traeger = name->second;
        }
        v.wert = c.loot_wert(v.index);
        // Worn pieces and unknown kinds do not get the mark. For the rest, party heroes are tried
        // in slot order until one gains; bench heroes do not count.
        if (piece.held.empty() && SimCore::_is_kind(piece.art)) {
            for (const HeroRecord& hero : c.party) {
                auto worn = worn_bonus.find({hero.hero_id, piece.art});
                // A hero who wears nothing of this kind counts as 0.0, so any positive bonus
                // passes the comparison.
                const double current = worn == worn_bonus.end() ? 0.0 : worn->second;
                // The cheap comparison runs first, so a preview is worked out only for a piece
                // with a higher bonus. Over a worn 0.06, a piece of 0.06 stops here; one of 0.10
                // goes on to the preview, where a single falling stat still rejects it.
                if (piece.bonus > current && keine_einbusse(c.equip_preview(v.index, hero.hero_id))) {
                    v.besser = true;
                    break;
                }
            }
        }
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<StashView> SimAPI::stash() const {
    const SimCore& c = *core_;
    std::vector<StashView> out;
    for (std::size_t i = 0; i < c.stash.size(); ++i) {
        const LootItem& piece = c.stash[i];
        StashView v = piece_view<StashView>(c, piece, i);
        // lager_wert expects a stash position, which piece_view has just put into v.index; an
        // inventory index would price a different piece.
        v.wert = c.lager_wert(v.index);
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<BuyBackView> SimAPI::sold_loot() const {
    const SimCore& c = *core_;
    std::vector<BuyBackView> out;
    // The test reads k before lowering it, so the unsigned counter ends the loop at 0 and an empty
    // list gives no rows. Three entries come out as 2, 1, 0: each row's index is the position in
    // the core's list, not the row number.
    for (std::size_t k = c.sold_loot.size(); k-- > 0;) {
        const SoldEntry& e = c.sold_loot[k];
        out.push_back(BuyBackView{static_cast<int64_t>(k), e.item.uid, e.item.art, e.item.grad, e.item.bonus,
                                  c._grade_name(e.item.grad), e.price});
    }
    return out;
}

StateJson SimAPI::gem_catalog() const {
    StateJson out = StateJson::object();
    for (const GemDef& g : core_->gem_catalog()) {
        // The price is asked from gem_cost rather than read from the definition. The id is the
        // key, so of two definitions with the same id the later one would remain.
        out[g.id] = StateJson{{"stat", g.stat}, {"value", g.value}, {"cost", core_->gem_cost(g.id)}};
    }
    return out;
}

StateJson SimAPI::engraving_catalog() const {
    StateJson out = StateJson::object();
    for (const EngravingDef& e : core_->engraving_catalog()) {
        // A shard amount for which checked_trunc gives no value is shown as 0.
        const int64_t shards = checked_trunc(e.shards, COMMAND_INT_BOUND).value_or(0);
        out[e.id] = StateJson{{"stat", e.stat}, {"value", e.value}, {"shards", shards}};
    }
    return out;
}

StateJson SimAPI::inscription_catalog() const {
    StateJson out = StateJson::object();
    for (const InscriptionDef& e : core_->inscription_catalog()) {
        out[e.id] = StateJson{{"stat", e.stat}, {"value", e.value}, {"cap", e.cap}, {"shards", e.shards}};
    }
    return out;
}

std::optional<SynthesisOffer> SimAPI::synthesis_offer(int64_t index) const {
    std::optional<SynthesisOffer> offer = core_->synthese_angebot(index);
    if (offer) {
        std::vector<const LootItem*> pieces;
        // The offer's indices must lie inside the inventory, as they are used unchecked. The
        // pointers are good for this call only, since a later change of the inventory can move the
        // pieces.
        for (int64_t i : offer->indices) pieces.push_back(&core_->loot[static_cast<std::size_t>(i)]);
        offer->gems_full = core_->_steine_ueberlauf(pieces);
    }
    return offer;
}

int64_t SimAPI::synthesis_ready_count(const std::string& kind, int64_t grade, bool include_stash) const {
    return core_->synthese_bereit(kind, grade, include_stash);
}

std::optional<ForgeOffer> SimAPI::forge_offer(int64_t index) const { return core_->schmiede_angebot(index); }

std::optional<ForgeEffectPreview> SimAPI::forge_effect_preview(int64_t index) const {
    return core_->forge_effect_preview(index);
}

EquipPreview SimAPI::equip_preview(int64_t index, const std::string& hero_id) const {
    return core_->equip_preview(index, hero_id);
}

EquipmentSetOffer SimAPI::equipment_set_offer(const std::string& hero_id, int64_t set_slot) const {
    return core_->equipment_set_offer(hero_id, set_slot);
}

int64_t SimAPI::reforge_cost(int64_t index) const { return core_->reforge_cost(index); }
std::string SimAPI::reforge_block_reason(int64_t index) const { return core_->reforge_grund(index); }

std::string SimAPI::insert_gem_reason(int64_t index, const std::string& expected_uid, int64_t socket,
                                      const std::string& gem_id) const {
    return core_->stein_grund(index, expected_uid, socket, gem_id);
}

std::optional<SalvagePreview> SimAPI::salvage_preview(int64_t index) const { return core_->zerlege_vorschau(index); }
bool SimAPI::salvage_selection_full(const StateJson& indices) const { return core_->zerlege_auswahl_voll(indices); }

bool SimAPI::salvage_selection_full(const std::vector<int64_t>& indices) const {
    // Wrapped as a JSON array, so that both overloads end in the same core test and cannot
    // disagree.
    return core_->zerlege_auswahl_voll(StateJson(indices));
}

bool SimAPI::can_bind_market_item() const { return core_->can_bind_market_item(); }
int64_t SimAPI::stash_capacity() const { return core_->lager_deckel(); }
std::string SimAPI::store_block_reason(int64_t index) const { return core_->einlager_grund(index); }
// Takes a position in the stash, as StashView::index gives it, not an inventory index.
int64_t SimAPI::stash_salvage_shards(int64_t stash_index) const { return core_->lager_shards(stash_index); }
bool SimAPI::stash_salvage_full(int64_t stash_index) const { return core_->lager_zerlegen_voll(stash_index); }
// Read from the data tables and not from the game's state, so playing on does not change the list.
std::vector<int64_t> SimAPI::salvage_shards_per_grade() const { return core_->d.salvage_shards_list(); }
int64_t SimAPI::convert_cost(int64_t index) const { return core_->wandel_kosten(index); }

std::string SimAPI::convert_block_reason(int64_t index, const std::string& target_kind) const {
    return core_->wandel_grund(index, target_kind);
}

int64_t SimAPI::engraving_cost(int64_t index, const std::string& id) const { return core_->gravur_kosten(index, id); }

std::string SimAPI::engraving_block_reason(int64_t index, const std::string& id) const {
    return core_->gravur_grund(index, id);
}

int64_t SimAPI::inscription_cost(int64_t index, const std::string& id) const {
    return core_->inschrift_kosten(index, id);
}

std::string SimAPI::inscription_block_reason(int64_t index, const std::string& id) const {
    return core_->inschrift_grund(index, id);
}

EngravingBonuses SimAPI::hero_engraving_bonuses(const std::string& hero_id) const {
    return core_->hero_engraving_bonuses(hero_id);
}

}  // namespace qv::sim
