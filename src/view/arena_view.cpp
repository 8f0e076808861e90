// ArenaView: construction, start-up, the signal wiring, the revive controls,
// the gold delta, the blade tier, input forwarding and the members shared
// with the HUD.
#include "view/arena_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>

#include "services/number_format.h"
#include "services/settings_keys.h"
#include "view/arena_constants.h"
#include "view/combat_stats_tooltip.h"
#include "view/fighter.h"
#include "view/fx_layer.h"
#include "view/qt_canvas.h"
#include "view/revive_layer.h"
#include "view/view_tr.h"

namespace qv::view {

using namespace arena;

// Filled by a lambda called on the spot, so the list can be const although it is put together in
// two parts. The views refer to text they do not own, so entries must live as long as the program,
// as literals do.
const std::vector<std::string_view> ArenaView::ATTACK_KINDS = [] {
    std::vector<std::string_view> kinds = {"klinge", "speer", "bogen", "waechter", "magier", "iai",
                                           "nagi",   "ameya", "beam",  "feuer",    "frost"};
    kinds.insert(kinds.end(), NEW_POWER_KINDS.begin(), NEW_POWER_KINDS.end());
    return kinds;
}();

// _vfx_spawn puts these kinds on the foot line and ignores the y it was given. A new kind that
// belongs on the ground has to be entered here.
const std::vector<std::string_view> ArenaView::GROUND_VFX_ARTS = {
    "komet",      "staubwolke", "bossrauch",   "schockwelle", "wellenring", "pixelexplosion", "pixelexplosion_boss",
    "lichtsaeule", "goldkuppel", "heilkreis", "nachglut",    "nachfrost"};

namespace {
const auto PROGRAM_START = std::chrono::steady_clock::now();
}

int64_t ArenaView::now_ms() {
    const auto d = std::chrono::steady_clock::now() - PROGRAM_START;
    // The added 1 keeps the result above 0, because band_aktuell reads a stamp of 0 as not set.
    // The steady clock does not jump when the system time is changed.
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count() + 1;
}

bool ArenaView::band_aktuell(int64_t set_ms, int64_t now) { return set_ms > 0 && now - set_ms <= 250; }

double ArenaView::popup_x(double centre, double width) {
    // Works on the left edge: a popup 40 wide centred at 10 would start at -10 and is moved to 2.
    // The inner max keeps the upper bound from falling below the lower one for very wide popups,
    // which std::clamp does not permit.
    return std::clamp(centre - width / 2, 2.0, std::max(2.0, STAGE_W - width - 2));
}

double ArenaView::pop_anker_x(double x, double width) {
    return std::clamp(x, 10.0, std::max(10.0, STAGE_W - CTRL_MARGIN - width / 2));
}

double ArenaView::pop_unter_band(double left, double width, double baseline, const Rect& band) {
    if (band.empty()) return baseline;
    // The text's box is taken as 11 units high above its baseline. With a band from 0 to 20 and a
    // baseline of 25 the box from 14 to 25 overlaps, so the baseline becomes 31 and the box starts
    // exactly at the band's lower edge.
    const Rect r{left, baseline - 11, width, 11};
    const bool overlap = r.x < band.right() && band.x < r.right() && r.y < band.bottom() && band.y < r.bottom();
    return overlap ? band.bottom() + 11 : baseline;
}

ArenaView::ArenaView(SimPort& port, ArenaHooks hooks, QWidget* parent)
    : QWidget(parent), port_(port), hooks_(std::move(hooks)), st_(port) {
    setObjectName("ArenaView");
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Reads the member, since the parameter hooks has been moved from. Signals and child widgets
    // wait for enter_scene.
    st_.mobile = hooks_.mobile;
    refresh_settings();
}

ArenaView::~ArenaView() {
    // The connections go first, so that no signal calls into a view that is being taken apart.
    step_connection_.disconnect();
    connections_.clear();
    // The layer may hang on the parent widget, in which case Qt does not delete it along with this
    // view. Its callbacks hold this, so it must not outlive the view.
    if (revive_ && revive_->parent() != this) delete revive_.data();
}

bool ArenaView::setting(std::string_view key, bool fallback) const {
    // Without a hook the caller's fallback decides, which lets the view run with no settings store
    // behind it.
    return hooks_.setting ? hooks_.setting(key, fallback) : fallback;
}

void ArenaView::refresh_settings() {
    st_.settings.fx = setting(services::SettingsKeys::UI_FX, true);
    st_.settings.performance = setting(services::SettingsKeys::UI_PERFORMANCE_MODE, false);
    st_.settings.berserker_aura = setting(services::SettingsKeys::UI_BERSERKER_AURA, true);
}

// Both conditions are needed: a simulation paused without the player's own setting leaves the
// view's timers running.
bool ArenaView::frozen() const { return port_.is_paused() && setting(services::SettingsKeys::SIM_PAUSED, false); }

void ArenaView::sync_window_size() {
    // At least 1 in each direction, so code that divides by the window size does not meet a 0
    // before the first layout.
    st_.window_w = std::max(1, width());
    st_.window_h = std::max(1, height());
}

void ArenaView::enter_scene() {
    if (entered_) return;
    // Set before anything is built, so a nested show event cannot run the start-up a second time
    // and connect every signal twice.
    entered_ = true;
    sync_window_size();
    // 1. Tooltip control over the counters and the effect layer.
    tooltip_ = new CombatStatsTooltip(this);
    if (hooks_.join_click_group) hooks_.join_click_group(tooltip_);
    tooltip_->show();
    fx_layer_ = new FxLayer(*this);
    fx_layer_->setGeometry(rect());
    fx_layer_->show();
    // 2. Backdrop and prop pictures, once.
    _load_scenery();
    // 3. What the backdrop shows.
    const sim::WorldSnapshot w = port_.world();
    const sim::EconomySnapshot e = port_.economy();
    _last_wave_key = w.league_id + ":" + std::to_string(w.wave);
    _bg = w.tint.empty() ? "#161a16" : w.tint;
    _league_index = w.league_index;
    _ehre = e.honor;
    const int64_t leagues = w.league_count > 0 ? w.league_count : 5;
    // Position of the league in the whole journey: index 2 of 5 gives 0.4. A world that reports no
    // count is treated as having five.
    _region_fraction = double(w.league_index) / double(std::max<int64_t>(1, leagues));
    _boss_wave = w.is_boss;
    // Starts at its end value, so opening the view in the middle of a boss wave shows no blend.
    _halle = w.is_boss ? 1.0 : 0.0;
    // 4. The signals, in table order. Handlers only record cosmetic state.
    sim::SimSignals& s = port_.sim_signals();
    auto& c = connections_;
    // Kept apart from the other connections, so the destructor can end the steps on their own
    // before the rest.
    step_connection_ = s.simulated.connect_scoped([this](double step) { _on_sim(step); });
    c.push_back(s.formation_changed.connect_scoped([this] { _sync_formation_effects(); }));
    c.push_back(s.hero_recruited.connect_scoped([this](int64_t, const std::string&) { _sync_formation_effects(); }));
    // Records the starting party straight after connecting. Being the first call, it shows no
    // light pillars; without it the first real change would be taken for the start.
    _sync_formation_effects();
    c.push_back(s.hero_attacked.connect_scoped(
        [this](int64_t h, int64_t f, int64_t d, bool crit) { _on_hero_attacked(h, f, d, crit); }));
    c.push_back(s.foe_attacked.connect_scoped([this](int64_t f, int64_t h, int64_t d) { _on_foe_attacked(f, h, d); }));
    c.push_back(s.foe_killed.connect_scoped([this](int64_t f, int64_t g, int64_t xp) { _on_foe_killed(f, g, xp); }));
    c.push_back(s.hero_power_attack.connect_scoped(
        [this](int64_t h, const std::string& k, int64_t t, int64_t n, int64_t hits) { _on_power_attack(h, k, t, n, hits); }));
    c.push_back(s.hero_leveled.connect_scoped([this](int64_t h, int64_t l) { _on_hero_leveled(h, l); }));
    c.push_back(s.hero_downed.connect_scoped([this](int64_t h, double sec) { _on_hero_downed(h, sec); }));
    c.push_back(s.hero_revived.connect_scoped([this](int64_t h) { _on_hero_revived(h); }));
    c.push_back(s.gold_changed.connect_scoped([this](int64_t g, int64_t d) { _on_gold_hud(g, d); }));
    _build_revive_buttons();
    c.push_back(s.party_wiped.connect_scoped([this] { _on_party_wiped(); }));
    c.push_back(s.loot_kept.connect_scoped([this](int64_t g, int64_t f) { _on_loot_kept(g, f); }));
    c.push_back(s.loot_found.connect_scoped([this](int64_t g, const std::string& k) { _on_loot_found(g, k); }));
    c.push_back(s.offline_progress_ready.connect_scoped([this](const sim::StateJson& r) { _on_offline_loot(r); }));
    // Fetches a report that arrived before the connection above existed and would otherwise be
    // missed.
    _on_offline_loot(port_.last_offline_report());
    c.push_back(s.wave_started.connect_scoped(
        [this](const std::string& l, int64_t wave, bool boss, int64_t n) { _on_wave_started(l, wave, boss, n); }));
    c.push_back(s.wave_cleared.connect_scoped(
        [this](const std::string& l, int64_t wave, double sec, bool rec) { _on_wave_cleared(l, wave, sec, rec); }));
    c.push_back(s.league_changed.connect_scoped([this](const std::string& l, int64_t i) { _on_league_changed(l, i); }));
    c.push_back(s.focus_changed.connect_scoped([this](int64_t) { request_redraw(); }));
    // 5. Blade tier.
    _klingenstufe_holen();
    c.push_back(s.equipment_upgraded.connect_scoped([this](const std::string&, int64_t) {
        _klingenstufe_holen();
        request_redraw();
    }));
}

void ArenaView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A view without a parent waits: the start-up puts the revive layer on the parent widget,
    // which therefore has to be known by then.
    if (!entered_ && parentWidget() != nullptr) enter_scene();
}

