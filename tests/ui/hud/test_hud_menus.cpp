// The HUD's menus and upgrades pages: the row lists as pure functions of
// what they show, the dispatch of a picked row, the volume sliders, the
// screenshot names, the beta hint, the account prompt and the log-out
// question; the five pages over the scripted game and what a pick does.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <fstream>

#include "hud_support.h"
#include "services/settings_keys.h"
#include "ui/account/bug_report_client.h"
#include "ui/hud/hud_menus.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/texts.h"
#include "ui/hud/upgrades_pages.h"
#include "ui/frame/window_openers.h"
#include "hud_probe.h"

using qv::ui::HudScriptProbe;
using namespace hud_test;
using qv::ui::HudMenus;
using qv::ui::MenuPanel;
using qv::ui::MenuRow;
using qv::ui::MenuRows;
using qv::ui::MenuState;
using qv::ui::PageEntry;
using qv::ui::UpgradesPages;
using K = qv::services::SettingsKeys;
namespace fs = std::filesystem;

namespace {

// Flattens a row list so that one comparison checks content, order and grouping. A separator
// becomes "-", while a row that cannot be picked keeps its empty id, so the two stay apart in the
// result.
std::vector<std::string> ids(const MenuRows& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.separator ? "-" : r.id);
    return out;
}

// Returns the first row with this id, or null when there is none. Separators are skipped, so they
// never match an empty id. The pointer leads into the list passed in: with a temporary list it may
// be used only within the same expression, as the registration check on a linked state does.
const MenuRow* find(const MenuRows& rows, const std::string& id) {
    for (const auto& r : rows)
        if (!r.separator && r.id == id) return &r;
    return nullptr;
}

bool has(const MenuRows& rows, const std::string& id) { return find(rows, id) != nullptr; }

// The id doubles as the name, so titles, subtitles and commands can all be compared with one short
// string. The fixed level is why the party entries below read "Lv 3".
qv::sim::PartySnapshot hero(int64_t slot, const std::string& id, int64_t cards = 0) {
    qv::sim::PartySnapshot h;
    h.slot = slot;
    h.hero_id = id;
    h.name = id;
    h.level = 3;
    h.cards = cards;
    return h;
}

// Builds a find that differs from the others only in what the tests sort, sell or move by. The
// holder goes into both `held` and `traeger` so that the two agree; an empty holder means nobody
// wears the piece. `wert` is the selling price: 10 shows as "Sell for 10".
qv::sim::LootView piece(const std::string& uid, int64_t grad, int64_t wert, bool locked = false,
                        const std::string& held = "") {
    qv::sim::LootView p;
    p.uid = uid;
    p.art = "blade";
    p.grad = grad;
    p.bonus = 0.1;
    p.wert = wert;
    p.locked = locked;
    p.held = held;
    p.traeger = held;
    p.name = "Common";
    return p;
}

}  // namespace

// ---- rows --------------------------------------------------------------------

TEST(HudMenuRows, HubWithAndWithoutAwayReportAndInTheMobileFlavour) {
    MenuState s;
    MenuRows rows = HudMenus::hub_rows(s);
    const std::vector<std::string> plain = {"open:overview",   "beta_info",    "open:heroes", "open:gear",
                                            "open:skills",     "open:world",   "open:dojo",   "open:leaderboard",
                                            "open:cosmetics",  "-",            "open:upgrades", "chronicle",
                                            "open:settings",   "bug_report"};
    EXPECT_EQ(ids(rows), plain);
    s.away_report = true;
    rows = HudMenus::hub_rows(s);
    // The indexes below count from the end with unsigned numbers, so a list of fewer than three
    // rows would wrap around to a huge index. The assertion stops the test before that.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[rows.size() - 3].id, "open:settings");
    EXPECT_EQ(rows[rows.size() - 2].id, "away_report");
    EXPECT_EQ(rows.back().id, "bug_report");
    s.mobile = true;
    EXPECT_FALSE(has(HudMenus::hub_rows(s), "open:overview"));
}

TEST(HudMenuRows, SettingsValuesChecksSlidersAndTheSmallPresetHint) {
    MenuState s;
    s.language = "de";
    s.master = 1.7;  // out of range: the slider shows the top
    s.music = -0.2;
    s.muted = true;
    s.paused = true;
    s.glow = false;
    s.update_value = "v0.1 · Build 0";
    MenuRows rows = HudMenus::settings_rows(s);
    EXPECT_EQ(find(rows, "language")->value, "Deutsch");
    // The state has no player name, no link and no pending registration at this point, so these
    // two checks cover the fallback texts. The later blocks set those fields one after another.
    EXPECT_EQ(find(rows, "player_name")->value, "Not set");
    EXPECT_EQ(find(rows, "registration")->value, "");
    // The row shows whether sound is on, the opposite of the `muted` flag: muted = true gives an
    // unchecked row.
    EXPECT_EQ(find(rows, "sound")->checked, false);
    EXPECT_EQ(find(rows, "glow")->checked, false);
    EXPECT_EQ(find(rows, "fx")->checked, true);
    EXPECT_EQ(find(rows, "pause")->checked, true);
    // The sliders clamp what the state holds: 1.7 shows as 1.0 and -0.2 as 0.0. The effects volume
    // was not set above, so its 0.8 is the default of the state.
    EXPECT_EQ(find(rows, "volume:master")->number, 1.0);
    EXPECT_EQ(find(rows, "volume:music")->number, 0.0);
    EXPECT_EQ(find(rows, "volume:sfx")->number, 0.8);
    EXPECT_TRUE(find(rows, "volume:sfx")->range);
    EXPECT_EQ(find(rows, "update_check")->value, "v0.1 · Build 0");
    EXPECT_NE(find(rows, "update_check")->hint.find(s.release_host), std::string::npos);
    // The small preset is 480 x 220.
    EXPECT_EQ(find(rows, "small")->hint, "480 x 220 in the bottom right corner");
    // Three information rows without an id.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const MenuRow& r) { return !r.separator && r.id.empty(); }),
              3);

    s.language = "en";
    s.player_name = "Kenji";
    s.registration_pending = true;
    rows = HudMenus::settings_rows(s);
    EXPECT_EQ(find(rows, "language")->value, "English");
    EXPECT_EQ(find(rows, "player_name")->value, "Kenji");
    EXPECT_EQ(find(rows, "registration")->value, "Queued");
    // The pending flag is still set here, so this also fixes the precedence: a linked account
    // shows "Connected" even while a registration is queued.
    s.linked = true;
    EXPECT_EQ(find(HudMenus::settings_rows(s), "registration")->value, "Connected");

    // Mobile: no window rows, the separators stay.
    const MenuRows desk = HudMenus::settings_rows(s);
    // The desktop list was built from the very same state just before, so any difference between
    // the two lists comes from this flag alone.
    s.mobile = true;
    const MenuRows mobile = HudMenus::settings_rows(s);
    for (const char* id : {"pin", "through", "small", "medium", "large", "fill", "minimize"})
        EXPECT_FALSE(has(mobile, id)) << id;
    // Counting separators in both lists shows that the mobile list drops rows inside the groups
    // but keeps the groups themselves apart.
    const auto seps = [](const MenuRows& r) { return std::count_if(r.begin(), r.end(), [](auto& x) { return x.separator; }); };
    EXPECT_EQ(seps(mobile), seps(desk));
    EXPECT_EQ(mobile.back().id, "quit");
}

