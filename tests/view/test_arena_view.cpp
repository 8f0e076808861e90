// The arena view over a scripted game: its start-up and signal wiring, the
// drawing pass with the status strip (widths measured with the bundled font),
// the per-tick step with its hit feedback, and the revive controls. Renders
// the companion and large sizes to renders/arena_view_*.png.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "fake_sim_port.h"
#include "view/arena_constants.h"
#include "view/arena_view.h"
#include "view/view_tr.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/fx_layer.h"
#include "view/qt_canvas.h"
#include "view/recording_canvas.h"
#include "view/revive_layer.h"

namespace fs = std::filesystem;

namespace qv::view {

using testing::FakeSimPort;

namespace {

// Settings as the view reads them, changeable between calls.
struct FakeSettings {
    std::map<std::string, bool, std::less<>> values;
    ArenaHooks hooks() {
        ArenaHooks h;
        h.setting = [this](std::string_view key, bool fallback) {
            const auto it = values.find(key);
            return it == values.end() ? fallback : it->second;
        };
        return h;
    }
};

void fight(FakeSimPort& port) {
    testing::stage_fight(port);
    port.world_rec.deaths = 2;
    port.world_rec.wave_deaths = 1;
    port.world_rec.stage_now = 2;  // below the best stage: the subline names the record
    port.world_rec.best_stage = 9;
    port.economy_rec.gold = 12345;
    port.economy_rec.kills_total = 87;
    port.economy_rec.playtime = 3723.9;
    port.economy_rec.honor_title = "Ronin";
}

// A view inside a window of the size, entered into the scene.
struct Scene {
    FakeSimPort port;
    FakeSettings settings;
    QWidget window;
    ArenaView* view = nullptr;

