// Pictures of the HUD over a fixture arena at the companion size, written to
// renders/: a toast in its band and inside the status strip, the music
// slash, the update notice and the hitbox overlay. The texts they draw are
// checked to fit their boxes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>

#include "german_catalogue.h"
#include "hud_fake_port.h"
#include "audio/audio.h"
#include "services/settings.h"
#include "services/settings_keys.h"
#include "sim/host.h"
#include "ui/hud/hud_script.h"
#include "ui/hud/update_client.h"
#include "view/arena_view.h"
#include "hud_probe.h"

namespace fs = std::filesystem;
using qv::ui::HudScriptProbe;
using qv::ui::HudScript;
using qv::view::ArenaView;

namespace {

void fight(hud_test::HudPort& port) {
    qv::view::testing::stage_fight(port);
    port.party_list.at(0).name = "Kenji";
    port.economy_rec.gold = 12345;
    port.economy_rec.honor_title = "Ronin";
    port.economy_rec.heal_wave_cost = 1500;
}

struct Scene {
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    qv::services::Settings settings{{}, {}, clock, log};
    hud_test::HudPort port;
    qv::ui::UpdateClient update;
    std::unique_ptr<qv::audio::Audio> audio;
    QWidget window;
    ArenaView* arena = nullptr;
    HudScript* hud = nullptr;
    int64_t clock_shift = 0;

    Scene() {
        fight(port);
        window.resize(480, 220);
        qv::audio::Audio::Deps ad{settings, QV_PACKAGE_DIR};
        ad.headless = true;
        audio = std::make_unique<qv::audio::Audio>(ad);
        arena = new ArenaView(port, {}, &window);
        arena->setGeometry(0, 0, 480, 220);
        arena->enter_scene();
        HudScript::Deps d{port, settings};
        d.audio = audio.get();
        d.update = &update;
        d.now_ms = [this] { return ArenaView::now_ms() + clock_shift; };
        d.read_strip = [] {
            qv::ui::StripShare s;
            s.leiste_px = ArenaView::leiste_px;
            s.leiste_zeit = ArenaView::leiste_zeit;
            return s;
        };
        d.write_strip = [](const qv::ui::StripShare& s) {
            ArenaView::meldeband_px = s.meldeband_px;
            ArenaView::meldeband_zeit = s.meldeband_zeit;
            ArenaView::health_line_px = s.health_line_px;
            ArenaView::health_line_ms = s.health_line_ms;
            if (s.band_im_streifen_zeit) ArenaView::band_im_streifen_zeit = s.band_im_streifen_zeit;
        };
        d.arena = arena;
        hud = new HudScript(std::move(d), &window);
        window.show();
    }

    void resize(int w, int h) {
        window.resize(w, h);
        arena->setGeometry(0, 0, w, h);
    }

    QImage shot(const std::string& name) {
        QImage img(window.size(), QImage::Format_ARGB32_Premultiplied);
        // Twice, as on screen: the arena leaves out its strip texts once the
        // toast was drawn inside the strip.
        for (int i = 0; i < 2; ++i) {
            img.fill(QColor(13, 15, 13));
            window.render(&img);
        }
        fs::create_directories(QV_RENDER_DIR);
        img.save(QString::fromStdString((fs::path(QV_RENDER_DIR) / name).string()));
        return img;
    }
};

// Every recorded text fits its box (but `skip`, a text the strip may cut).
void expect_texts_fit(const HudScript& hud, const std::string& what, const std::string& skip = "") {
    ASSERT_FALSE(hud.letzte_zeilen.empty()) << what;
    for (const auto& l : hud.letzte_zeilen) {
        if (l.text == skip) continue;
        EXPECT_LE(l.gemessen, l.breite + 0.5) << what << ": " << l.text;
        EXPECT_GE(l.oben, 0) << what << ": " << l.text;
        EXPECT_LE(l.unten, 220) << what << ": " << l.text;
    }
}

}  // namespace

