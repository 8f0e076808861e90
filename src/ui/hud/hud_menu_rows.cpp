/*
 * Turns the menu state, the entries of an upgrades page and the battle chronicle into lists of
 * MenuRow, top to bottom, without drawing or acting on anything. A row is recognised by its id:
 * prefixes such as open:, volume:, buy: and loot: carry a target or an index after the colon, and
 * rows that only inform have an empty one. Local helpers fill the common fields, and rows unwanted
 * on mobile are taken out by id once a list is complete. menu_rows also fills a caller's list that
 * its loot ids index, so the two belong together. The remaining functions derive texts, volume
 * values, settings keys and file names.
 */
#include <algorithm>
#include <cmath>

#include "ui/hud/hud_menus.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "services/settings_keys.h"

namespace qv::ui {

namespace fs = std::filesystem;

namespace {

// Label and hint go in as the English source texts; nothing is translated at this point.
MenuRow row(const char* id, const char* icon, const char* label, const char* hint) {
    MenuRow r;
    r.id = id;
    r.icon = icon;
    r.label = label;
    r.hint = hint;
    return r;
}

// The caller passes the state the tick should show, not the stored flag: the settings' Sound row
// passes !s.muted, while the context menu's Mute all passes s.muted.
MenuRow check(const char* id, const char* icon, const char* label, bool on, const char* hint) {
    MenuRow r = row(id, icon, label, hint);
    r.checked = on;
    return r;
}

// A slider runs from 0 to 1 in steps of 0.05, the same grid volume_step rounds to.
MenuRow slider(const char* id, const char* label, double value, const char* hint) {
    MenuRow r = row(id, "sound", label, hint);
    r.range = true;
    r.min = 0.0;
    r.max = 1.0;
    r.step = 0.05;
    // The finite test has to come before the clamp, because clamping NaN gives NaN back. 1.3
    // becomes 1.0, while NaN and both infinities become 0.
    r.number = std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0);
    return r;
}

// Compares whole ids, not prefixes, and keeps the order of the rows that stay. An id that no row
// carries is simply ignored.
void drop(MenuRows& rows, std::initializer_list<const char*> ids) {
    std::erase_if(rows, [&](const MenuRow& r) {
        return std::any_of(ids.begin(), ids.end(), [&](const char* id) { return r.id == id; });
    });
}

std::string tr_s(const std::string& key) { return qv::ui::tr(key).toStdString(); }

}  // namespace

// The ids after open: name the window to show. Two rows depend on the state: the overview row is
// left out on mobile, and the away report appears only when there is one.
MenuRows HudMenus::hub_rows(const MenuState& s) {
    MenuRows rows;
    if (!s.mobile) rows.push_back(row("open:overview", "goal", "Party & goals", "Show party and next goals"));
    rows.push_back(row("beta_info", "page", "Open Beta",
                       "Bugs and unfinished parts may occur — please use Report a Bug so we can fix them."));
    rows.push_back(row("open:heroes", "hero", "Heroes", "Recruit fighters and choose who they replace"));
    rows.push_back(row("open:gear", "talisman", "Gear & crafting",
                       "Bosses drop gear. Equip it, forge upgrades or combine 3 matching pieces"));
    rows.push_back(
        row("open:skills", "power", "Skills & training", "Spend earned training points and release charged abilities"));
    rows.push_back(row("open:world", "goal", "World map", "Choose your destination and inspect progression"));
    rows.push_back(row("open:dojo", "schrein", "Dojo / buildings", "Spend gold on permanent building bonuses"));
    rows.push_back(
        row("open:leaderboard", "page", "Leaderboard / Profile", "View verified rankings and player profiles"));
    rows.push_back(
        row("open:cosmetics", "heroes", "Cosmetics", "Preview every skin and equip free or unlocked looks"));
    rows.push_back(MenuRow::divider());
    rows.push_back(
        row("open:upgrades", "blade", "Party upgrades", "Improve shared equipment and inspect upgrade costs"));
    rows.push_back(row("chronicle", "page", "Battle history", "Review rewards and events"));
    rows.push_back(row("open:settings", "menu", "Settings & exit", "Window size, sound, pause and quit"));
    if (s.away_report) rows.push_back(row("away_report", "page", "Last away report", "Review your latest offline rewards"));
    rows.push_back(row("bug_report", "page", "Report a Bug", "Describe a problem and attach the latest game image"));
    return rows;
}

