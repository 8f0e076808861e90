// The HUD's controls and readouts drawn from kept pictures leave, over any
// ground, the pixels that drawing them leaves: in every state that matters,
// on the frames after each change (where a stale picture would show), over
// an opaque and over a translucent ground of random pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdlib>
#include <string>

#include "hud_probe.h"
#include "hud_support.h"
#include "ui/frame/icons.h"
#include "ui/hud/canvas_steps.h"
#include "ui/hud/dock_button.h"
#include "ui/hud/heal_button.h"
#include "ui/hud/kept_label.h"
#include "ui/hud/kept_look.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/qt_canvas.h"

using namespace hud_test;
using qv::ui::DockButton;
using qv::ui::HealButton;
using qv::ui::CanvasSteps;
using qv::ui::HudScript;
using qv::ui::HudScriptProbe;
using qv::ui::KeptLabel;
using qv::ui::KeptLook;

namespace {

// A ground of random premultiplied pixels, opaque or of random alpha.
QImage ground(QSize size, bool opaque) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator g(opaque ? 7 : 11);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // One draw after the other: the order of a call's arguments is
            // the compiler's, and each compiler would paint another ground.
            const int a = opaque ? 255 : int(g.bounded(256));
            const int b = int(g.bounded(a + 1));
            const int gr = int(g.bounded(a + 1));
            const int r = int(g.bounded(a + 1));
            img.setPixel(x, y, qRgba(r, gr, b, a));
        }
    }
    return img;
}

// Pixels whose channels differ by more than `tolerance`.
int differing(const QImage& a, const QImage& b, int tolerance = 0) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                 std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance;
        }
    return n;
}

struct KeepingOn {
    ~KeepingOn() { KeptLook::enabled = true; }
};

// The widget painted over the ground, as the window paints it over the arena.
QImage over_ground(QWidget& w, bool opaque, bool keep, QWidget::RenderFlags flags = {}) {
    KeptLook::enabled = keep;
    QImage img = ground(w.size(), opaque);
    QPainter p(&img);
    w.render(&p, QPoint(), QRegion(), flags);
    p.end();
    return img;
}

// Five frames, each painted directly and from what is kept (the look's
// pictures are made on the second frame alike): the same pixels every
// frame, over both grounds, or within `tolerance` in every channel. `between`
// runs after each frame.
void frames_alike(QWidget& w, const std::string& what, const std::function<void()>& between = {},
                  QWidget::RenderFlags flags = {}, int tolerance = 0) {
    for (const bool opaque : {true, false}) {
        for (int i = 0; i < 5; ++i) {
            const QImage drawn = over_ground(w, opaque, false, flags);
            ASSERT_GT(differing(drawn, ground(w.size(), opaque)), 0) << what << ": nothing drawn";
            const QImage kept = over_ground(w, opaque, true, flags);
            EXPECT_EQ(differing(kept, drawn, tolerance), 0)
                << what << (opaque ? ", opaque" : ", translucent") << " ground, frame " << i;
            if (between) between();
        }
    }
}

