#include "sim/records.h"

#include <cmath>
#include <string_view>

#include "sim/det_math.h"

namespace qv::sim {

namespace {

constexpr std::string_view UPGRADE_PREFIX = "upgrade_";

template <class T>
void put_opt(StateJson& j, const char* key, const std::optional<T>& v) {
    if (v) j[key] = *v;
}

// Reads the keys of one record; remembers the first failure.
class Fields {
public:
    explicit Fields(const StateJson& j) : j_(j), ok_(j.is_object()) {}

    bool ok() const { return ok_; }
    const StateJson& json() const { return j_; }

    void whole(const char* key, int64_t& out) { take(key, [&](const StateJson& v) { return read_whole(v, out); }); }
    void real(const char* key, double& out) { take(key, [&](const StateJson& v) { return read_real(v, out); }); }
    void text(const char* key, std::string& out) { take(key, [&](const StateJson& v) { return read_text(v, out); }); }
    void flag(const char* key, bool& out) { take(key, [&](const StateJson& v) { return read_flag(v, out); }); }
    void list(const char* key, StateJson& out) {
        take(key, [&](const StateJson& v) {
            if (!v.is_array()) return false;
            out = v;
            return true;
        });
    }
    void texts(const char* key, std::vector<std::string>& out) {
        take(key, [&](const StateJson& v) { return read_texts(v, out); });
    }
    void ranks(const char* key, std::map<std::string, int64_t>& out) {
        take(key, [&](const StateJson& v) {
            if (!v.is_object()) return false;
            out.clear();
            for (auto it = v.begin(); it != v.end(); ++it) {
                int64_t rank = 0;
                if (!read_whole(it.value(), rank)) return false;
                out[it.key()] = rank;
            }
            return true;
        });
    }

    template <class T, class Read>
    void opt(const char* key, std::optional<T>& out, Read read) {
        take(key, [&](const StateJson& v) {
            T value{};
            if (!read(v, value)) return false;
            out = std::move(value);
            return true;
        });
    }

    void fail() { ok_ = false; }

    static bool read_texts(const StateJson& v, std::vector<std::string>& out) {
        if (!v.is_array()) return false;
        out.clear();
        for (const auto& e : v) {
            if (!e.is_string()) return false;
            out.push_back(e.get<std::string>());
        }
        return true;
    }

private:
    template <class F>
    void take(const char* key, F read) {
        if (!ok_) return;
        auto it = j_.find(key);
        if (it == j_.end()) return;
        if (!read(*it)) ok_ = false;
    }

