// Renders two fixture stages with the baked strips and the bundled font to
// PNGs in the build folder (renders/), at the companion size and the large
// preset: every class, foes, a boss, a hero down, one out for 3 s and one
// mid-lunge.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <filesystem>

#include "fake_sim_port.h"
#include "view/arena_constants.h"
#include "view/arena_state.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/fighter.h"
#include "view/qt_canvas.h"

namespace fs = std::filesystem;

namespace qv::view {

using testing::FakeSimPort;

namespace {

void scene_a(FakeSimPort& port, ArenaState& a) {
    port.add_hero(0, "crimson_ronin", "klinge", 34);
    auto& spear = port.add_hero(1, "dust_scout", "speer", 26);
    spear.hp = 40;
    a.hp_ghost[1] = 0.62;
    auto& guard = port.add_hero(2, "azure_knight", "waechter", 18);
    guard.is_down = true;
    guard.hp = 0;
    guard.revive_in = 4.2;
    a.down_age[2] = 1.0;
    auto& archer = port.add_hero(3, "blossom_ghost", "bogen", 42);
    archer.is_down = archer.is_out = true;
    archer.hp = 0;
    a.out_age[3] = 3.0;
    port.party_list[0].power_ready = true;
    port.add_foe(0, 56, "foe_ashigaru", "klinge").hp = 20;
    port.add_foe(1, 70, "foe_bandit_archer", "bogen");
    auto& boss = port.add_foe(2, 92, "boss_eisen", "");
    boss.is_boss = true;
    boss.hp = 700;
    boss.hp_max = 1000;
    a.hp_ghost[1002] = 0.8;
    // The swordsman mid-lunge towards the first foe.
    a.melee_lunge[0] = a.melee_contact_offset(0, 1000);
    a.lunge_len[0] = arena::LUNGE_TIME;
    a.lunge[0] = arena::LUNGE_TIME * 0.4;
    a.attack_clips[0] = "attack_2";
    a.shakes[1000] = 0.1;
}

void scene_b(FakeSimPort& port, ArenaState& a) {
    port.add_hero(0, "gloamix", "magier", 62);
    port.add_hero(1, "storm_priestess", "beam", 50).hp = 70;
    port.add_hero(2, "tessul", "feuer", 38);
    port.add_hero(3, "drowned_spirit", "frost", 26).hp = 25;
    port.world_rec.is_boss = true;
    a.berserker_until[3] = 2.0;
    a.motion_time = 0.5;
    port.add_foe(0, 74, "foe_oni", "klinge");
    port.add_foe(1, 84, "foe_fox_sorceress", "feuer").hp = 30;
    auto& champ = port.add_foe(2, 92, "foe_forest_guardian", "waechter");
    champ.is_midboss = true;
    a.lunge_len[1] = 0.3;
    a.lunge[1] = 0.12;
    a.attack_clips[1] = "cast_1";
}

// Returns the rendered picture; writes it to renders/<name>_<w>x<h>.png.
QImage render(const std::string& name, int w, int h, void (*scene)(FakeSimPort&, ArenaState&),
              ArenaState** keep = nullptr, FakeSimPort* port_out = nullptr) {
    FakeSimPort local;
    FakeSimPort& port = port_out ? *port_out : local;
    static ArenaState* last = nullptr;
    auto* a = new ArenaState(port);
    a->window_w = w;
    a->window_h = h;
    scene(port, *a);
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(24, 30, 28));
    QPainter painter(&img);
    QtCanvas canvas(painter);
    const auto stage = a->compute_stage();
    canvas.set_transform(stage.as_transform());
    // A plain sky and ground so the feet can be judged against the line.
    const auto [left, right] = a->sicht_x();
    const double top = -stage.oy / stage.s;
    canvas.rect({left, top, right - left, a->foot_y() - top}, Color::hex("3d5a58"));
    canvas.rect({left, a->foot_y(), right - left, 40}, Color::hex("5a4a36"));
    canvas.line({left, a->foot_y()}, {right, a->foot_y()}, Color::hex("8a7a5a"), 1.0);
    Fighter::begin_frame();
    a->draw_units(canvas);
    canvas.set_transform(stage.as_transform());
    TextStyle title;
    title.size = 12;
    title.outline = 3;
    title.outline_color = {0.06, 0.05, 0.05, 0.85};
    canvas.text({6, -20}, std::string(BundledFont::TITLE_SIGN) + " Quorvanth · " + name, title);
    painter.end();
    fs::create_directories(QV_RENDER_DIR);
    img.save(QString::fromStdString((fs::path(QV_RENDER_DIR) / (name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png")).string()));
    if (keep) *keep = a;
    else delete a;
    (void)last;
    return img;
}

// Whether the picture differs from the plain sky somewhere in the small box
// above the foot point.
bool figure_at(const QImage& img, const StageTransform& t, Vec2 foot, double up) {
    const QColor sky = QColor("#3d5a58");
    const int cx = int(t.ox + foot.x * t.s), cy = int(t.oy + (foot.y - up) * t.s);
    const int rx = int(4 * t.s), ry = int(2 * t.s);
    for (int dy = -ry; dy <= ry; ++dy) {
        for (int dx = -rx; dx <= rx; ++dx) {
            const QColor c = img.pixelColor(std::clamp(cx + dx, 0, img.width() - 1), std::clamp(cy + dy, 0, img.height() - 1));
            if (std::abs(c.red() - sky.red()) + std::abs(c.green() - sky.green()) + std::abs(c.blue() - sky.blue()) > 40) return true;
        }
    }
    return false;
}

}  // namespace

class RenderStage : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::set_root(QV_PACKAGE_DIR);
        Fighter::forget_caches();
        ASSERT_TRUE(BundledFont::registered()) << "the bundled font is missing from the package";
    }
};

TEST_F(RenderStage, FixtureStagesShowEveryUnitOnTheFootLine) {
    for (auto size : {std::pair{480, 220}, std::pair{1200, 700}}) {
        for (auto [name, scene] : {std::pair{"stage_a", &scene_a}, std::pair{"stage_b", &scene_b}}) {
            FakeSimPort port;
            ArenaState* a = nullptr;
            const QImage img = render(name, size.first, size.second, scene, &a, &port);
            std::unique_ptr<ArenaState> owned(a);
            ASSERT_FALSE(img.isNull());
            for (const auto& h : port.party_list) {
                // Where the figure is drawn: a lunge moves it off its foot
                // point; the grave of the hero that is out is 20 u tall.
                const Vec2 drawn = a->hero_pos(h.slot) + Vec2{a->lunge_offset(int(h.slot)), a->lunge_y_offset(int(h.slot))};
                EXPECT_TRUE(figure_at(img, a->buehne, drawn, h.is_down ? 3 : 12))
                    << name << " hero " << h.hero_id << " at " << size.first;
            }
            for (const auto& f : port.foe_list) {
                EXPECT_TRUE(figure_at(img, a->buehne, a->foe_pos(f.slot), 12)) << name << " foe " << f.sprite << " at " << size.first;
            }
        }
    }
}

TEST_F(RenderStage, TitleSignHasAGlyph) {
    EXPECT_GT(BundledFont::text_width(QString::fromUtf8(BundledFont::TITLE_SIGN), 12), 6.0);
    // Widths grow linearly with the size.
    const double w12 = BundledFont::text_width("Revive hero", 12);
    EXPECT_NEAR(BundledFont::text_width("Revive hero", 24), 2 * w12, 1e-6);
}

// A kept ring picture stands where the stroked outline it replaces stands:
// the same coverage in all, the same centre and radius, under a stage scale
// and at fractional positions, and its alpha applied when drawn.
TEST(QtCanvasRing, MatchesTheStrokedOutline) {
    struct Case {
        Vec2 centre;
        double radius, width, scale, alpha;
    };
    const Case cases[] = {
        {{40.3, 31.7}, 12.0, 3.5, 1.0, 1.0},
        {{30.6, 25.1}, 9.4, 1.2, 2.25, 0.9},
        {{22.0, 20.0}, 3.0, 1.0, 1.5, 0.4},
    };
    for (const Case& c : cases) {
        const auto draw = [&](bool kept) {
            QImage img(120, 120, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter painter(&img);
            QtCanvas canvas(painter);
            canvas.set_transform({{0, 0}, {c.scale, c.scale}});
            const Color colour{0.9, 0.5, 0.2, c.alpha};
            if (kept) canvas.ring(c.centre, c.radius, colour, c.width);
            else canvas.ellipse_outline(c.centre, c.radius, c.radius, 28, colour, c.width, true);
            painter.end();
            return img;
        };
        const QImage kept = draw(true), stroked = draw(false);
        struct Sums {
            double alpha = 0, x = 0, y = 0, r = 0;
        };
        const auto sums = [&](const QImage& img) {
            Sums s;
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x) {
                    const double a = qAlpha(img.pixel(x, y)) / 255.0;
                    s.alpha += a, s.x += a * (x + 0.5), s.y += a * (y + 0.5);
                }
            }
            s.x /= s.alpha, s.y /= s.alpha;
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x)
                    s.r += qAlpha(img.pixel(x, y)) / 255.0 * std::hypot(x + 0.5 - s.x, y + 0.5 - s.y);
            }
            s.r /= s.alpha;
            return s;
        };
        const Sums a = sums(kept), b = sums(stroked);
        SCOPED_TRACE(c.radius);
        EXPECT_NEAR(a.alpha, b.alpha, 0.06 * b.alpha);
        EXPECT_NEAR(a.x, c.centre.x * c.scale, 0.2);
        EXPECT_NEAR(a.y, c.centre.y * c.scale, 0.2);
        EXPECT_NEAR(a.x, b.x, 0.2);
        EXPECT_NEAR(a.y, b.y, 0.2);
        EXPECT_NEAR(a.r, b.r, 0.2);
        // The colour, premultiplied, on the ring's line.
        const QRgb on = kept.pixel(int(c.centre.x * c.scale + c.radius * c.scale), int(c.centre.y * c.scale));
        EXPECT_GT(qAlpha(on), 0);
        EXPECT_GT(qRed(on), qBlue(on));
        EXPECT_EQ(qAlpha(kept.pixel(int(c.centre.x * c.scale), int(c.centre.y * c.scale))), 0);
    }
    // A centre that is not a number or lies far off, and a huge ring, go to
    // the stroked outline (nothing drawn here, nothing kept).
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter painter(&img);
    QtCanvas canvas(painter);
    canvas.ring({std::nan(""), 10}, 5, Color::white(), 2);
    canvas.ring({1e30, 10}, 5, Color::white(), 2);
    canvas.ring({20, 20}, 1e9, Color::white(), 2);
    painter.end();
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) ASSERT_EQ(qAlpha(img.pixel(x, y)), 0);
    }
}

}  // namespace qv::view