void ArenaView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sync_window_size();
    if (fx_layer_) fx_layer_->setGeometry(rect());
    place_revive_layer();
}

void ArenaView::request_redraw() {
    // Counts requests, not paints: Qt merges several update() calls into one paint event.
    ++redraw_requests_;
    update();
}

void ArenaView::request_fx_redraw() {
    ++fx_redraw_requests_;
    if (fx_layer_) fx_layer_->update();
}

void ArenaView::after_input() {
    // st_ knows nothing of the widget and only raises counters; a difference since the last look
    // becomes a redraw request here. Several raises in between still make a single request.
    if (st_.redraws != seen_redraws_) {
        seen_redraws_ = st_.redraws;
        request_redraw();
    }
    if (st_.fx_redraws != seen_fx_redraws_) {
        seen_fx_redraws_ = st_.fx_redraws;
        request_fx_redraw();
    }
}

void ArenaView::frame(double dt) {
    st_.advance_animations(dt);
    after_input();
}

bool ArenaView::unhandled_input(const InputEvent& ev) {
    // Read before the input is handled, so a setting changed since the last tick already applies
    // to this click or key.
    refresh_settings();
    const bool consumed = st_.handle_input(ev);
    after_input();
    return consumed;
}

namespace {
InputEvent mouse_event(QMouseEvent* e, InputEvent::Type type) {
    InputEvent ev;
    ev.type = type;
    // Anything but the left button becomes 0. That includes moves, for which Qt reports no button
    // here even while one is held.
    ev.button = e->button() == Qt::LeftButton ? InputEvent::BUTTON_LEFT : 0;
    ev.pos = {e->position().x(), e->position().y()};
    ev.shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    return ev;
}
}  // namespace