void hover(QWidget& w, bool on) {
    if (on) {
        QEnterEvent e(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(&w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(&w, &e);
    }
}

}  // namespace

TEST(KeptLooks, DockButtonLeavesThePixelsOfDrawingIt) {
    KeepingOn restore;
    qv::view::Assets::set_root(QV_PACKAGE_DIR);
    QWidget holder;
    auto* dock = new DockButton("inventory", 36, &holder);
    dock->resize(36, 36);
    auto* slot = new DockButton("heroes", 32, &holder);
    slot->setText(QStringLiteral("\n+"));
    slot->set_icon_max(30);
    slot->resize(32, 44);
    frames_alike(*dock, "standing");
    const int made = dock->kept_look().made_count();
    EXPECT_GE(made, 1);
    hover(*dock, true);
    frames_alike(*dock, "hovered");
    dock->setDown(true);
    frames_alike(*dock, "held");
    dock->setDown(false);
    hover(*dock, false);
    frames_alike(*dock, "left again");
    dock->resize(44, 44);
    frames_alike(*dock, "resized");
    EXPECT_GT(dock->kept_look().made_count(), made) << "a new state made no new pictures";
    frames_alike(*slot, "a slot with its caption");
    slot->setEnabled(false);
    frames_alike(*slot, "a disabled slot");
    // A pulsing slot: a new colour on every frame.
    double pulse = 0.5;
    frames_alike(*slot, "pulsing", [&] {
        pulse += 0.05;
        slot->set_modulate(qv::view::Color{1, 1, 1, pulse > 1 ? 1 : pulse});
    });
}

TEST(KeptLooks, LabelLeavesThePixelsOfDrawingIt) {
    KeepingOn restore;
    QWidget holder;
    auto* label = new KeptLabel(QStringLiteral("Gold 621k"), &holder);
    label->setFont(qv::view::BundledFont::font(14));
    label->setStyleSheet("color: #e0b35a;");
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->resize(90, 20);
    // The picture is made outside the paint event: right after the frames
    // that would have given the event loop its turn.
    const auto make = [&] { label->make_picture(); };
    frames_alike(*label, "standing", make);
    EXPECT_TRUE(label->holds_picture());
    const int made = label->pictures_made();
    EXPECT_GE(made, 1);
    for (const char* text : {"Gold 1.24M", "Gold 4,318", "Gold 9"}) {
        label->setText(QString::fromUtf8(text));
        frames_alike(*label, text, make);
    }
    label->setEnabled(false);
    frames_alike(*label, "disabled", make);
    label->setStyleSheet("color: #8a8478;");
    frames_alike(*label, "another colour", make);
    label->resize(120, 24);
    frames_alike(*label, "resized", make);
    EXPECT_GT(label->pictures_made(), made + 5);
}

// A heal-row button: its styled frame and its cost from pictures of their
// own. The frame's border overlaps its fill, so its picture blended over the
// ground rounds differently from the style's drawing: by one at most.
TEST(KeptLooks, HealButtonLeavesThePixelsOfDrawingItWithinOne) {
    KeepingOn restore;
    QWidget holder;
    auto* heal = new HealButton(QStringLiteral("\n1,400"), &holder);
    heal->setFlat(true);
    heal->setFont(qv::view::BundledFont::font(14));
    heal->setStyleSheet(
        "QPushButton { color: #e0b35a; background: rgba(20,14,10,170); border: 1px solid #7a5f35;"
        " border-radius: 4px; padding: 0; } QPushButton:disabled { color: #8a8478; }");
    heal->resize(36, 40);
    frames_alike(*heal, "standing", {}, {}, 1);
    const int made = heal->looks_drawn();
    EXPECT_GE(made, 1);
    heal->setText(QStringLiteral("\n250"));
    frames_alike(*heal, "a new cost", {}, {}, 1);
    heal->setAttribute(Qt::WA_UnderMouse, true);
    frames_alike(*heal, "hovered", {}, {}, 1);
    heal->setDown(true);
    frames_alike(*heal, "held", {}, {}, 1);
    heal->setDown(false);
    heal->setAttribute(Qt::WA_UnderMouse, false);
    heal->setEnabled(false);
    frames_alike(*heal, "disabled", {}, {}, 1);
    EXPECT_GE(heal->looks_drawn(), made + 4);
}

// The loot badge: a styled background (rounded, with a border) under its
// count, each from its own picture. The background's border overlaps its
// fill, so its picture blended over the ground rounds differently from the
// style's drawing: by two at most.
TEST(KeptLooks, BadgeLeavesThePixelsOfDrawingItWithinTwo) {
    KeepingOn restore;
    QWidget holder;
    auto* badge = new KeptLabel(QStringLiteral("3"), &holder);
    QFont f = qv::view::BundledFont::font(13);
    f.setBold(true);
    badge->setFont(f);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(
        "QLabel { color: #fff4df; background: #5c2f2a; border: 1px solid #d9b777; border-radius: 10px; }");
    badge->resize(20, 20);
    const auto make = [&] { badge->make_picture(); };
    // Its border's blends round in another order than the style's: one in a
    // channel on this ground, two on a pixel of another random ground.
    constexpr int WITHIN = 2;
    frames_alike(*badge, "standing", make, {}, WITHIN);
    EXPECT_TRUE(badge->holds_picture());
    EXPECT_EQ(badge->backgrounds_made(), 1);
    badge->setText(QStringLiteral("9+"));
    frames_alike(*badge, "9+", make, {}, WITHIN);
    EXPECT_EQ(badge->backgrounds_made(), 1) << "a new count drew the background anew";
    badge->resize(24, 20);
    frames_alike(*badge, "wider", make, {}, WITHIN);
    badge->setStyleSheet(
        "QLabel { color: #fff4df; background: #2a3f5c; border: 1px solid #77b7d9; border-radius: 6px; }");
    frames_alike(*badge, "another background", make, {}, WITHIN);
    EXPECT_GE(badge->pictures_made(), 4);
    EXPECT_GE(badge->backgrounds_made(), 3);
}

// The party health readout in the HUD's pass: the same pixels as drawn,
// while the party stands and after each change of its health.
TEST(KeptLooks, HealthReadoutLeavesThePixelsOfDrawingIt) {
    KeepingOn restore;
    HudRig r;
    qv::sim::PartySnapshot a, b;
    a.slot = 0;
    a.hero_id = "h0";
    a.name = "Hero 0";
    a.hp = 160;
    a.hp_max = 200;
    b = a;
    b.slot = 1;
    b.hero_id = "h1";
    b.hp = 1234;
    b.hp_max = 1500;
    r.port.party_list = {a, b};
    r.start();
    r.rig.main->show();
    QApplication::processEvents();
    HudScript& hud = *r.hud;
    // The HUD's own pass alone (its controls have their own tests).
    const auto alike = [&](const std::string& what) { frames_alike(hud, what); };
    alike("standing");
    r.port.party_list[0].hp = 61.5;
    alike("a hit");
    r.port.party_list[1].hp = 0;
    r.port.party_list[0].hp = 20;
    alike("in danger");
    r.rig.main->resize(700, 300);
    QApplication::processEvents();
    alike("a larger window");
    // Each frame a new figure: drawn directly every time.
    frames_alike(hud, "falling", [&] { r.port.party_list[0].hp -= 1; });
}

// An icon through CanvasSteps (one kept picture per stroke) leaves, drawn
// from its steps and from their pictures, the pixels of drawing it on the
// canvas itself: the heal row's icons, in both colours, at whole and
// fractional centres.
TEST(KeptLooks, IconStepsLeaveThePixelsOfDrawingTheIcon) {
    KeepingOn restore;
    const QSize size(40, 40);
    for (const char* icon : {"heal", "hero", "recruit"}) {
        for (const char* colour : {qv::ui::palette::GOLD, qv::ui::palette::DIM}) {
            for (const qv::view::Vec2 centre : {qv::view::Vec2{20, 20}, qv::view::Vec2{17.5, 21.25}}) {
                for (const bool opaque : {true, false}) {
                    const std::string what = std::string(icon) + " " + colour + (opaque ? ", opaque" : ", translucent");
                    const auto paint = [&](const std::function<void(QPainter&, qv::view::Canvas&)>& draw) {
                        QImage img = ground(size, opaque);
                        QPainter p(&img);
                        p.setRenderHint(QPainter::Antialiasing);
                        qv::view::QtCanvas canvas(p);
                        draw(p, canvas);
                        p.end();
                        return img;
                    };
                    const QImage drawn = paint([&](QPainter&, qv::view::Canvas& c) {
                        qv::ui::Icons::draw(c, icon, centre, 6.5, qv::view::Color::hex(colour));
                    });
                    ASSERT_GT(differing(drawn, ground(size, opaque)), 0) << what << ": nothing drawn";
                    KeptLook kept(1);
                    for (const bool keep : {false, true, true}) {
                        KeptLook::enabled = keep;
                        const QImage stepped = paint([&](QPainter& p, qv::view::Canvas& c) {
                            CanvasSteps steps(c);
                            qv::ui::Icons::draw(steps, icon, centre, 6.5, qv::view::Color::hex(colour));
                            EXPECT_GE(steps.steps().size(), 2u) << what;
                            kept.paint(p, true, QRect(8, 8, 25, 25), 1.0, steps.steps());
                        });
                        EXPECT_EQ(differing(stepped, drawn), 0) << what << (keep ? ", kept" : ", from its steps");
                    }
                    EXPECT_TRUE(kept.holds());
                }
            }
        }
    }
}

// The heal row's icons in the HUD's pass: the same pixels from their kept
// pictures as drawn, standing, disabled, and after the row moves.
TEST(KeptLooks, HealRowIconsLeaveThePixelsOfDrawingThem) {
    KeepingOn restore;
    HudRig r;
    qv::sim::PartySnapshot a;
    a.slot = 0;
    a.hero_id = "h0";
    a.name = "Hero 0";
    a.hp = 10;
    a.hp_max = 100;
    r.port.party_list = {a};
    r.port.economy_rec.heal_wave_cost = 100;
    r.port.economy_rec.gold = 1000;
    r.port.danger = true;
    r.start();
    r.rig.main->show();
    r.hud->_hole_gefahr_nach();
    r.hud->_refresh_buttons(1000);
    QApplication::processEvents();
    HudScript& hud = *r.hud;
    ASSERT_TRUE(hud._buttons.at("_heal")->isVisible());
    frames_alike(hud, "standing");
    const int made = HudScriptProbe::slot_icon_pictures(hud);
    EXPECT_GE(made, 2) << "both icons kept";
    hud._refresh_buttons(10);
    ASSERT_FALSE(hud._buttons.at("_heal")->isEnabled());
    frames_alike(hud, "disabled");
    r.rig.main->resize(700, 300);
    QApplication::processEvents();
    frames_alike(hud, "moved");
    EXPECT_GE(HudScriptProbe::slot_icon_pictures(hud), made + 4) << "no new pictures for a new state";
}
