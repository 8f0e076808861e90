// The item windows' display rules, written once for the item card, the item
// tooltip, the inventory and the workshop: grade colours, the affix, gem,
// engraving and inscription formats, the short and signed number forms, the
// piece's key, and the text blocks of a piece (tooltip, affixes, sockets,
// engraving, inscription). Plain functions: no widget, no game.
#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/loot_records.h"
#include "sim/snapshot_records.h"

namespace qv::ui::items {

// Grade colours by grade clamped to 0..3 (grey, green, blue, gold).
inline constexpr std::array<const char*, 4> GRAD_FARBE = {"b8b5ad", "7fc47a", "6ea8e8", "f5b62b"};
using Format = std::pair<std::string_view, std::string_view>;
// Affix id -> line; the placeholder takes the signed percentage.
inline constexpr std::array<Format, 4> AFFIX_ZEILEN = {{{"keen", "Keen %s%% damage"},
                                                       {"sturdy", "Sturdy %s%% max HP"},
                                                       {"swift", "Swift %s%% attack interval"},
                                                       {"focused", "Focused %s%% Ki gain"}}};
inline constexpr std::array<Format, 4> GEM_STATS = {{{"damage_mult", "%s%% damage"},
                                                    {"hp_mult", "%s%% max HP"},
                                                    {"interval_mult", "%s%% attack interval"},
                                                    {"ki_mult", "%s%% Ki gain"}}};
inline constexpr std::array<Format, 2> ENGRAVING_EFFECTS = {
    {{"gold_mult", "%s%% gold for the party"}, {"xp_mult", "%s%% XP for the wearer"}}};
inline constexpr std::array<Format, 3> INSCRIPTION_EFFECTS = {{{"power_mult", "%s%% Ki attack damage for the wearer"},
                                                              {"crit_add", "%s%% crit chance for the wearer"},
                                                              {"shard_mult", "%s%% Tamahagane from salvage"}}};
// The lowest grade that takes an inscription (the Ancient grade); the
// balance value "inventory/inscriptions/min_grade" is pinned to it.
inline constexpr int64_t INSCRIPTION_MIN_GRADE = 3;

// Text colours with a meaning.
inline constexpr const char* DIM = "b4aba0";
inline constexpr const char* TEXT = "d8d8d2";
inline constexpr const char* ACCENT = "9fb7ff";
inline constexpr const char* GAIN = "7fc47a";
inline constexpr const char* LOSS = "e0584c";

// The format of a key in a table; none when the table lacks it.
template <size_t N>
std::optional<std::string_view> lookup(const std::array<Format, N>& table, std::string_view key) {
    for (const auto& [k, v] : table)
        if (k == key) return v;
    return std::nullopt;
}

int64_t clamped_grade(int64_t grade);
QColor grade_colour(int64_t grade);
// p = value × 100 with "+" (zero included) or U+2212, one decimal, ".0" dropped.
QString signed_percent(double value);
// "%.1fM" from 1,000,000, "%.1fk" from 1,000, else the integer (negatives too).
QString kurz(int64_t n);
// Underscores to blanks, each word capitalised, translated.
QString title_case(const std::string& id);
// The piece's uid, or "#" and its inventory index when it has none.
std::string item_key(const std::string& uid, int64_t index);
inline std::string item_key(const sim::LootView& piece) { return item_key(piece.uid, piece.index); }
// "Blade", "Guard", "Ki" (the inventory's words; the card says "Charm").
QString kind_word(const std::string& kind);
// The English plural of the inventory's word ("Blades", "Guards", "Ki"), a
// catalogue key; the singular word for an unknown kind.
std::string kind_plural(const std::string& kind);
// The format filled with the signed value, translated ("%s%%" for a stat without one).
QString stat_line(std::string_view format, double value);
// The merged stat formats of gems, engravings and inscriptions.
std::string_view stat_format(std::string_view stat);

// The hero's worn piece of a kind, first in inventory order.
std::optional<sim::LootView> worn_of(const std::vector<sim::LootView>& loot, const std::string& hero_id,
                                     const std::string& kind);

// The piece's text blocks as the inventory shows them.
struct PieceTexts {
    // "Sockets · none" or "Sockets %d/%d" (+ " · " and the gem names).
    static QString sockel(int64_t sockets, const std::vector<std::string>& gems);
    // "Engraving · %s"; for none the empty text or, asked, "Engraving · none".
    static QString gravur(const std::string& engraving, bool empty_form = false);
    // "Inscription · %s"; for none the empty text or, asked, "none" / "Ancient only" by grade.
    static QString inschrift(const std::string& inscription, int64_t grade, bool empty_form = false);
    // Affix lines (or "Affixes · none"), then engraving, inscription and socket lines.
    static QString affixe(const std::vector<sim::Affix>& affixes, const std::string& engraving,
                          const std::string& inscription, int64_t grade, int64_t sockets,
                          const std::vector<std::string>& gems);
    static QString affixe(const sim::LootView& p) {
        return affixe(p.affixes, p.engraving, p.inscription, p.grad, p.sockets, p.gems);
    }
    static QString affixe(const sim::StashView& p) {
        return affixe(p.affixes, p.engraving, p.inscription, p.grad, p.sockets, p.gems);
    }
    // The tooltip of a piece: grade and kind, bonus, wearer, value, affixes,
    // the upgrade hint, and with recipients the Equip hint.
    static QString tooltip(const sim::LootView& p, bool with_recipients);
};

}  // namespace qv::ui::items
