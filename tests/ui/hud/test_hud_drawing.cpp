// The HUD's own drawing over the scripted game: the party's health line,
// the Party & goals view and its columns, the unseen-loot badge, the
// slow-frame hint and the border glows. Texts are read from the HUD's
// record of drawn lines, colours from a picture of the HUD.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include "hud_support.h"
#include "ui/hud/dock_button.h"
#include "ui/hud/heal_button.h"
#include "services/settings_keys.h"
#include "view/qt_canvas.h"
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

// The readout's figures are measured from their characters: the very width
// the font gives the whole text, at the readout's size and others, for
// every pair of the characters (a kerned pair would differ) and for whole
// readouts in both separators; other texts are measured whole.
TEST(HudDrawing, FiguresWidthIsTheWholeTextsWidth) {
    QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    qv::view::QtCanvas canvas(p);
    const std::string chars = "0123456789,./ ";
    std::vector<std::string> texts = {"0 / 1", "61 / 1,700", "1,234,567 / 9,876,543", "12.345 / 67.890",
                                      "100,000 / 200,000", "Gold 1,400", "7 / 8 \xc3\x97"};
    for (const char a : chars)
        for (const char b : chars) texts.push_back({a, b});
    for (const double size : {14.0, 10.0, 13.5}) {
        for (const std::string& t : texts)
            EXPECT_EQ(HudScript::figures_width(canvas, t, size), canvas.text_width(t, size)) << "'" << t << "' at " << size;
    }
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

// The badge is set in the HUD's pass only when what it shows changed: after
// each change of the count or of its button's width, the next paint shows
// what setting it anew shows.
TEST(HudDrawing, LootBadgeFollowsItsCountAndItsButtonInThePass) {
    HudRig r;
    r.port.unseen = 3;
    r.start();
    r.rig.main->show();
    QApplication::processEvents();
    auto* badge = r.hud->findChild<QLabel*>("LootBadge");
    QWidget* bag = HudScriptProbe::bag_button(*r.hud);
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(bag, nullptr);
    const int base_w = bag->width();
    const struct {
        int64_t unseen;
        int wider;
    } steps[] = {{3, 0}, {3, 0}, {4, 0}, {4, 14}, {4, 14}, {12, 14}, {0, 14}, {0, 0}, {7, 0}, {7, 6}};
    for (const auto& s : steps) {
        const std::string what = std::to_string(s.unseen) + " unseen, " + std::to_string(s.wider) + " px wider";
        r.port.unseen = s.unseen;
        if (bag->width() != base_w + s.wider) bag->resize(base_w + s.wider, bag->height());
        (void)picture(r.hud);
        EXPECT_EQ(badge->isVisibleTo(bag), s.unseen > 0) << what;
        if (s.unseen > 0) {
            EXPECT_EQ(badge->text().toStdString(), HudScript::loot_badge_text(s.unseen)) << what;
        }
        EXPECT_EQ(badge->x(), bag->width() - int(HudScript::KIRI_H)) << what;
    }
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

// The lower right keeps its sizes in pixels at every window size (dock
// buttons 36 px, heal costs and readout 14 px, the band toast's name 14 px);
// a heal button widens to a cost that 35.2 px would cut, and nothing there
// runs into anything else, small or large.
TEST(HudLowerRight, FixedSizesAWholeHealCostAndNothingOverlaps) {
    HudRig r;
    r.port.party_list = {hero(0, 60), hero(1, 100)};
    r.port.economy_rec.heal_wave_cost = 1400;  // "1,400": wider than 35 px at 14 px
    r.start();
    r.rig.main->show();
    const QSize sizes[] = {{480, 220}, {1200, 700}, {820, 380}, {480, 220}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        r.rig.main->resize(size);
        QApplication::processEvents();
        ASSERT_EQ(r.hud->size(), size);
        r.hud->_buttons.at("_heal")->show();
        r.hud->_buttons.at("_heal1")->show();
        r.hud->_add_toast("Wave %d cleared in %d s", "New record", 5.05, false, false, {int64_t(3), int64_t(41)});
        QApplication::processEvents();
        picture(r.hud);
        QRect dock;
        for (const char* key : {"_roster", "_bag", "_skills", "_menu", "_gear"}) {
            QWidget* b = r.hud->_buttons.at(key);
            EXPECT_EQ(b->size(), QSize(36, 36)) << key;
            dock |= QRect(b->mapTo(r.hud, QPoint(0, 0)), b->size());
        }
        EXPECT_TRUE(r.hud->rect().contains(dock));
        auto* heal = r.hud->_buttons.at("_heal");
        r.hud->_refresh_buttons(0);
        EXPECT_EQ(heal->font().pixelSize(), 14);
        EXPECT_EQ(heal->text(), "\n1,400");
        EXPECT_GE(heal->width(), int(44 * 0.8));
        EXPECT_LE(heal->fontMetrics().horizontalAdvance("1,400") + 4, heal->width()) << "the cost is cut";
        QApplication::processEvents();
        picture(r.hud);
        const QRect heal_rect(heal->mapTo(r.hud, QPoint(0, 0)), heal->size());
        EXPECT_LE(heal_rect.bottom(), dock.top()) << "the heal row stands above the dock";
        const auto* hp = line(r.hud, "160 / 200");
        ASSERT_NE(hp, nullptr);
        EXPECT_DOUBLE_EQ(hp->groesse, 14);
        const QRectF text(hp->position.x, hp->oben, hp->gemessen, hp->unten - hp->oben);
        EXPECT_FALSE(text.intersects(QRectF(heal_rect))) << "readout over the heal row";
        EXPECT_FALSE(text.intersects(QRectF(dock))) << "readout over the dock";
        EXPECT_LE(text.right(), r.hud->width());
        // The toast (in the band: no strip drawn).
        const auto* name = line(r.hud, "Wave 3 cleared in 41 s");
        ASSERT_NE(name, nullptr);
        EXPECT_DOUBLE_EQ(name->groesse, 14);
        const QRectF toast(name->position.x, name->oben, name->gemessen, name->unten - name->oben);
        EXPECT_FALSE(toast.intersects(text)) << "the toast over the readout";
        EXPECT_FALSE(toast.intersects(QRectF(dock))) << "the toast over the dock";
    }
}

// The heal row's buttons are painted with every frame of the battle view
// below them, but draw their styled look only when it changes: frames that
// change nothing copy the kept picture; a new cost or the disabling draws it
// once more, for that button alone.
TEST(HudHealRow, UnchangedFramesDoNotDrawTheButtonsAgain) {
    HudRig r;
    r.port.party_list = {hero(0, 10), hero(1, 100)};
    r.port.economy_rec.heal_wave_cost = 100;
    r.port.economy_rec.gold = 1000;
    r.port.danger = true;
    r.start();
    r.rig.main->show();
    r.hud->_hole_gefahr_nach();
    r.hud->_refresh();
    QApplication::processEvents();  // the heal row laid out
    auto* heal = qobject_cast<qv::ui::HealButton*>(r.hud->_buttons.at("_heal"));
    auto* mend = qobject_cast<qv::ui::HealButton*>(r.hud->_buttons.at("_heal1"));
    ASSERT_NE(heal, nullptr);
    ASSERT_NE(mend, nullptr);
    ASSERT_TRUE(heal->isVisible());
    ASSERT_GT(heal->height(), 0);
    int paints = 0;
    struct Counter : QObject {
        int* n;
        explicit Counter(int* c) : n(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*n;
            return false;
        }
    } counter(&paints);
    heal->installEventFilter(&counter);
    // A pass of the HUD with its controls, as the window draws it.
    QImage pass(r.hud->size(), QImage::Format_ARGB32_Premultiplied);
    const auto picture = [&](HudScript* hud) {
        pass.fill(Qt::transparent);
        hud->render(&pass, QPoint(), QRegion(), QWidget::DrawChildren);
    };
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            r.hud->frame(1.0 / 30);
            r.hud->_refresh_buttons(1000);
            picture(r.hud);
        }
    };
    frames(1);
    const int heal_looks = heal->looks_drawn(), mend_looks = mend->looks_drawn();
    ASSERT_GE(heal_looks, 1);
    paints = 0;
    frames(10);
    EXPECT_GE(paints, 10) << "the buttons are still painted with every frame";
    EXPECT_EQ(heal->looks_drawn(), heal_looks) << "an unchanged frame drew the look again";
    EXPECT_EQ(mend->looks_drawn(), mend_looks);
    r.port.economy_rec.heal_wave_cost = 250;
    frames(3);
    EXPECT_EQ(heal->text(), "\n250");
    EXPECT_EQ(heal->looks_drawn(), heal_looks + 1) << "a new cost draws the look once";
    EXPECT_EQ(mend->looks_drawn(), mend_looks);
    r.hud->_refresh_buttons(10);  // too little gold: disabled
    picture(r.hud);
    EXPECT_FALSE(heal->isEnabled());
    EXPECT_EQ(heal->looks_drawn(), heal_looks + 2);
}