MenuRows HudMenus::settings_rows(const MenuState& s) {
    MenuRows rows;
    MenuRow lang = row("language", "page", "Language", "Switch between English and German");
    // A prefix test, so "de" and "de_DE" both show Deutsch; everything else, an empty setting
    // included, shows English. Each name stands in its own language and is not translated.
    lang.value = s.language.rfind("de", 0) == 0 ? "Deutsch" : "English";
    rows.push_back(lang);
    MenuRow name = row("player_name", "heroes", "Player name", "Used in multiplayer, seasons and rankings.");
    name.value = s.player_name.empty() ? tr_s("Not set") : s.player_name;
    rows.push_back(name);
    MenuRow reg = row("registration", "heroes", "Connect account",
                      "Connect your Orvellin Launcher account.\nThe game remains fully playable with Later.");
    // A finished link wins over a pending registration; with neither, the value stays empty.
    reg.value = s.linked ? tr_s("Connected") : s.registration_pending ? tr_s("Queued") : "";
    rows.push_back(reg);
    rows.push_back(check("sound", "sound", "Sound", !s.muted, "Blade hits, coins and the generated koto line"));
    rows.push_back(slider("volume:master", "Master volume", s.master, "Controls all music and sound effects"));
    rows.push_back(slider("volume:music", "Music volume", s.music, "Controls the title and generated koto line"));
    rows.push_back(
        slider("volume:sfx", "Sound effects volume", s.sfx, "Controls combat, rewards and interface sounds"));
    rows.push_back(check("glow", "glow", "Border glows on events", s.glow,
                         "Lets you notice a power strike out of the corner of your eye"));
    rows.push_back(check("fx", "glow", "Hit effects", s.fx, "Slash trails, rings, screen shake and hit-stop"));
    // The empty id marks a row that only explains something. The next two rows work the same way.
    rows.push_back(row("", "glow", "SPACE releases ready power strikes",
                       "A glowing hero waits — press for full damage.\nUntouched, he strikes on his own for less."));
    rows.push_back(row("", "glow", "T cycles targets", "Shift+T goes backwards.\nAfter the last one: no target."));
    rows.push_back(row("", "menu", "Right-click the fighters for quick actions",
                       "Pause, sound, size, always on top.\nThe empty top area passes clicks through."));
    rows.push_back(
        check("pause", "pause", "Pause", s.paused, "Stops the fight. Offline progress keeps counting either way"));
    rows.push_back(row("bug_report", "page", "Report a Bug", "Describe a problem and attach the latest game image"));
    MenuRow upd;
    upd.id = "update_check";
    upd.icon = "page";
    upd.label = s.update_label;
    upd.value = s.update_value;
    // The host name is already part of this hint, so the text is no longer a plain translation
    // key; the flag below goes with that.
    upd.hint = Texts::tr_fill("Updates come from %s;\nevery download is verified with SHA-256.", {s.release_host});
    upd.frei_hint = true;  // filled in already
    rows.push_back(upd);
    rows.push_back(row("update_website", "page", "Download from website", "Fallback if the automatic update cannot finish"));
    rows.push_back(MenuRow::divider());
    rows.push_back(check("pin", "pin", "Always on top", s.on_top, "Off: other windows may cover it, it stays where it is"));
    rows.push_back(check("through", "through", "Click through empty area", s.click_through,
                         "The transparent top half passes clicks to what is behind"));
    rows.push_back(MenuRow::divider());
    rows.push_back(row("small", "size_small", "Small — taskbar strip", "480 x 220 in the bottom right corner"));
    rows.push_back(row("medium", "size_medium", "Medium", "820 x 380, centred"));
    rows.push_back(row("large", "size_large", "Large", "1200 x 700, centred"));
    rows.push_back(row("fill", "size_fill", "Fill the screen", "Uses the work area — the taskbar stays visible"));
    rows.push_back(MenuRow::divider());
    rows.push_back(row("minimize", "minimize", "Send to the taskbar", "Click the taskbar icon to bring it back"));
    rows.push_back(row("quit", "quit", "Quit", "Saves first — progress is never lost on exit"));
    // Runs last, on the finished list. A new row about the desktop window needs its id added here
    // as well, or it will show up on mobile.
    if (s.mobile) drop(rows, {"pin", "through", "small", "medium", "large", "fill", "minimize"});
    return rows;
}

