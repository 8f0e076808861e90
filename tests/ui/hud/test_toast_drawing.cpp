// Toast widths and placement with the bundled font, on a real canvas.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/hud/toast_drawing.h"
#include "view/qt_canvas.h"
#include "view/recording_canvas.h"

using namespace qv::ui;
using qv::view::Rect;

namespace {
struct Picture {
    QImage img{480, 220, QImage::Format_ARGB32_Premultiplied};
    QPainter p{&img};
    qv::view::QtCanvas canvas{p};
};
HudToast toast(std::string name, std::string hint, double age = 2.0) {
    HudToast t;
    t.name = std::move(name);
    t.hint = std::move(hint);
    t.age = age;
    return t;
}
}  // namespace

TEST(ToastDrawing, BandWidthRules) {
    Picture pic;
    qv::view::TextRecorder text;
    StripShare share;
    const HudToast longest = toast("While you were away · 7h 59min · +1,234,567 Gold · 98,765 foes", "");
    ToastDrawing::_draw_toasts(pic.canvas, text, &longest, 300, 220, {0, 0}, share, 1000);
    EXPECT_DOUBLE_EQ(share.meldeband_px.w, 276);
    EXPECT_DOUBLE_EQ(share.meldeband_px.h, 19);
    EXPECT_DOUBLE_EQ(share.meldeband_px.x, 12);
    EXPECT_DOUBLE_EQ(share.meldeband_px.y, 220 - 74);
    EXPECT_EQ(share.meldeband_zeit, 1000);
    ASSERT_FALSE(text.letzte_zeilen.empty());
    EXPECT_TRUE(text.letzte_zeilen[0].mitwachsend);
    const HudToast small = toast("Hi", "");
    ToastDrawing::_draw_toasts(pic.canvas, text, &small, 480, 220, {0, 0}, share, 1000);
    EXPECT_DOUBLE_EQ(share.meldeband_px.w, 210);
    ToastDrawing::_draw_toasts(pic.canvas, text, nullptr, 480, 220, {0, 0}, share, 1000);
    EXPECT_TRUE(share.meldeband_px.empty());
    // A low HUD keeps the band 8 px from the top.
    ToastDrawing::_draw_toasts(pic.canvas, text, &small, 480, 60, {0, 0}, share, 1000);
    EXPECT_DOUBLE_EQ(share.meldeband_px.y, 8);
    // The one-line and the two-line widths.
    const double n = pic.canvas.text_width("Level up", 14), h = pic.canvas.text_width("Player level 40", 14);
    EXPECT_DOUBLE_EQ(ToastDrawing::toast_einzeilig(pic.canvas, "Level up", "Player level 40"), 19 + n + 6 + h + 8);
    EXPECT_DOUBLE_EQ(ToastDrawing::toast_breite(pic.canvas, "Level up", "Player level 40"), 19 + std::max(n, h) + 8);
}