TEST(HudMenuRows, ContextLogoutOnlyWhenLinkedAndMobileDropsTheWindowRows) {
    // A fresh state is not linked, which is what the missing log-out row below depends on.
    MenuState s;
    s.music_on = false;
    s.hitboxes = true;
    MenuRows rows = HudMenus::context_rows(s);
    EXPECT_FALSE(has(rows, "logout"));
    EXPECT_EQ(find(rows, "music")->checked, false);
    EXPECT_EQ(find(rows, "sfx")->checked, true);
    EXPECT_EQ(find(rows, "hitboxes")->checked, true);
    EXPECT_EQ(find(rows, "reset_pos")->hint, "480 x 220 in the bottom right corner");
    EXPECT_EQ(find(rows, "small")->hint, "480 x 220 in the bottom right corner");
    // The menu panel tells a context menu by its "mute" row.
    EXPECT_TRUE(has(rows, "mute"));
    s.linked = true;
    rows = HudMenus::context_rows(s);
    ASSERT_GE(rows.size(), 2u);
    // Log out is placed directly before Quit, so Quit stays the last row whether or not an account
    // is linked.
    EXPECT_EQ(rows[rows.size() - 2].id, "logout");
    EXPECT_EQ(rows.back().id, "quit");
    s.mobile = true;
    rows = HudMenus::context_rows(s);
    for (const char* id : {"small", "large", "pin", "reset_pos"}) EXPECT_FALSE(has(rows, id)) << id;
    EXPECT_TRUE(has(rows, "hitboxes"));
}

// Each of the five entries takes a different way through the row builder: affordable, one gold too
// dear, a goal with progress, a clickable find, and a free entry that cannot be clicked. An id is
// given only to rows a pick can act on.
TEST(HudMenuRows, UpgradesRowsValueBuyableIdAndDim) {
    std::vector<PageEntry> entries(5);
    entries[0].title = "Blade";
    entries[0].sub = "max";
    entries[0].cost = 100;  // exactly the gold
    entries[1].title = "Armour";
    entries[1].sub = "max";
    entries[1].cost = 101;  // one more than the gold
    entries[2].title = "x";
    entries[2].frei = true;
    entries[2].progress = 0.999;
    entries[3].title = "find";
    entries[3].frei = true;
    entries[3].clickable = true;
    entries[3].loot_uid = "u1";
    entries[4].title = "not clickable";
    entries[4].frei = true;
    std::vector<PageEntry> loot{entries[1]};  // refilled, not appended to
    const MenuRows rows = HudMenus::menu_rows(UpgradesPages::FUNDE, entries, 100, loot);
    // One page row comes first, then one row for each entry, then four fixed rows: 1 + 5 + 4 = 10.
    // Entry i is therefore found at rows[i + 1].
    ASSERT_EQ(rows.size(), 1 + entries.size() + 4);
    EXPECT_EQ(rows[0].id, "page");
    EXPECT_EQ(rows[0].label, "Finds");
    EXPECT_EQ(rows[0].hint, "Switch to Goals");
    EXPECT_EQ(rows[0].value, "▸");
    // The number in a "buy:" id is the index of the entry on the page, not of the row. A price
    // equal to the gold still counts as affordable.
    EXPECT_EQ(rows[1].id, "buy:0");
    EXPECT_EQ(rows[1].value, "100");
    EXPECT_FALSE(rows[1].dim);
    EXPECT_EQ(rows[2].id, "");
    EXPECT_TRUE(rows[2].dim);
    // The percentage is cut, not rounded: 0.999 gives 99.9 and shows as 99%, so a goal does not
    // read 100% before it is reached.
    EXPECT_EQ(rows[3].value, "99%");
    EXPECT_TRUE(rows[3].dim);  // a goal cannot be picked
    // Finds are numbered by their place in the `loot` list and not by their place on the page: the
    // entry at index 3 is the first clickable find, hence "loot:0". A pick needs that same list to
    // translate the number back.
    EXPECT_EQ(rows[4].id, "loot:0");
    EXPECT_EQ(rows[4].value, "");
    EXPECT_EQ(rows[5].id, "");
    ASSERT_EQ(loot.size(), 1u);
    EXPECT_EQ(loot[0].loot_uid, "u1");
    EXPECT_EQ(ids(rows).back(), "shot");
    // The page after Goals is Gear again.
    EXPECT_EQ(HudMenus::menu_rows(UpgradesPages::ZIELE, {}, 0, loot)[0].hint, "Switch to Gear");
    // The list is emptied even when the page has no entries, so no find of an earlier page stays
    // reachable through an old number.
    EXPECT_TRUE(loot.empty());
}

