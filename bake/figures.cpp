/*
 * Paints a fighter's animation strip frame by frame, with colours taken from its id and gear from
 * its fighting kind. paint_strip works out one palette and one scale for the whole strip, then
 * asks pose_for for the joint angles of each frame. It sets the clip and the transform before
 * handing the pose to Figure for two-legged fighters or to paint_beast for four-legged ones.
 * Figure works in shares of the body height from the feet, paint_beast in frame pixels from the
 * upper left corner, so their transforms differ.
 */
#include "figures.h"

#include "paint.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

#include "sim/stable_hash.h"

namespace qv::bake {

namespace {

// Callers add and subtract hue offsets, so the hue is wrapped first. The inner fmod keeps the
// sign: -15 stays -15, becomes 345 once 360 is added, and the outer fmod brings 385 back to 25.
QColor hsv(double h, double s, double v, double a = 1.0) {
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0);
    return QColor::fromHsvF(float(h / 360.0), float(s), float(v), float(a));
}

struct Palette {
    QColor armour, armour_dark, cloth, skin, hat, metal, wood, accent;
};

// Heroes and wardrobe skins whose names say their colour keep it: hue in
// degrees, the armour's saturation and value. Every other figure takes a
// hue from its id.
struct NamedLook {
    double hue, sat, value;
};

std::optional<NamedLook> named_look(const std::string& id) {
    if (id == "azure_knight") return NamedLook{212.0, 0.5, 0.72};
    if (id == "skin_kurenai_ronin") return NamedLook{352.0, 0.78, 0.74};  // "Crimson Armour"
    if (id == "skin_sakura_ghost") return NamedLook{335.0, 0.32, 0.92};   // "Blossom Wraith"
    if (id == "skin_kuro_knight") return NamedLook{220.0, 0.18, 0.26};    // "Black Plate"
    return std::nullopt;
}

Palette palette_for(const FigureSpec& spec) {
    // The hash takes in nothing but the id, so the states of one figure, painted in separate
    // calls, share their colours. Renaming an id without a named look recolours the figure.
    const uint32_t h = sim::stable_hash({sim::HashValue{spec.id}});
    const auto named = named_look(spec.id);
    const double hue = named ? named->hue : double(h % 360u);
    // A named look goes before the foe and hero defaults; foes without one are more saturated and
    // darker than heroes.
    const double sat = named ? named->sat : spec.foe ? 0.62 : 0.5;
    const double value = named ? named->value : spec.foe ? 0.55 : 0.72;
    Palette p;
    p.armour = hsv(hue, sat, value);
    // The dark shade keeps hue and saturation and lowers only the value: 0.72 becomes 0.45 for a
    // plain hero, 0.55 becomes 0.33 for a foe.
    p.armour_dark = hsv(hue, sat, value * (spec.foe ? 0.6 : 0.625));
    p.cloth = hsv(hue + 35, 0.3, 0.3);
    // One bit of the hash gives some foes skin in the hue opposite their armour: a hash of 6 has
    // the bit set, 8 does not. Heroes keep the natural tone.
    p.skin = spec.foe && (h & 4u) ? hsv(hue + 180, 0.35, 0.62) : QColor::fromRgbF(0.93f, 0.8f, 0.66f);
    p.hat = hsv(hue - 25, 0.45, 0.42);
    p.metal = QColor::fromRgbF(0.8f, 0.82f, 0.86f);
    p.wood = QColor::fromRgbF(0.42f, 0.28f, 0.16f);
    // Fire, frost and beam casters have fixed accents, so their element reads the same whatever
    // hue the id gives. The other kinds take the hue opposite their armour.
    if (spec.kind == "feuer") p.accent = QColor::fromRgbF(1.0f, 0.42f, 0.12f);
    else if (spec.kind == "frost") p.accent = QColor::fromRgbF(0.55f, 0.88f, 1.0f);
    else if (spec.kind == "beam") p.accent = QColor::fromRgbF(1.0f, 0.9f, 0.35f);
    else p.accent = hsv(hue + 180, 0.6, 0.95);
    return p;
}

// Joint values for one frame; a state sets only what it moves and leaves the rest at these
// defaults. Angles do not depend on the figure's size, and lengths are shares of its height.
// paint_beast reads only leg_a, bob and weapon, and fall is applied by paint_strip, not by the
// painters.
struct Pose {
    double lean = 0;        // forward lean of the upper body, radians
    double bob = 0;         // upper body down shift, share of H
    double leg_a = 0;       // front leg swing, radians (forward positive)
    double leg_b = 0;       // back leg swing
    double lift_a = 0;      // foot lift, share of H
    double lift_b = 0;
    double arm = 0.3;       // front arm angle from straight down, forward positive
    double arm_back = -0.1;
    double weapon = 0.0;    // weapon angle parameter 0..1 (rest .. strike)
    double glow = 0.0;      // caster glow 0..1
    double fall = 0.0;      // 0 standing, 1 lying
    bool arrow = false;
};

Pose pose_for(const std::string& state, int i, int n, const FigureSpec& spec) {
    // Runs from 0 up to but not including 1: six frames give 0, 0.17, 0.33, 0.5, 0.67 and 0.83.
    // For the looping walk and idle, frame n would equal frame 0, so the last frame must not
    // repeat the first.
    const double u = n > 0 ? double(i) / n : 0.0;
    Pose p;
    if (state == "walk") {
        const double s = std::sin(2 * PI * u);
        // Both legs and both arms share one sine: the legs mirror each other, and each arm swings
        // against the leg of its own side.
        p.leg_a = 0.5 * s;
        p.leg_b = -0.5 * s;
        p.lift_a = 0.05 * std::max(0.0, -std::cos(2 * PI * u)) * (s > 0 ? 1 : 0.3);
        p.lift_b = 0.05 * std::max(0.0, std::cos(2 * PI * u)) * (s < 0 ? 1 : 0.3);
        p.bob = 0.025 * std::abs(std::cos(2 * PI * u));
        p.arm = 0.35 - 0.45 * s;
        p.arm_back = -0.1 + 0.45 * s;
        p.lean = 0.08;
    } else if (state == "idle") {
        const double s = std::sin(2 * PI * u);
        p.bob = 0.012 * (1 + s);
        p.arm = 0.3 + 0.05 * s;
        p.leg_a = 0.12;
        p.leg_b = -0.1;
    } else if (state == "hit") {
        // The factor 1.3 finishes the recoil early. Four frames give k of 0, 0.85, 0.89 and 0.08,
        // so the last one is almost upright again.
        const double k = std::sin(PI * std::min(1.0, u * 1.3));
        p.lean = -0.35 * k;
        p.arm = 0.1 - 0.4 * k;
        p.leg_a = 0.1;
        p.leg_b = -0.2;
    } else if (state == "die") {
        // As u never reaches 1, the factor 1.35 with its cap makes sure the body is fully down at
        // the end: six frames give 0, 0.23, 0.45, 0.68, 0.9 and 1.
        p.fall = std::min(1.0, u * 1.35);
        p.lean = -0.3;
        p.arm = -0.6;
        p.leg_a = 0.15;
        p.leg_b = -0.15;
    } else if (state.rfind("cast_", 0) == 0 || state == "channel" || state == "ground_spell") {
        const double k = std::sin(PI * u);
        p.glow = 0.3 + 0.7 * k;
        // The arm angle counts from straight down, so 1.6 is about level and 2.2 is raised above
        // the shoulder. The ground spell tops out at 1.2 and keeps the hand below it.
        p.arm = state == "ground_spell" ? 0.6 + 0.6 * k : 1.6 + 0.6 * k;
        p.arm_back = state == "channel" ? 1.2 * k : -0.2;
        p.lean = state == "ground_spell" ? 0.25 * k : 0.05;
        p.leg_a = 0.25;
        p.leg_b = -0.2;
        p.weapon = u;
    } else {  // attack, attack_1..3
        // This branch also takes a state name that matches none of the above. The digit of
        // attack_1 to attack_3 becomes 0 to 2 and only widens the front step; plain attack counts
        // as 0.
        int variant = 0;
        if (state.size() == 8 && state.rfind("attack_", 0) == 0) variant = state[7] - '1';
        p.weapon = u;
        // Rises to 1 at u = 0.35 and falls back to 0 at u = 1, so the body leans back for the
        // wind-up and forward through the blow.
        const double wind = u < 0.35 ? u / 0.35 : 1.0 - (u - 0.35) / 0.65;
        p.lean = -0.1 * wind + 0.3 * std::max(0.0, u - 0.35);
        p.leg_a = 0.35 + 0.1 * variant;
        p.leg_b = -0.3;
        // The arm climbs from 0.3 to 2.5 during the wind-up and then sweeps down towards -0.1.
        // Both halves meet at 2.5 when u is 0.35, so changing one number alone would make the arm
        // jump. A bow arm stays almost level instead.
        p.arm = spec.kind == "bogen" ? 1.45 : (u < 0.35 ? 0.3 + 2.2 * (u / 0.35) : 2.5 - 2.6 * ((u - 0.35) / 0.65));
        if (spec.kind == "speer") p.arm = 1.2 + 0.3 * std::sin(PI * u);
        // With six frames the arrow is on the string in frames 0 to 3 and gone in the last two.
        p.arrow = spec.kind == "bogen" && u < 0.6;
        p.glow = spec.kind == "magier" || spec.kind == "beam" || spec.kind == "feuer" || spec.kind == "frost"
                     ? std::sin(PI * u)
                     : 0.0;
    }
    return p;
}

// The painter's coordinates: origin at the feet, x forward (toward the left
// of the picture), y up, in units of the figure height H.
class Figure {
public:
    // Keeps references to the painter, spec and palette, so they must outlive the figure. The
    // painter must already have its origin at the feet.
    Figure(QPainter& painter, const FigureSpec& spec, const Palette& pal, double H)
        : g(painter), spec_(spec), pal_(pal), H_(H) {}