TEST(ToastDrawing, StripTakesTheToastWhileFreshAndWideEnough) {
    struct Case {
        int64_t age_ms;
        double width;
        const char* hint;
        bool in_strip;
    };
    const char* long_hint = "press + — heals 60%%, costs %s";
    // A strip too narrow for the hint at its least size leaves the toast to
    // the band, where it shows whole.
    const Case cases[] = {{250, 120, "press +", true},
                          {251, 120, "press +", false},
                          {250, 119, "press +", false},
                          {0, 300, long_hint, true},
                          {0, 140, long_hint, false}};
    for (const Case& k : cases) {
        qv::view::RecordingCanvas c;
        qv::view::TextRecorder text;
        StripShare share;
        share.leiste_px = Rect{100, 30, k.width, 30};
        share.leiste_zeit = 10'000;
        const HudToast t = toast("PARTY IN DANGER", k.hint);
        ToastDrawing::_draw_toasts(c, text, &t, 480, 220, {0, 0}, share, 10'000 + k.age_ms);
        EXPECT_EQ(share.band_im_streifen_zeit != 0, k.in_strip) << k.age_ms << " " << k.width << " " << k.hint;
        if (k.in_strip) {
            EXPECT_EQ(share.meldeband_px, share.leiste_px);
            bool red = false;
            for (const auto* op : c.of_kind(qv::view::OpKind::Text))
                red = red || (op->text == "PARTY IN DANGER" && op->color.r == 1.0 && op->color.g < 0.3);
            EXPECT_TRUE(red);
        } else {
            EXPECT_DOUBLE_EQ(share.meldeband_px.x, 12);
        }
    }
    EXPECT_FALSE(StripShare::band_aktuell(0, 100));
}

// A toast too long for one band line puts its hint on a second line; both
// lines stay inside the HUD and whole.
TEST(ToastDrawing, ALongHintTakesASecondBandLine) {
    Picture pic;
    qv::view::TextRecorder text;
    StripShare share;
    const HudToast t = toast("Saving failed", "Check disk space and folder permissions.");
    const double one_line = ToastDrawing::toast_einzeilig(pic.canvas, "Saving failed", "Check disk space and folder permissions.");
    const double narrow = 24 + one_line - 40;  // one line does not fit, two do
    ASSERT_GT(narrow - 24, ToastDrawing::toast_breite(pic.canvas, "Saving failed", "Check disk space and folder permissions."));
    text.begin_pass();
    ToastDrawing::_draw_toasts(pic.canvas, text, &t, narrow, 220, {0, 0}, share, 1000);
    EXPECT_DOUBLE_EQ(share.meldeband_px.h, 22 + 17 - 3);
    ASSERT_EQ(text.letzte_zeilen.size(), 2u);
    EXPECT_EQ(text.letzte_zeilen[1].text, "Check disk space and folder permissions.");
    for (const auto& l : text.letzte_zeilen) {
        EXPECT_LE(l.gemessen, l.breite + 0.5) << l.text;
        EXPECT_LE(l.unten, 220) << l.text;
    }
    EXPECT_GT(text.letzte_zeilen[1].oben, text.letzte_zeilen[0].oben + 10);
    // Wide enough for one line: one line, the usual band.
    ToastDrawing::_draw_toasts(pic.canvas, text, &t, 24 + one_line, 220, {0, 0}, share, 1000);
    EXPECT_DOUBLE_EQ(share.meldeband_px.h, 19);
}

// Inside the strip the boss-path bar and its marks run between the toast's
// two lines: the name ends above them, the hint starts below them, and both
// stay inside the strip, in the small window's strip (36 px high) and in
// taller ones.
TEST(ToastDrawing, InTheStripTheBossBarRunsBetweenNameAndHint) {
    for (const double strip_h : {36.0, 90.0, 144.0}) {
        SCOPED_TRACE(strip_h);
        QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        qv::view::QtCanvas canvas(p);
        qv::view::TextRecorder text;
        StripShare share;
        share.leiste_px = Rect{40, 300, 700, strip_h};
        share.leiste_zeit = 10'000;
        const HudToast t = toast("Wave %d cleared in %d s", "New record");
        ToastDrawing::_draw_toasts(canvas, text, &t, 1920, 1080, {0, 0}, share, 10'000);
        ASSERT_NE(share.band_im_streifen_zeit, 0);
        ASSERT_EQ(text.letzte_zeilen.size(), 2u);
        const auto& name = text.letzte_zeilen[0];
        const auto& hint = text.letzte_zeilen[1];
        const double marks_top = 300 + strip_h * ToastDrawing::bar_top_share();
        const double marks_bottom = 300 + strip_h * ToastDrawing::bar_bottom_share();
        EXPECT_GE(name.oben, 300);
        EXPECT_LE(name.unten, marks_top) << "the bar runs through the name";
        EXPECT_GE(hint.oben, marks_bottom) << "the bar runs through the hint";
        EXPECT_LE(hint.unten, 300 + strip_h);
        EXPECT_GE(name.groesse, ToastDrawing::STRIP_NAME_MIN);
        EXPECT_LE(name.groesse, 13);
    }
    // The marks lie where the arena draws them: 2 units over the bar (at 124
    // of the stage) to 5 under its top, in the strip from 108, 36 units high.
    EXPECT_DOUBLE_EQ(ToastDrawing::bar_top_share(), 14.0 / 36.0);
    EXPECT_DOUBLE_EQ(ToastDrawing::bar_bottom_share(), 21.0 / 36.0);
}