// The list arrives oldest first and is shown newest first, cut to 24 rows. Of the entries 0 to 29
// the rows hold 29 down to 6; entry 6 has t = 360 seconds and so the stamp "6 min".
TEST(HudMenuRows, ChronicleNewestTwentyFourRepeatsAndStamps) {
    std::vector<qv::sim::ChronicleEntry> list;
    EXPECT_EQ(HudMenus::chronicle_rows(list).at(0).label, "Nothing to report yet");
    for (int i = 0; i < 30; ++i) {
        qv::sim::ChronicleEntry e;
        e.text = "Entry " + std::to_string(i);
        e.t = 60.0 * i;
        list.push_back(e);
    }
    // A repeat count above one is added to the text as "×3". 3700 seconds are 1 h, 1 min and 40 s,
    // and the stamp drops the seconds.
    list.back().n = 3;
    list.back().t = 3700.0;
    const MenuRows rows = HudMenus::chronicle_rows(list);
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[0].label, "Entry 29  ×3");
    EXPECT_EQ(rows[0].hint, "1 h 1 min");
    EXPECT_EQ(rows[23].label, "Entry 6");
    EXPECT_EQ(rows[23].hint, "6 min");
    EXPECT_EQ(HudMenus::hms(59.9), "0 min");
}

TEST(HudMenuRows, VolumeStepsAndScreenshotNamesInOneSecond) {
    // Volumes snap to the nearest multiple of 0.05: 0.43 is 8.6 steps and goes up to 9 (0.45),
    // 0.42 is 8.4 steps and goes down to 8 (0.40). Values outside 0 to 1 end at the nearer limit,
    // and a NaN becomes silence.
    EXPECT_DOUBLE_EQ(HudMenus::volume_step(0.43), 0.45);
    EXPECT_DOUBLE_EQ(HudMenus::volume_step(0.42), 0.40);
    EXPECT_DOUBLE_EQ(HudMenus::volume_step(1.3), 1.0);
    EXPECT_DOUBLE_EQ(HudMenus::volume_step(-0.1), 0.0);
    EXPECT_DOUBLE_EQ(HudMenus::volume_step(std::nan("")), 0.0);
    EXPECT_EQ(HudMenus::volume_key("volume:music"), "audio/music");
    // An unknown slider id gives an empty key, which means there is no setting to write.
    EXPECT_EQ(HudMenus::volume_key("volume:other"), "");

    qv::test::TempDir dir;
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    const fs::path first = HudMenus::screenshot_path(dir.path(), at);
    EXPECT_EQ(first.filename(), "Orvellin_2026-03-04T05-06-07.png");
    // The file has to exist before the next name is asked for, since the suffix depends on what is
    // already in the folder. Without it the second call would give the first name again.
    std::ofstream(first).put('x');
    const fs::path second = HudMenus::screenshot_path(dir.path(), at);
    EXPECT_EQ(second.filename(), "Orvellin_2026-03-04T05-06-07-2.png");
    std::ofstream(second).put('x');
    EXPECT_EQ(HudMenus::screenshot_path(dir.path(), at).filename(), "Orvellin_2026-03-04T05-06-07-3.png");
}

// ---- dispatch ----------------------------------------------------------------

TEST(HudMenuDispatch, OpenIdsNeverReachTheSecondTableAndAStaleLootOnlyRefreshes) {
    HudRig r;
    r.start();
    r.rig.main->show();
    // Start-up may already have reported a pause state to the game; the checks below are to see
    // only what the picks cause.
    r.port.paused_calls.clear();
    // "open:pause" is no window: it must not pause the game.
    r.hud->_on_menu_pick("open:pause");
    r.hud->_on_menu_pick("open:quit");
    // Running the event loop lets a deferred effect, such as a queued quit or window close, happen
    // before the checks instead of after them.
    QTest::qWait(20);
    EXPECT_FALSE(r.rig.settings->get_bool(K::SIM_PAUSED, false));
    EXPECT_TRUE(r.port.paused_calls.empty());
    EXPECT_TRUE(r.rig.main->isVisible());
    // No upgrades menu was built: loot:0 finds nothing and acts on nothing.
    r.port.loot_list = {piece("a", 1, 10)};
    r.hud->_on_menu_pick("loot:0");
    r.hud->_on_menu_pick("loot:-1");
    r.hud->_on_menu_pick("buy:99");
    EXPECT_TRUE(r.port.commands.empty());
    // After a build, loot:0 is the find: it goes to the first hero.
    r.port.party_list = {hero(0, "a"), hero(1, "b")};
    // The page must be set before the rows are built, because building them is what fills the list
    // that "loot:0" refers to. The result of the build itself is not needed.
    r.hud->_page = UpgradesPages::FUNDE;
    (void)r.hud->_menu_rows();
    // Only plain digits up to the end of the id count as a number. A lenient conversion would read
    // the empty, "0x", " 0" and "-0" forms as 0 and hand the first find to a hero.
    for (const char* bad : {"loot:", "loot:0x", "loot: 0", "loot:-0", "buy:", "buy:1.5", "buy:-2"})
        r.hud->_on_menu_pick(bad);
    EXPECT_TRUE(r.port.commands.empty()) << "a malformed number acts on nothing";
    r.hud->_on_menu_pick("loot:0");
    EXPECT_EQ(r.port.commands, std::vector<std::string>{"equip_loot 0 a"});
}

