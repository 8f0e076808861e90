// The HUD's own drawing pass over the arena: dock shadow, the Party & goals
// backdrop, heal-row icons, party health line, save dot, the expanded view's
// crest, party and goal rows, the toasts, the performance readout and the
// border glows; and the unseen-loot badge on the Inventory button.
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "services/settings.h"
#include "services/settings_keys.h"
#include "ui/heroes/hero_windows.h"
#include "ui/hud/dock_button.h"
#include "ui/hud/hud_script.h"
#include "ui/hud/kept_label.h"
#include "ui/frame/tr.h"
#include "ui/frame/palette.h"
#include "view/bundled_font.h"
#include "view/mon.h"
#include "view/qt_canvas.h"
#include "view/sim_port.h"

namespace qv::ui {

using K = services::SettingsKeys;
using view::Color;
using view::TextAlign;

namespace {

const Color C_GOLD = Color::hex(palette::GOLD);
const Color C_DIM = Color::hex(palette::DIM);
const Color C_DANGER = Color::hex("ff3a3a");
const Color C_POWER = Color::hex("ff9a3b");
const Color C_TEXT = Color::hex("e8e4d8");

Color alpha(Color c, double a) {
    c.a = a;
    return c;
}

}  // namespace

// ---- loot badge -------------------------------------------------------------------

void HudScript::_build_loot_badge() {
    if (!_bag_button || _loot_badge) return;
    _loot_badge = new KeptLabel(QString(), _bag_button);
    _loot_badge->setObjectName("LootBadge");
    _loot_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    _loot_badge->setAlignment(Qt::AlignCenter);
    QFont f = view::BundledFont::font(KIRI_FONT_SIZE);
    f.setBold(true);
    _loot_badge->setFont(f);
    _loot_badge->setStyleSheet(
        "QLabel { color: #fff4df; background: #5c2f2a; border: 1px solid #d9b777; border-radius: 10px; }");
    const int side = int(KIRI_H);
    _loot_badge->setGeometry(_bag_button->minimumWidth() - side, 0, side, side);
    _loot_badge->raise();
    _refresh_loot_badge();
}

void HudScript::_refresh_loot_badge() {
    if (!_loot_badge) return;
    const int64_t count = d_.sim.unseen_loot();
    const std::pair<int64_t, int> now{count, _bag_button ? _bag_button->width() : -1};
    if (now == _loot_badge_for && _loot_badge->isVisibleTo(_bag_button) == (count > 0)) return;
    _loot_badge_for = now;
    const QString text = QString::fromStdString(loot_badge_text(count));
    if (_loot_badge->text() != text) _loot_badge->setText(text);
    const int side = int(KIRI_H);
    if (_bag_button) _loot_badge->move(_bag_button->width() - side, 0);
    if (_loot_badge->isVisibleTo(_bag_button) != (count > 0)) _loot_badge->setVisible(count > 0);
}

QRect HudScript::kiri_marke_rect() const {
    if (!_loot_badge || !_loot_badge->isVisible()) return {};
    return QRect(_loot_badge->mapTo(window(), QPoint(0, 0)), _loot_badge->size());
}

// ---- drawing pass -------------------------------------------------------------------

void HudScript::paintEvent(QPaintEvent*) {
    // 1. A fresh record of drawn texts.
    text_.begin_pass();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    view::QtCanvas canvas(p);
    const double w = width(), h = height();
    // 2. The dock's shadow.
    _draw_dock_fade(canvas);
    // 3. The Party & goals backdrop.
    const bool expanded = _ausgeklappt();
    if (expanded) {
        canvas.rect({0, 0, w, h - 106}, Color{0.035, 0.04, 0.045, 0.86});
        canvas.rect({0, h - 106, w, 1}, Color{0.2, 0.21, 0.2, 0.45});
    }
    // 4.-6. Heal-row icons (and the loot badge), health line, save dot.
    _draw_slot_icons(p, canvas);
    _paint_party_hp(p);
    if (_saved_glow > 0 && _gold) {
        const QPoint tl = _gold->mapTo(this, QPoint(0, 0));
        canvas.disc({tl.x() + 3.0, tl.y() + _gold->height() / 2.0}, 2.0, alpha(C_GOLD, 0.8 * _saved_glow));
    }
    // 7. The expanded view.
    if (expanded) _draw_expanded(canvas);
    // 8. The toasts.
    StripShare share = d_.read_strip ? d_.read_strip() : StripShare{};
    const QPoint origin = parentWidget() ? mapTo(window(), QPoint(0, 0)) : QPoint(0, 0);
    ToastDrawing::_draw_toasts(canvas, text_, queue_.shown(), width(), height(),
                               {double(origin.x()), double(origin.y())}, share, d_.now_ms());
    share.health_line_px = _health_line_px;
    share.heal_row_px = {};
    if (_heal_row && _heal_row->isVisibleTo(this) && _heal_row->isVisible()) {
        const QPoint tl = _heal_row->mapTo(window(), QPoint(0, 0));
        share.heal_row_px = {double(tl.x()), double(tl.y()), double(_heal_row->width()), double(_heal_row->height())};
    }
    share.health_line_ms = _health_line_px.empty() && share.heal_row_px.empty() ? 0 : d_.now_ms();
    if (d_.write_strip) d_.write_strip(share);
    // 9. The performance readout.
    draw_performance(canvas);
    // 10. The border glows.
    _draw_glows(canvas);
}

double HudScript::_party_hp_y(double bar_h) const { return std::max(0.0, height() - 98.0 - bar_h); }

namespace {
namespace readout {
double _txt(view::Canvas& c, view::Vec2 pos, const std::string& s, const view::TextStyle& edge);
}

// The readout's texts (the figures' dark edge and the figures, recorded by
// the readout itself): drawn in their look, measured.
double readout::_txt(view::Canvas& c, view::Vec2 pos, const std::string& s, const view::TextStyle& edge) {
    c.text_cached(pos, s, edge);
    return HudScript::figures_width(c, s, edge.size);
}
}  // namespace

double HudScript::figures_width(view::Canvas& canvas, const std::string& text, double size) {
    // The font lays text out at 100 px, where a character's advance is a
    // whole number of 64ths: their sum is exact, and scaled once it is the
    // very number the whole text's measure gives. Other characters (and
    // other texts) are measured whole.
    constexpr double LAYOUT_PX = 100;
    double w = 0;
    for (const char c : text) {
        if (!std::strchr("0123456789,./ ", c) || c == '\0') return canvas.text_width(text, size);
        w += canvas.text_width(std::string_view(&c, 1), LAYOUT_PX);
    }
    return w * size / LAYOUT_PX;
}

std::optional<HudScript::HealthLine> HudScript::_health_line(view::Canvas& canvas, bool pass) {
    double hp = 0, hp_max = 0;
    for (const auto& hero : d_.sim.party()) {
        hp += hero.hp;
        hp_max += std::max(1.0, double(hero.hp_max));
    }
    _health_line_px = {};
    if (hp_max <= 1) return std::nullopt;
    HealthLine line;
    line.frac = std::clamp(hp / hp_max, 0.0, 1.0);
    line.text = tausender(int64_t(hp)) + " / " + tausender(int64_t(hp_max));
    // In the HUD's pass measured once per figures, from their characters:
    // they change with nearly every hit, and laying each new text out costs
    // far more than adding up the widths of its characters.
    if (!pass) {
        line.tw = canvas.text_width(line.text, 14);
    } else {
        if (line.text != _health_measured.first) _health_measured = {line.text, figures_width(canvas, line.text, 14)};
        line.tw = _health_measured.second;
    }
    double right = width() - EDGE_PAD;
    if (_bar) right = _bar->mapTo(this, QPoint(_bar->width(), 0)).x();
    line.y = _party_hp_y(5);
    // The music toggle stands at the same height near the right edge: the
    // line ends left of it instead of running under it.
    if (_music_button && _music_button->isVisible()) {
        const QRect m = _music_button->geometry();
        if (line.y + 8 >= m.top() && line.y - 8 <= m.bottom()) right = std::min(right, double(m.left() - 6));
    }
    line.x = right - line.tw - 4 - 46;
    if (line.x < EDGE_PAD) return std::nullopt;
    // The start prompt stands at the middle of a new game: in a low window the
    // line would run under it, half hidden, so it waits until the prompt goes.
    if (_start_button && _start_button->isVisibleTo(this) &&
        _start_button->geometry().intersects(QRect(int(line.x), int(line.y) - 14, int(line.tw + 56), 30)))
        return std::nullopt;
    line.outline = text_.performance_mode ? 0.0 : view::TextRecorder::OUTLINE;
    // The figures' record for the text-fit checks, as the recorder writes it.
    view::DrawnTextLine rec;
    rec.text = line.text;
    rec.breite = line.tw + 2;
    rec.groesse = 14;
    rec.mitwachsend = true;
    rec.gemessen = line.tw;
    rec.position = {line.x + 51, line.y + 6};
    rec.oben = rec.position.y - canvas.text_ascent(14);
    rec.unten = rec.position.y + canvas.text_descent(14);
    text_.letzte_zeilen.push_back(std::move(rec));
    // Published for the arena, whose floating texts keep clear of it.
    const QPoint at = parentWidget() ? mapTo(window(), QPoint(0, 0)) : QPoint(0, 0);
    _health_line_px = {at.x() + line.x, at.y() + line.y - 9, 51 + line.tw + 2, 20};
    return line;
}

// The readout's four drawing steps: the bar, its fill, the figures' dark
// edge and the figures.
std::vector<std::function<void(view::Canvas&)>> HudScript::HealthLine::steps() const {
    const HealthLine l = *this;
    return {
        [l](view::Canvas& c) { c.rect({l.x, l.y, 46, 5}, Color{0.08, 0.06, 0.06, 0.85}); },
        [l](view::Canvas& c) {
            c.rect({l.x + 1, l.y + 1, 44 * l.frac, 3}, l.frac > 0.22 ? Color::hex("5fbf6a") : C_DANGER);
        },
        // A dark edge under the figures: in a large window the line stands
        // over the light ground, where the dim text alone would be hard to read.
        [l](view::Canvas& c) {
            view::TextStyle edge;
            edge.size = 14;
            edge.color = Color{0, 0, 0, 0.62};
            edge.outline = 2;
            edge.outline_color = Color{0, 0, 0, 1};
            edge.width = l.tw + 2;
            readout::_txt(c, {l.x + 51, l.y + 6}, l.text, edge);
        },
        // The figures in the recorder's look.
        [l](view::Canvas& c) {
            view::TextStyle style;
            style.size = 14;
            style.color = C_DIM;
            style.align = TextAlign::Left;
            style.width = l.tw + 2;
            style.outline = l.outline;
            style.outline_color = view::TextRecorder::OUTLINE_COLOR;
            readout::_txt(c, {l.x + 51, l.y + 6}, l.text, style);
        },
    };
}

void HudScript::_draw_party_hp(view::Canvas& canvas) {
    const auto line = _health_line(canvas, false);
    if (!line) return;
    for (const auto& step : line->steps()) step(canvas);
}

void HudScript::_paint_party_hp(QPainter& p) {
    view::QtCanvas canvas(p);
    const auto line = _health_line(canvas, true);
    if (!line) {
        _health_kept.clear();
        return;
    }
    const auto steps = line->steps();
    // The bar and its fill are small fills that move with every change of
    // health: drawn. The figures change only with a whole hit point: kept.
    steps[0](canvas);
    steps[1](canvas);
    const HealthLine figures{line->text, line->tw, line->x, line->y, 0.0, line->outline};
    const bool unchanged = _health_kept_line && *_health_kept_line == figures;
    _health_kept_line = figures;
    // The pictures' area on the pixel grid, with room for the outlines.
    const QRect area(int(std::floor(line->x)) + 51 - 8, int(std::floor(line->y)) - 20,
                     int(std::ceil(line->tw + 2)) + 17, 40);
    std::vector<KeptLook::Step> kept;
    for (size_t i = 2; i < steps.size(); ++i) {
        kept.push_back([step = steps[i]](QPainter& q) {
            // A canvas starts from no transform: it keeps the picture's origin.
            const QTransform t = q.worldTransform();
            view::QtCanvas c(q);
            c.set_transform({{t.dx(), t.dy()}, {t.m11(), t.m22()}});
            step(c);
        });
    }
    _health_kept.paint(p, unchanged, area, devicePixelRatioF(), kept);
}

std::string HudScript::_kopf_stufe(const sim::WorldSnapshot& world) const {
    const std::string league = qv::ui::tr(world.league_name).toStdString();
    if (world.is_boss) return Texts::fill("%s · %s", {league, tr("BOSS").toStdString()}).value_or(league);
    const int64_t wave = world.wave > 0 ? world.wave : 1;
    const int64_t per = world.waves_per_league > 0 ? world.waves_per_league : 8;
    return Texts::tr_fill("%s · Wave %d/%d", {league, wave, per});
}

void HudScript::_draw_expanded(view::Canvas& canvas) {
    const double w = width();
    const double bottom = height() - 106.0, top = 6.0;
    if (bottom - top < 80) return;
    // 2.-3. Crest, clan name and honour.
    const int64_t seed = d_.sim.clan_seed();
    view::Mon::draw(canvas, {23, 19}, 13, seed, C_GOLD);
    const double tx = 44, kw = w - 54;
    text_._txt(canvas, {tx, 20}, Texts::tr_fill("%s Clan", {view::Mon::title(seed)}), TextAlign::Left, kw * 0.5, 14,
               C_TEXT);
    const auto eco = d_.sim.economy();
    text_._txt(canvas, {tx + kw * 0.5, 20}, Texts::tr_fill("%s (%d honour)", {eco.honor_title, eco.honor}),
               TextAlign::Right, kw * 0.5 - 30, 14, C_DIM);
    // 4. The stage line.
    const auto world = d_.sim.world();
    std::string stage = _kopf_stufe(world);
    if (!world.is_boss && world.encounters_per_wave > 1)
        stage += Texts::tr_fill(" · Battle %d/%d", {world.encounter > 0 ? world.encounter : 1, world.encounters_per_wave});
    text_._txt(canvas, {tx, 37}, stage, TextAlign::Left, kw, 14, C_DIM);
    // 5. The party column.
    const double cw = (w - 30) * 0.56;
    const int rows = std::max(0, int((bottom - 72) / 36));
    const auto party = d_.sim.party();
    std::string head = tr("PARTY").toStdString();
    const int64_t over = int64_t(party.size()) - rows;
    if (over > 0) head += Texts::fill(" · +%d", {over}).value_or("");
    text_._txt(canvas, {10, 58}, head, TextAlign::Left, cw, 14, C_DIM);
    for (size_t i = 0; i < party.size(); ++i) {
        const double y = 72 + 36.0 * double(i);
        if (y + 36 > bottom) break;
        _draw_party_row(canvas, {10, y, cw, 34}, party[i]);
    }
    // 6. The goals column.
    const double gx = 20 + cw, gw = w - gx - 10;
    if (gw <= 120) return;
    text_._txt(canvas, {gx, 58}, tr("NEXT GOALS").toStdString(), TextAlign::Left, gw, 14, C_DIM);
    const auto goals = d_.sim.next_goals(std::clamp(rows, 1, 6));
    for (size_t i = 0; i < goals.size(); ++i) {
        const double y = 72 + 36.0 * double(i);
        if (y + 36 > bottom) break;
        _draw_goal_row(canvas, {gx, y, gw, 34}, goals[i]);
    }
}

void HudScript::_draw_party_row(view::Canvas& canvas, const view::Rect& r, const sim::PartySnapshot& hero) {
    const double x = r.x, y = r.y, w = r.w;
    canvas.rect(r, Color{0.09, 0.09, 0.088, 0.6});
    const Color text = hero.is_down ? C_DIM : C_TEXT;
    const double bx = x + 38, bw = w - 40;
    const double hpf = std::clamp(double(hero.hp) / std::max(1.0, double(hero.hp_max)), 0.0, 1.0);
    canvas.rect({bx, y + 1, bw, 2}, Color{0.18, 0.06, 0.06, 1});
    canvas.rect({bx, y + 1, bw * hpf, 2}, hpf > 0.35 ? Color::hex("6ad07a") : Color::hex("d0563a"));
    const double ki = std::clamp(hero.ki, 0.0, 1.0);
    canvas.rect({bx, y + 3.5, bw, 2}, Color{0.1, 0.13, 0.18, 1});
    canvas.rect({bx, y + 3.5, bw * ki, 2}, ki >= 1.0 ? C_POWER : Color::hex("4aa3e0"));
    canvas.rect({x + 2, y + 5, 28, 16}, alpha(C_GOLD, 0.16));
    text_._txt(canvas, {x + 2, y + 17}, std::to_string(hero.level > 0 ? hero.level : 1), TextAlign::Center, 28, 14,
               C_GOLD);
    if (hero.cards > 0) {
        const double ch = 26 * std::min(1.0, hero.cards / 3.0);
        canvas.rect({x + 32, y + 31 - ch, 3, ch}, C_POWER);
    }
    text_._txt(canvas, {bx, y + 17}, qv::ui::tr(hero.name).toStdString(), TextAlign::Left, bw, 14, text);
    if (!hero.favours.empty()) {
        const std::string_view b = HeroWindows::building_name(hero.favours);
        text_._txt(canvas, {bx, y + 32}, !b.empty() ? qv::ui::tr(b).toStdString() : hero.favours, TextAlign::Left,
                   66, 14, C_DIM);
    }
    static const char* KINDS[] = {"blade", "guard", "ki"};
    static const char* COLOURS[] = {"ff9a3b", "6ad07a", "4aa3e0"};
    for (int i = 0; i < 3; ++i) {
        if (std::find(hero.loot_arts.begin(), hero.loot_arts.end(), KINDS[i]) == hero.loot_arts.end()) continue;
        canvas.rect({x + 4 + 6.0 * i, y + 23, 3, 10}, Color::hex(COLOURS[i]));
    }
    text_._txt(canvas, {x + 108, y + 32}, Texts::tr_fill("%s dmg", {tausender(int64_t(hero.damage))}),
               TextAlign::Right, w - 110, 14, hero.is_down ? C_DIM : C_GOLD);
}

void HudScript::_draw_goal_row(view::Canvas& canvas, const view::Rect& r, const sim::GoalEntry& goal) {
    const double x = r.x, y = r.y, w = r.w;
    text_._txt(canvas, {x, y + 14}, qv::ui::tr(goal.name).toStdString(), TextAlign::Left, w, 14, C_TEXT);
    const std::string count = _compact(goal.have) + " / " + _compact(goal.target);
    text_._txt(canvas, {x + w - 112, y + 30}, count, TextAlign::Right, 112, 14, C_DIM);
    canvas.rect({x, y + 23, w - 118, 3}, Color{0.16, 0.16, 0.15, 1});
    canvas.rect({x, y + 23, (w - 118) * std::clamp(goal.progress, 0.0, 1.0), 3}, alpha(C_GOLD, 0.8));
}

namespace {

// A 1-unit frame inset by i from the edges, as four strips. The raster
// engine hands a fill of more than 96 scan lines to its thread pool, whose
// hand-over costs far more than the few pixels of a 1-unit edge: the side
// strips go in pieces of 48 lines.
void glow_frame(view::Canvas& canvas, double w, double h, int i, const Color& c) {
    const double x = i, y = i, fw = w - 2.0 * i, fh = h - 2.0 * i;
    if (fw <= 0 || fh <= 0) return;
    canvas.rect({x, y, fw, 1}, c);
    if (fh > 1) canvas.rect({x, y + fh - 1, fw, 1}, c);
    constexpr double PIECE = 48;
    for (double top = y + 1; top < y + fh - 1; top += PIECE) {
        const double ph = std::min(PIECE, y + fh - 1 - top);
        canvas.rect({x, top, 1, ph}, c);
        if (fw > 1) canvas.rect({x + fw - 1, top, 1, ph}, c);
    }
}

}  // namespace

void HudScript::_draw_glows(view::Canvas& canvas) {
    const double w = width(), h = height();
    if (_power_glow > 0) {
        const double t = _power_glow / POWER_GLOW_TIME;
        for (int i = 0; i < 3; ++i) {
            const double a = t * (0.26 - 0.07 * i);
            if (a > 0) glow_frame(canvas, w, h, i, alpha(C_POWER, a));
        }
    }
    if (_danger && d_.settings.get_bool(K::UI_GLOW, true)) {
        const double pulse = 0.45 + 0.35 * std::sin(_danger_pulse);
        for (int i = 0; i < 6; ++i) {
            const double a = pulse * (0.75 - 0.11 * i);
            if (a > 0) glow_frame(canvas, w, h, i, alpha(C_DANGER, a));
        }
    }
}

}  // namespace qv::ui