void ArenaView::mousePressEvent(QMouseEvent* event) {
    if (unhandled_input(mouse_event(event, InputEvent::Type::ButtonPress))) {
        event->accept();
        return;
    }
    // Only a press that st_ did not consume goes on to the hook; without a hook, ignore() lets Qt
    // offer it to the parent widget.
    if (hooks_.unhandled_mouse) hooks_.unhandled_mouse(event);
    else event->ignore();
}

void ArenaView::mouseMoveEvent(QMouseEvent* event) {
    // The result is dropped on purpose of the flow below: the hook receives every move, whether or
    // not st_ made use of it for hovering.
    unhandled_input(mouse_event(event, InputEvent::Type::MouseMove));
    if (hooks_.unhandled_mouse) hooks_.unhandled_mouse(event);
    else event->ignore();
}

void ArenaView::mouseReleaseEvent(QMouseEvent* event) {
    if (hooks_.unhandled_mouse) hooks_.unhandled_mouse(event);
    else event->ignore();
}

void ArenaView::keyPressEvent(QKeyEvent* event) {
    InputEvent ev;
    ev.type = InputEvent::Type::KeyPress;
    ev.key = event->key();
    ev.shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    ev.auto_repeat = event->isAutoRepeat();
    if (unhandled_input(ev)) event->accept();
    else event->ignore();
}