// Pause and glow are toggles that change the stored setting and the running state together, so
// both sides are checked after a pick. The slider separates the two steps of storing a value and
// writing it to disk.
TEST(HudMenuDispatch, PauseGlowAndTheVolumeSliderFlushingOnCommit) {
    HudRig r;
    r.start();
    r.port.paused_calls.clear();
    r.hud->_on_menu_pick("pause");
    EXPECT_TRUE(r.rig.settings->get_bool(K::SIM_PAUSED, false));
    EXPECT_EQ(r.port.paused_calls, std::vector<bool>{true});
    r.hud->_on_menu_pick("pause");
    EXPECT_EQ(r.port.paused_calls, (std::vector<bool>{true, false}));

    // A glow in progress is set by hand, so the zero after the pick shows that switching the
    // effect off also ends what is already glowing.
    HudScriptProbe::power_glow(*r.hud) = 0.8;
    r.hud->_on_menu_pick("glow");
    EXPECT_FALSE(r.rig.settings->get_bool(K::UI_GLOW, true));
    EXPECT_EQ(HudScriptProbe::power_glow(*r.hud), 0.0);
    r.hud->_on_menu_pick("glow");
    EXPECT_TRUE(r.rig.settings->get_bool(K::UI_GLOW, true));

    // Starting from written settings makes `is_dirty` below tell about the slider alone.
    ASSERT_TRUE(r.rig.settings->flush());
    // The last argument says whether the change is final. While dragging (false) the snapped value
    // is stored but the file is left alone; on release (true) it is flushed at once, here with
    // 0.61 snapped to 0.60.
    HudScriptProbe::on_volume_adjust(*r.hud, "volume:music", 0.43, false);
    EXPECT_DOUBLE_EQ(r.rig.settings->get_real(K::AUDIO_MUSIC), 0.45);
    EXPECT_TRUE(r.rig.settings->is_dirty());  // the periodic flush writes it
    HudScriptProbe::on_volume_adjust(*r.hud, "volume:music", 0.61, true);
    EXPECT_DOUBLE_EQ(r.rig.settings->get_real(K::AUDIO_MUSIC), 0.6);
    EXPECT_FALSE(r.rig.settings->is_dirty());
    HudScriptProbe::on_volume_adjust(*r.hud, "volume:bass", 0.3, true);
    EXPECT_FALSE(r.rig.settings->is_dirty());
}

TEST(HudMenuDispatch, APressOnASliderLabelKeepsTheVolumeAndOnTheTrackSetsIt) {
    HudRig r;
    r.start();
    r.rig.settings->set_value(K::AUDIO_MASTER, 0.8);
    ASSERT_TRUE(r.rig.settings->flush());
    auto* panel = qobject_cast<MenuPanel*>(r.hud->_open_settings_at_button());
    ASSERT_NE(panel, nullptr);
    int at = -1;
    // Adds up the heights of the rows above the slider in unscaled panel units, with separators
    // lower than normal rows. The loop leaves at the wanted row before adding its height, so `top`
    // is that row's upper edge.
    double top = MenuPanel::PAD;
    for (int i = 0; i < static_cast<int>(panel->_rows.size()); ++i) {
        if (panel->_rows[static_cast<size_t>(i)].id == "volume:master") {
            at = i;
            break;
        }
        top += panel->_rows[static_cast<size_t>(i)].separator ? MenuPanel::SEPARATOR_H : MenuPanel::ROW_H;
    }
    ASSERT_GE(at, 0);
    const double s = panel->scale();
    // Layout constants are in panel units and mouse positions in pixels, hence the scale. Half a
    // row further down puts the click on the middle of the row.
    const int y = static_cast<int>((top + MenuPanel::ROW_H / 2) * s);
    const auto click = [&](double units_x) {
        const QPoint p(static_cast<int>(units_x * s), y);
        QTest::mousePress(panel, Qt::LeftButton, {}, p);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, p);
    };
    struct Case {
        const char* where;
        double x;
        double stored;
        const char* line;
    };
    // The words, the gap just before the knob's reach, then the track itself.
    const auto stored_line = [&] {
        // Reads the line from the file on disk and not from the settings object, so it proves that
        // the release of the mouse really wrote the value.
        std::ifstream cfg(r.rig.settings->path());
        std::string line;
        while (std::getline(cfg, line))
            if (line.rfind("audio/master=", 0) == 0) return line;
        return std::string();
    };
    // The order matters: the label and the gap come first, while 0.8 is still stored, and must
    // leave it so. The gap case lies half a unit left of where a knob at the start of the track
    // reaches. The middle of the track then gives 0.5 and its start 0.0.
    for (const Case& c : {Case{"label", MenuPanel::PAD + 40, 0.8, "audio/master=0.8"},
                          Case{"gap", MenuPanel::RANGE_X - MenuPanel::KNOB_R - 0.5, 0.8, "audio/master=0.8"},
                          Case{"track", MenuPanel::RANGE_X + MenuPanel::RANGE_W / 2, 0.5, "audio/master=0.5"},
                          Case{"track start", MenuPanel::RANGE_X, 0.0, "audio/master=0.0"}}) {
        click(c.x);
        EXPECT_DOUBLE_EQ(r.rig.settings->get_real(K::AUDIO_MASTER), c.stored) << c.where;
        EXPECT_FALSE(r.rig.settings->is_dirty()) << c.where;
        EXPECT_EQ(panel->_drag_range, -1) << c.where;
        EXPECT_EQ(stored_line(), c.line) << c.where;
    }
}