    // Both signs flip because Qt's x runs right and its y down, while here forward is left and up
    // is positive.
    QPointF at(double x, double y) const { return {-x * H_, -y * H_}; }

    void line(QPointF a, QPointF b, const QColor& c, double w) {
        QPen pen(c, w * H_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        g.setPen(pen);
        g.drawLine(a, b);
    }
    void poly(std::initializer_list<QPointF> pts, const QColor& c) {
        g.setPen(Qt::NoPen);
        g.setBrush(c);
        g.drawPolygon(QPolygonF(QList<QPointF>(pts)));
    }
    void disc(QPointF c, double r, const QColor& col) {
        g.setPen(Qt::NoPen);
        g.setBrush(col);
        g.drawEllipse(c, r * H_, r * H_);
    }

    void leg(double hip_x, double hip_y, double swing, double lift, const QColor& c) {
        // The foot is placed by the swing and the lift alone, not by a fixed leg length, so
        // bobbing the hip down shortens the leg instead of pushing the sole through the ground.
        // The knee sits at half height, a little forward.
        const double len = hip_y - lift;
        const QPointF hip = at(hip_x, hip_y);
        const double fx = hip_x + std::sin(swing) * 0.42;
        const QPointF knee = at(hip_x + std::sin(swing) * 0.24 + 0.03, hip_y - len * 0.5);
        const QPointF foot = at(fx, lift + 0.025);
        line(hip, knee, c, 0.085);
        line(knee, foot, c, 0.075);
        // Sandal: its sole rests on the ground (or the lifted height).
        poly({at(fx - 0.04, lift), at(fx + 0.075, lift), at(fx + 0.06, lift + 0.035), at(fx - 0.04, lift + 0.04)},
             pal_.cloth.darker(140));
    }

    void draw(const Pose& p) {
        const double hip_y = 0.47 - p.bob;
        // Back leg and back arm first.
        leg(-0.04, hip_y, p.leg_b, p.lift_b, pal_.cloth.darker(130));
        g.save();
        // Upper body leans about the hip.
        const QPointF hip = at(0, hip_y);
        // Rotates about the hip instead of the feet. Qt turns clockwise for positive angles, which
        // would tip the figure to the right, so the forward lean is negated. The save and restore
        // around it keep the front leg from leaning too.
        g.translate(hip);
        g.rotate(-p.lean * 180 / PI);
        g.translate(-hip);
        const double sh = 0.76 - p.bob;
        arm(-0.05, sh, p.arm_back, pal_.armour_dark, false, p);
        g.restore();
        // Drawing order is depth order: the front leg covers the back limbs, then the skirt covers
        // the top of that leg, and the front arm with its weapon comes last.
        leg(0.05, hip_y, p.leg_a, p.lift_a, pal_.cloth);
        g.save();
        g.translate(hip);
        g.rotate(-p.lean * 180 / PI);
        g.translate(-hip);
        torso(hip_y, sh);
        head(sh);
        arm(0.06, sh, p.arm, pal_.armour, true, p);
        g.restore();
    }

private:
    void torso(double hip_y, double sh) {
        // Short skirt, chest armour, belt, shoulder plates.
        poly({at(-0.15, hip_y - 0.1), at(0.15, hip_y - 0.1), at(0.12, hip_y + 0.04), at(-0.12, hip_y + 0.04)},
             pal_.cloth);
        poly({at(-0.16, sh), at(0.15, sh), at(0.11, hip_y + 0.02), at(-0.12, hip_y + 0.02)}, pal_.armour);
        poly({at(-0.12, hip_y + 0.07), at(0.11, hip_y + 0.07), at(0.11, hip_y + 0.02), at(-0.12, hip_y + 0.02)},
             pal_.armour_dark);
        for (int k = 0; k < 3; ++k) {
            const double y = sh - 0.06 - 0.06 * k;
            line(at(-0.13, y), at(0.12, y), pal_.armour_dark, 0.012);
        }
        poly({at(-0.2, sh + 0.01), at(-0.05, sh + 0.02), at(-0.07, sh - 0.08), at(-0.21, sh - 0.07)}, pal_.armour_dark);
    }

    void head(double sh) {
        const double hy = sh + 0.11;
        disc(at(0.01, hy), 0.095, pal_.skin);
        disc(at(0.06, hy + 0.01), 0.012, QColor(20, 16, 14));  // eye
        const std::string& k = spec_.kind;
        // Horns are picked by finding "oni" anywhere in a foe's id, so a new foe id that happens
        // to contain these letters gets them too. They go on before the headgear, which may
        // overlap them.
        if (spec_.foe && spec_.id.find("oni") != std::string::npos) {
            poly({at(-0.03, hy + 0.07), at(0.0, hy + 0.19), at(0.03, hy + 0.08)}, pal_.metal);
            poly({at(0.05, hy + 0.07), at(0.09, hy + 0.17), at(0.1, hy + 0.06)}, pal_.metal);
        }
        if (k == "waechter") {
            // Helmet with a crest.
            poly({at(-0.11, hy + 0.0), at(0.11, hy + 0.0), at(0.08, hy + 0.1), at(-0.08, hy + 0.1)}, pal_.armour_dark);
            poly({at(-0.01, hy + 0.1), at(0.09, hy + 0.2), at(0.02, hy + 0.12)}, pal_.accent);
        } else if (k == "magier") {
            poly({at(-0.07, hy + 0.05), at(0.07, hy + 0.05), at(0.03, hy + 0.23), at(-0.04, hy + 0.2)}, pal_.hat);
        } else if (k == "bogen") {
            line(at(-0.09, hy + 0.04), at(0.1, hy + 0.04), pal_.accent, 0.025);
            line(at(-0.09, hy + 0.04), at(-0.17, hy - 0.02), pal_.accent, 0.018);
        } else if (k == "beam" || k == "feuer" || k == "frost") {
            poly({at(-0.12, hy - 0.06), at(-0.1, hy + 0.08), at(0.0, hy + 0.12), at(0.11, hy + 0.06), at(0.02, hy + 0.02)},
                 pal_.hat);
            line(at(-0.1, hy + 0.03), at(0.1, hy + 0.05), pal_.accent, 0.02);
        } else {
            // A wide conical straw hat.
            poly({at(-0.2, hy + 0.03), at(0.21, hy + 0.03), at(0.0, hy + 0.14)}, pal_.hat);
        }
    }

    void arm(double x, double sh, double angle, const QColor& c, bool front, const Pose& p) {
        const QPointF s = at(x, sh - 0.02);
        // Angle 0 hangs straight down, a quarter turn points forward and a half turn points up.
        // The arm length is 0.27 of the height at all angles.
        const QPointF hand = at(x + std::sin(angle) * 0.27, sh - 0.02 - std::cos(angle) * 0.27);
        line(s, hand, c, 0.06);
        disc(hand, 0.03, pal_.skin);
        if (front) weapon(hand, angle, p);
    }

    void weapon(QPointF hand, double angle, const Pose& p) {
        const std::string& k = spec_.kind;
        // Unlike the arm angle, this one counts from straight up: 0 is up and a quarter turn is
        // forward. The result is in painter pixels, not figure units, and a negative length gives
        // a point behind the hand.
        auto dir = [&](double a, double len) {
            return QPointF(hand.x() - std::sin(a) * len * H_, hand.y() - std::cos(a) * len * H_);
        };
        if (k == "speer") {
            // The shaft keeps a fixed tilt just above level and ignores the arm angle; the thrust
            // comes only from the hand moving.
            const double a = PI / 2 - 0.15;
            const QPointF back = dir(a, -0.3), tip = dir(a, 0.62);
            line(back, tip, pal_.wood, 0.022);
            const QPointF t2 = dir(a, 0.74);
            g.setPen(Qt::NoPen);
            g.setBrush(pal_.metal);
            // At right angles to the shaft, half the width of the spearhead's base.
            const QPointF n(-std::cos(a) * 0.025 * H_, std::sin(a) * 0.025 * H_);
            g.drawPolygon(QPolygonF({tip + n, t2, tip - n}));
        } else if (k == "bogen") {
            QPainterPath bow;
            const QPointF c = hand;
            bow.moveTo(c + QPointF(0.05 * H_, -0.3 * H_));
            bow.quadTo(c + QPointF(-0.14 * H_, 0), c + QPointF(0.05 * H_, 0.3 * H_));
            g.setPen(QPen(pal_.wood, 0.025 * H_, Qt::SolidLine, Qt::RoundCap));
            g.setBrush(Qt::NoBrush);
            g.drawPath(bow);
            // The string is fully drawn halfway through the attack: at u = 0.33 the pull is 0.08
            // of the height, from 0.5 on it is 0.12. Without an arrow the nock lies on the line
            // between the bow tips, so the two halves form a straight string.
            const double pull = p.arrow ? 0.12 * std::min(1.0, p.weapon / 0.5) : 0.0;
            const QPointF nock = c + QPointF((0.05 + pull) * H_, 0);
            line(c + QPointF(0.05 * H_, -0.3 * H_), nock, QColor(235, 230, 215), 0.006);
            line(nock, c + QPointF(0.05 * H_, 0.3 * H_), QColor(235, 230, 215), 0.006);
            if (p.arrow) line(nock, c + QPointF(-0.28 * H_, 0), pal_.metal, 0.012);
        } else if (k == "waechter") {
            g.setPen(Qt::NoPen);
            g.setBrush(pal_.armour_dark);
            g.drawRoundedRect(QRectF(hand.x() - 0.16 * H_, hand.y() - 0.18 * H_, 0.14 * H_, 0.34 * H_), 0.03 * H_,
                              0.03 * H_);
            g.setBrush(pal_.accent);
            g.drawEllipse(QPointF(hand.x() - 0.09 * H_, hand.y() - 0.01 * H_), 0.03 * H_, 0.03 * H_);
            const double a = angle + 0.3;
            line(hand, dir(a, 0.42), pal_.wood.darker(130), 0.05);
        } else if (k == "magier" || k == "beam" || k == "feuer" || k == "frost") {
            const double a = angle - 0.2;
            const QPointF top = dir(a, 0.38);
            line(dir(a, -0.22), top, pal_.wood, 0.022);
            // The orb grows from 0.045 to 0.075 of the height with the glow. The translucent halo
            // is drawn first so the solid orb stays crisp on top.
            const double r = 0.045 + 0.03 * p.glow;
            QColor glow = pal_.accent;
            glow.setAlphaF(0.35f);
            disc(top, r * 1.8, glow);
            disc(top, r, pal_.accent);
        } else {
            // A curved blade with its guard.
            const double a = angle + 0.5;
            const QPointF guard = dir(a, 0.05), tip = dir(a, 0.52);
            line(hand, guard, QColor(40, 30, 30), 0.03);
            QPainterPath blade;
            blade.moveTo(guard);
            // The control point sits off the line from guard to tip; a quadratic curve bends by
            // half that offset, so the blade bows by 0.015 of the height.
            const QPointF mid = (guard + tip) / 2 + QPointF(std::cos(a) * 0.03 * H_, -std::sin(a) * 0.03 * H_);
            blade.quadTo(mid, tip);
            g.setPen(QPen(pal_.metal, 0.022 * H_, Qt::SolidLine, Qt::RoundCap));
            g.setBrush(Qt::NoBrush);
            g.drawPath(blade);
            disc(guard, 0.02, pal_.accent.darker(120));
        }
    }

    QPainter& g;
    const FigureSpec& spec_;
    const Palette& pal_;
    double H_;
};

// Needs spec.top and spec.right set, because the body is measured from them. With right at 0.4 in
// a 512 px frame the haunch ends at 460.8 and the snout begins near 61.
void paint_beast(QPainter& g, const FigureSpec& spec, const Palette& pal, const Pose& p, double side) {
    // A great boar of the woods: body from the head (left) to the haunch at
    // the right extent, standing on four legs.
    const double feet = side * 240.0 / 256.0;
    const double top = spec.top * side;
    const double right = side / 2 + spec.right * side;
    const double left = side / 2 - spec.right * side * 0.95;
    const double h = feet - top;
    // Only leg_a drives the four legs. A front leg and the hind leg of the other side get the same
    // sign, so diagonal pairs step together.
    const double sway = std::sin(p.leg_a) * 0.16 * h;
    g.setPen(Qt::NoPen);
    auto leg = [&](double x, double swing, const QColor& c) {
        g.setBrush(c);
        // A leg leans from the hip; its hoof stays on the ground.
        QPainterPath leg;
        leg.moveTo(x - 0.05 * h, feet - 0.42 * h);
        leg.lineTo(x + 0.05 * h, feet - 0.42 * h);
        leg.lineTo(x + swing + 0.05 * h, feet);
        leg.lineTo(x + swing - 0.06 * h, feet);
        leg.closeSubpath();
        g.drawPath(leg);
    };
    leg(left + 0.3 * (right - left), sway, pal.armour_dark);
    leg(right - 0.22 * (right - left), -sway, pal.armour_dark);
    g.setBrush(pal.armour);
    QPainterPath body;
    body.moveTo(right, feet - 0.45 * h);
    body.cubicTo(right, top + 0.05 * h, left + 0.3 * (right - left), top - 0.02 * h + p.bob * h, left + 0.2 * (right - left), top + 0.25 * h);
    body.lineTo(left, feet - 0.5 * h);
    body.lineTo(left + 0.12 * (right - left), feet - 0.32 * h);
    body.cubicTo(left + 0.4 * (right - left), feet - 0.25 * h, right - 0.1 * (right - left), feet - 0.25 * h, right, feet - 0.45 * h);
    g.drawPath(body);
    // Bristles along the back and a tusk.
    g.setBrush(pal.armour_dark);
    for (int k = 0; k < 6; ++k) {
        // Spreads six bristles from 25 to 80 percent of the length; their tips stay just under the
        // top row, so the clip does not cut them.
        const double x = left + (0.25 + 0.11 * k) * (right - left);
        g.drawPolygon(QPolygonF({QPointF(x - 0.03 * h, top + 0.1 * h), QPointF(x, top + 0.01 * h), QPointF(x + 0.03 * h, top + 0.1 * h)}));
    }
    g.setBrush(pal.metal);
    // The tip of the tusk rises with the weapon value, which makes it toss upward during an
    // attack.
    g.drawPolygon(QPolygonF({QPointF(left + 0.05 * (right - left), feet - 0.42 * h), QPointF(left - 0.0 * h, feet - 0.62 * h - p.weapon * 0.08 * h),
                             QPointF(left + 0.1 * (right - left), feet - 0.45 * h)}));
    g.setBrush(QColor(250, 220, 90));
    g.drawEllipse(QPointF(left + 0.17 * (right - left), top + 0.33 * h), 0.025 * h, 0.025 * h);
    // The near legs come after the body and in the lighter shade, which sets them apart from the
    // far pair behind it.
    leg(left + 0.22 * (right - left), -sway, pal.armour);
    leg(right - 0.12 * (right - left), sway, pal.armour);
}

}  // namespace

QImage paint_strip(const FigureSpec& spec, const std::string& state, int frames) {
    const int side = spec.side;
    QImage strip(side * frames, side, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    const Palette pal = palette_for(spec);
    const double feet = side * 240.0 / 256.0;
    // A top of 0 or more places the top row directly; otherwise it follows from fill. A 256 px
    // frame with fill 0.8 has its feet on row 240 and its top at 35.2, giving H of about 193.
    const double top = spec.top >= 0 ? spec.top * side : feet - spec.fill * side;
    // The drawn figure reaches from the hat down to the soles: 1.0 H plus the
    // hat above the head.
    const double H = (feet - top) / 1.06;
    for (int i = 0; i < frames; ++i) {
        // A new painter for each frame starts without the clip and transform of the one before, so
        // nothing adds up along the strip.
        QPainter g(&strip);
        g.setRenderHint(QPainter::Antialiasing, true);
        const double x0 = i * side;
        // Nothing below the foot line, nothing beyond a boss's right extent or
        // above its top, nothing outside the frame.
        double clip_right = side;
        if (spec.right >= 0) clip_right = side / 2 + spec.right * side;
        // Set before the translations below, so the rectangle is in strip coordinates. It also
        // keeps a long weapon from reaching into a neighbouring frame. The extra 0.4 px leaves
        // room for the soft edge of the soles.
        g.setClipRect(QRectF(x0, std::max(0.0, spec.top >= 0 ? top : 0.0), clip_right, feet - (spec.top >= 0 ? top : 0.0) + 0.4));
        Pose p = pose_for(state, i, frames, spec);
        if (spec.beast) {
            g.translate(x0, 0);
            if (p.fall > 0) {
                g.translate(side / 2, feet);
                // The beast does not topple but sinks: its height shrinks to 45 percent at full
                // fall, measured from the foot line so the hooves stay put.
                g.scale(1.0, 1.0 - 0.55 * p.fall);
                g.translate(-side / 2, -feet);
            }
            paint_beast(g, spec, pal, p, side);
            continue;
        }
        g.translate(x0 + side / 2.0, feet);
        if (p.fall > 0) {
            // Topples backwards about the heel, then lies on the ground.
            const double angle = 88.0 * (1 - std::pow(1 - p.fall, 2.0));
            // Slide back so the lying body stays inside the frame.
            g.translate(0.3 * H - 0.6 * H * p.fall, 0);
            // The fall is quick at first and then settles: a fall of 0.45 has already turned the
            // body by about 61 of the 88 degrees. A positive angle is clockwise, away from the
            // side the figure faces.
            g.rotate(angle);
            // Cancels the 0.3 H of the earlier shift while the angle is small, so the body does
            // not jump sideways when the fall begins.
            g.translate(-0.3 * H, -0.06 * H * p.fall);
        }
        Figure fig(g, spec, pal, H);
        fig.draw(p);
        // The weapon a boss carries on its back reaches the right extent, its
        // banner pole the top row.
        if (spec.right >= 0 && p.fall == 0) {
            // Drawn outside Figure, so this gear does not follow the lean or the bob, and it lies
            // over the body. It disappears as soon as the fall begins; the first die frame still
            // shows it.
            g.setPen(QPen(pal.wood.darker(120), 0.025 * H, Qt::SolidLine, Qt::FlatCap));
            // Runs 4 px past the top row on purpose and lets the clip trim it, so the pole fills
            // that row to the edge. The weapon below overshoots the right extent by 1 px for the
            // same reason.
            g.drawLine(QPointF(0.28 * H, -0.4 * H), QPointF(0.22 * H, -(feet - top) - 4));
            g.setPen(Qt::NoPen);
            g.setBrush(pal.accent);
            g.drawRect(QRectF(0.23 * H, -(feet - top) - 2, 0.16 * H, 0.3 * H));
            const double reach = spec.right * side;
            g.setPen(QPen(pal.wood, 0.03 * H, Qt::SolidLine, Qt::FlatCap));
            g.drawLine(QPointF(-0.05 * H, -0.85 * H), QPointF(reach + 1, -0.3 * H));
            g.setPen(Qt::NoPen);
            g.setBrush(pal.accent);
            g.drawRect(QRectF(reach - 0.12 * H, -0.52 * H, 0.12 * H + 1, 0.18 * H));
        }
    }
    // Painting is done in premultiplied form, but the caller gets straight alpha; bake_figure in
    // main.cpp converts back before it scales the strip.
    return strip.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace qv::bake