TEST(HudPictures, ToastInBandAndInStrip) {
    Scene s;
    s.hud->_add_toast("Wave %d cleared in %d s", "New record", 5.05, false, false, {int64_t{3}, int64_t{41}});
    s.hud->toast_queue()._toasts.front().age = 2.0;
    s.shot("hud_toast_strip.png");  // the arena draws its strip: the toast goes in
    EXPECT_GT(ArenaView::band_im_streifen_zeit, 0);
    expect_texts_fit(*s.hud, "strip");
    s.clock_shift = 5000;  // the strip seems stale to the HUD: the band
    s.shot("hud_toast_band.png");
    EXPECT_DOUBLE_EQ(ArenaView::meldeband_px.x, 12);
    expect_texts_fit(*s.hud, "band");
    s.hud->_add_toast("PARTY IN DANGER", "press + — heals 60%%, costs %s", 5.05, true, false, {},
                      {std::string("1,500")});
    s.hud->toast_queue()._toasts.front().age = 2.0;
    s.clock_shift = 0;
    s.shot("hud_toast_danger_strip.png");
    // A hint the strip cannot hold even at 9 px sends the toast to the band,
    // whole.
    expect_texts_fit(*s.hud, "danger");
}

// The save-error toast of a failing autosave at the companion size shows
// whole, clear of the dock, the strip counters and the party health line.
TEST(HudPictures, SaveErrorToastShowsWhole) {
    Scene s;
    s.hud->_add_toast("Saving failed", "Check disk space and folder permissions.", 5.05, true, false);
    s.hud->toast_queue()._toasts.front().age = 2.0;
    s.shot("hud_toast_save_failed.png");
    expect_texts_fit(*s.hud, "save failed");
    bool hint = false;
    for (const auto& l : s.hud->letzte_zeilen) {
        if (l.text != "Check disk space and folder permissions.") continue;
        hint = true;
        EXPECT_LE(l.position.x + l.gemessen, 480 - 4) << "inside the window";
    }
    EXPECT_TRUE(hint);
    // Not in the strip: the arena's counters and the band do not meet.
    const qv::view::Rect band = ArenaView::meldeband_px;
    EXPECT_FALSE(band.empty());
    EXPECT_LE(band.bottom(), ArenaView::leiste_px.y) << "above the strip";
}

TEST(HudPictures, MusicSlashUpdateNoticeAndHitboxes) {
    Scene s;
    s.audio->set_muted(true);
    s.hud->frame(0.03);
    s.update.offer("1.0.2741");
    s.shot("hud_music_slash_update.png");
    EXPECT_TRUE(HudScriptProbe::update_notice(*s.hud)->isVisible());
    s.hud->toggle_hitboxen();
    s.shot("hud_hitboxes.png");
    EXPECT_TRUE(s.hud->hitboxen_an());
}

TEST(HudPictures, PartyAndGoalsAtTheLargeSize) {
    Scene s;
    for (auto& h : s.port.party_list) {
        h.level = 12;
        h.hp = 640;
        h.hp_max = 900;
        h.damage = 1830;
        h.ki = 0.6;
    }
    s.port.party_list[0].cards = 2;
    s.port.party_list[0].loot_arts = {"blade", "ki"};
    s.port.party_list[1].is_down = true;
    s.port.party_list[1].hp = 0;
    s.port.party_list[2].favours = "schmiede";
    s.port.economy_rec.honor = 420;
    const char* names[] = {"Reach wave 30", "Defeat 5,000 foes", "Collect 50 finds", "Raise the Forge to level 8",
                           "Earn 1,000,000 gold"};
    for (int i = 0; i < 5; ++i) {
        qv::sim::GoalEntry g;
        g.name = names[i];
        g.target = 100;
        g.have = 20 * i + 5;
        g.progress = g.have / 100.0;
        s.port.goal_list.push_back(g);
    }
    s.resize(1200, 700);
    HudScriptProbe::set_expanded(*s.hud, true);
    ASSERT_TRUE(HudScriptProbe::ausgeklappt(*s.hud));
    const QImage img = s.shot("hud_party_goals_1200x700.png");
    EXPECT_EQ(img.size(), QSize(1200, 700));
    bool party = false, goals = false;
    for (const auto& l : s.hud->letzte_zeilen) {
        party = party || l.text == "PARTY";
        goals = goals || l.text == "NEXT GOALS";
        if (l.mitwachsend) continue;
        EXPECT_LE(l.gemessen, l.breite + 0.5) << l.text;
        EXPECT_GE(l.oben, 0) << l.text;
        EXPECT_LE(l.unten, 700) << l.text;
    }
    EXPECT_TRUE(party);
    EXPECT_TRUE(goals);
}

