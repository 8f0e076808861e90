// The clan crest view over a scripted game: sizes by view height, the
// honour, bonus, league and totals lines, the records of a drawing pass,
// one view per parent, the ceremony's ring and close, and the input it takes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

#include "../../view/fake_sim_port.h"
#include "ui/world/clan_view.h"
#include "view/mon.h"
#include "view/recording_canvas.h"

using namespace qv;
using namespace qv::ui;
using view::testing::FakeSimPort;

namespace {

// The baseline the expected lines are worked out from. league_index counts from zero, so 1 of 3
// reads "league 2 of 3", and the multiplier 1.15 reads "+15%". Tests override single fields before
// drawing.
struct Game {
    FakeSimPort port;
    Game() {
        port.world_rec.league_count = 3;
        port.world_rec.league_index = 1;
        port.world_rec.wave = 5;
        port.world_rec.waves_per_league = 8;
        port.economy_rec.honor = 3;
        port.economy_rec.honor_cap = 9;
        port.economy_rec.honor_title = "Ronin";
        port.economy_rec.honor_multiplier = 1.15;
        port.economy_rec.honor_equipment_bonus = 2;
        port.economy_rec.honor_dojo_bonus = 1;
        port.economy_rec.kills_total = 1234567;
        port.economy_rec.playtime = 3 * 3600 + 125;
    }
};

// Texts of the last drawing pass in drawing order; draw() has to run first.
std::vector<std::string> texts(const ClanView& v) {
    std::vector<std::string> out;
    for (const auto& r : v.letzte_zeilen) out.push_back(r.text);
    return out;
}

// Stands for the HUD: counts the keys that reach it.
struct KeyCounter : QWidget {
    int keys = 0;
    KeyCounter() { setFocusPolicy(Qt::StrongFocus); }
    // Does not pass the key on to QWidget; each one that gets this far is simply counted.
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// The view closes through a deferred delete, and no event loop runs in these tests, so that delete
// is delivered by hand. The QPointer then turns null if the view was really destroyed.
bool gone(QPointer<ClanView>& v) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return v.isNull();
}

}  // namespace

TEST(ClanView, SizesFollowTheViewHeight) {
    Game g;
    struct Case {
        double h;
        double radius;
        int large, small;
    };
    // Heights 1000 and 20 give radii 120 and 16, not ten times and a fifth of the 34 at height
    // 100, so the radius does not simply scale. The text sizes 11 and 8 are the same at 100 and at
    // 20.
    for (const Case c : {Case{100, 34, 11, 8}, Case{1000, 120, 26, 15}, Case{20, 16, 11, 8}}) {
        QWidget parent;
        // The two flags are ceremony and hint. Neither the parent nor the view is shown; draw()
        // takes its size as arguments and writes to a recording canvas.
        ClanView plain(g.port, &parent, false, true);
        view::RecordingCanvas canvas;
        plain.draw(canvas, 1200, c.h);
        ASSERT_GE(plain.letzte_zeilen.size(), 5u);
        EXPECT_EQ(plain.letzte_zeilen.front().groesse, c.large) << c.h;
        EXPECT_EQ(plain.letzte_zeilen[1].groesse, c.small) << c.h;
        EXPECT_EQ(plain.letzte_zeilen.back().text, "click to close");
        EXPECT_EQ(plain.letzte_zeilen.back().groesse, 14);
        // The hint sits 0.6 of the small size above the bottom edge: at height 1000 with size 15
        // that is y = 991.
        EXPECT_DOUBLE_EQ(plain.letzte_zeilen.back().position.y, c.h - 0.6 * c.small);
        // The ceremony ring starts at the crest's radius.
        ClanView ceremony(g.port, &parent, true, true);
        view::RecordingCanvas ring;
        ceremony.draw(ring, 1200, c.h);
        // The ring is the second operation of the pass; at() throws if fewer were recorded.
        const auto& op = ring.ops.at(1);
        ASSERT_EQ(op.kind, view::OpKind::Polyline);
        // A polyline of n segments has n + 1 points. This count also serves to recognise the ring
        // in the fading test.
        EXPECT_EQ(op.points.size(), size_t(ClanView::RING_SEGMENTS + 1));
        // The distance of the first point from the crest's centre, which lies at 17% of the width
        // and 46% of the height: (204, 460) for a 1200 x 1000 view.
        EXPECT_NEAR(std::hypot(op.points[0].x - 0.17 * 1200, op.points[0].y - 0.46 * c.h), c.radius, 1e-9);
        EXPECT_NEAR(op.color.a, 0.6, 1e-9);
        // The hint flag was on here too, yet a ceremony leaves the line out.
        EXPECT_NE(texts(ceremony).back(), "click to close");
    }
}