// A change of language has to arrive in three places: the settings object, the global text table
// and the stored locale. The rows are asked for anew after each pick, as a list built earlier
// keeps its old values.
TEST(HudMenuDispatch, LanguageTwiceReturnsAndStaysStored) {
    HudRig r;
    r.start();
    // The game starts in German (the stored locale applied by the settings).
    r.rig.settings->set_language("de");
    EXPECT_EQ(find(r.hud->_settings_rows(), "language")->value, "Deutsch");
    r.hud->_on_menu_pick("language");
    EXPECT_EQ(r.rig.settings->language(), "en");
    EXPECT_EQ(qv::ui::Texts::language(), "en");
    EXPECT_EQ(r.rig.settings->get_text(K::LOCALE), "en");
    EXPECT_FALSE(r.rig.settings->is_dirty());
    EXPECT_EQ(find(r.hud->_settings_rows(), "language")->value, "English");
    r.hud->_on_menu_pick("language");
    EXPECT_EQ(r.rig.settings->language(), "de");
    EXPECT_EQ(qv::ui::Texts::language(), "de");
    EXPECT_EQ(r.rig.settings->get_text(K::LOCALE), "de");
    EXPECT_EQ(find(r.hud->_settings_rows(), "language")->value, "Deutsch");
    // The text language is shared by the whole process, so it goes back to English for the tests
    // that compare English texts.
    qv::ui::Texts::switch_language("en");
}

TEST(HudMenuDispatch, TwoScreenshotsInASecondMakeTwoFiles) {
    HudRig r;
    r.start();
    std::vector<std::string> written;
    r.hud->on_screenshot = [&](const std::string& p) { written.push_back(p); };
    r.hud->_on_menu_pick("shot");
    r.hud->_on_menu_pick("shot");
    // The files are written after the pick returns, so the loop runs the event loop until both
    // callbacks have come, for about one second at most. The assertion behind it reports a
    // timeout.
    for (int i = 0; i < 100 && written.size() < 2; ++i) QTest::qWait(10);
    ASSERT_EQ(written.size(), 2u);
    ASSERT_FALSE(written[0].empty());
    ASSERT_FALSE(written[1].empty());
    EXPECT_NE(written[0], written[1]);
    EXPECT_TRUE(fs::exists(written[0]));
    EXPECT_TRUE(fs::exists(written[1]));
    EXPECT_EQ(fs::path(written[0]).parent_path(), r.rig.dir.path() / "Pictures");
    QImage img(QString::fromStdString(written[1]));
    // The picture covers the whole main window at its own size, although this test never shows
    // that window.
    EXPECT_EQ(img.size(), r.rig.main->size());
    EXPECT_FALSE(img.hasAlphaChannel());
    EXPECT_TRUE(r.has_toast("Screenshot saved"));
}

TEST(HudMenuDispatch, AScreenshotThatCannotBeWrittenSaysWhere) {
    HudRig r;
    r.start();
    // A file where the Pictures folder should be.
    std::ofstream(r.rig.dir.path() / "Pictures").put('x');
    std::vector<std::string> written;
    r.hud->on_screenshot = [&](const std::string& p) { written.push_back(p); };
    r.hud->_on_menu_pick("shot");
    for (int i = 0; i < 100 && written.empty(); ++i) QTest::qWait(10);
    // The callback also comes on failure, with an empty path, so whoever waits for a screenshot is
    // not left waiting.
    ASSERT_EQ(written, std::vector<std::string>{""});
    EXPECT_TRUE(r.has_toast("Could not save the screenshot"));
}

TEST(HudMenuDispatch, UpgradesFromTheHubOpensTheSubmenuAtTheMenuButton) {
    HudRig r;
    r.start();
    r.rig.main->show();
    auto* hub = qobject_cast<qv::ui::MenuPanel*>(r.hud->_open_menu_at_button());
    ASSERT_NE(hub, nullptr);
    // Taken before the pick, because the pick closes the hub and its window can no longer be asked
    // afterwards.
    const QPoint hub_at = hub->menu_window()->pos();
    const auto rows = r.hud->_hub_rows();
    const auto at = std::find_if(rows.begin(), rows.end(), [](const MenuRow& x) { return x.id == "open:upgrades"; });
    ASSERT_NE(at, rows.end());
    // `pick` takes the index of the row in the full list, separators included, so the position
    // found in the hub rows can be used as it is.
    hub->pick(int(at - rows.begin()));
    QTest::qWait(30);
    std::vector<qv::ui::MenuPanel*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == qv::ui::MenuPanel::WINDOW_NAME && w->isVisible())
            if (auto* p = w->findChild<qv::ui::MenuPanel*>("MenuPanel")) open.push_back(p);
    // Exactly one visible panel means that the hub has gone and the submenu has taken its place.
    // Its first row, "page", identifies it as the upgrades menu.
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.front()->_refresh_checks().at(0).id, "page");
    // At the Menu button, where the hub stood (the list is taller or shorter).
    EXPECT_EQ(open.front()->menu_window()->x(), hub_at.x());
}

TEST(HudMenuDispatch, BetaHintOnceWithTheFlagAndQuitWaitsForIt) {
    {
        // The inner scope destroys this rig before the next one starts, so the run without the
        // flag leaves no HUD or window behind.
        HudRig r;
        r.start();
        EXPECT_FALSE(r.hud->_show_bug_report_hint(false));
    }
    HudRig r;
    r.start({"--beta-hint"});
    r.rig.main->show();
    QTest::qWait(30);  // the start-up may already take the run's hint
    QDialog* box = r.hud->findChild<QDialog*>("BugReportHint");
    if (!box) {
        // The hint is given once a run. If start-up has not shown it yet, this request must
        // succeed; if it has, the dialog was already found above and asking again would be
        // refused.
        ASSERT_TRUE(r.hud->_show_bug_report_hint(false));
        box = r.hud->findChild<QDialog*>("BugReportHint");
    }
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowTitle(), "Open Beta · Information");
    EXPECT_NE(box->findChild<QLabel*>("Text")->text().indexOf("This is just information, not a bug."), -1);
    EXPECT_GE(box->findChild<QLabel*>("Text")->height(), 72);
    // The main window is 480 x 220: the dialog is 32 px smaller.
    EXPECT_EQ(box->size(), QSize(448, 188));
    EXPECT_FALSE(r.hud->_show_bug_report_hint(true));
    // Dismissing it asks for the account once.
    box->findChild<QPushButton*>("Dismiss")->click();
    // The account dialog opens some time after the click, so the wait polls for up to half a
    // second.
    for (int i = 0; i < 50 && r.account_dialogs == 0; ++i) QTest::qWait(10);
    EXPECT_EQ(r.account_dialogs, 1);
    EXPECT_TRUE(r.rig.settings->get_bool(K::PROFILE_LAUNCHER_PROMPTED, false));
    // The stored flag checked above holds back this second automatic prompt, so the count stays at
    // 1. A pick of the settings row ignores the flag.
    HudScriptProbe::maybe_open_registration(*r.hud);
    EXPECT_EQ(r.account_dialogs, 1);
    // The settings row opens it every time.
    r.hud->_on_menu_pick("registration");
    EXPECT_EQ(r.account_dialogs, 2);
}

