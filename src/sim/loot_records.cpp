#include "sim/loot_records.h"

namespace qv::sim {

void to_json(StateJson& j, const MarketItemPayload& r) {
    j = StateJson{{"itemId", r.itemId}, {"art", r.art}, {"grade", r.grade}};
}

void to_json(StateJson& j, const ForgeOffer& r) {
    j = StateJson{{"grad", r.grad},       {"name", r.name},         {"bonus", r.bonus},
                  {"liga", r.liga},       {"unlocked", r.unlocked}, {"preis", r.preis}};
}

void to_json(StateJson& j, const ForgeEffectPreview& r) {
    j = StateJson{{"name", r.name}, {"stat", r.stat}, {"before", r.before}, {"after", r.after}};
}

void to_json(StateJson& j, const SynthesisOffer& r) {
    j = StateJson{{"art", r.art},   {"grad", r.grad},         {"count", r.count}, {"indices", r.indices},
                  {"ziel_grad", r.ziel_grad}, {"name", r.name}, {"bonus", r.bonus}};
    if (r.gems_full) j["gems_full"] = *r.gems_full;
}

void to_json(StateJson& j, const EquipPreview& r) {
    j = StateJson{{"ok", r.ok}, {"grund", r.grund}, {"vorher", r.vorher}, {"nachher", r.nachher},
                  {"verliert", r.verliert}};
}

void to_json(StateJson& j, const EquipmentSetOffer& r) {
    j = StateJson{{"ok", r.ok}, {"saved", r.saved}, {"reason", r.reason}, {"indices", r.indices},
                  {"pieces", r.pieces}};
}

void to_json(StateJson& j, const SalvagePreview& r) {
    j = StateJson{{"uid", r.uid},         {"shards", r.shards},           {"gems", r.gems},
                  {"engraving", r.engraving}, {"inscription", r.inscription}, {"reason", r.reason}};
}

void to_json(StateJson& j, const EngravingBonuses& r) {
    j = StateJson{{"gold_mult", r.gold_mult}, {"xp_mult", r.xp_mult}};
}

void to_json(StateJson& j, const LootView& r) {
    j = StateJson{{"index", r.index},
                  {"uid", r.uid},
                  {"art", r.art},
                  {"grad", r.grad},
                  {"bonus", r.bonus},
                  {"affixes", r.affixes},
                  {"sockets", r.sockets},
                  {"gems", r.gems},
                  {"engraving", r.engraving},
                  {"inscription", r.inscription},
                  {"held", r.held},
                  {"seen", r.seen},
                  {"locked", r.locked},
                  {"bound", r.bound},
                  {"tradable", r.tradable},
                  {"server_item_id", r.server_item_id},
                  {"traeger", r.traeger},
                  {"name", r.name},
                  {"wert", r.wert},
                  {"besser", r.besser}};
}

void to_json(StateJson& j, const StashView& r) {
    j = StateJson{{"index", r.index},
                  {"uid", r.uid},
                  {"art", r.art},
                  {"grad", r.grad},
                  {"name", r.name},
                  {"bonus", r.bonus},
                  {"affixes", r.affixes},
                  {"sockets", r.sockets},
                  {"gems", r.gems},
                  {"engraving", r.engraving},
                  {"inscription", r.inscription},
                  {"bound", r.bound},
                  {"tradable", r.tradable},
                  {"server_item_id", r.server_item_id},
                  {"wert", r.wert}};
}

void to_json(StateJson& j, const BuyBackView& r) {
    j = StateJson{{"index", r.index}, {"uid", r.uid},   {"art", r.art},    {"grad", r.grad},
                  {"bonus", r.bonus}, {"name", r.name}, {"price", r.price}};
}

}  // namespace qv::sim
