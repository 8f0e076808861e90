/*
 * Turns the loot, forge, stash and market records into JSON objects through constexpr tables, each
 * pairing a JSON key with a pointer to the member that holds its value. Each to_json overload
 * hands its record and the matching table to one shared field writer, so a change to what is
 * written is a change to a table. The market payload is also read here, and its reader walks the
 * same table as its writer, which keeps the two directions on the same keys.
 */
#include "sim/loot_records.h"

#include "sim/json_limits.h"
#include "sim/record_fields.h"
#include "sim/utf8.h"

namespace qv::sim {

namespace {

using fields::field;

// Used for writing and for reading. An entry added here becomes required at once:
// read_market_payload then refuses payloads that lack it. The reader assigns a std::string to each
// member, so a number or flag does not fit this table.
constexpr auto MARKET_PAYLOAD_FIELDS =
    std::make_tuple(field("itemId", &MarketItemPayload::itemId), field("art", &MarketItemPayload::art),
                    field("grade", &MarketItemPayload::grade));

// The key is a literal apart from the member's name: renaming a member leaves the JSON as it was,
// while changing the literal changes it. A member added to the struct without an entry here still
// compiles but is not written.
constexpr auto FORGE_OFFER_FIELDS =
    std::make_tuple(field("grad", &ForgeOffer::grad), field("name", &ForgeOffer::name),
                    field("bonus", &ForgeOffer::bonus), field("liga", &ForgeOffer::liga),
                    field("unlocked", &ForgeOffer::unlocked), field("preis", &ForgeOffer::preis));

constexpr auto FORGE_EFFECT_FIELDS =
    std::make_tuple(field("name", &ForgeEffectPreview::name), field("stat", &ForgeEffectPreview::stat),
                    field("before", &ForgeEffectPreview::before), field("after", &ForgeEffectPreview::after));

// The order of entries does not show in the written object, since StateJson keeps its keys sorted:
// "art" comes first and "ziel_grad" last wherever they stand here.
constexpr auto SYNTHESIS_FIELDS = std::make_tuple(
    field("art", &SynthesisOffer::art), field("grad", &SynthesisOffer::grad), field("count", &SynthesisOffer::count),
    field("indices", &SynthesisOffer::indices), field("ziel_grad", &SynthesisOffer::ziel_grad),
    field("name", &SynthesisOffer::name), field("bonus", &SynthesisOffer::bonus),
    field("gems_full", &SynthesisOffer::gems_full));

// The key here is "grund", while the set and salvage tables below use "reason"; code that takes
// these objects has to ask for the key of the record at hand.
constexpr auto EQUIP_PREVIEW_FIELDS =
    std::make_tuple(field("ok", &EquipPreview::ok), field("grund", &EquipPreview::grund),
                    field("vorher", &EquipPreview::vorher), field("nachher", &EquipPreview::nachher),
                    field("verliert", &EquipPreview::verliert));

constexpr auto EQUIPMENT_SET_FIELDS =
    std::make_tuple(field("ok", &EquipmentSetOffer::ok), field("saved", &EquipmentSetOffer::saved),
                    field("reason", &EquipmentSetOffer::reason), field("indices", &EquipmentSetOffer::indices),
                    field("pieces", &EquipmentSetOffer::pieces));

constexpr auto SALVAGE_FIELDS =
    std::make_tuple(field("uid", &SalvagePreview::uid), field("shards", &SalvagePreview::shards),
                    field("gems", &SalvagePreview::gems), field("engraving", &SalvagePreview::engraving),
                    field("inscription", &SalvagePreview::inscription), field("reason", &SalvagePreview::reason));

constexpr auto ENGRAVING_BONUS_FIELDS =
    std::make_tuple(field("gold_mult", &EngravingBonuses::gold_mult), field("xp_mult", &EngravingBonuses::xp_mult));

constexpr auto LOOT_VIEW_FIELDS = std::make_tuple(
    field("index", &LootView::index), field("uid", &LootView::uid), field("art", &LootView::art),
    field("grad", &LootView::grad), field("bonus", &LootView::bonus), field("affixes", &LootView::affixes),
    field("sockets", &LootView::sockets), field("gems", &LootView::gems), field("engraving", &LootView::engraving),
    field("inscription", &LootView::inscription), field("held", &LootView::held), field("seen", &LootView::seen),
    field("locked", &LootView::locked), field("bound", &LootView::bound), field("tradable", &LootView::tradable),
    field("server_item_id", &LootView::server_item_id), field("traeger", &LootView::traeger),
    field("name", &LootView::name), field("wert", &LootView::wert), field("besser", &LootView::besser));

// These keys are those of LOOT_VIEW_FIELDS without held, seen, locked, traeger and besser. The
// tables are independent, so a field meant for both views needs an entry in each.
constexpr auto STASH_VIEW_FIELDS = std::make_tuple(
    field("index", &StashView::index), field("uid", &StashView::uid), field("art", &StashView::art),
    field("grad", &StashView::grad), field("name", &StashView::name), field("bonus", &StashView::bonus),
    field("affixes", &StashView::affixes), field("sockets", &StashView::sockets), field("gems", &StashView::gems),
    field("engraving", &StashView::engraving), field("inscription", &StashView::inscription),
    field("bound", &StashView::bound), field("tradable", &StashView::tradable),
    field("server_item_id", &StashView::server_item_id), field("wert", &StashView::wert));

constexpr auto BUY_BACK_FIELDS =
    std::make_tuple(field("index", &BuyBackView::index), field("uid", &BuyBackView::uid),
                    field("art", &BuyBackView::art), field("grad", &BuyBackView::grad),
                    field("bonus", &BuyBackView::bonus), field("name", &BuyBackView::name),
                    field("price", &BuyBackView::price));

// Checked while compiling. A JSON object holds one value per key, so with a key entered twice, as
// by a copied line, one of the two members would be lost. Keys are compared within one table only;
// "uid" may appear in several. A new table has to be added to this list by hand.
static_assert(fields::distinct_keys(MARKET_PAYLOAD_FIELDS) && fields::distinct_keys(FORGE_OFFER_FIELDS) &&
              fields::distinct_keys(FORGE_EFFECT_FIELDS) && fields::distinct_keys(SYNTHESIS_FIELDS) &&
              fields::distinct_keys(EQUIP_PREVIEW_FIELDS) && fields::distinct_keys(EQUIPMENT_SET_FIELDS) &&
              fields::distinct_keys(SALVAGE_FIELDS) && fields::distinct_keys(ENGRAVING_BONUS_FIELDS) &&
              fields::distinct_keys(LOOT_VIEW_FIELDS) && fields::distinct_keys(STASH_VIEW_FIELDS) &&
              fields::distinct_keys(BUY_BACK_FIELDS));

}  // namespace

// Gives the whole record or nullopt, without telling the reasons apart. With itemId and art as
// texts, a grade of 3 is refused just as a missing grade is, because numbers are not converted.
// Keys outside the table are ignored.
std::optional<MarketItemPayload> read_market_payload(const StateJson& payload) {
    if (!payload.is_object()) return std::nullopt;
    // Comes before the field loop, so no text is copied out of a payload over the limits.
    if (!json_within_limits(payload, MARKET_PAYLOAD_MAX_BYTES, MARKET_PAYLOAD_MAX_DEPTH)) return std::nullopt;
    // Every field is required and a valid UTF-8 text.
    MarketItemPayload out;
    bool complete = true;
    fields::each(MARKET_PAYLOAD_FIELDS, [&](const auto& f) {
        // The callback cannot end the walk, so later calls return at once. Without this line a
        // good "grade" would set complete to true again after a missing "art".
        if (!complete) return;
        const StateJson::const_iterator it = payload.find(std::string_view(f.key));
        // The order matters: the end iterator must not be dereferenced, and get_ref throws when
        // the value is not a string.
        complete = it != payload.end() && it->is_string() && utf8::valid(it->get_ref<const std::string&>());
        if (complete) out.*(f.member) = it->get<std::string>();
    });
    // At this point out may be partly filled, so it is dropped rather than returned.
    if (!complete) return std::nullopt;
    return out;
}

// nlohmann::json finds these overloads by argument-dependent lookup, so they have to stay in the
// namespace of the records.
void to_json(StateJson& j, const MarketItemPayload& r) { fields::write_fields(j, r, MARKET_PAYLOAD_FIELDS); }
void to_json(StateJson& j, const ForgeOffer& r) { fields::write_fields(j, r, FORGE_OFFER_FIELDS); }
void to_json(StateJson& j, const ForgeEffectPreview& r) { fields::write_fields(j, r, FORGE_EFFECT_FIELDS); }
void to_json(StateJson& j, const SynthesisOffer& r) { fields::write_fields(j, r, SYNTHESIS_FIELDS); }
void to_json(StateJson& j, const EquipPreview& r) { fields::write_fields(j, r, EQUIP_PREVIEW_FIELDS); }
void to_json(StateJson& j, const EquipmentSetOffer& r) { fields::write_fields(j, r, EQUIPMENT_SET_FIELDS); }
void to_json(StateJson& j, const SalvagePreview& r) { fields::write_fields(j, r, SALVAGE_FIELDS); }
void to_json(StateJson& j, const EngravingBonuses& r) { fields::write_fields(j, r, ENGRAVING_BONUS_FIELDS); }
void to_json(StateJson& j, const LootView& r) { fields::write_fields(j, r, LOOT_VIEW_FIELDS); }
void to_json(StateJson& j, const StashView& r) { fields::write_fields(j, r, STASH_VIEW_FIELDS); }
void to_json(StateJson& j, const BuyBackView& r) { fields::write_fields(j, r, BUY_BACK_FIELDS); }

}  // namespace qv::sim