TEST(HudMenuDispatch, LogoutConfirmationAndItsFailureToast) {
    HudRig r;
    r.start();
    r.rig.main->show();
    r.hud->_on_menu_pick("logout");
    auto* box = r.hud->findChild<QDialog*>("LogoutConfirmation");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Log out");
    // The question is larger than the 480 x 220 main window, so it cannot lie inside it. That is
    // why its place on the screen is checked separately below.
    EXPECT_EQ(box->size(), QSize(520, 230));
    ASSERT_NE(box->findChild<QPushButton*>("Cancel"), nullptr);
    box->findChild<QPushButton*>("Confirm")->click();
    QTest::qWait(20);
    EXPECT_TRUE(r.has_toast("Log out failed"));

    // Over the small window in the screen's bottom right corner the question
    // stays on the screen.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() and bottom() are the last pixels inside the rectangle, one less than position
    // plus size. The added 1 puts the window frame exactly against the edges of the work area.
    r.rig.main->move(work.right() + 1 - r.rig.main->frameGeometry().width(),
                     work.bottom() + 1 - r.rig.main->frameGeometry().height());
    r.hud->_on_menu_pick("logout");
    box = r.hud->findChild<QDialog*>("LogoutConfirmation");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(work.contains(box->frameGeometry())) << box->frameGeometry().x() << ", " << box->frameGeometry().y();
}

// ---- pages -------------------------------------------------------------------

TEST(UpgradesPagesParty, OrderCardsAndTheBenchHeroIntoTheSecondSlot) {
    HudRig r;
    r.port.party_list = {hero(0, "A", 2), hero(1, "B")};
    r.port.add_roster("A", true, true);
    r.port.add_roster("B", true, true);
    r.port.add_roster("C", true, false);
    r.port.economy_rec.auto_revive_cap = 3;
    r.port.economy_rec.next_revive_cost = 50;
    const auto e = UpgradesPages::party(r.port);
    std::vector<std::string> titles;
    for (const auto& x : e) titles.push_back(x.title);
    // Only a hero with cards is followed by the three card entries, so A takes the places 1 to 4,
    // B the place 5 and the auto-revive the place 6. The slots picked below are these indexes.
    EXPECT_EQ(titles, (std::vector<std::string>{"Recruit", "A", "Blade +5% damage", "Guard +6% health", "Ki +4% charge",
                                                "B", "Auto-revive"}));
    // The bench holds the unlocked heroes outside the party, here only C. Without one the second
    // half of this text is missing and the entry cannot be clicked.
    EXPECT_EQ(e[1].sub, "Lv 3 · 1 on the bench");
    EXPECT_TRUE(e[1].clickable);
    EXPECT_EQ(e[2].sub, "A: 2 card(s)");
    EXPECT_EQ(e[3].card_kind, "guard");
    EXPECT_EQ(e[6].sub, "0/3");
    EXPECT_EQ(e[6].cost, 50);

    r.start();
    r.hud->_page = UpgradesPages::TRUPPE;
    // The swap leaves the later places where they were, because C comes in without cards and takes
    // a single entry just as B did.
    r.hud->_on_slot(5);
    r.hud->_on_slot(3);
    r.hud->_on_slot(6);
    EXPECT_EQ(r.port.commands,
              (std::vector<std::string>{"swap_party_member 1 C", "take_card 0 guard", "buy_auto_revives 1"}));
}

TEST(UpgradesPagesParty, BenchHeroInAndTheOldOneBackNotTheNext) {
    HudRig r;
    r.port.party_list = {hero(0, "A")};
    r.port.add_roster("A", true, true);
    r.port.add_roster("B", true, false);
    r.port.add_roster("C", true, false);
    r.start();
    r.hud->_page = UpgradesPages::TRUPPE;
    // Slot 0 is the recruit entry, so the first hero is at 1. With two heroes on the bench, the
    // second pick must bring back A, who was just replaced, and not go on to C.
    r.hud->_on_slot(1);
    EXPECT_EQ(r.port.party_list[0].hero_id, "B");
    r.hud->_on_slot(1);
    EXPECT_EQ(r.port.party_list[0].hero_id, "A");
    // Without a bench hero the entry cannot be picked and does nothing.
    r.port.roster_list.resize(1);
    const auto e = UpgradesPages::party(r.port);
    EXPECT_FALSE(e[1].clickable);
    EXPECT_EQ(e[1].sub, "Lv 3");
}