// A shorter menu that reuses ids from the settings, such as pause, pin, small and large, so an id
// has to keep one meaning across both menus. Music and effects are on/off ticks here, where the
// settings have volume sliders.
MenuRows HudMenus::context_rows(const MenuState& s) {
    MenuRows rows;
    rows.push_back(
        check("pause", "pause", "Pause", s.paused, "Stops the fight. Offline progress keeps counting either way"));
    rows.push_back(check("music", "sound", "Music", s.music_on, "Controls the title and generated koto line"));
    rows.push_back(check("sfx", "sound", "Sound effects", s.sfx_on, "Controls combat, rewards and interface sounds"));
    rows.push_back(check("mute", "sound", "Mute all", s.muted, "Controls all music and sound effects"));
    rows.push_back(MenuRow::divider());
    rows.push_back(row("open:hub", "menu", "Menu", "Open menu — upgrades, party and goals"));
    rows.push_back(row("open:settings", "menu", "Settings & exit", "Window size, sound, pause and quit"));
    rows.push_back(MenuRow::divider());
    rows.push_back(row("small", "size_small", "Small — taskbar strip", "480 x 220 in the bottom right corner"));
    rows.push_back(row("large", "size_large", "Large", "1200 x 700, centred"));
    rows.push_back(check("pin", "pin", "Always on top", s.on_top, "Off: other windows may cover it, it stays where it is"));
    rows.push_back(check("hitboxes", "glow", "Show hitboxes (F9)", s.hitboxes,
                         "Green: click area. Yellow: buttons. Red: something covers a button"));
    rows.push_back(row("reset_pos", "size_small", "Reset position", "480 x 220 in the bottom right corner"));
    rows.push_back(MenuRow::divider());
    if (s.linked) rows.push_back(row("logout", "quit", "Log out", "Save this account and sign in with another one"));
    rows.push_back(row("quit", "quit", "Quit", "Saves first — progress is never lost on exit"));
    // This menu has its own list: reset_pos exists only here, and medium, fill and minimize are
    // not offered in it.
    if (s.mobile) drop(rows, {"small", "large", "pin", "reset_pos"});
    return rows;
}

// Builds the head row, one row per entry and a fixed tail. The number in buy:N is the position in
// entries, the one in loot:N the position in menu_loot. For a buyable item, a loot piece out of
// reach, a buyable loot piece and another buyable item, the ids are buy:0, none, loot:0 and buy:3.
MenuRows HudMenus::menu_rows(int page, const std::vector<PageEntry>& entries, int64_t gold,
                             std::vector<PageEntry>& menu_loot) {
    // Emptied first, so that loot:0 refers to this build of the menu and not to a piece left from
    // the last one.
    menu_loot.clear();
    MenuRows rows;
    // Both array lookups below rely on this clamp: page -1 becomes 0, and a page past the end
    // becomes the last one.
    const int p = std::clamp(page, 0, UpgradesPages::PAGE_COUNT - 1);
    // The modulo wraps round, so the last page names page 0 as the next.
    const char* next = UpgradesPages::PAGE_NAMES[size_t((p + 1) % UpgradesPages::PAGE_COUNT)];
    MenuRow head = row("page", "page", UpgradesPages::PAGE_NAMES[size_t(p)], "");
    head.hint = tr_s("Switch to ") + tr_s(next);
    head.value = "▸";
    rows.push_back(head);
    for (size_t i = 0; i < entries.size(); ++i) {
        const PageEntry& e = entries[i];
        MenuRow r;
        // Progress takes precedence over a price. A cost of 0 is still shown; a negative cost
        // means there is none, and the value stays unset.
        if (e.progress)
            r.value = Texts::prozent(*e.progress);
        else if (e.cost >= 0)
            r.value = Texts::compact(e.cost);
        // Decided for the gold passed in, and it settles both the id and the dimming. Rows
        // therefore have to be built again when the gold changes.
        const bool buyable = UpgradesPages::buyable(e, gold);
        if (buyable && e.is_loot()) {
            // The size is read before the push, which makes it the index the piece is about to
            // get. The list holds copies, so a loot id does not depend on entries staying as they
            // are, unlike a buy id.
            r.id = "loot:" + std::to_string(menu_loot.size());
            menu_loot.push_back(e);
        } else if (buyable) {
            r.id = "buy:" + std::to_string(i);
        }
        r.icon = e.icon;
        // frei exempts title and subtitle from the lookup, frei_sub the subtitle alone: with only
        // frei_sub set, the title is translated and the subtitle is taken as it stands.
        const std::string title = e.frei ? e.title : tr_s(e.title);
        const std::string sub = (e.frei || e.frei_sub) ? e.sub : tr_s(e.sub);
        r.label = Texts::tr_fill("%s — %s", {title, sub});
        r.hint = e.tip;
        r.dim = !buyable;
        rows.push_back(std::move(r));
    }
    rows.push_back(MenuRow::divider());
    rows.push_back(row("clan", "goal", "Clan crest and record", "Your crest, honour and lifetime numbers"));
    rows.push_back(row("chronicle", "page", "Battle chronicle", "What happened while you were away"));
    rows.push_back(
        row("shot", "hero", "Save a screenshot", "Clean image with crest, party and numbers — lands in Pictures"));
    return rows;
}

