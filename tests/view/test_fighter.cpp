#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include <unistd.h>

#include "strip_fixture.h"
#include "view/assets.h"
#include "view/fighter.h"
#include "view/image_ops.h"
#include "view/qt_canvas.h"
#include "view/tint_cache.h"
#include "view/recording_canvas.h"

namespace qv::view {

using testing::StripFixture;

namespace {
// The texture drawn last (the figure itself) of one drawing.
const DrawOp* figure_op(const RecordingCanvas& c) {
    const DrawOp* last = nullptr;
    for (const auto& op : c.ops) {
        if (op.kind == OpKind::Texture && op.color.r == 1.0) last = &op;
    }
    return last;
}
}  // namespace

TEST(FighterStrips, FallbackTable) {
    StripFixture fx;
    for (const char* s : {"foe_idle", "foe_walk", "foe_attack", "hero_idle", "hero_attack", "hero_walk", "hero_die"}) {
        fx.strip(s, 2);
    }
    fx.strip("hero_hit", 3);
    struct Case { const char* id; const char* state; const char* want; };
    const Case cases[] = {
        {"nobody", "idle", "foe_idle"},     {"nobody", "walk", "foe_walk"},
        {"nobody", "attack", "foe_attack"}, {"nobody", "die", nullptr},
        {"hero", "attack_2", "hero_attack"}, {"hero", "cast_1", "hero_attack"},
        {"hero", "channel", "hero_idle"},    {"hero", "ground_spell", "hero_idle"},
        {"hero", "die", "hero_die"},         {"", "idle", nullptr},
    };
    for (const auto& c : cases) {
        const Texture got = Fighter::_sheet(c.id, c.state, false);
        if (!c.want) {
            EXPECT_FALSE(got) << c.id << " " << c.state;
            continue;
        }
        ASSERT_TRUE(got) << c.id << " " << c.state;
        const Texture want = Assets::load(std::string("assets/fighters/") + c.want + ".png");
        EXPECT_EQ(got->size(), want->size()) << c.id << " " << c.state;
        EXPECT_EQ(*got, *want) << c.id << " " << c.state;
    }
    // A downed figure of an id without a death strip is the lying body.
    RecordingCanvas c;
    Fighter::draw(c, {100, 100}, 60, Color::white(), "klinge", -1, 0, true, {.hero_id = "nobody"});
    EXPECT_TRUE(c.of_kind(OpKind::Texture).empty());
    EXPECT_EQ(c.of_kind(OpKind::Rect).size(), 1u);
    EXPECT_EQ(c.of_kind(OpKind::Disc).size(), 1u);
}

TEST(FighterStrips, StateAndFrameChoice) {
    StripFixture fx;
    fx.strip("a_idle", 4);
    fx.strip("a_attack", 6);
    fx.strip("b_idle", 4);
    fx.strip("b_hit", 4);
    EXPECT_EQ(Fighter::_sprite_state("a", false, 0.02, "", -1, false), "idle");
    EXPECT_EQ(Fighter::_sprite_state("a", false, 0.03, "", -1, false), "attack");
    EXPECT_EQ(Fighter::_sprite_state("a", false, 0.5, "attack_2", -1, false), "attack_2");
    EXPECT_EQ(Fighter::_sprite_state("a", false, 0, "", 0.5, true), "walk");  // no hit strip
    EXPECT_EQ(Fighter::_sprite_state("b", false, 0, "", 0.5, true), "hit");
    EXPECT_EQ(Fighter::_sprite_state("b", true, 0.5, "", 0.5, true), "die");
    EXPECT_EQ(Fighter::_sprite_frame("a", "attack", 6, 0.03, -1, 1, 0, 1), 5);
    EXPECT_EQ(Fighter::_sprite_frame("a", "attack", 6, 1.0, -1, 1, 0, 1), 0);
    EXPECT_EQ(Fighter::_sprite_frame("a", "die", 6, 0, -1, 1.0, 0, 1), 5);
    EXPECT_EQ(Fighter::_sprite_frame("a", "hit", 4, 0, 0.5, 1, 0, 1), 2);
    // The six-frame walk of a walk-table hero steps 0 0 1 2 2 3 3 4 5 5.
    const int want[] = {0, 0, 1, 2, 2, 3, 3, 4, 5, 5};
    for (int k = 0; k < 10; ++k) {
        const double t = (k + 0.5) / (10 * 0.75);
        EXPECT_EQ(Fighter::_sprite_frame("zintel", "walk", 6, 0, -1, 1, t, 1), want[k]) << k;
        // Any other frame count takes the plain formula.
        EXPECT_EQ(Fighter::_sprite_frame("zintel", "walk", 8, 0, -1, 1, t, 1), int(t * 8 * 0.75) % 8);
    }
    // Drawing with attack 0.03 shows the last attack frame.
    RecordingCanvas c;
    Fighter::draw(c, {50, 100}, 60, Color::white(), "klinge", -1, 0.03, false, {.hero_id = "a", .gang_phase = 0});
    const DrawOp* fig = figure_op(c);
    ASSERT_TRUE(fig);
    EXPECT_EQ(fig->src.x, 5 * 32.0);
}

TEST(FighterStrips, FillBladeColoursAndWalkClock) {
    EXPECT_EQ(Fighter::fill_for("orvellin", 512), 0.7333);
    EXPECT_EQ(Fighter::fill_for("orvellin", 256), 0.8889);
    EXPECT_EQ(Fighter::fill_for("anyone", 256), 0.8);
    EXPECT_EQ(Fighter::waffen_farbe(99), Color::hex("f4d97a"));
    EXPECT_EQ(Fighter::waffen_farbe(-3), Color::hex("8a6a44"));
    StripFixture fx;
    fx.strip("s_idle", 4);
    // A figure that stands still keeps its idle frame while its walk phase
    // does not advance, whatever the motion time.
    double first = -1;
    for (double mt : {0.0, 1.3, 7.9}) {
        RecordingCanvas c;
        Fighter::draw(c, {50, 100}, 60, Color::white(), "klinge", -1, 0, false,
                      {.hero_id = "s", .motion_time = mt, .gang_phase = 0.4});
        const DrawOp* fig = figure_op(c);
        ASSERT_TRUE(fig);
        if (first < 0) first = fig->src.x;
        EXPECT_EQ(fig->src.x, first);
    }
}

TEST(FighterStrips, TargetSquareSitsOnTheFeet) {
    StripFixture fx;
    fx.strip("t_idle", 1, 64);
    RecordingCanvas c;
    Fighter::draw(c, {100, 120}, 60, Color::white(), "klinge", -1, 0, false, {.hero_id = "t", .gang_phase = 0});
    const DrawOp* fig = figure_op(c);
    ASSERT_TRUE(fig);
    const double s = 60 / 0.8;
    EXPECT_NEAR(fig->dst.x, 100 - s / 2, 1e-9);
    EXPECT_NEAR(fig->dst.y, 120 - s * 240 / 256, 1e-9);
    EXPECT_NEAR(fig->dst.w, s, 1e-9);
    // The shadow picture centred on the feet, one composed rim-and-outline
    // copy, then the figure.
    const auto textures = c.of_kind(OpKind::Texture);
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_TRUE(c.of_kind(OpKind::Polygon).empty());
    const DrawOp& shadow = *textures.front();
    EXPECT_NEAR(shadow.dst.x + shadow.dst.w / 2, 100, 1e-9);
    EXPECT_NEAR(shadow.dst.y + shadow.dst.h / 2, 120, 1e-9);
    EXPECT_NEAR(shadow.dst.w, 0.60 * s, 1e-9);
    EXPECT_NEAR(shadow.dst.h, 0.18 * s, 1e-9);
}

TEST(FighterStrips, KeptAtAboutTheDrawnSize) {
    EXPECT_EQ(Fighter::strip_side_for(0), 0);
    EXPECT_EQ(Fighter::strip_side_for(-3), 0);
    EXPECT_EQ(Fighter::strip_side_for(std::nan("")), 0);
    EXPECT_EQ(Fighter::strip_side_for(20), 32);
    EXPECT_EQ(Fighter::strip_side_for(64), 64);
    EXPECT_EQ(Fighter::strip_side_for(64.5), 96);
    EXPECT_EQ(Fighter::strip_side_for(200), 224);
    StripFixture fx;
    fx.strip("k_idle", 3, 256);
    // 60 px tall at fill 0.8: 75 px on the screen, so 96-px frames; the
    // figure lands where the baked strip would put it.
    RecordingCanvas small;
    Fighter::draw(small, {100, 120}, 60, Color::white(), "klinge", -1, 0, false, {.hero_id = "k", .gang_phase = 0});
    const DrawOp* fig = figure_op(small);
    ASSERT_TRUE(fig);
    EXPECT_EQ(fig->texture_h, 96);
    EXPECT_EQ(fig->texture_w, 3 * 96);
    EXPECT_EQ(fig->src.w, 96);
    const double s = 60 / 0.8;
    EXPECT_NEAR(fig->dst.y, 120 - s * 240 / 256, 1e-9);
    EXPECT_NEAR(fig->dst.w, s, 1e-9);
    // Drawn four times larger (a large window's stage), the baked frames: never scaled up.
    RecordingCanvas large;
    large.set_transform({{0, 0}, {4, 4}});
    Fighter::draw(large, {100, 120}, 60, Color::white(), "klinge", -1, 0, false, {.hero_id = "k", .gang_phase = 0});
    fig = figure_op(large);
    ASSERT_TRUE(fig);
    EXPECT_EQ(fig->texture_h, 256);
    // Drawn smaller for a moment (25 px), the kept 96-px strip serves: no new decode.
    const std::size_t bytes = Fighter::cached_bytes();
    RecordingCanvas tiny;
    Fighter::draw(tiny, {100, 120}, 20, Color::white(), "klinge", -1, 0, false, {.hero_id = "k", .gang_phase = 0});
    fig = figure_op(tiny);
    ASSERT_TRUE(fig);
    EXPECT_EQ(fig->texture_h, 96);
    EXPECT_EQ(Fighter::cached_bytes(), bytes);
}

TEST(FighterStrips, OneFileIsDecodedOnceForItsStatesAndFacings) {
    StripFixture fx;
    fx.strip("foe_attack", 2, 64);
    // The attack variants of a foe fall back to one file: one kept strip.
    const Texture first = Fighter::_sheet("nobody", "attack_1", false, 32);
    ASSERT_TRUE(first);
    const std::size_t bytes = Fighter::cached_bytes();
    EXPECT_EQ(Fighter::_sheet("nobody", "attack_2", false, 32), first);
    EXPECT_EQ(Fighter::cached_bytes(), bytes);
    // The other facing is the kept strip flipped frame by frame, made without
    // reading the file again (it is gone now).
    std::filesystem::remove(fx.root() / "assets/fighters/foe_attack.png");
    Assets::forget();
    const Texture mirrored = Fighter::_sheet("nobody", "attack_1", true, 32);
    ASSERT_TRUE(mirrored);
    EXPECT_EQ(*mirrored, ImageOps::flip_frames(*first));
    EXPECT_EQ(Fighter::cached_bytes(), 2 * bytes);
}

TEST(FighterStrips, HaloKeptWhileTheDrawnSizeMovesALittle) {
    StripFixture fx;
    fx.strip("h_idle", 2, 64);
    const Texture strip = Fighter::_sheet("h", "idle", false);
    ASSERT_TRUE(strip);
    // Shifts that round to the same half pixel share one halo; another half
    // pixel is another halo.
    const Texture a = Fighter::halo_copy(strip, 2.1, 1.0);
    EXPECT_EQ(Fighter::halo_copy(strip, 2.2, 1.1), a);
    EXPECT_EQ(Fighter::halo_copy(strip, 1.9, 0.9), a);
    EXPECT_NE(Fighter::halo_copy(strip, 2.6, 1.0), a);
}

TEST(FighterStrips, EvictedRimCopyLivesThroughItsFrame) {
    StripFixture fx;
    std::vector<Texture> strips;
    const int cap = Fighter::COPY_CACHE_MAX;
    for (int i = 0; i <= cap; ++i) {
        fx.strip("r" + std::to_string(i) + "_idle", 1, 16);
        strips.push_back(Fighter::_sheet("r" + std::to_string(i), "idle", false));
        ASSERT_TRUE(strips.back());
    }
    Fighter::begin_frame();
    std::weak_ptr<const QImage> first = Fighter::rim_copy(strips[0]);
    for (int i = 1; i < cap; ++i) Fighter::rim_copy(strips[std::size_t(i)]);
    EXPECT_EQ(Fighter::retired_count(), 0u);
    Fighter::rim_copy(strips[std::size_t(cap)]);  // one past the cap evicts the first
    EXPECT_EQ(Fighter::retired_count(), 1u);
    EXPECT_FALSE(first.expired()) << "an evicted copy is released before its frame is shown";
    // Two frames later, the next eviction releases it.
    Fighter::begin_frame();
    Fighter::begin_frame();
    fx.strip("late_idle", 1, 16);
    Fighter::rim_copy(Fighter::_sheet("late", "idle", false));
    EXPECT_TRUE(first.expired());
}

TEST(FighterTrails, OnlyMeleeGetsATrailWhenTheViewDrawsShots) {
    StripFixture fx;  // no masks: the drawn forms
    for (const char* kind : {"klinge", "speer", "waechter", "bogen", "magier", "beam", "feuer", "frost"}) {
        RecordingCanvas arena, free, idle;
        Fighter::draw(arena, {50, 100}, 60, Color::white(), kind, 1, 0.5, false, {.projectile_in_arena = true});
        Fighter::draw(free, {50, 100}, 60, Color::white(), kind, 1, 0.5, false, {.projectile_in_arena = false});
        Fighter::draw(idle, {50, 100}, 60, Color::white(), kind, 1, 0.02, false, {.projectile_in_arena = false});
        const std::string k = kind;
        const bool melee = k == "klinge" || k == "speer" || k == "waechter";
        EXPECT_EQ(arena.ops.size() == free.ops.size(), melee) << kind;
        EXPECT_GT(free.ops.size(), idle.ops.size() - (k == "bogen" ? 1 : 0)) << kind;
    }
}

TEST(FighterStrips, StepLengthFromFootSpread) {
    StripFixture fx;
    // Two frames: feet 10 px and 22 px wide in a 64-px frame.
    {
        QImage img(128, 64, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter g(&img);
        g.fillRect(20, 10, 10, 50, Qt::red);
        g.fillRect(64 + 20, 10, 22, 50, Qt::red);
        g.end();
        img.save(QString::fromStdString((fx.root() / "assets/fighters/w_walk.png").string()));
    }
    const double fraction = std::clamp(2.0 * 12 / 64, 0.12, 0.9);
    EXPECT_NEAR(Fighter::schritt_px("w", 60), fraction * 60 / 0.8, 1e-9);
    EXPECT_NEAR(Fighter::schritt_px("none", 60), 0.4 * 60, 1e-9);
}

}  // namespace qv::view

namespace qv::view {
namespace {

// A strip of `frames` frames of `side` px with soft edges (alpha from 0 to
// 255 across each frame's figure), so premultiplied rounding shows.
void soft_strip(const std::filesystem::path& root, const std::string& name, int frames, int side, int seed = 0) {
    QImage img(side * frames, side, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int f = 0; f < frames; ++f)
        for (int y = side / 8; y < side * 15 / 16; ++y)
            for (int x = side / 4; x < side * 3 / 4; ++x)
                img.setPixel(f * side + x, y,
                             qRgba((x * 7 + seed) % 256, (y * 5 + f * 40) % 256, 90, (x * 11 + y * 3 + f) % 256));
    img.save(QString::fromStdString((root / "assets/fighters" / (name + ".png")).string()));
}

// One standing figure with a white flash through a QtCanvas at a scale.
QImage drawn_figure(const std::string& id, double scale, double weiss) {
    QImage out(240, 160, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    QtCanvas canvas(p);
    canvas.set_transform({{4, 2}, {scale, scale}});
    Fighter::begin_frame();
    Fighter::draw(canvas, {60, 110}, 70, Color::white(), "klinge", 1, 0, false,
                  {.hero_id = id, .weiss = weiss, .gang_phase = 0.3});
    p.end();
    return out;
}

}  // namespace

TEST(FighterPictures, EvictedAndMadeAgainTheyDrawTheSamePicture) {
    StripFixture fx;
    soft_strip(fx.root(), "soft_idle", 4, 128);
    for (double scale : {1.0, 0.8, 1.7}) {
        const QImage first = drawn_figure("soft", scale, 0.6);
        const auto made = Fighter::picture_stats();
        // A later pass drops everything the first drew (a league change).
        Fighter::begin_frame();
        Fighter::drop_unused(0);
        QtCanvas::forget_scaled_frames();
        TintCache::shared().clear();
        const auto empty = Fighter::picture_stats();
        EXPECT_EQ(empty.strip_bytes + empty.halo_bytes + empty.white_bytes, 0u) << scale;
        const QImage again = drawn_figure("soft", scale, 0.6);
        const auto remade = Fighter::picture_stats();
        EXPECT_GT(remade.strips_made, made.strips_made) << scale;
        EXPECT_GT(remade.copies_made, made.copies_made) << scale;
        EXPECT_EQ(again, first) << "scale " << scale;
    }
}

// A standing figure is kept as one picture of its halo and frame at its
// drawn size: drawn again after its strip and halo are let go, it needs
// neither (no decode, no halo made), nor does a flash over it once its white
// copy is scaled. Only a new size makes them again.
TEST(FighterPictures, AKeptFigureOutlivesItsStripAndHalo) {
    StripFixture fx;
    soft_strip(fx.root(), "kept_idle", 4, 128);
    const QImage first = drawn_figure("kept", 1.3, 0);
    const auto made = Fighter::picture_stats();
    ASSERT_GT(made.halo_bytes, 0u);
    Fighter::begin_frame();
    Fighter::drop_unused(0);  // strips and halos go, the canvas's pictures stay
    EXPECT_EQ(drawn_figure("kept", 1.3, 0), first);
    const auto again = Fighter::picture_stats();
    EXPECT_EQ(again.copies_made, made.copies_made);
    EXPECT_EQ(again.strips_made, made.strips_made);
    EXPECT_EQ(again.halo_bytes + again.strip_bytes, 0u);
    // The first flash needs the strip for its white copy: it is decoded
    // again. Once that copy is scaled, a flash needs no strip either.
    const QImage flash = drawn_figure("kept", 1.3, 0.5);
    const auto flashed = Fighter::picture_stats();
    EXPECT_GT(flashed.strips_made, made.strips_made);
    EXPECT_NE(flash, first);
    Fighter::begin_frame();
    Fighter::drop_unused(0);
    EXPECT_EQ(drawn_figure("kept", 1.3, 0.5), flash);
    EXPECT_EQ(Fighter::picture_stats().strips_made, flashed.strips_made);
    EXPECT_EQ(Fighter::picture_stats().copies_made, flashed.copies_made);
    // Without the kept copies the flash is made from the strip: the same pixels.
    Fighter::begin_frame();
    Fighter::drop_unused(0);
    QtCanvas::forget_scaled_frames();
    EXPECT_EQ(drawn_figure("kept", 1.3, 0.5), flash);
    // Without the canvas's pictures both are made again, with the same pixels.
    Fighter::begin_frame();
    Fighter::drop_unused(0);
    QtCanvas::forget_scaled_frames();
    EXPECT_EQ(drawn_figure("kept", 1.3, 0), first);
    EXPECT_GT(Fighter::picture_stats().copies_made, made.copies_made);
    EXPECT_GT(Fighter::picture_stats().halo_bytes, 0u);
}

// Layers composed into one kept picture leave the pixels of drawing them in
// turn (within the rounding of the blends), and the kept picture draws the
// same again; with the painter's opacity below one they are drawn in turn
// and nothing is kept.
TEST(FighterPictures, StackedLayersDrawAsTheLayersInTurn) {
    QImage pic(2 * 96, 96, QImage::Format_ARGB32_Premultiplied);
    pic.fill(Qt::transparent);
    for (int y = 10; y < 90; ++y)
        for (int x = 20; x < 80; ++x) {
            pic.setPixel(x, y, qPremultiply(qRgba(x * 7 % 256, y * 5 % 256, 90, (x * 11 + y * 3) % 256)));
            pic.setPixel(96 + x - 10, y, qPremultiply(qRgba(200, x * 3 % 256, y % 256, (x * 5 + y * 7) % 256)));
        }
    const auto texture = std::make_shared<const QImage>(pic);
    QImage ground(200, 160, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < ground.height(); ++y)
        for (int x = 0; x < ground.width(); ++x)
            ground.setPixel(x, y, qPremultiply(qRgba(x * 13 % 256, y * 17 % 256, (x + y) % 256, 255)));
    const Canvas::Layer layers[] = {{texture, {0, 0, 96, 96}, Color::white()},
                                    {texture, {96, 0, 96, 96}, {0.6, 1.0, 0.8, 1.0}}};
    auto draw = [&](double opacity, auto how) {
        QImage out = ground;
        QPainter p(&out);
        QtCanvas canvas(p);
        canvas.set_opacity(opacity);
        how(canvas);
        p.end();
        return out;
    };
    auto max_difference = [](const QImage& a, const QImage& b) {
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        return most;
    };
    QtCanvas::forget_scaled_frames();
    const qint64 key = Assets::new_lasting_key();
    for (const Rect target : {Rect{10, 7, 75, 75}, Rect{20.4, 9.6, 130, 120}}) {
        const QImage in_turn = draw(1.0, [&](Canvas& c) {
            for (const auto& l : layers) c.texture_rect(l.texture, target, l.src, l.modulate);
        });
        draw(1.0, [&](Canvas& c) { EXPECT_FALSE(c.kept_stack(key, target)); });
        const QImage stacked = draw(1.0, [&](Canvas& c) { c.stacked_texture_rect(key, target, layers); });
        EXPECT_LE(max_difference(stacked, in_turn), 2) << target.w;
        EXPECT_NE(stacked, ground);
        const QImage kept = draw(1.0, [&](Canvas& c) { EXPECT_TRUE(c.kept_stack(key, target)); });
        EXPECT_EQ(kept, stacked) << target.w;
        // Faded: the layers in turn, exactly, and no composed picture is kept.
        const qint64 faded_key = Assets::new_lasting_key();
        const QImage faded_in_turn = draw(0.5, [&](Canvas& c) {
            for (const auto& l : layers) c.texture_rect(l.texture, target, l.src, l.modulate);
        });
        EXPECT_EQ(draw(0.5, [&](Canvas& c) { c.stacked_texture_rect(faded_key, target, layers); }), faded_in_turn);
        draw(1.0, [&](Canvas& c) { EXPECT_FALSE(c.kept_stack(faded_key, target)); });
    }
}

// The halo is made in bands of each frame (so that its shifted draws stay
// in the painting thread); it is the picture of drawing each frame whole.
TEST(FighterPictures, HaloMadeInBandsIsTheHaloOfWholeFrames) {
    const int side = 112, frames = 3;
    QImage strip(side * frames, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side * frames; ++x)
            strip.setPixel(x, y, qPremultiply(qRgba(x * 7 % 256, y * 5 % 256, 90, (x * 11 + y * 3) % 256)));
    const auto texture = std::make_shared<const QImage>(strip);
    for (const auto& [rim, outline] : {std::pair{1.5, 0.5}, std::pair{2.0, 1.0}}) {
        const QImage rim_img = ImageOps::multiplied(ImageOps::rim_copy(strip), 1.5, 1.6, 1.8);
        const QImage dark_img = ImageOps::multiplied(strip, 0.04, 0.03, 0.05);
        QImage whole(strip.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        QPainter g(&whole);
        g.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QPointF dirs[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (int f = 0; f < frames; ++f) {
            const QRect cell(f * side, 0, side, side);
            g.setClipRect(cell);
            g.setOpacity(0.32);
            for (const auto& dir : dirs) g.drawImage(QPointF(cell.topLeft()) + dir * rim, rim_img, cell);
            g.setOpacity(Fighter::KONTUR_DECKUNG);
            for (const auto& dir : dirs) g.drawImage(QPointF(cell.topLeft()) + dir * outline, dark_img, cell);
        }
        g.end();
        const Texture halo = Fighter::halo_copy(texture, rim, outline);
        ASSERT_TRUE(halo);
        EXPECT_EQ(*halo, whole) << rim;
    }
}

TEST(FighterPictures, WhiteFrameDrawsAsTheStripsWhiteCopy) {
    StripFixture fx;
    soft_strip(fx.root(), "w_idle", 3, 96);
    const Texture strip = Fighter::_sheet("w", "idle", false);
    ASSERT_TRUE(strip);
    const double F = strip->height();
    // Axis-aligned at and off its size, mirrored (drawn through the
    // painter's own scaling), and a fractional target.
    const Transform transforms[] = {{{0, 0}, {1, 1}}, {{3, 1}, {0.7, 0.7}}, {{200, 0}, {-1.3, 1.3}}, {{0.25, 0.5}, {1.1, 0.9}}};
    for (int frame = 0; frame < 3; ++frame) {
        for (const Transform& t : transforms) {
            auto draw = [&](bool whole) {
                QImage out(160, 140, QImage::Format_ARGB32_Premultiplied);
                out.fill(Qt::transparent);
                QPainter p(&out);
                QtCanvas canvas(p);
                canvas.set_transform(t);
                const Rect target{10.5, 4, 100, 100};
                if (whole)
                    canvas.texture_rect(Fighter::white_copy(strip), target, {frame * F, 0, F, F}, Color::white(0.7));
                else
                    canvas.texture_rect(Fighter::white_frame(strip, frame), target, {0, 0, F, F}, Color::white(0.7));
                p.end();
                return out;
            };
            EXPECT_EQ(draw(false), draw(true)) << "frame " << frame << " scale " << t.scale.x;
        }
    }
}

// A frame's own halo is that frame of the whole strip's halo, for a strip
// whose figures reach every edge of their frames.
TEST(FighterPictures, HaloOfAFrameIsThatFrameOfTheStripsHalo) {
    const int side = 80, frames = 3;
    QImage strip(side * frames, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side * frames; ++x)
            strip.setPixel(x, y, qPremultiply(qRgba(x * 7 % 256, y * 5 % 256, 90, (x * 11 + y * 3) % 256)));
    const auto texture = std::make_shared<const QImage>(strip);
    for (const auto& [rim, outline] : {std::pair{1.5, 0.5}, std::pair{2.3, 1.2}, std::pair{0.2, 0.1}, std::pair{4.0, 3.5}}) {
        const Texture whole = Fighter::halo_copy(texture, rim, outline);
        ASSERT_TRUE(whole);
        for (int f = 0; f < frames; ++f) {
            const Texture one = Fighter::halo_frame(texture, f, rim, outline);
            ASSERT_TRUE(one);
            const QImage ref = whole->copy(f * side, 0, side, side);
            EXPECT_EQ(*one, ref) << "frame " << f << " rim " << rim;
        }
    }
}

// The baker's sized strips: written as it writes them (premultiplied frames
// scaled by the program's code, stored as PNG), the program decodes them in
// place of the whole strip at their own side only, and every picture drawn
// from them is the one drawn from the whole strip.
TEST(FighterPictures, BakedSizesDrawAsTheWholeStrip) {
    // Every premultiplied value comes back from a PNG as it went in.
    QImage all(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v) {
            const int c = std::min(v, a);
            all.setPixel(v, a, qRgba(c, (c * 3) % (a + 1), a - c, a));
        }
    const auto png = std::filesystem::temp_directory_path() / ("qv_premul_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(all.convertToFormat(QImage::Format_ARGB32).save(QString::fromStdString(png.string())));
    const QImage back = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::filesystem::remove(png);
    EXPECT_EQ(back, all);

    StripFixture fx;
    soft_strip(fx.root(), "s_idle", 4, 256, 3);
    const std::string file = std::string(Fighter::SPRITE_DIR) + "s_idle.png";
    const QImage loaded = Assets::load(file)->copy();
    const auto sized_dir = fx.root() / "assets/fighters/sized";
    std::filesystem::create_directories(sized_dir);
    for (int side : Fighter::BAKED_SIDES) {
        const QImage sized = Fighter::scaled_strip(loaded, side).convertToFormat(QImage::Format_ARGB32);
        ASSERT_TRUE(sized.save(QString::fromStdString((fx.root() / Fighter::sized_strip_path(file, side)).string())));
    }
    const double scales[] = {0.7, 1.0, 1.3, 2.1};  // frames of 64, 96, 128 and 192 px
    std::vector<QImage> from_sized;
    for (double scale : scales) {
        from_sized.push_back(drawn_figure("s", scale, 0.6));
        const int side = Fighter::strip_side_for(scale * 70 / 0.8);
        int baked = 0;
        const Texture kept = Fighter::_sheet("s", "idle", true, side, &baked);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->height(), side);
        EXPECT_EQ(baked, 256);
    }
    // Without them the strip is scaled from the whole one: the same pictures.
    const auto forget_all = [] {
        Assets::forget();
        Fighter::forget_caches();
        QtCanvas::forget_scaled_frames();
        TintCache::shared().clear();
    };
    std::filesystem::remove_all(sized_dir);
    forget_all();
    for (std::size_t k = 0; k < std::size(scales); ++k)
        EXPECT_EQ(drawn_figure("s", scales[k], 0.6), from_sized[k]) << "scale " << scales[k];

    // A sized file stands only for its own side, and only at that height: a
    // marked file shows which one was decoded.
    std::filesystem::create_directories(sized_dir);
    QImage marked(4 * 96, 96, QImage::Format_ARGB32);
    marked.fill(qRgba(10, 200, 30, 255));
    ASSERT_TRUE(marked.save(QString::fromStdString((fx.root() / Fighter::sized_strip_path(file, 96)).string())));
    QImage tall(4 * 128, 100, QImage::Format_ARGB32);
    tall.fill(qRgba(10, 200, 30, 255));
    ASSERT_TRUE(tall.save(QString::fromStdString((fx.root() / Fighter::sized_strip_path(file, 128)).string())));
    forget_all();
    const struct {
        int side;
        bool from_the_marked_file;
    } cases[] = {{96, true}, {128, false}, {110, false}, {0, false}};
    for (const auto& c : cases) {
        Fighter::begin_frame();
        Fighter::drop_unused(0);
        const Texture got = Fighter::_sheet("s", "idle", false, c.side);
        ASSERT_TRUE(got) << c.side;
        EXPECT_EQ(got->pixel(0, 0) == qRgba(10, 200, 30, 255), c.from_the_marked_file) << c.side;
        EXPECT_EQ(got->height(), c.side == 0 ? 256 : c.side == 110 ? 110 : c.side);
    }
}

// A frame kept at its drawn size holds only its part that is not
// transparent; drawn over a ground it leaves the pixels of drawing the
// whole scaled frame, at whole and fractional places, with opacity.
TEST(FighterPictures, KeptScaledFrameDrawsAsTheWholeFrame) {
    QImage strip(3 * 96, 96, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    for (int f = 0; f < 3; ++f)
        for (int y = 20 + f; y < 90; ++y)
            for (int x = 30 - f; x < 70; ++x)
                strip.setPixel(f * 96 + x, y, qPremultiply(qRgba(x * 7 % 256, y * 5 % 256, 90, (x * 11 + y * 3 + f) % 256)));
    const auto texture = std::make_shared<const QImage>(strip);
    QImage ground(200, 160, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < ground.height(); ++y)
        for (int x = 0; x < ground.width(); ++x)
            ground.setPixel(x, y, qPremultiply(qRgba(x * 13 % 256, y * 17 % 256, (x + y) % 256, (x * y) % 256)));
    const struct {
        Rect target;
        double opacity;
    } cases[] = {{{10, 7, 75, 75}, 1.0}, {{20.4, 9.6, 75, 75}, 0.55}, {{3, 2, 150, 140}, 0.8}};
    for (const auto& c : cases) {
        for (int f = 0; f < 3; ++f) {
            QImage drawn = ground;
            QPainter p(&drawn);
            QtCanvas canvas(p);
            canvas.texture_rect(texture, c.target, {f * 96.0, 0, 96, 96}, Color::white(c.opacity));
            p.end();
            QImage whole = ground;
            QPainter q(&whole);
            q.setOpacity(c.opacity);
            const int w = int(std::lround(c.target.w)), h = int(std::lround(c.target.h));
            q.drawImage(QPointF(std::round(c.target.x), std::round(c.target.y)),
                        strip.copy(f * 96, 0, 96, 96).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            q.end();
            EXPECT_EQ(drawn, whole) << "frame " << f << " at " << c.target.x << " opacity " << c.opacity;
        }
    }
}

TEST(FighterPictures, BudgetsHoldAndWhatAPassDrawsStays) {
    StripFixture fx;
    // 90 figures of six 96-px frames (216 KB a strip, a halo as much): more
    // than either budget.
    const int n = 90;
    for (int i = 0; i < n; ++i) soft_strip(fx.root(), "b" + std::to_string(i) + "_idle", 6, 96, i);
    std::size_t most_strips = 0, most_halos = 0;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < n; ++i) {
            drawn_figure("b" + std::to_string(i), 96 / (70 / 0.8), 0.5);
            const auto s = Fighter::picture_stats();
            most_strips = std::max(most_strips, s.strip_bytes);
            most_halos = std::max(most_halos, s.halo_bytes);
            EXPECT_LE(s.white_bytes, Fighter::WHITE_BUDGET);
        }
    }
    EXPECT_LE(most_strips, Fighter::STRIP_BUDGET);
    EXPECT_LE(most_halos, Fighter::HALO_BUDGET);
    EXPECT_GT(most_strips, Fighter::STRIP_BUDGET * 3 / 4);  // the budget, not some other bound, decided
    // Within one pass nothing drawn in it goes, past the budget too.
    Fighter::begin_frame();
    std::vector<Texture> held;
    for (int i = 0; i < n; ++i) held.push_back(Fighter::_sheet("b" + std::to_string(i), "idle", false, 96));
    for (int i = 0; i < n; ++i) EXPECT_EQ(Fighter::_sheet("b" + std::to_string(i), "idle", false, 96), held[std::size_t(i)]);
    EXPECT_GT(Fighter::picture_stats().strip_bytes, Fighter::STRIP_BUDGET);
    // The next pass's first new strip brings it back within the budget.
    Fighter::begin_frame();
    soft_strip(fx.root(), "late_idle", 6, 96);
    Fighter::_sheet("late", "idle", false, 96);
    EXPECT_LE(Fighter::picture_stats().strip_bytes, Fighter::STRIP_BUDGET);
}

}  // namespace qv::view
