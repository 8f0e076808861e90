/*
 * Wraps a real ArenaView in a probe, so that a check can send it loot and power events, step its
 * time and count what it has recorded. Calls go straight to the view's own handlers, and the
 * counts are read from its seal and power lists. Weapon colours come separately, from the Fighter
 * class and without a view.
 */
#include "app/selftest_view_probe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "view/arena_constants.h"
#include "view/arena_view.h"
#include "view/fighter.h"
#include "view/live_sim_port.h"

namespace qv::app {

namespace {

class ArenaProbe final : public tools::BattleViewProbe {
public:
    ArenaProbe(sim::SimAPI& live, services::Settings& settings)
        : port_(live), view_(port_, hooks(settings)) {
        // A zero step moves no time.
        view_._on_sim(0.0);  // reads the settings (effects on or off) as a frame does
    }

    void on_loot_kept(int64_t grade, int64_t foe_slot) override { view_._on_loot_kept(grade, foe_slot); }
    void on_offline_loot(const sim::StateJson& report) override { view_._on_offline_loot(report); }
    int seals() const override { return static_cast<int>(view_._kiri.size()); }
    int ancient_seals() const override {
        int n = 0;
        for (const auto& k : view_._kiri) n += k.ancient ? 1 : 0;
        return n;
    }
    void clear_seals() override { view_._kiri.clear(); }

    int power_max() const override { return view::arena::POWER_MAX; }
    double power_time() const override { return view::arena::POWER_TIME; }
    void on_power_attack(int64_t hero_slot, const std::string& kind, int64_t total, int64_t targets,
                         int64_t hits) override {
        view_._on_power_attack(hero_slot, kind, total, targets, hits);
    }
    int powers() const override { return static_cast<int>(view_._powers.size()); }
    // Tells whether the view holds a current power, apart from the list that powers() counts.
    bool newest_power() const override { return view_._power.has_value(); }
    void step(double seconds) override { view_._on_sim(seconds); }
    void clear_overlays() override { view_.clear_overlays(); }

private:
    // Static, as it runs while the members are still being built. The hook keeps a reference, so
    // the settings must outlive the probe.
    static view::ArenaHooks hooks(services::Settings& settings) {
        view::ArenaHooks h;
        h.setting = [&settings](std::string_view key, bool fallback) { return settings.get_bool(key, fallback); };
        return h;
    }
    // Must stay declared before view_: members are built in this order, and view_ takes port_ in
    // its constructor.
    view::LiveSimPort port_;
    view::ArenaView view_;
};

}  // namespace

std::unique_ptr<tools::BattleViewProbe> make_selftest_view(sim::SimAPI& live, services::Settings& settings) {
    return std::make_unique<ArenaProbe>(live, settings);
}

tools::WeaponColours selftest_weapon_colours() {
    tools::WeaponColours w;
    w.list.assign(view::Fighter::WAFFEN_FARBEN.begin(), view::Fighter::WAFFEN_FARBEN.end());
    w.colour_of = [](int tier) {
        const view::Color c = view::Fighter::waffen_farbe(tier);
        // Clamping keeps each channel to two hex digits: 0.5 gives 127.5, rounded to 128 and
        // printed as "80". Six digits and the terminator fit the buffer.
        const auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
        char text[8];
        std::snprintf(text, sizeof text, "%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
        return std::string(text);
    };
    return w;
}

}  // namespace qv::app