bool ArenaView::paints_on_cleared_area() const {
    // A translucent window clears what it repaints; a widget that fills
    // its background (this one or one on the way up) would not leave it clear.
    const QWidget* top = window();
    // The window itself decides first; then the walk upwards ends at it, as ancestors beyond a
    // window do not paint behind this widget.
    if (!top->testAttribute(Qt::WA_TranslucentBackground)) return false;
    for (const QWidget* w = this; w; w = w->parentWidget()) {
        if (w->autoFillBackground()) return false;
        if (w == top) break;
    }
    return true;
}

void ArenaView::paintEvent(QPaintEvent*) {
    refresh_settings();
    sync_window_size();
    QPainter painter(this);
    QtCanvas canvas(painter);
    // Holds only for the pass that follows and is taken back right after it, so code outside a
    // paint does not see it set.
    backdrop_on_clear_ = keep_backdrop && paints_on_cleared_area();
    paint_pass(canvas);
    backdrop_on_clear_ = false;
    painter.end();
    // The tooltip control moves after the pass, never inside a paint.
    if (tooltip_pending_) {
        // Cleared before posting, so one request leads to one move. The queued call runs once the
        // event loop is back in control, and Qt drops it if the view is gone by then.
        tooltip_pending_ = false;
        QMetaObject::invokeMethod(this, [this] { apply_tooltip(); }, Qt::QueuedConnection);
    }
}

void ArenaView::apply_tooltip() {
    if (!tooltip_) return;
    tooltip_->setGeometry(int(std::lround(tooltip_rect_.x)), int(std::lround(tooltip_rect_.y)),
                          int(std::lround(tooltip_rect_.w)), int(std::lround(tooltip_rect_.h)));
    tooltip_->setToolTip(QString::fromStdString(tooltip_text_));
}

// ---------------------------------------------------------------- revive

void ArenaView::_build_revive_buttons() {
    if (revive_) return;
    // The layer covers the parent where there is one, so its buttons can reach past the edges of
    // this view. Coordinates then have to be converted, as _sync_revive_buttons does.
    QWidget* host = parentWidget() ? parentWidget() : this;
    revive_ = new ReviveEbene(
        host, [this](int64_t slot) { _revive_slot(slot); },
        [this] {
            if (hooks_.refresh_passthrough) hooks_.refresh_passthrough();
        });
    for (ReviveButton* b : revive_->buttons) {
        if (hooks_.join_click_group) hooks_.join_click_group(b);
    }
    if (hooks_.join_click_group) hooks_.join_click_group(revive_->bar);
    place_revive_layer();
    revive_->show();
    revive_->raise();
}

void ArenaView::place_revive_layer() {
    if (!revive_) return;
    QWidget* host = revive_->parentWidget();
    // The rectangle is the host's own, not this view's position in it, so the layer fills its host
    // from corner to corner.
    revive_->setGeometry(host == this ? rect() : host->rect());
}

void ArenaView::_revive_slot(int64_t slot) { port_.revive_hero(slot); }