// In the companion window (480 x 220) and narrower, a line too wide for its
// room steps down in size, then loses its end to an ellipsis: no record runs
// past its width, and the lines that fit keep their size.
TEST(ClanView, LinesTooWideStepDownThenShortenToFit) {
    struct Case {
        double w, h;
        bool shortened;  // some line ends in an ellipsis
    };
    // At width 480 smaller sizes are enough; at 300 at least one line also has to be cut.
    for (const Case c : {Case{480, 220, false}, Case{300, 220, true}}) {
        Game g;
        // No honour brings up the long "Clear the Master league" sentence, the line most likely to
        // overflow.
        g.port.economy_rec.honor = 0;
        // A long rank title (a German one, say) beside "no honour yet".
        g.port.economy_rec.honor_title = "Ashigaru of the Southern Gate";
        QWidget parent;
        ClanView v(g.port, &parent, false, true);
        view::RecordingCanvas canvas;
        v.draw(canvas, c.w, c.h);
        ASSERT_GE(v.letzte_zeilen.size(), 5u);
        bool dots = false;
        for (const auto& r : v.letzte_zeilen) {
            // gemessen is the measured width of the text, breite the room it was given.
            EXPECT_LE(r.gemessen, r.breite) << c.w << " " << r.text;
            // The right edge must also stay clear of the view's edge by the margin; the tiny
            // allowance absorbs floating-point rounding.
            EXPECT_LE(r.position.x + r.gemessen, c.w - ClanView::FIT_MARGIN + 1e-9) << c.w << " " << r.text;
            EXPECT_GE(r.groesse, ClanView::FIT_MIN_SIZE) << r.text;
            dots = dots || r.text.ends_with("\u2026");
        }
        EXPECT_EQ(dots, c.shortened) << c.w;
        // The long bonus line left the small size (15 px at this height);
        // "no honour yet" fits and keeps it.
        const auto& bonus = v.letzte_zeilen[3];
        // Index 3 follows the clan name, the honour and the rank title. Only the start is
        // compared, since the end may have become an ellipsis.
        EXPECT_TRUE(bonus.text.starts_with("Clear the Master league")) << bonus.text;
        EXPECT_LT(bonus.groesse, 15);
        EXPECT_EQ(v.letzte_zeilen[1].text, "no honour yet");
        EXPECT_EQ(v.letzte_zeilen[1].groesse, 15);
        // The hint is short and keeps its 14 px.
        EXPECT_EQ(v.letzte_zeilen.back().text, "click to close");
        EXPECT_EQ(v.letzte_zeilen.back().groesse, 14);
    }
}

TEST(ClanView, LinesForHonourCapAndTotals) {
    struct Case {
        int64_t honor;
        std::string title;
        std::vector<std::string> want;
    };
    const std::string name = "%s Clan";
    // Honour 9 still shows nine stars, while 10 switches to the short "★ × 10". Both have reached
    // the cap of 9, so the last line names the highest honour instead of the next one. An empty
    // title drops its line altogether, and honour 0 swaps the bonuses for the sentence on how to
    // earn the first.
    const std::vector<Case> cases = {
        {3, "Ronin", {"★★★", "Ronin", "+15%   ·   Gear +2   ·   Dojo +1", "Next honour: league 2 of 3"}},
        {10, "Shogun", {"★ × 10", "Shogun", "+15%   ·   Gear +2   ·   Dojo +1", "Shogun — highest honour   ·   league 2 of 3"}},
        {9, "Daimyo", {"★★★★★★★★★", "Daimyo", "+15%   ·   Gear +2   ·   Dojo +1", "Daimyo — highest honour   ·   league 2 of 3"}},
        {8, "", {"★★★★★★★★", "+15%   ·   Gear +2   ·   Dojo +1", "Next honour: league 2 of 3"}},
        {0, "Ashigaru", {"no honour yet", "Ashigaru", "Clear the Master league for one Honour. Nothing is lost.", "Next honour: league 2 of 3"}},
    };
    for (const auto& c : cases) {
        Game g;
        g.port.economy_rec.honor = c.honor;
        g.port.economy_rec.honor_title = c.title;
        QWidget parent;
        ClanView v(g.port, &parent, false, true);
        view::RecordingCanvas canvas;
        v.draw(canvas, 1200, 700);
        std::vector<std::string> want = {view::Mon::title(7) + " Clan"};
        want.insert(want.end(), c.want.begin(), c.want.end());
        // The play time is 3 * 3600 + 125 = 10925 seconds, which reads 3 h 2 min; the 5 seconds
        // left over are dropped.
        want.push_back("1,234,567 foes fallen · 3 h 2 min played");
        want.push_back("click to close");
        EXPECT_EQ(texts(v), want) << c.honor;
        EXPECT_GE(v.letzte_zeilen.size(), 5u);
        // Clan name, totals and hint are always there, with three or four case lines between them:
        // six lines without a title, seven with one.
        EXPECT_LE(v.letzte_zeilen.size(), 7u);
        for (const auto& r : v.letzte_zeilen) EXPECT_LE(r.gemessen, r.breite) << r.text;
    }
    // Minutes are cut, not rounded: 3599 seconds stay at 59. Hours appear from 3600 on and keep
    // their zero minutes, and a negative time counts as nothing played.
    EXPECT_EQ(ClanView::spielzeit(3599), "59 min");
    EXPECT_EQ(ClanView::spielzeit(3600), "1 h 0 min");
    EXPECT_EQ(ClanView::spielzeit(-4), "0 min");
}

