// The HUD's own drawing over the scripted game: the party's health line,
// the Party & goals view and its columns, the unseen-loot badge, the
// slow-frame hint and the border glows. Texts are read from the HUD's
// record of drawn lines, colours from a picture of the HUD.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>

#include "hud_support.h"
#include "services/settings_keys.h"
#include "view/recording_canvas.h"
#include "hud_probe.h"

using qv::ui::HudScriptProbe;
using namespace hud_test;
using qv::ui::HudScript;
using K = qv::services::SettingsKeys;

namespace {

// A name with a number (built with += : gcc 12 warns falsely on "x" + string).
std::string numbered(const char* prefix, int64_t n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

qv::sim::PartySnapshot hero(int64_t slot, double hp) {
    qv::sim::PartySnapshot h;
    h.slot = slot;
    h.hero_id = numbered("h", slot);
    h.name = numbered("Hero ", slot);
    h.hp = hp;
    h.hp_max = 100;
    return h;
}

QImage picture(HudScript* hud) {
    QImage img(hud->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    hud->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return img;
}

const qv::view::DrawnTextLine* line(const HudScript* hud, const std::string& text) {
    for (const auto& l : hud->letzte_zeilen)
        if (l.text == text) return &l;
    return nullptr;
}

bool drew_starting(const HudScript* hud, const std::string& start) {
    for (const auto& l : hud->letzte_zeilen)
        if (l.text.rfind(start, 0) == 0) return true;
    return false;
}

}  // namespace

TEST(HudDrawing, HealthLineTurnsRedAtTwentyTwoPercentAndHidesWhenTooNarrow) {
    for (const double hp : {22.0, 23.0}) {
        HudRig r;
        r.port.party_list = {hero(0, hp)};
        r.start();
        r.rig.main->show();
        const QImage img = picture(r.hud);
        const std::string text = std::to_string(int(hp)) + " / 100";
        const auto* l = line(r.hud, text);
        ASSERT_NE(l, nullptr) << text;
        // The bar stands 51 px left of its text, its filling starts 1 px in.
        const int x = int(l->position.x) - 51 + 3, y = int(r.hud->height() - 98 - 5 + 2);
        const QRgb p = img.pixel(x, y);
        if (hp < 23)
            EXPECT_GT(qRed(p), qGreen(p) + 40) << "22 %: the danger colour";
        else
            EXPECT_GT(qGreen(p), qRed(p) + 40) << "23 %: green";
    }
    HudRig r;
    r.port.party_list = {hero(0, 50), hero(1, 50)};
    for (auto& h : r.port.party_list) h.hp_max = 100000, h.hp = 50000;
    r.start();
    r.rig.main->show();
    (void)picture(r.hud);
    EXPECT_NE(line(r.hud, "100,000 / 200,000"), nullptr) << "room at 480 px";
    // Narrower than the window service lets the main window become.
    r.rig.main->setMinimumSize(0, 0);
    r.rig.main->resize(160, 220);
    QTest::qWait(10);
    ASSERT_EQ(r.hud->width(), 160);
    (void)picture(r.hud);
    EXPECT_EQ(line(r.hud, "100,000 / 200,000"), nullptr) << "no room: no health line";
}

TEST(HudDrawing, PartyAndGoalsAt320HighShowsThreeRowsTheOverflowAndThreeGoals) {
    HudRig r;
    for (int i = 0; i < 4; ++i) r.port.party_list.push_back(hero(i, 80));
    for (int i = 0; i < 5; ++i) {
        qv::sim::GoalEntry g;
        g.name = numbered("Goal ", i);
        g.target = 10;
        g.have = i;
        g.progress = i / 10.0;
        r.port.goal_list.push_back(g);
    }
    r.start();
    r.rig.main->show();
    r.rig.main->resize(480, 320);
    QTest::qWait(10);
    HudScriptProbe::set_expanded(*r.hud, true);
    ASSERT_TRUE(HudScriptProbe::ausgeklappt(*r.hud));
    (void)picture(r.hud);
    EXPECT_NE(line(r.hud, "PARTY · +1"), nullptr);
    EXPECT_NE(line(r.hud, "Hero 2"), nullptr);
    EXPECT_EQ(line(r.hud, "Hero 3"), nullptr);
    EXPECT_NE(line(r.hud, "NEXT GOALS"), nullptr);
    EXPECT_NE(line(r.hud, "Goal 2"), nullptr);
    EXPECT_EQ(line(r.hud, "Goal 3"), nullptr);
    // Every text of the view fits its box.
    for (const auto& l : r.hud->letzte_zeilen)
        if (!l.mitwachsend) {
            EXPECT_LE(l.gemessen, l.breite + 0.5) << l.text;
        }

    // The goals column needs more than 120 px: 302 px wide leaves 119.7.
    r.hud->resize(302, 320);
    (void)picture(r.hud);
    EXPECT_EQ(line(r.hud, "NEXT GOALS"), nullptr);
    EXPECT_TRUE(drew_starting(r.hud, "PARTY"));
    r.hud->resize(304, 320);
    (void)picture(r.hud);
    EXPECT_NE(line(r.hud, "NEXT GOALS"), nullptr);
}

TEST(HudDrawing, LootBadgeNineNinePlusAndHidden) {
    HudRig r;
    r.port.unseen = 9;
    r.start();
    r.rig.main->show();
    auto* badge = r.hud->findChild<QLabel*>("LootBadge");
    ASSERT_NE(badge, nullptr);
    HudScriptProbe::refresh_loot_badge(*r.hud);
    EXPECT_EQ(badge->text(), "9");
    EXPECT_TRUE(badge->isVisible());
    EXPECT_FALSE(r.hud->kiri_marke_rect().isEmpty());
    r.port.unseen = 10;
    HudScriptProbe::refresh_loot_badge(*r.hud);
    EXPECT_EQ(badge->text(), "9+");
    r.port.unseen = 0;
    HudScriptProbe::refresh_loot_badge(*r.hud);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_TRUE(r.hud->kiri_marke_rect().isEmpty());
}

TEST(HudDrawing, SlowFrameHintAfterFortySlowSamplesOnlyAndNotInPerformanceMode) {
    const auto slow = [](HudScript* hud, int n) {
        for (int i = 0; i < n; ++i) HudScriptProbe::update_performance(*hud, HudScript::PERFORMANCE_SAMPLE);  // 4 fps
    };
    const auto fast = [](HudScript* hud) {
        for (int i = 0; i < 26; ++i) HudScriptProbe::update_performance(*hud, HudScript::PERFORMANCE_SAMPLE / 25);  // 100 fps
    };
    {
        HudRig r;
        r.start();
        r.rig.main->show();
        slow(r.hud, 39);
        fast(r.hud);
        slow(r.hud, 1);
        EXPECT_FALSE(r.has_toast("Performance mode?"));
        slow(r.hud, 39);
        EXPECT_TRUE(r.has_toast("Performance mode?"));
        EXPECT_TRUE(r.rig.settings->get_bool(K::UI_PERFORMANCE_HINT_SEEN, false));
    }
    HudRig r;
    r.start();
    r.rig.main->show();
    r.rig.settings->set_value(K::UI_PERFORMANCE_MODE, true);
    slow(r.hud, 80);
    EXPECT_FALSE(r.has_toast("Performance mode?"));
}

TEST(HudDrawing, DangerGlowOnlyWithGlowsOn) {
    HudRig r;
    r.port.party_list = {hero(0, 10)};
    r.start();
    r.rig.main->show();
    r.hud->_danger = true;
    const QPoint edge(0, 40);
    EXPECT_GT(qAlpha(picture(r.hud).pixel(edge)), 0);
    r.hud->_on_menu_pick("glow");
    EXPECT_EQ(qAlpha(picture(r.hud).pixel(edge)), 0);
}

TEST(HudDrawing, PerformanceModeSetsTheFrameCapAndTheReadoutCountsPaints) {
    HudRig r;
    r.start();
    r.rig.main->show();
    std::vector<int> caps;
    r.hud->set_frame_cap_hook([&](int fps) { caps.push_back(fps); }, 30);
    r.rig.settings->set_value(K::UI_PERFORMANCE_MODE, true);
    HudScriptProbe::update_performance(*r.hud, 0.01);
    r.rig.settings->set_value(K::UI_PERFORMANCE_MODE, false);
    HudScriptProbe::update_performance(*r.hud, 0.01);
    HudScriptProbe::update_performance(*r.hud, 0.01);
    EXPECT_EQ(caps, (std::vector<int>{20, 30}));

    HudScriptProbe::performance_visible(*r.hud) = true;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r.rig.main.get()));
    HudScriptProbe::update_performance(*r.hud, 0.01);  // starts counting
    r.hud->update();
    QTest::qWait(40);
    HudScriptProbe::update_performance(*r.hud, HudScript::PERFORMANCE_SAMPLE);
    EXPECT_GE(r.hud->last_frame_paints(), 1);
    const std::string& text = HudScriptProbe::performance_text(*r.hud);
    ASSERT_NE(text.find('\n'), std::string::npos) << text;
    EXPECT_EQ(text.rfind("FPS ", 0), 0u) << text;
    EXPECT_NE(text.find("Paints "), std::string::npos) << text;
    EXPECT_NE(text.find(" MiB"), std::string::npos) << text;
}

