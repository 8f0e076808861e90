// The HUD's toasts without any widget: one shown toast, the waiting ones in
// order, refreshing by name, important toasts first, ageing and the course
// of the shown one (fade-in with three pulses, steady, fade and shrink).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ui/frame/texts.h"

namespace qv::ui {

struct HudToast {
    std::string name;  // a catalogue key or a text already filled; its identity
    std::string hint;
    double age = 0.0;  // seconds shown; 0 when created or refreshed
    TextArgs name_args;
    TextArgs hint_args;
};

class ToastQueue {
public:
    static constexpr double TOAST_TIME = 5.05;
    static constexpr double TOAST_PULSE_TIME = 1.5;
    static constexpr double TOAST_HOLD_TIME = 3.0;
    static constexpr double TOAST_EXIT_TIME = 0.55;
    // Save problems show even with notifications off: without them the player
    // would play on unaware that nothing is saved.
    static constexpr std::array<std::string_view, 5> SPEICHER_BAENDER = {
        "Newer save", "Restart needed", "Save locked", "Backup failed", "Saving failed"};

    enum class Result { Dropped, Refreshed, Shown, Queued };

    static bool is_save_band(std::string_view name);

    // Raises a toast (see the HUD's _add_toast); `notifications` is the
    // setting SettingsKeys::UI_NOTIFICATIONS.
    Result add(const std::string& name, const std::string& hint, bool wichtig, bool notifications,
               TextArgs name_args = {}, TextArgs hint_args = {});

    // Ages the shown toast by dt; at TOAST_TIME the next one shows. True
    // while a toast shows (the HUD redraws then).
    bool age(double dt);

    const HudToast* shown() const { return _toasts.empty() ? nullptr : &_toasts.front(); }
    int hidden() const { return _toasts_hidden; }

    // Alpha and width factor of a toast of this age.
    struct Course {
        double alpha = 0.0;
        double width = 1.0;
    };
    static Course course(double age);

    // The shown toast (empty or one) and the waiting ones, next first. Read
    // and written by name by the HUD's owners (self-checks empty and restore
    // the shown list); call sync() after writing them.
    std::vector<HudToast> _toasts;
    std::deque<HudToast> _toast_queue;
    int _toasts_hidden = 0;
    void sync();
};

}  // namespace qv::ui