void ArenaView::_sync_revive_buttons() {
    if (!revive_) return;
    const PartyView party = port_.party();
    const sim::PartySnapshot* first_out = nullptr;
    for (const auto& h : party) {
        // Points into party, which therefore has to stay alive and unchanged to the end of this
        // method. The first hero out is the one the bar offers.
        if (h.is_out && first_out == nullptr) first_out = &h;
    }
    // The price is shown only while a hero is out; the economy is read
    // only then (it is built anew at every read).
    const sim::EconomySnapshot e = first_out != nullptr ? port_.economy() : sim::EconomySnapshot{};
    const int64_t cost = e.next_revive_cost;
    const bool affordable = e.gold >= cost;
    const std::string cost_text = first_out != nullptr ? services::NumberFormat::compact(cost) : std::string();
    QWidget* host = revive_->parentWidget();
    // Stage positions come out relative to this view, the buttons live in the host; with the
    // parent as host the view's own position has to be added.
    const QPoint view_at = host == this ? QPoint(0, 0) : pos();
    const int W = host->width();
    const int H = host->height();
    for (ReviveButton* b : revive_->buttons) {
        const sim::PartySnapshot* hero = nullptr;
        for (const auto& h : party) {
            if (h.slot == b->slot) hero = &h;
        }
        const bool show = hero != nullptr && hero->is_out;
        if (show) {
            b->setEnabled(affordable);
            b->setText(QString::fromStdString("+\n" + cost_text));
            const std::string name = hero->name.empty() ? "hero" : hero->name;
            b->setToolTip(QString::fromStdString(sim::format_translated(
                sim::Translator{}, "Revive %s · lives %d/%d · auto-revives %d",
                std::vector<sim::FormatArg>{sim::FormatArg::of(name), sim::FormatArg::of(hero->lives),
                                            sim::FormatArg::of(hero->lives_max), sim::FormatArg::of(e.auto_revives)})));
            const Vec2 stage = st_.hero_pos(hero->slot) + Vec2{-17, -86};
            const Vec2 screen = st_.buehne.as_transform().apply(stage);
            // Keeps the button 4 pixels inside the host: in one 800 wide a button of 34 goes no
            // further than 762. The inner max keeps the bounds in order when the host is smaller
            // than the button.
            const int x = std::clamp(int(std::lround(screen.x)) + view_at.x(), 4, std::max(4, W - b->width() - 4));
            const int y = std::clamp(int(std::lround(screen.y)) + view_at.y(), 4, std::max(4, H - b->height() - 42));
            b->move(x, y);
        }
        // Asks for the button's own state relative to the layer, which also holds while the layer
        // itself is hidden. As this runs every tick, setVisible is called only on a change.
        if (b->isVisibleTo(revive_) != show) b->setVisible(show);
    }
    ReviveButton* bar = revive_->bar;
    const bool show_bar = first_out != nullptr;
    if (show_bar) {
        // The bar has no fixed slot; it takes that of the first hero out and goes back to -1 when
        // there is none.
        bar->slot = first_out->slot;
        bar->setEnabled(affordable);
        bar->setText(QString::fromStdString(first_out->name.empty()
                                                ? vtrf("%s out · Revive", {sim::FormatArg::of(vtr("Fighter"))})
                                                : vtrf("%s out · Revive", {sim::FormatArg::of(vtr(first_out->name))})));
        bar->setToolTip(QString::fromStdString(affordable ? vtrf("Revive · %s gold", {sim::FormatArg::of(cost_text)})
                                                          : vtrf("Needs %s gold", {sim::FormatArg::of(cost_text)})));
        // Resized before the move, which needs the final height. The bar sits 8 pixels from the
        // right edge, at x 642 in a host 800 wide, and just above the dock.
        bar->resize(150, std::max(28, bar->height()));
        const double dock_h = hooks_.mobile ? DOCK_HOEHE_MOBIL : DOCK_HOEHE;
        bar->move(std::max(4, W - 150 - 8), std::max(4, int(H - dock_h - bar->height() - 2)));
    } else {
        bar->slot = -1;
    }
    if (bar->isVisibleTo(revive_) != show_bar) bar->setVisible(show_bar);
}

// ---------------------------------------------------------------- gold, blade

void ArenaView::_on_gold_hud(int64_t, int64_t delta) {
    // A report without a change leaves the running label alone. A new amount replaces the old one
    // and restarts its time; amounts are not added up.
    if (delta != 0) {
        _gold_delta = delta;
        _gold_delta_left = GOLD_DELTA_TIME;
    }
    request_redraw();
}

void ArenaView::_klingenstufe_holen() {
    const sim::EquipmentSnapshot eq = port_.equipment();
    const auto it = eq.find("blade");
    // Without a blade the tier falls back to 0, so a blade that is gone does not leave its old
    // tier on the figures.
    st_.klingenstufe = it == eq.end() ? 0 : int(it->second.tier);
}

}  // namespace qv::view