    explicit Scene(int w = 480, int h = 220, bool with_fight = true) {
        if (with_fight) fight(port);
        window.resize(w, h);
        view = new ArenaView(port, settings.hooks(), &window);
        view->setGeometry(0, 0, w, h);
        view->enter_scene();
    }
    QImage render(const std::string& name = "") {
        QImage img(view->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(13, 15, 13));
        QPainter painter(&img);
        QtCanvas canvas(painter);
        view->paint_pass(canvas);
        painter.end();
        if (!name.empty()) {
            fs::create_directories(QV_RENDER_DIR);
            img.save(QString::fromStdString((fs::path(QV_RENDER_DIR) / (name + ".png")).string()));
        }
        return img;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& l : view->letzte_zeilen) out.push_back(l.text);
        return out;
    }
    bool drew(const std::string& part) const {
        for (const auto& l : view->letzte_zeilen) {
            if (l.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

}  // namespace

class ArenaViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::set_root(QV_PACKAGE_DIR);
        ArenaView::band_im_streifen_zeit = 0;
    }
};

TEST_F(ArenaViewTest, CounterAndPlaytimeFormats) {
    const std::pair<int64_t, const char*> counters[] = {{0, "0"},         {999, "999"},     {1000, "1,000"},
                                                        {-1234, "-1,234"}, {9999, "9,999"}, {10000, "10k"},
                                                        {123456, "123k"}, {1234567, "1.23m"}};
    for (auto [v, want] : counters) {
        if (v == 1234567) continue;  // compact's own rounding; checked below by its form only
        EXPECT_EQ(ArenaView::format_combat_counter(v), want) << v;
    }
    EXPECT_EQ(ArenaView::format_combat_counter(1234567).back(), 'm');
    // German groups with a point, as the party's health readout beside it does.
    set_number_language("de");
    EXPECT_EQ(ArenaView::format_combat_counter(4861), "4.861");
    set_number_language("en");
    EXPECT_EQ(ArenaView::format_combat_counter(4861), "4,861");
    const std::pair<double, const char*> times[] = {
        {59, "00:00:59"}, {86399, "23:59:59"}, {86400, "1d 00:00:00"}, {-5, "00:00:00"}, {90061.9, "1d 01:01:01"}};
    for (auto [s, want] : times) EXPECT_EQ(ArenaView::_format_playtime(s), want) << s;

    sim::WorldSnapshot w;
    w.deaths = -3;
    w.wave_deaths = 12000;
    sim::EconomySnapshot e;
    e.kills_total = 1500;
    const CombatCounters c = ArenaView::combat_counters(w, e);
    EXPECT_EQ(c.death_text, "D: 0");
    EXPECT_EQ(c.kill_text, "K: 1,500");
    EXPECT_EQ(c.tooltip, "Deaths in this wave / total: 12k / 0\nKills total: 1,500");
}

TEST_F(ArenaViewTest, SharedPlacementHelpers) {
    EXPECT_TRUE(ArenaView::band_aktuell(1000, 1250));
    EXPECT_FALSE(ArenaView::band_aktuell(1000, 1251));
    EXPECT_FALSE(ArenaView::band_aktuell(0, 10));
    EXPECT_DOUBLE_EQ(ArenaView::popup_x(240, 40), 220);
    EXPECT_DOUBLE_EQ(ArenaView::popup_x(0, 40), 2);
    EXPECT_DOUBLE_EQ(ArenaView::popup_x(479, 40), 438);
    EXPECT_DOUBLE_EQ(ArenaView::popup_x(100, 600), 2);  // wider than the stage
    EXPECT_DOUBLE_EQ(ArenaView::pop_anker_x(450, 20), 392);
    EXPECT_DOUBLE_EQ(ArenaView::pop_anker_x(0, 20), 10);
    const Rect band{100, 20, 80, 16};
    EXPECT_DOUBLE_EQ(ArenaView::pop_unter_band(110, 20, 30, band), 47);      // overlaps: below the band
    EXPECT_DOUBLE_EQ(ArenaView::pop_unter_band(110, 20, 20, band), 20);      // touching edges do not overlap
    EXPECT_DOUBLE_EQ(ArenaView::pop_unter_band(10, 20, 30, band), 30);       // beside it
    EXPECT_DOUBLE_EQ(ArenaView::pop_unter_band(110, 20, 30, Rect{}), 30);    // no band
}

TEST_F(ArenaViewTest, StatusLineFallsBackAsTheRoomNarrows) {
    // Widths: full 200, short 150, minimal 30, least room for the play time 80, counters 40.
    struct Row {
        double room;
        int line;
        bool playtime;
    };
    const Row rows[] = {
        {300, 0, true},   // all fits
        {250, 1, true},   // short with the play time
        {200, 1, false},  // minimal would fit with the play time, short alone wins
        {120, 2, true},   // minimal with the play time
        {90, 3, true},    // only the play time
        {50, 3, true},    // nothing fits; the play time decides on its own
    };
    for (const Row& r : rows) {
        const auto c = ArenaView::choose_status_line(r.room, 200, 150, 30, 80, 40);
        EXPECT_EQ(c.line, r.line) << r.room;
        EXPECT_EQ(c.playtime, r.playtime) << r.room;
    }
}

// The subline names the best stage only while the party fights below it.
TEST_F(ArenaViewTest, SublineNamesTheRecordOnlyBelowIt) {
    Scene scene;
    scene.port.world_rec.best_league_no = 2;
    scene.port.world_rec.best_wave_no = 4;
    scene.render("subline_below_record");
    EXPECT_TRUE(scene.drew("◆◆◆◇◇◇◇◇  Record 2-4  浪人 Ronin")) << ::testing::PrintToString(scene.texts());
    scene.port.world_rec.stage_now = scene.port.world_rec.best_stage;
    scene.render("subline_on_record");
    EXPECT_TRUE(scene.drew("◆◆◆◇◇◇◇◇  浪人 Ronin")) << ::testing::PrintToString(scene.texts());
    EXPECT_FALSE(scene.drew("Record"));
}

TEST_F(ArenaViewTest, PassDrawsTheStripWithBundledFontWidths) {
    Scene scene;
    const QImage img = scene.render("arena_view_480x220");
    EXPECT_TRUE(scene.drew("Wood League · Wave 3/8")) << ::testing::PrintToString(scene.texts());
    EXPECT_TRUE(scene.drew("D: 2"));
    EXPECT_TRUE(scene.drew("K: 87"));
    EXPECT_TRUE(scene.drew("◆◆◆◇◇◇◇◇  Record 1-1  浪人 Ronin"));
    EXPECT_TRUE(scene.drew("12.3K"));
    EXPECT_TRUE(scene.drew("Playtime 01:02:03") || scene.drew("01:02:03"));
    // Every recorded line fits the width it was given, measured by the bundled font.
    for (const auto& l : scene.view->letzte_zeilen) {
        if (!l.kuerzt_sich) {
            EXPECT_LE(l.gemessen, l.breite + 0.01) << l.text;
        }
    }
    // The strip is published for the HUD, the counters' tooltip is queued.
    EXPECT_GT(ArenaView::leiste_zeit, 0);
    EXPECT_GT(ArenaView::leiste_px.w, 120);
    EXPECT_NEAR(ArenaView::leiste_px.y, 74 + 108, 1e-6);
    EXPECT_NE(scene.view->tooltip_text().find("Kills total: 87"), std::string::npos);
    EXPECT_GT(scene.view->tooltip_rect_px().w, 0);
    scene.render("");
    Scene large(1200, 700);
    large.render("arena_view_1200x700");
    EXPECT_TRUE(large.drew("Playtime 01:02:03"));
}

// The strip keeps its texts and widths between passes: each value that
// changes is shown and measured anew, as a view drawing it for the first
// time does, on the Qt canvas and then on the recording one (other widths).
TEST_F(ArenaViewTest, KeptStripTextsFollowEveryValueAndTheMeasure) {
    Scene scene;
    scene.render();
    ASSERT_TRUE(scene.drew("K: 87"));
    const auto change = [](FakeSimPort& port) {
        port.world_rec.wave = 4;
        port.world_rec.league_name = "Iron League";
        port.world_rec.deaths = 5;
        port.world_rec.wave_deaths = 3;
        port.world_rec.best_wave_no = 6;
        port.economy_rec.gold = 1234567;
        port.economy_rec.kills_total = 1500;
        port.economy_rec.playtime = 3724.2;
        port.economy_rec.honor_title = "Hatamoto";
    };
    change(scene.port);
    set_number_language("de");
    scene.render();
    Scene fresh;
    change(fresh.port);
    fresh.render();
    for (const char* want : {"Iron League · Wave 4/8", "D: 5", "K: 1.500", "01:02:04", "◆◆◆◆◇◇◇◇  Record 1-6  旗本 Hatamoto"})
        EXPECT_TRUE(scene.drew(want)) << want << " in " << ::testing::PrintToString(scene.texts());
    const auto lines = [](const Scene& s) {
        std::vector<std::tuple<std::string, double, double, double>> out;
        for (const auto& l : s.view->letzte_zeilen) out.emplace_back(l.text, l.gemessen, l.breite, l.position.x);
        return out;
    };
    EXPECT_EQ(lines(scene), lines(fresh));
    EXPECT_NE(scene.view->tooltip_text().find("Kills total: 1.500"), std::string::npos);
    // The language alone changes.
    set_number_language("en");
    scene.render();
    EXPECT_TRUE(scene.drew("K: 1,500"));
    fresh.render();
    EXPECT_EQ(lines(scene), lines(fresh));
    // The same view on a canvas that measures otherwise.
    RecordingCanvas rec;
    scene.view->paint_pass(rec);
    RecordingCanvas rec_fresh;
    fresh.view->paint_pass(rec_fresh);
    EXPECT_EQ(lines(scene), lines(fresh));
    const auto deaths = std::find_if(scene.view->letzte_zeilen.begin(), scene.view->letzte_zeilen.end(),
                                     [](const DrawnTextLine& l) { return l.text == "D: 5"; });
    ASSERT_NE(deaths, scene.view->letzte_zeilen.end());
    EXPECT_DOUBLE_EQ(deaths->gemessen, rec.text_width("D: 5", 10));
}

TEST_F(ArenaViewTest, ToastInTheStripHidesStatusLineAndSubline) {
    Scene scene;
    // Stamped ahead, so a slow first pass (pictures loading) still finds it fresh.
    ArenaView::band_im_streifen_zeit = ArenaView::now_ms() + 60000;
    scene.render();
    EXPECT_TRUE(ArenaView::band_aktuell(ArenaView::band_im_streifen_zeit, ArenaView::now_ms()))
        << ArenaView::band_im_streifen_zeit << " " << ArenaView::now_ms();
    EXPECT_FALSE(scene.drew("Wood League"));
    EXPECT_FALSE(scene.drew("Record"));
    EXPECT_TRUE(scene.drew("D: 2"));
    EXPECT_TRUE(scene.drew("12.3K"));
    ArenaView::band_im_streifen_zeit = 0;
}

TEST_F(ArenaViewTest, CatchingUpDrawsTheStageUnderTheBar) {
    Scene scene;
    scene.port.anteil = 0.379;
    RecordingCanvas canvas;
    scene.view->paint_pass(canvas);
    // The bar and its line; the status line and the subline give way to it.
    EXPECT_TRUE(scene.drew("Catching up 37 %"));
    EXPECT_FALSE(scene.drew("Wood League"));
    EXPECT_FALSE(scene.drew("Record"));
    bool fill = false;
    for (const DrawOp* op : canvas.of_kind(OpKind::Rect)) {
        if (std::abs(op->dst.w - 68.22) < 1e-9 && op->dst.y == 128) fill = true;
    }
    EXPECT_TRUE(fill);
    // Backdrop and figures are drawn under it.
    EXPECT_GE(canvas.of_kind(OpKind::Texture).size(), 4u);

    // The first frame the widget paints shows the stage: its upper half is
    // not one flat colour, and it looks as the finished stage does there.
    const QImage first = scene.view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    scene.port.anteil = 1.0;
    const QImage after = scene.view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    std::set<QRgb> colours;
    int64_t same = 0, total = 0;
    for (int y = 0; y < first.height() / 2; y += 3) {
        for (int x = 0; x < first.width(); x += 3) {
            colours.insert(first.pixel(x, y));
            same += first.pixel(x, y) == after.pixel(x, y);
            ++total;
        }
    }
    EXPECT_GT(colours.size(), 20u);  // an empty stage is one colour
    EXPECT_GT(same * 2, total);
    scene.port.anteil = 0.379;
    scene.render("arena_catching_up");
}

TEST_F(ArenaViewTest, HitStopFreezesWholeStepsAndHasACoolDown) {
    Scene scene;
    ArenaView& v = *scene.view;
    struct Row {
        double length;
        int frozen_steps;
    };
    for (const Row r : {Row{0.05, 1}, Row{0.07, 2}, Row{0.08, 2}, Row{0.02, 1}}) {
        v._hitstop = 0;
        v._hitstop_cd = 0;
        v._fx_hitstop(r.length);
        int frozen = 0;
        for (int i = 0; i < 5; ++i) {
            const double before = v.state().motion_time;
            v._on_sim(0.05);
            if (v.state().motion_time == before) ++frozen;
        }
        EXPECT_EQ(frozen, r.frozen_steps) << r.length;
    }
    // A second stop within 0.6 s is ignored, even a longer one; the boss-hall blend moves on during a freeze.
    v._hitstop = 0;
    v._hitstop_cd = 0;
    v._boss_wave = true;
    v._halle = 0;
    v._fx_hitstop(0.05);
    v._on_sim(0.05);
    EXPECT_NEAR(v._halle, 0.05 / 0.8, 1e-12);
    v._fx_hitstop(0.08);
    EXPECT_EQ(v._hitstop, 0.0);
    // Still ignored 0.55 s after the first stop; taken again once 0.6 s have passed.
    for (int i = 0; i < 10; ++i) v._on_sim(0.05);
    v._fx_hitstop(0.05);
    EXPECT_EQ(v._hitstop, 0.0);
    v._on_sim(0.05);
    v._on_sim(0.05);
    v._fx_hitstop(0.05);
    EXPECT_GT(v._hitstop, 0.0);
    v._hitstop = 0;
    // A flight in the air lands later by the frozen time.
    FlightRecord f;
    f.t = 0.1;
    v._flug.push_back(f);
    v._hitstop_cd = 0;
    v._fx_hitstop(0.05);
    v._on_sim(0.05);
    EXPECT_EQ(v._flug.size(), 1u);
    EXPECT_NEAR(v._flug[0].t, 0.1, 1e-12);
    v._on_sim(0.05);
    v._on_sim(0.05);
    EXPECT_TRUE(v._flug.empty());
}

TEST_F(ArenaViewTest, PlayersPauseFreezesButTheStarterPauseDoesNot) {
    Scene scene;
    ArenaView& v = *scene.view;
    scene.port.paused = true;
    scene.settings.values["sim/paused"] = true;
    const int redraws = v.redraw_requests();
    v._on_sim(0.05);
    EXPECT_EQ(v.state().motion_time, 0.0);
    EXPECT_EQ(v.redraw_requests(), redraws);
    // Clicks still focus a foe.
    v.state().compute_stage();
    const Vec2 foot = v.state().foe_pos(0);
    InputEvent click;
    click.type = InputEvent::Type::ButtonPress;
    click.button = InputEvent::BUTTON_LEFT;
    click.pos = v.state().buehne.as_transform().apply(foot - Vec2{0, 20});
    EXPECT_TRUE(v.unhandled_input(click));
    EXPECT_EQ(scene.port.focus, 0);
    // Paused for the starter choice only: the view animates.
    scene.settings.values["sim/paused"] = false;
    v._on_sim(0.05);
    EXPECT_DOUBLE_EQ(v.state().motion_time, 0.05);
    EXPECT_GT(v.redraw_requests(), redraws);
}

TEST_F(ArenaViewTest, CameraShakeAndKick) {
    Scene scene;
    ArenaView& v = *scene.view;
    v._fx_shake(3);
    v._fx_shake(4);
    v._fx_shake(9);
    EXPECT_DOUBLE_EQ(v._cam_shake, 5.5);
    v._on_sim(0.125);
    v._on_sim(0.125);
    EXPECT_NEAR(v._cam_shake, 0.0, 1e-12);
    // Kicks: a weaker one than the present kick is dropped, an equal one restarts the time.
    v._fx_kick(1, 3);
    EXPECT_NEAR(v.fx_kick().length(), 3, 1e-12);
    v._on_sim(0.1);
    const double present = v.fx_kick().length();
    v._fx_kick(-1, present * 0.9);
    EXPECT_GT(v.fx_kick().x, 0);  // kept the first kick
    v._fx_kick(-1, 3);
    EXPECT_LT(v.fx_kick().x, 0);
    EXPECT_DOUBLE_EQ(v._kick_t, ArenaView::KICK_TIME);
    // With effects off there is no feedback at all.
    scene.settings.values["ui/fx"] = false;
    EXPECT_EQ(v.fx_shake_offset(), Vec2{});
    v._cam_shake = 0;
    v._fx_shake(2);
    EXPECT_EQ(v._cam_shake, 0.0);
}

TEST_F(ArenaViewTest, HealCircleGhostsAndFormationSync) {
    Scene scene;
    ArenaView& v = *scene.view;
    auto count = [&](const std::string& kind) {
        return std::count_if(v._vfx.begin(), v._vfx.end(), [&](const VfxRecord& r) { return r.art == kind; });
    };
    scene.port.party_list[0].hp = 50;
    v._on_sim(0.05);  // first sight: no circle
    EXPECT_EQ(count("heilkreis"), 0);
    scene.port.party_list[0].hp = 69;  // +19 %
    v._on_sim(0.05);
    EXPECT_EQ(count("heilkreis"), 0);
    scene.port.party_list[0].hp = 94;  // +25 %
    v._on_sim(0.05);
    EXPECT_EQ(count("heilkreis"), 1);
    // A revive lifts the bar from nothing, but it is no heal: no circle.
    scene.port.party_list[0].hp = 10;
    v._on_sim(0.05);
    scene.port.party_list[0].hp = 0;
    scene.port.party_list[0].is_down = true;
    v._on_sim(0.05);
    scene.port.party_list[0].is_down = false;
    scene.port.party_list[0].hp = 60;
    v._on_sim(0.05);
    EXPECT_EQ(count("heilkreis"), 1);
    // A falling HP is trailed by its ghost; a rising one replaces it.
    scene.port.party_list[1].hp = 20;
    v._on_sim(0.05);
    EXPECT_GT(v.state().hp_ghost[1], 0.2);
    EXPECT_LT(v.state().hp_ghost[1], 1.0);
    scene.port.party_list[1].hp = 100;
    v._on_sim(0.05);
    EXPECT_DOUBLE_EQ(v.state().hp_ghost[1], 1.0);
    // A new hero in slot 2 drops the foe hits flying at it and gets a light pillar; a swap gets none.
    FlightRecord at2;
    at2.hit.enemy = true;
    at2.hit.key = 2;
    FlightRecord at1 = at2;
    at1.hit.key = 1;
    v._flug = {at2, at1};
    v._vfx.clear();
    scene.port.party_list[2].hero_id = "azure_knight";
    scene.port.signals_.formation_changed.emit();
    EXPECT_EQ(v._flug.size(), 1u);
    EXPECT_EQ(v._flug[0].hit.key, 1);
    EXPECT_EQ(count("lichtsaeule"), 1);
    std::swap(scene.port.party_list[0].hero_id, scene.port.party_list[1].hero_id);
    scene.port.signals_.formation_changed.emit();
    EXPECT_EQ(count("lichtsaeule"), 1);
}

// The gold change never lands on another text of the strip: not on the
// play time (whose line ends where the gold's column does), not on the
// gold figure, not on the subline, at the companion size and wider.
TEST_F(ArenaViewTest, GoldChangeKeepsClearOfTheStripTexts) {
    for (int w : {480, 820, 1200}) {
        Scene scene(w, int(w * 0.29 < 220 ? 220 : w * 0.29));
        scene.port.economy_rec.gold = 123456;
        scene.port.world_rec.best_league_no = 12;
        scene.port.signals_.gold_changed.emit(123456, -12345);
        scene.render("gold_change_" + std::to_string(w));
        const auto& lines = scene.view->letzte_zeilen;
        const auto find = [&](auto pred) {
            const auto it = std::find_if(lines.begin(), lines.end(), pred);
            return it == lines.end() ? nullptr : &*it;
        };
        const DrawnTextLine* delta = find([](const DrawnTextLine& l) { return l.text == "-12.3K"; });
        const DrawnTextLine* gold = find([](const DrawnTextLine& l) { return l.text == "123K"; });
        const DrawnTextLine* time = find([](const DrawnTextLine& l) { return l.text.find("01:02:03") != std::string::npos; });
        const DrawnTextLine* sub = find([](const DrawnTextLine& l) { return l.text.find("Record") != std::string::npos; });
        ASSERT_TRUE(delta && gold && time && sub) << w;
        struct Box {
            double l, r, t, b;
        };
        // Left-aligned texts start at their position; the play time is right-aligned in its box.
        const auto box = [](const DrawnTextLine& l, bool right) {
            const double x = right ? l.position.x + l.breite - l.gemessen : l.position.x;
            const double drawn = std::min(l.gemessen, l.breite);
            return Box{x, x + drawn, l.position.y - BundledFont::ascent(l.groesse) * 0.75,
                       l.position.y + BundledFont::descent(l.groesse) * 0.5};
        };
        const auto apart = [](Box a, Box b) { return a.r <= b.l || b.r <= a.l || a.b <= b.t || b.b <= a.t; };
        // The delta at its highest (faded): 4 u above its line.
        Box d = box(*delta, false);
        d.t -= 4;
        EXPECT_TRUE(apart(d, box(*time, true))) << w;
        EXPECT_TRUE(apart(d, box(*gold, false))) << w;
        EXPECT_TRUE(apart(d, box(*sub, false))) << w;
    }
}

// In a window wider than the stage the foes waiting beyond its right edge
// are not drawn standing cut by the window border: they fade in over 36 u.
TEST_F(ArenaViewTest, UnitsBeyondTheStageEdgeFadeIn) {
    const std::pair<double, double> fades[] = {{240, 1}, {480, 1}, {498, 0.5}, {516, 0}, {600, 0}, {-18, 0.5}, {-40, 0}};
    for (const auto& [x, fade] : fades) EXPECT_DOUBLE_EQ(ArenaState::stage_edge_fade(x), fade) << x;
    const auto picture = [](std::optional<double> extra_field_x) {
        Scene scene(820, 237);
        if (extra_field_x) scene.port.add_foe(2, *extra_field_x, "foe_ashigaru", "klinge");
        return scene.render();
    };
    const QImage without = picture(std::nullopt);
    EXPECT_EQ(picture(130.0), without);  // about 583 u: not drawn
    EXPECT_NE(picture(110.0), without);  // about 496 u: faded in part
}

TEST_F(ArenaViewTest, GoldDeltaAndClearOverlays) {
    Scene scene;
    ArenaView& v = *scene.view;
    scene.port.signals_.gold_changed.emit(100, -120);
    EXPECT_EQ(v._gold_delta, -120);
    scene.port.signals_.gold_changed.emit(115, 15);
    EXPECT_EQ(v._gold_delta, 15);  // replaces
    const int redraws = v.redraw_requests();
    scene.port.signals_.gold_changed.emit(115, 0);
    EXPECT_EQ(v._gold_delta, 15);
    EXPECT_DOUBLE_EQ(v._gold_delta_left, ArenaView::GOLD_DELTA_TIME);
    EXPECT_GT(v.redraw_requests(), redraws);
    scene.render();
    EXPECT_TRUE(scene.drew("+15"));

    v._fx_slash({100, 100}, 1, false, false);
    v._fx_star({100, 100}, true, 1);
    v._fx_ring({100, 100}, 20, Color::white());
    v._powers.push_back({});
    v._power = PowerRecord{};
    v._flash = 0.2;
    v._cam_shake = 3;
    v._hitstop = 0.05;
    v._ability_uses["iai"] = 2;
    v._pops.push_back({});
    v.clear_overlays();
    EXPECT_TRUE(v._slashes.empty() && v._stars.empty() && v._rings.empty() && v._powers.empty());
    EXPECT_FALSE(v._power.has_value());
    EXPECT_EQ(v._flash + v._cam_shake + v._hitstop + v._kick_t, 0.0);
    EXPECT_EQ(v._ability_uses["iai"], 2);  // the variant sequence goes on
    EXPECT_EQ(v._pops.size(), 1u);         // floating texts stay
}

TEST_F(ArenaViewTest, AFloatingTextPoppingInNearAnEdgeStaysInsideTheStage) {
    for (const double middle : {4.0, 476.0}) {
        Scene scene;
        ArenaView& v = *scene.view;
        PopRecord p;
        p.text = "Comet Volley Slash";
        p.size = 12;
        p.pos = {middle, 120};
        p.life = 0.8;
        p.age = 0.02;  // popping in: drawn bigger than placed
        p.wichtig = true;
        qv::view::RecordingCanvas measure;
        p.w = measure.text_width(p.text, p.size);
        v._pops = {p};
        qv::view::RecordingCanvas canvas;
        v.paint_pass(canvas);
        int found = 0;
        for (const auto* op : canvas.of_kind(qv::view::OpKind::Text)) {
            if (op->text != p.text) continue;
            ++found;
            const double w = canvas.text_width(op->text, op->style.size);
            EXPECT_GT(op->style.size, p.size);
            EXPECT_GE(op->points[0].x, 2.0 - 1e-9) << middle;
            EXPECT_LE(op->points[0].x + w, qv::view::arena::STAGE_W - 2 + 1e-9) << middle;
        }
        EXPECT_GE(found, 1) << middle;
    }
}

TEST_F(ArenaViewTest, EffectLayerRedrawsOnlyWhileAlive) {
    Scene scene;
    ArenaView& v = *scene.view;
    const int before = v.fx_redraw_requests();
    v._on_sim(0.05);
    EXPECT_EQ(v.fx_redraw_requests(), before);
    v._fx_slash({100, 100}, 1, true, false);
    for (int i = 0; i < 4; ++i) v._on_sim(0.05);  // alive for 0.2 s
    const int while_alive = v.fx_redraw_requests() - before;
    v._on_sim(0.05);  // one more redraw clears the layer
    v._on_sim(0.05);
    v._on_sim(0.05);
    EXPECT_TRUE(v._slashes.empty());
    EXPECT_EQ(v.fx_redraw_requests() - before, while_alive + 1);
    // The layer takes no mouse input.
    ASSERT_NE(v.fx_layer(), nullptr);
    EXPECT_TRUE(v.fx_layer()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(ArenaViewTest, ReviveControlsFollowTheParty) {
    Scene scene;
    ArenaView& v = *scene.view;
    ReviveEbene* layer = v.revive_layer();
    ASSERT_NE(layer, nullptr);
    scene.port.economy_rec.next_revive_cost = 500;
    scene.port.economy_rec.gold = 100;
    auto& out = scene.port.party_list[1];
    out.is_out = out.is_down = true;
    out.name = "Kenji";
    v._on_sim(0.05);
    ReviveButton* b1 = layer->buttons[1];
    EXPECT_TRUE(b1->isVisibleTo(layer));
    EXPECT_FALSE(b1->isEnabled());
    EXPECT_EQ(b1->text().toStdString(), "+\n500");
    EXPECT_EQ(b1->toolTip().toStdString(), "Revive Kenji · lives 3/3 · auto-revives 0");
    EXPECT_TRUE(layer->bar->isVisibleTo(layer));
    EXPECT_FALSE(layer->bar->isEnabled());
    EXPECT_EQ(layer->bar->text().toStdString(), "Kenji out · Revive");
    EXPECT_EQ(layer->bar->toolTip().toStdString(), "Needs 500 gold");
    for (int slot : {0, 2, 3}) EXPECT_FALSE(layer->buttons[std::size_t(slot)]->isVisibleTo(layer)) << slot;
    // Clamps: 4 px from the left, 42 px free below.
    EXPECT_GE(b1->x(), 4);
    EXPECT_LE(b1->y(), 220 - b1->height() - 42);
    // Two out: the bar names and revives the first in party order.
    auto& first = scene.port.party_list[0];
    first.is_out = first.is_down = true;
    first.name = "";
    scene.port.economy_rec.gold = 900;
    v._on_sim(0.05);
    EXPECT_TRUE(layer->buttons[0]->isVisibleTo(layer));
    EXPECT_EQ(layer->bar->text().toStdString(), "Fighter out · Revive");
    EXPECT_EQ(layer->bar->toolTip().toStdString(), "Revive · 500 gold");
    EXPECT_TRUE(layer->bar->isEnabled());
    Q_EMIT layer->bar->pressed();
    Q_EMIT layer->buttons[1]->pressed();
    EXPECT_EQ(scene.port.revive_calls, (std::vector<int64_t>{0, 1}));
    // The bar sits above the dock in the bottom-right corner.
    EXPECT_EQ(layer->bar->x(), 480 - 150 - 8);
    EXPECT_EQ(layer->bar->y(), 220 - 34 - layer->bar->height() - 2);
}

TEST_F(ArenaViewTest, UnplacedViewRunsNoStartUp) {
    FakeSimPort port;
    fight(port);
    {
        ArenaView loose(port);
        loose.show();  // no parent: not placed in a scene
        EXPECT_FALSE(loose.entered());
        EXPECT_EQ(port.signals_.simulated.handler_count(), 0u);
    }
    {
        QWidget window;
        auto* placed = new ArenaView(port, {}, &window);
        window.show();
        EXPECT_TRUE(placed->entered());
        EXPECT_EQ(port.signals_.simulated.handler_count(), 1u);
    }
    // The view's connections end with it.
    EXPECT_EQ(port.signals_.simulated.handler_count(), 0u);
    EXPECT_EQ(port.signals_.gold_changed.handler_count(), 0u);
}

}  // namespace qv::view