TEST(UpgradesPagesParty, TheRecruitEntryNamesTheHeroTheRecruitTakes) {
    HudRig r;
    r.port.add_roster("A", true, true);
    // Both locked heroes have a price, but only "Open" has an open gate. "Gated" comes first in
    // the roster, so simply taking the first locked hero would show the wrong one.
    r.port.add_roster("Gated", false, false, 500, false).gate.league_name = "Iron";
    r.port.add_roster("Open", false, false, 200, true);
    r.port.economy_rec.gold = 300;
    // The game recruits "Open": the entry shows it at its price.
    r.port.next_recruit_id = "Open";
    std::vector<PageEntry> e = UpgradesPages::party(r.port);
    EXPECT_EQ(e[0].sub, "Open");
    EXPECT_EQ(e[0].cost, 200);
    EXPECT_TRUE(UpgradesPages::buyable(e[0], 300));
    // No open gate: the first locked hero, without a price, not to be picked.
    r.port.next_recruit_id.clear();
    e = UpgradesPages::party(r.port);
    EXPECT_EQ(e[0].sub, "Gated");
    // A cost of -1 means that there is no price, and `buyable` refuses it however much gold there
    // is.
    EXPECT_EQ(e[0].cost, -1);
    EXPECT_FALSE(UpgradesPages::buyable(e[0], 1'000'000));
    EXPECT_EQ(e[0].tip, "Unlocks in Iron");
    // All unlocked.
    r.port.roster_list.resize(1);
    e = UpgradesPages::party(r.port);
    EXPECT_EQ(e[0].sub, "all unlocked");
    EXPECT_EQ(e[0].cost, -1);
    // The pick issues the recruit command.
    r.port.next_recruit_id = "Open";
    r.port.add_roster("Open", false, false, 200, true);
    r.start();
    r.hud->_page = UpgradesPages::TRUPPE;
    const MenuRows rows = r.hud->_menu_rows();
    EXPECT_EQ(rows[1].id, "buy:0");
    r.hud->_on_menu_pick("buy:0");
    EXPECT_EQ(r.port.commands, std::vector<std::string>{"recruit_next_hero"});
}

TEST(UpgradesPagesFinds, TwelveFindsTwoLockedPastEightAndTheSoldToast) {
    HudRig r;
    for (int i = 0; i < 12; ++i) {
        std::string uid = "u";
        uid += std::to_string(i);
        // Grades fall from 20 to 9, so sorting by grade keeps the order u0 to u11. Prices rise
        // from 10 to 21, and u9 and u10 are locked.
        r.port.loot_list.push_back(piece(uid, 20 - i, 10 + i, i == 9 || i == 10));
    }
    const auto e = UpgradesPages::finds(r.port);
    // Eight finds are shown with two entries each, the piece and its sale, and one last entry
    // sells the rest: 8 * 2 + 1 = 17.
    ASSERT_EQ(e.size(), 8u * 2 + 1);
    EXPECT_EQ(e[0].loot_uid, "u0");
    EXPECT_EQ(e[1].loot_sell, 0);
    EXPECT_EQ(e[1].title, "Sell for 10");
    const PageEntry& rest = e.back();
    // Past the eighth piece come u8 to u11; the locked u9 and u10 are left out of the bulk sale
    // and of its count.
    EXPECT_EQ(rest.loot_sell_rest, (std::vector<std::string>{"u8", "u11"}));
    EXPECT_EQ(rest.sub, "2 more pieces");
    EXPECT_NE(rest.title.find("39"), std::string::npos) << rest.title;  // 18 + 21

    r.start();
    r.hud->_page = UpgradesPages::FUNDE;
    r.hud->_on_slot(int(e.size() - 1));
    EXPECT_EQ(r.port.loot_list.size(), 10u);
    ASSERT_TRUE(r.has_toast("Sold %d pieces"));
    // The toast counts the two pieces sold and names the gold they brought.
    for (const auto& t : r.hud->_toasts) {
        if (t.name != "Sold %d pieces") continue;
        EXPECT_EQ(r.hud->_toast_text(t, "name"), "Sold 2 pieces");
        EXPECT_EQ(r.hud->_toast_text(t, "hint"), "39");
    }
}

TEST(UpgradesPagesFinds, WornFirstAndAPieceWalkedDownThreeHeroesAndBack) {
    HudRig r;
    r.port.party_list = {hero(0, "a"), hero(1, "b"), hero(2, "c")};
    // The worn piece has the lower grade and the later place in the list, so only being worn can
    // bring it to the front of the page.
    r.port.loot_list = {piece("low", 1, 5), piece("worn", 0, 5, false, "b")};
    auto e = UpgradesPages::finds(r.port);
    EXPECT_EQ(e[0].loot_uid, "worn");
    EXPECT_EQ(e[0].sub, "worn by b");
    r.start();
    r.hud->_page = UpgradesPages::FUNDE;
    r.hud->_on_slot(0);  // b -> c
    // The page sorts its own entries and the list of the game keeps its order, so the piece stays
    // at index 1 there through all the moves.
    EXPECT_EQ(r.port.loot_list[1].held, "c");
    r.hud->_on_slot(0);  // c, the last -> the case
    EXPECT_EQ(r.port.loot_list[1].held, "");
    // Unworn, it sorts by grade now: "low" (1) first, "worn" (0) second.
    e = r.hud->_page_entries();
    ASSERT_EQ(e[2].loot_uid, "worn");
    r.hud->_on_slot(2);  // the case -> a
    EXPECT_EQ(r.port.loot_list[1].held, "a");
    // Three picks give four commands: moving from one hero to the next takes the piece off first
    // and then puts it on, while leaving the last hero or the case needs a single command.
    EXPECT_EQ(r.port.commands,
              (std::vector<std::string>{"unequip_loot 1", "equip_loot 1 c", "unequip_loot 1", "equip_loot 1 a"}));
    // A piece gone meanwhile: its entry acts on nothing.
    PageEntry gone = e[2];
    // Entries find their piece by its uid, so one that matches nothing gives no command, even
    // though the entry's other fields still look valid.
    gone.loot_uid = "sold";
    r.port.commands.clear();
    HudScriptProbe::on_loot_entry(*r.hud, gone);
    EXPECT_TRUE(r.port.commands.empty());
}