TEST(ClanView, OneViewPerParentAndARiseKeepsAPlainViewPlain) {
    Game g;
    QWidget hud;
    hud.resize(800, 500);
    hud.show();
    ClanView* plain = ClanView::show_over(&hud, g.port);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->geometry(), hud.rect());
    // Asks for a ceremony without a hint while a plain view is open. The same view comes back with
    // its hint off, but it does not turn into a ceremony and gets no closing timer.
    ClanView* again = ClanView::show_over(&hud, g.port, true, false);
    EXPECT_EQ(again, plain);
    EXPECT_FALSE(plain->ceremony());
    EXPECT_FALSE(plain->hint());
    EXPECT_EQ(plain->_ceremony_timer, nullptr);
    EXPECT_EQ(hud.findChildren<ClanView*>().size(), 1u);
    // The view has to follow its parent's size while open, not just take it over at the start.
    hud.resize(900, 600);
    EXPECT_EQ(plain->geometry(), hud.rect());
}

TEST(ClanView, TheCeremonyRingFadesAndTheViewClosesAtSevenSeconds) {
    Game g;
    QWidget hud;
    QPointer<ClanView> v = ClanView::show_over(&hud, g.port, true);
    ASSERT_TRUE(v);
    ASSERT_NE(v->_ceremony_timer, nullptr);
    EXPECT_TRUE(v->_ceremony_timer->isSingleShot());
    // The seven seconds are read off the timer rather than waited for.
    EXPECT_EQ(v->_ceremony_timer->interval(), 7000);
    // Steps add up. At 0.8 s the alpha has fallen from 0.6 to 0.3; the next step brings the total
    // to 1.7 s, past the end of the ring.
    v->step(0.8);
    view::RecordingCanvas half;
    v->draw(half, 1200, 700);
    EXPECT_NEAR(half.ops.at(1).color.a, 0.3, 1e-9);
    v->step(0.9);
    view::RecordingCanvas after;
    v->draw(after, 1200, 700);
    // No operation with the ring's point count may remain, wherever it would stand in the pass.
    for (const auto& op : after.ops) EXPECT_NE(op.points.size(), size_t(ClanView::RING_SEGMENTS + 1));
    // Fires the timeout by hand, so the close runs through the timer's own connection without the
    // wait.
    QMetaObject::invokeMethod(v->_ceremony_timer, "timeout");
    EXPECT_TRUE(gone(v));
}

TEST(ClanView, TakesTheInputWhileOpen) {
    Game g;
    struct Case {
        const char* what;
        std::function<void(QWidget& hud, ClanView& v)> act;
        bool closes;
    };
    // Keys are sent to the HUD, which holds the focus, and not to the view: the view has to catch
    // them on the way.
    auto key = [](Qt::Key k) {
        return [k](QWidget& hud, ClanView&) { QTest::keyClick(&hud, k); };
    };
    auto click = [](Qt::MouseButton b) {
        return [b](QWidget&, ClanView& v) { QTest::mouseClick(&v, b, Qt::NoModifier, QPoint(20, 20)); };
    };
    const std::vector<Case> cases = {
        {"escape", key(Qt::Key_Escape), true},
        {"enter", key(Qt::Key_Return), true},
        {"space", key(Qt::Key_Space), true},
        {"F9", key(Qt::Key_F9), false},
        {"letter", key(Qt::Key_A), false},
        {"left", click(Qt::LeftButton), true},
        {"right", click(Qt::RightButton), true},
        {"middle", click(Qt::MiddleButton), false},
        {"wheel",
         [](QWidget&, ClanView& v) {
             // The wheel event is built and sent directly to the view; -120 is one notch.
             QWheelEvent e(QPointF(20, 20), v.mapToGlobal(QPointF(20, 20)), {}, {0, -120}, Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(&v, &e);
         },
         false},
    };
    for (const auto& c : cases) {
        KeyCounter hud;
        hud.resize(600, 400);
        hud.show();
        // The HUD must be the active window with the focus, as in play, or the key cases would not
        // test the view's hold on the input.
        hud.activateWindow();
        hud.setFocus();
        QPointer<ClanView> v = ClanView::show_over(&hud, g.port);
        c.act(hud, *v);
        EXPECT_EQ(gone(v), c.closes) << c.what;
        // Holds for the keys that do not close the view as well: F9 and a letter are swallowed
        // while it stays open.
        EXPECT_EQ(hud.keys, 0) << c.what;
        if (v) delete v.data();
    }
}

TEST(ClanView, WithoutAViewTheKeysReachTheHud) {
    // The control of the input test: with no view open the key arrives.
    KeyCounter hud;
    hud.show();
    hud.setFocus();
    QTest::keyClick(&hud, Qt::Key_F9);
    EXPECT_EQ(hud.keys, 1);
}