// Damage numbers and power names rising at the party health readout's height
// move below it instead of covering "hp / max".
TEST(HudPictures, FloatingTextsKeepClearOfThePartyHealthLine) {
    Scene s;
    s.shot("hud_pops_health_line.png");  // the HUD publishes the readout
    const qv::view::Rect line = ArenaView::health_line_px;
    ASSERT_FALSE(line.empty());
    const double middle = line.x + line.w / 2;  // stage scale 1 at 480 × 220
    const double stage_top = 220 - 146;
    for (int i = 0; i < 4; ++i)
        s.arena->_pop({middle - 60 + 40 * i, line.bottom() - stage_top - 2}, i % 2 ? "Earth Breaker" : "12,345",
                      qv::view::Color::white(), -1, 0, i % 2 == 1, 0);
    s.shot("hud_pops_health_line.png");
    int seen = 0;
    for (const auto& p : s.arena->_pops) {
        ++seen;
        // The text's box at its size, in window pixels (stage scale 1).
        const double left = ArenaView::popup_x(p.pos.x, p.w);
        const qv::view::Rect box{left, p.pos.y + stage_top - p.size, p.w, double(p.size) + 3};
        const bool meets = box.x < line.right() && line.x < box.right() && box.y < line.bottom() && line.y < box.bottom();
        EXPECT_FALSE(meets) << p.text << " at " << box.x << "," << box.y;
        EXPECT_GE(box.x, 0) << p.text;
        EXPECT_LE(box.right(), 480) << p.text;
    }
    EXPECT_GE(seen, 2);
}

// A find in German at the companion size: the toast and the stage's find
// line name the piece in German with its ending ("Uralter Talisman"), whole.
TEST(HudPictures, AFindInGermanNamesThePieceWhole) {
    qv::fixtures::GermanCatalogue german;
    ASSERT_TRUE(german.loaded());
    Scene s;
    s.port.grade_names = {"Worn", "Fine", "Master", "Ancient"};
    s.port.signals_.loot_found.emit(3, "ki");
    s.shot("hud_find_de.png");
    expect_texts_fit(*s.hud, "find");
    const auto find_line = [&]() -> const qv::view::PopRecord* {
        for (const auto& p : s.arena->_pops)
            if (p.text == "Uralter Talisman gefunden") return &p;
        return nullptr;
    };
    const qv::view::PopRecord* line = find_line();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->verdeckt);
    EXPECT_GE(ArenaView::popup_x(line->pos.x, line->w), 0);
    EXPECT_LE(ArenaView::popup_x(line->pos.x, line->w) + line->w, 480);
    const auto* toast = s.hud->toast_queue().shown();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(s.hud->_toast_text(*toast, "name"), "Uralter Talisman");
    // The toast slid in: the stage's next step keeps the find line clear of
    // its band (or holds it back while there is no room).
    s.hud->toast_queue()._toasts.front().age = 2.0;
    s.shot("hud_find_toast_de.png");  // the HUD publishes the toast's band
    s.arena->_pops_schritt(1.0 / 60);
    s.shot("hud_find_toast_de.png");
    expect_texts_fit(*s.hud, "find toast");
    line = find_line();
    ASSERT_NE(line, nullptr);
    const qv::view::Rect band = ArenaView::meldeband_px;
    const double left = ArenaView::popup_x(line->pos.x, line->w), stage_top = 220 - 146;
    const qv::view::Rect box{left, line->pos.y + stage_top - line->size, line->w, double(line->size) + 3};
    const bool meets = box.x < band.right() && band.x < box.right() && box.y < band.bottom() && band.y < box.bottom();
    EXPECT_TRUE(line->verdeckt || !meets);
}