TEST(UpgradesPagesGoalsGearDojo, PercentPricesAndCaps) {
    HudRig r;
    qv::sim::GoalEntry g;
    g.name = "Wave 20";
    g.have = 1998;
    g.target = 2000;
    g.progress = 0.999;
    // The two goals differ only in progress, 0.999 and exactly 1.0, to show both sides of the step
    // to 100%.
    r.port.goal_list = {g, g};
    r.port.goal_list[1].progress = 1.0;
    auto goals = UpgradesPages::goals(r.port);
    std::vector<PageEntry> loot;
    MenuRows rows = HudMenus::menu_rows(UpgradesPages::ZIELE, goals, 0, loot);
    EXPECT_EQ(rows[1].value, "99%");
    EXPECT_EQ(rows[2].value, "100%");
    EXPECT_EQ(goals[0].sub, "1,998 / 2,000");

    r.port.equipment_rec["blade"].next_cost = 120;
    r.port.equipment_rec["blade"].next_label = "Steel";
    r.port.equipment_rec["armor"].is_max = true;
    r.port.economy_rec.gold = 120;
    auto gear = UpgradesPages::gear(r.port);
    ASSERT_EQ(gear.size(), 2u);
    EXPECT_EQ(gear[0].title, "Armour");  // "armor" < "blade"
    EXPECT_EQ(gear[0].sub, "max");
    rows = HudMenus::menu_rows(UpgradesPages::AUSRUESTUNG, gear, 120, loot);
    EXPECT_EQ(rows[1].value, "");
    EXPECT_EQ(rows[1].id, "");
    // The maxed armour gets no id but still counts: blade is entry 1 on the page and so "buy:1",
    // in row 2.
    EXPECT_EQ(rows[2].id, "buy:1");
    EXPECT_EQ(rows[2].value, "120");

    r.port.dojo_rec["schmiede"].level = 2;
    r.port.dojo_rec["schmiede"].max_level = 5;
    r.port.dojo_rec["schmiede"].next_cost = 80;
    r.start();
    // Before any page is chosen the HUD is on the gear page, so this buys the blade. The number is
    // resolved against the page current at the moment of the pick.
    r.hud->_on_menu_pick("buy:1");
    r.hud->_page = UpgradesPages::DOJO;
    EXPECT_EQ(r.hud->_page_entries().at(0).sub, "2/5");
    r.hud->_on_slot(0);
    // The dojo page has only one entry here; a slot beyond the end gives no command, which the
    // list below confirms.
    r.hud->_on_slot(7);
    EXPECT_EQ(r.port.commands, (std::vector<std::string>{"buy_equipment blade", "upgrade_dojo schmiede"}));
    // The page row walks the five pages and back.
    for (int i = 0; i < UpgradesPages::PAGE_COUNT; ++i) r.hud->_on_menu_pick("page");
    EXPECT_EQ(r.hud->_page, UpgradesPages::DOJO);
}

TEST(UpgradesPagesParty, AutoReviveFullStockHasNoPrice) {
    HudRig r;
    r.port.economy_rec.auto_revives = 3;
    r.port.economy_rec.auto_revive_cap = 3;
    r.port.economy_rec.next_revive_cost = 50;
    const auto e = UpgradesPages::party(r.port);
    // The stock of 3 has reached its cap of 3, so the price of 50 that the game still reports is
    // not offered.
    EXPECT_EQ(e.back().cost, -1);
    EXPECT_FALSE(UpgradesPages::buyable(e.back(), 1000));
}

TEST(HudMenuDispatch, BugReportOpensItsWindowWithThePictureOfTheNextFrame) {
    HudRig r;
    r.start();
    r.rig.main->show();
    r.hud->_on_menu_pick("bug_report");
    QWidget* report = nullptr;
    // The window opens only after a frame has been captured for it, so the test runs the event
    // loop until it appears, for about a second at most.
    for (int i = 0; i < 100 && !report; ++i) {
        QTest::qWait(10);
        report = qv::ui::WindowOpeners::find_open("bug_report_window");
    }
    ASSERT_NE(report, nullptr);
    const fs::path picture = report->property("image_path").toString().toStdString();
    EXPECT_EQ(picture, r.rig.dir.path() / qv::ui::BugReportClient::LAST_IMAGE);
    EXPECT_EQ(QImage(QString::fromStdString(picture.string())).size(), r.rig.main->size());
    // Closed here so that a later search for an open report window does not find this one.
    report->close();
}

TEST(HudMenuDispatch, QuitEndsAtOnceOrAfterTheUnseenBetaHint) {
    {
        HudRig r;
        r.start();
        r.rig.main->show();
        r.hud->_on_menu_pick("quit");
        EXPECT_EQ(r.rig.quits, 1);
    }
    HudRig r;
    r.start({"--beta-hint"});
    r.rig.main->show();
    // Before the start-up shows the hint: it comes first, and its dismissal ends the game.
    r.hud->_on_menu_pick("quit");
    // No event loop has run between showing the window and the pick, so the pick itself brings up
    // the hint and the end of the game is put off until it is dismissed.
    EXPECT_EQ(r.rig.quits, 0);
    auto* box = r.hud->findChild<QDialog*>("BugReportHint");
    ASSERT_NE(box, nullptr);
    box->findChild<QPushButton*>("Dismiss")->click();
    for (int i = 0; i < 50 && r.rig.quits == 0; ++i) QTest::qWait(10);
    EXPECT_EQ(r.rig.quits, 1);
    EXPECT_EQ(r.account_dialogs, 0) << "quitting asks for no account";
    // Seen once, a further Quit ends at once.
    r.hud->_on_menu_pick("quit");
    // The rig counts requests to quit instead of ending the process, which is how a second Quit in
    // the same run can be observed.
    EXPECT_EQ(r.rig.quits, 2);
}