TEST(HudPerformance, TheReadoutDrawsItsLinesApartAndUncut) {
    HudRig r;
    r.start();
    HudScriptProbe::performance_visible(*r.hud) = true;
    HudScriptProbe::performance_text(*r.hud) = "FPS 30  32.9 ms\nPaints 19  Store 1234.5 MiB";
    qv::view::RecordingCanvas canvas;
    HudScriptProbe::draw_performance(*r.hud, canvas);
    const auto texts = canvas.of_kind(qv::view::OpKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "FPS 30  32.9 ms");
    EXPECT_EQ(texts[1]->text, "Paints 19  Store 1234.5 MiB");
    // The second line stands a whole line below the first.
    EXPECT_GE(texts[1]->points[0].y - texts[0]->points[0].y, 13.0);
    const auto panels = canvas.of_kind(qv::view::OpKind::Rect);
    ASSERT_EQ(panels.size(), 1u);
    const qv::view::Rect box = panels[0]->dst;
    for (const auto* t : texts) {
        const double w = canvas.text_width(t->text, t->style.size);
        EXPECT_GE(t->style.width, w) << t->text;  // never cut
        EXPECT_LE(t->points[0].x + w, box.x + box.w) << t->text;
        EXPECT_LE(t->points[0].y + canvas.text_descent(t->style.size), box.y + box.h) << t->text;
    }
    HudScriptProbe::performance_visible(*r.hud) = false;
    canvas.clear();
    HudScriptProbe::draw_performance(*r.hud, canvas);
    EXPECT_TRUE(canvas.ops.empty());
}