    const StateJson& j_;
    bool ok_;
};

}  // namespace

// ---- value readers -------------------------------------------------------------

bool read_whole(const StateJson& j, int64_t& out) {
    if (j.is_number_integer()) {
        if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
        out = j.get<int64_t>();
        return true;
    }
    if (j.is_number_float()) {
        const double v = j.get<double>();
        if (!std::isfinite(v) || std::trunc(v) != v) return false;
        auto whole = checked_trunc(v, COMMAND_INT_BOUND);
        if (!whole) return false;
        out = *whole;
        return true;
    }
    return false;
}

bool read_real(const StateJson& j, double& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

bool read_text(const StateJson& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

bool read_flag(const StateJson& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

// ---- HeroRecord ------------------------------------------------------------------

void to_json(StateJson& j, const HeroRecord& r) {
    j = StateJson::object();
    j["hero_id"] = r.hero_id;
    j["name"] = r.name;
    j["class_id"] = r.class_id;
    j["level"] = r.level;
    j["xp"] = r.xp;
    j["ki"] = r.ki;
    j["hp"] = r.hp;
    j["cooldown"] = r.cooldown;
    j["down"] = r.down;
    j["lives"] = r.lives;
    j["last_life_loss"] = r.last_life_loss;
    j["out"] = r.out;
    j["x"] = r.x;
    j["elements"] = r.elements;
    put_opt(j, "power_ready", r.power_ready);
    put_opt(j, "power_timer", r.power_timer);
    put_opt(j, "cards", r.cards);
    put_opt(j, "card_blade", r.card_blade);
    put_opt(j, "card_guard", r.card_guard);
    put_opt(j, "card_ki", r.card_ki);
    put_opt(j, "skill_slots", r.skill_slots);
    for (const auto& [path, rank] : r.upgrades) j[std::string(UPGRADE_PREFIX) + path] = rank;
}

bool read_record(const StateJson& j, HeroRecord& out) {
    Fields f(j);
    f.text("hero_id", out.hero_id);
    f.text("name", out.name);
    f.text("class_id", out.class_id);
    f.whole("level", out.level);
    f.whole("xp", out.xp);
    f.real("ki", out.ki);
    f.real("hp", out.hp);
    f.real("cooldown", out.cooldown);
    f.real("down", out.down);
    f.whole("lives", out.lives);
    f.real("last_life_loss", out.last_life_loss);
    f.flag("out", out.out);
    f.real("x", out.x);
    f.ranks("elements", out.elements);
    f.opt("power_ready", out.power_ready, read_flag);
    f.opt("power_timer", out.power_timer, read_real);
    f.opt("cards", out.cards, read_whole);
    f.opt("card_blade", out.card_blade, read_whole);
    f.opt("card_guard", out.card_guard, read_whole);
    f.opt("card_ki", out.card_ki, read_whole);
    f.opt("skill_slots", out.skill_slots, Fields::read_texts);
    if (!f.ok()) return false;
    out.upgrades.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key.size() <= UPGRADE_PREFIX.size() || key.compare(0, UPGRADE_PREFIX.size(), UPGRADE_PREFIX) != 0) {
            continue;
        }
        int64_t rank = 0;
        if (!read_whole(it.value(), rank)) return false;
        out.upgrades[key.substr(UPGRADE_PREFIX.size())] = rank;
    }
    return true;
}

// ---- FoeRecord -------------------------------------------------------------------

void to_json(StateJson& j, const FoeRecord& r) {
    j = StateJson::object();
    j["slot"] = r.slot;
    j["name"] = r.name;
    j["sprite"] = r.sprite;
    j["kampfart"] = r.kampfart;
    j["hp"] = r.hp;
    j["hp_max"] = r.hp_max;
    j["damage"] = r.damage;
    j["cooldown"] = r.cooldown;
    j["gold"] = r.gold;
    j["xp"] = r.xp;
    j["is_boss"] = r.is_boss;
    j["is_midboss"] = r.is_midboss;
    j["height"] = r.height;
    j["ranged"] = r.ranged;
    j["x"] = r.x;
    put_opt(j, "ereignis", r.ereignis);
    put_opt(j, "flieht", r.flieht);
    put_opt(j, "attack_count", r.attack_count);
    put_opt(j, "special_kind", r.special_kind);
    put_opt(j, "special_variant", r.special_variant);
}

bool read_record(const StateJson& j, FoeRecord& out) {
    Fields f(j);
    f.whole("slot", out.slot);
    f.text("name", out.name);
    f.text("sprite", out.sprite);
    f.text("kampfart", out.kampfart);
    f.real("hp", out.hp);
    f.real("hp_max", out.hp_max);
    f.real("damage", out.damage);
    f.real("cooldown", out.cooldown);
    f.whole("gold", out.gold);
    f.whole("xp", out.xp);
    f.flag("is_boss", out.is_boss);
    f.flag("is_midboss", out.is_midboss);
    f.whole("height", out.height);
    f.flag("ranged", out.ranged);
    f.real("x", out.x);
    f.opt("ereignis", out.ereignis, read_text);
    f.opt("flieht", out.flieht, read_real);
    f.opt("attack_count", out.attack_count, read_whole);
    f.opt("special_kind", out.special_kind, read_text);
    f.opt("special_variant", out.special_variant, read_whole);
    return f.ok();
}

// ---- InputLogEntry -------------------------------------------------------------------

void to_json(StateJson& j, const InputLogEntry& r) {
    j = StateJson::object();
    j["t"] = r.t;
    j["c"] = r.c;
    j["a"] = r.a;
}

bool read_record(const StateJson& j, InputLogEntry& out) {
    Fields f(j);
    f.whole("t", out.t);
    f.text("c", out.c);
    f.list("a", out.a);
    return f.ok();
}

// ---- ChronicleEntry -----------------------------------------------------------------

void to_json(StateJson& j, const ChronicleEntry& r) {
    j = StateJson::object();
    j["t"] = r.t;
    j["text"] = r.text;
    j["n"] = r.n;
    j["args"] = r.args;
}

bool read_record(const StateJson& j, ChronicleEntry& out) {
    Fields f(j);
    f.real("t", out.t);
    f.text("text", out.text);
    f.whole("n", out.n);
    f.list("args", out.args);
    return f.ok();
}

// ---- WipeReport ---------------------------------------------------------------------

void to_json(StateJson& j, const WipeReport& r) {
    j = StateJson::object();
    j["from_wave"] = r.from_wave;
    j["wave"] = r.wave;
    j["deaths"] = r.deaths;
    j["wave_deaths"] = r.wave_deaths;
    j["lost_gold"] = r.lost_gold;
    j["lost_loot"] = r.lost_loot;
}

bool read_record(const StateJson& j, WipeReport& out) {
    Fields f(j);
    f.whole("from_wave", out.from_wave);
    f.whole("wave", out.wave);
    f.whole("deaths", out.deaths);
    f.whole("wave_deaths", out.wave_deaths);
    f.whole("lost_gold", out.lost_gold);
    f.whole("lost_loot", out.lost_loot);
    return f.ok();
}

// ---- LootItem and friends -------------------------------------------------------------

void to_json(StateJson& j, const Affix& r) {
    j = StateJson::object();
    j["id"] = r.id;
    j["value"] = r.value;
}

bool read_record(const StateJson& j, Affix& out) {
    Fields f(j);
    f.text("id", out.id);
    f.real("value", out.value);
    return f.ok();
}

void to_json(StateJson& j, const LootItem& r) {
    j = StateJson::object();
    j["uid"] = r.uid;
    j["art"] = r.art;
    j["grad"] = r.grad;
    j["bonus"] = r.bonus;
    j["affixes"] = r.affixes;
    j["held"] = r.held;
    j["locked"] = r.locked;
    j["seen"] = r.seen;
    put_opt(j, "gems", r.gems);
    put_opt(j, "engraving", r.engraving);
    put_opt(j, "inscription", r.inscription);
    put_opt(j, "bound", r.bound);
    put_opt(j, "server_item_id", r.server_item_id);
}

bool read_record(const StateJson& j, LootItem& out) {
    Fields f(j);
    f.text("uid", out.uid);
    f.text("art", out.art);
    f.whole("grad", out.grad);
    f.real("bonus", out.bonus);
    f.text("held", out.held);
    f.flag("locked", out.locked);
    f.flag("seen", out.seen);
    f.opt("gems", out.gems, Fields::read_texts);
    f.opt("engraving", out.engraving, read_text);
    f.opt("inscription", out.inscription, read_text);
    f.opt("bound", out.bound, read_flag);
    f.opt("server_item_id", out.server_item_id, read_text);
    if (!f.ok()) return false;
    auto it = j.find("affixes");
    if (it == j.end()) return true;
    if (!it->is_array()) return false;
    out.affixes.clear();
    for (const auto& a : *it) {
        Affix affix;
        if (!read_record(a, affix)) return false;
        out.affixes.push_back(std::move(affix));
    }
    return true;
}

void to_json(StateJson& j, const SoldEntry& r) {
    j = StateJson::object();
    j["item"] = r.item;
    j["price"] = r.price;
}

bool read_record(const StateJson& j, SoldEntry& out) {
    Fields f(j);
    f.whole("price", out.price);
    if (!f.ok()) return false;
    auto it = j.find("item");
    return it == j.end() || read_record(*it, out.item);
}

void to_json(StateJson& j, const UnavailableHero& r) {
    j = StateJson::object();
    j["hero"] = r.hero;
    j["party_slot"] = r.party_slot;
}

bool read_record(const StateJson& j, UnavailableHero& out) {
    Fields f(j);
    f.whole("party_slot", out.party_slot);
    if (!f.ok()) return false;
    auto it = j.find("hero");
    return it == j.end() || read_record(*it, out.hero);
}

}  // namespace qv::sim