// An empty chronicle gives a single explaining row, so the list is never blank.
MenuRows HudMenus::chronicle_rows(const std::vector<sim::ChronicleEntry>& chronicle) {
    MenuRows rows;
    if (chronicle.empty()) {
        rows.push_back(row("", "page", "Nothing to report yet", "Leagues, honour, new heroes and milestones land here"));
        return rows;
    }
    int shown = 0;
    // Walks from the back, so the entry added last comes first, and stops after CHRONIK_ZEILEN
    // rows.
    for (auto it = chronicle.rbegin(); it != chronicle.rend() && shown < CHRONIK_ZEILEN; ++it, ++shown) {
        MenuRow r = row("", "page", "", "");
        r.label = chronicle_text(*it);
        // A count of 3 appends "  ×3"; 0 and 1 append nothing. Should the fill fail, the label
        // just stays without its count.
        if (it->n >= 2) r.label += Texts::fill("  ×%d", {it->n}).value_or("");
        r.hint = hms(it->t);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Without arguments the text is only translated. Otherwise it is a pattern, and the JSON values
// become its arguments in order.
std::string HudMenus::chronicle_text(const sim::ChronicleEntry& e) {
    if (!e.args.is_array() || e.args.empty()) return tr_s(e.text);
    TextArgs args;
    for (const auto& a : e.args) {
        // Each type is tested before it is read, as get throws on a mismatch. Integers must be
        // tested before numbers in general, since is_number also holds for them and 5 would go in
        // as a double. Values of other types, such as null or a boolean, are skipped without
        // leaving a gap.
        if (a.is_string())
            args.emplace_back(a.get<std::string>());
        else if (a.is_number_integer())
            args.emplace_back(a.get<int64_t>());
        else if (a.is_number())
            args.emplace_back(a.get<double>());
    }
    // tr_fill translates the text arguments before they go in.
    return Texts::tr_fill(e.text, args);
}

// Counts whole minutes and cuts off the rest: 59 s gives 0 min, and 3725 s gives 62 minutes, shown
// as 1 h 2 min. Hours are not split into days.
std::string HudMenus::hms(double seconds) {
    // Zero, negative and non-finite times count as 0 minutes. The finite test also guards the
    // cast, which is undefined for NaN and infinity.
    const int64_t m = std::isfinite(seconds) && seconds > 0 ? int64_t(seconds / 60.0) : 0;
    if (m < 60) return Texts::tr_fill("%d min", {m});
    return Texts::tr_fill("%d h %d min", {m / 60, m % 60});
}

// Rounds to the nearest twentieth: 0.37 / 0.05 is 7.4, which rounds to 7 and gives about 0.35.
// Clamping comes after rounding, so 1.2 ends at 1.0. The results are floating-point products, so
// compare them with a tolerance.
double HudMenus::volume_step(double value) {
    if (!std::isfinite(value)) return 0.0;
    return std::clamp(std::round(value / 0.05) * 0.05, 0.0, 1.0);
}

// The ids must match those of the slider rows in settings_rows. An empty result means that the id
// belongs to no volume slider.
std::string HudMenus::volume_key(const std::string& id) {
    if (id == "volume:master") return std::string(services::SettingsKeys::AUDIO_MASTER);
    if (id == "volume:music") return std::string(services::SettingsKeys::AUDIO_MUSIC);
    if (id == "volume:sfx") return std::string(services::SettingsKeys::AUDIO_SFX);
    return {};
}

// Only chooses a name and creates neither the file nor the folder. The time is written with
// hyphens because Windows does not allow colons in file names.
fs::path HudMenus::screenshot_path(const fs::path& folder, const QDateTime& at) {
    const std::string stem = "Orvellin_" + at.toString("yyyy-MM-ddTHH-mm-ss").toStdString();
    fs::path p = folder / (stem + ".png");
    std::error_code ec;
    // The time goes down to the second only, so shots within one second get -2, -3 and so on, up
    // to -9999. With ec, a failed lookup counts as not existing instead of throwing, and the
    // current name is used.
    for (int n = 2; fs::exists(p, ec) && n < 10000; ++n) p = folder / (stem + "-" + std::to_string(n) + ".png");
    return p;
}

}  // namespace qv::ui
