/*
 * Builds a one-page summary of the run from snapshots pulled out of the SimPort and turns its
 * buttons into window jumps or revives. The constructor lays out the fixed frame once; from then
 * on refresh() empties the body grid and asks one builder per row for a new widget. Builders
 * append their portraits and buttons to member lists, so those lists have to be emptied before the
 * builders run. A timer walks the portrait list between rebuilds, while the scaled frames live in
 * a cache that outlasts them. Clicks end in open_target(), or in _revive(), which queues another
 * refresh(). Rules for hints and texts sit in functions that touch no widget.
 */
#include "ui/world/home_window.h"

#include "services/number_format.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "online/update_client.h"
#include "services/settings.h"
#include "services/settings_keys.h"
#include "ui/frame/aux_window.h"
#include "ui/frame/flow_layout.h"
#include "ui/frame/music_window.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_destination.h"
#include "ui/frame/window_openers.h"
#include "ui/frame/window_scroll.h"
#include "ui/heroes/revive_rule.h"
#include "ui/items/sprite_strip.h"
#include "view/bundled_font.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

constexpr const char* C_TEXT = "#eadfc8";
constexpr const char* C_DIM = "#a89f8c";
constexpr const char* C_GOLD = "#f2c46b";
constexpr const char* C_WARN = "#e0644f";
constexpr const char* C_CALM = "#8fcf8a";
// Serves both as the portrait label's fixed height and as the square box each frame is scaled
// into, so the two stay in step.
constexpr int PORTRAIT_PX = 96;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The label comes back without a parent, so the caller has to put it into a layout, which then
// takes it over. Sizes below 14 are raised to 14. Plain text format keeps names that contain
// markup characters from being rendered as rich text.
QLabel* text(const QString& t, const char* colour, int px, bool wrap = false) {
    auto* l = new QLabel(t);
    l->setFont(MenuStyle::font(std::max(px, 14)));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    MenuStyle::set_text_colour(l, QColor(colour));
    return l;
}

// Raises just the first character and leaves the rest alone, so "skills" becomes "Skills". The
// check matters because an empty string has no character 0 to index.
QString title_case(const std::string& key) {
    QString s = qs(key);
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}

}  // namespace

HomeWindow::HomeWindow(view::SimPort& sim, online::UpdateClient* update, QWidget* parent)
    : QWidget(parent), sim_(sim), update_(update) {
    AuxWindow::init(this, "home", {610, 460});
    setProperty(W2WindowScroll::KIND, KIND);
    _build();
    // The page scroller wraps the main column while the body is still empty:
    // once filled, a section's own column (the next steps) scored above it,
    // was wrapped instead, went with the first rebuild, and the body was
    // squeezed into the window.
    W2WindowScroll::install(this);
    // Opens the gate in refresh(), which returns at once while this is false. It must come after
    // _build(), since a rebuild uses _body_layout, and after the scroller is installed on the
    // still empty body.
    built_ = true;
    refresh();
    // One timer drives all portraits, so the heroes step together. It is a child of the window and
    // keeps running across rebuilds; a tick just finds whatever portraits the last rebuild
    // registered.
    _portrait_timer = new QTimer(this);
    _portrait_timer->setObjectName("HomePortraitTimer");
    _portrait_timer->setInterval(PORTRAIT_MS);
    connect(_portrait_timer, &QTimer::timeout, this, &HomeWindow::_advance_portraits);
    _portrait_timer->start();
}

// The parent argument is ignored: a new window is created without one. When a window is already
// open under the key "home", the second callback rebuilds it so that it shows current figures.
HomeWindow* HomeWindow::oeffnen(QWidget*, view::SimPort& sim, online::UpdateClient* update) {
    return AuxWindow::open_single<HomeWindow>(
        "home", [&] { return new HomeWindow(sim, update); }, [](HomeWindow* open) { open->refresh(); });
}

void HomeWindow::_build() {
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(16, 16, 16, 16);
    main->setSpacing(10);
    MenuStyle::header(main, this, "Home", qv::ui::tr("HOME / OVERVIEW"),
                      qv::ui::tr("Your party, progress and next useful steps."), true);
    _body = new QWidget;
    _body->setObjectName("HomeBody");
    // A one-column grid, not a box: the page's scroller wraps the window's
    // main column (header and body), which must score above the body.
    _body_layout = new QGridLayout(_body);
    _body_layout->setContentsMargins(0, 0, 0, 0);
    _body_layout->setSpacing(12);
    main->addWidget(_body, 1);
}

// Widgets are deleted on the spot, not with deleteLater(), so this must not run inside a signal
// sent by a button of the body. The scaled frames in _portrait_frames are left in place on
// purpose, as they stay valid for the next rebuild.
void HomeWindow::_clear_body() {
    _portraits.clear();
    _hint_buttons.clear();
    _revive_buttons.clear();
    // takeAt() hands over ownership of the layout item but not of its widget, so both are deleted,
    // the widget first because it is reached through the item. Taking index 0 until null drains
    // the grid without shifting indexes.
    while (QLayoutItem* item = _body_layout->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
}

void HomeWindow::refresh() {
    if (!built_) return;
    ++_rebuilds;
    // Painting is held back until the new rows are in place, otherwise the emptied body could show
    // as a flicker. Every path from here must reach the matching call that turns it on again.
    setUpdatesEnabled(false);
    _clear_body();
    const sim::EconomySnapshot eco = sim_.economy();
    // A braced list is evaluated left to right, so the builders run in display order and each
    // result lands in the grid row of its index. To add a section, insert its heading and its
    // widget here; the row numbers follow.
    const QWidgetList parts = {_chips(),
                               _section(qv::ui::tr("Party")),
                               _party(),
                               _section(qv::ui::tr("Revive")),
                               _revive_text(eco),
                               _section(qv::ui::tr("Next steps")),
                               _next_steps(eco),
                               _section(qv::ui::tr("Quick access")),
                               _quick_access(),
                               _footer()};
    for (int row = 0; row < parts.size(); ++row) _body_layout->addWidget(parts[row], row, 0);
    // The ten parts fill rows 0 to 9; the empty row 10 takes the spare height, which keeps the
    // sections packed at the top instead of being spread apart.
    _body_layout->setRowStretch(int(parts.size()), 1);
    setUpdatesEnabled(true);
}

QWidget* HomeWindow::_section(const QString& heading) {
    QLabel* l = text(heading.toUpper(), C_GOLD, 16);
    l->setObjectName("HomeSection");
    return l;
}

// ---- pure rules

std::vector<HomeWindow::Hint> HomeWindow::next_steps(const FreePoints& points, const sim::DojoSnapshot& dojo,
                                                     const std::vector<sim::RosterEntry>& roster, int64_t gold,
                                                     int64_t unseen_loot, bool is_boss) {
    // Hints are pushed in order of priority, because the list is cut from the end later. Moving a
    // check changes which hints survive, not just their order.
    std::vector<Hint> out;
    // Skill and rune points share one place: with both free, only the skill hint appears, and the
    // rune hint waits until the skill points are spent.
    if (points.skills > 0) out.push_back({"Skill points available", "skills"});
    else if (points.runes > 0) out.push_back({"Rune points available", "progression"});
    // A building without a price (0: at its cap) is never affordable.
    if (std::any_of(dojo.begin(), dojo.end(), [&](const auto& b) {
            return !b.second.is_max && b.second.next_cost > 0 && b.second.next_cost <= gold;
        }))
        out.push_back({"Dojo upgrade available", "dojo"});
    if (unseen_loot > 0) out.push_back({"New loot unseen", "inventory"});
    // A locked hero with an unlock cost of 0 or less is not offered; otherwise gold equal to the
    // cost is enough.
    if (std::any_of(roster.begin(), roster.end(),
                    [&](const auto& e) { return !e.unlocked && e.unlock_cost > 0 && e.unlock_cost <= gold; }))
        out.push_back({"New hero can be unlocked", "roster"});
    if (is_boss) out.push_back({"Boss ready", "map"});
    static const Hint FALLBACKS[] = {{"Review your formation", "roster"},
                                     {"Improve your equipment", "inventory"},
                                     {"Plan the next journey", "map"}};
    // Fallbacks top the list up to three. The comparison covers text and target together, so two
    // hints may lead to the same window: with unseen loot alone the result is "New loot unseen",
    // "Review your formation" and "Improve your equipment", of which the first and third both open
    // the inventory.
    for (const Hint& f : FALLBACKS) {
        if (out.size() >= size_t(SHOWN_HINTS)) break;
        if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    }
    // Up to five hints can have been gathered above. With skill points, an affordable dojo
    // upgrade, unseen loot and a ready boss, the boss hint is the fourth and is dropped.
    if (out.size() > size_t(SHOWN_HINTS)) out.resize(SHOWN_HINTS);
    return out;
}

std::string HomeWindow::rank_sign(const std::string& title) {
    // Keys are the untranslated titles, so the lookup has to happen before the title goes through
    // tr().
    static const std::map<std::string, std::string, std::less<>> SIGNS = {
        {"Ronin", "浪人"}, {"Hatamoto", "旗本"}, {"Daimyo", "大名"}, {"Shogun", "将軍"},
        {"Quor", view::BundledFont::TITLE_SIGN}};
    const auto it = SIGNS.find(title);
    return it != SIGNS.end() ? it->second : "誉";
}

std::string HomeWindow::grouped(int64_t n) { return services::NumberFormat::tausender(n, ","); }

std::string HomeWindow::playtime_text(double seconds) {
    // NaN, infinity and negative values become 0 before the cast, as converting a non-finite
    // double to an integer is undefined. Fractions are cut off: 3725.9 gives 3725 seconds, 62
    // whole minutes, and so "1 h 2 min".
    const int64_t s = std::isfinite(seconds) && seconds > 0 ? int64_t(seconds) : 0;
    const int64_t minutes = s / 60;
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// The second value is simply the last step, so it is the highest price only as long as the ladder
// is given in ascending order. An empty ladder yields an empty step text and "-".
std::pair<std::string, std::string> HomeWindow::ladder_texts(const std::vector<int64_t>& ladder) {
    std::string steps;
    for (size_t i = 0; i < ladder.size(); ++i) {
        if (i > 0) steps += " → ";
        steps += Texts::compact(ladder[i]);
    }
    return {steps, ladder.empty() ? std::string("-") : Texts::compact(ladder.back())};
}

// A missing settings service and a name made of nothing but spaces both end in the translated
// "Player". Trimming goes through QString so that it works on characters rather than on UTF-8
// bytes.
std::string HomeWindow::player_name() {
    std::string name;
    if (services::Settings* s = WindowContext::get().settings)
        name = s->get_text(services::SettingsKeys::PROFILE_PLAYER_NAME, std::string());
    name = QString::fromStdString(name).trimmed().toStdString();
    return name.empty() ? qv::ui::tr("Player").toStdString() : name;
}

QString HomeWindow::target_tooltip(const std::string& target) {
    return Texts::qtr_fill("Open %s", {qv::ui::tr(title_case(target).toStdString()).toStdString()});
}

// ---- sections

QWidget* HomeWindow::_chips() {
    const sim::EconomySnapshot eco = sim_.economy();
    const sim::WorldSnapshot world = sim_.world();
    // An empty title counts as the lowest default, "Ronin". The numbers below are guarded the same
    // way, so a world that reports zeros shows wave "1/8" and record "1-1" instead of "0/0" and
    // "0-0".
    const std::string title = eco.honor_title.empty() ? std::string("Ronin") : eco.honor_title;
    const int64_t wave = world.wave > 0 ? world.wave : 1;
    const int64_t waves = world.waves_per_league > 0 ? world.waves_per_league : 8;
    const int64_t best_league = world.best_league_no > 0 ? world.best_league_no : 1;
    const int64_t best_wave = world.best_wave_no > 0 ? world.best_wave_no : 1;
    const std::vector<std::pair<const char*, std::string>> chips = {
        {"Player", player_name()},
        {"Honour", rank_sign(title) + " " + qv::ui::tr(title).toStdString()},
        {"League", world.kanji + " " + qv::ui::tr(world.league_name).toStdString()},
        {"Wave", std::to_string(wave) + "/" + std::to_string(waves)},
        {"Record", std::to_string(best_league) + "-" + std::to_string(best_wave)},
        {"Gold", "● " + Texts::compact(eco.gold)},
        {"Battle", "D: " + grouped(world.deaths) + " · K: " + grouped(eco.kills_total)},
        {"Playtime", playtime_text(eco.playtime)},
    };
    auto* row = new QWidget;
    row->setObjectName("HomeChips");
    auto* flow = new FlowLayout(row, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& [caption, value] : chips) {
        auto* chip = new QFrame;
        // The object name uses the English caption, not its translation, so it is the same in
        // every language.
        chip->setObjectName(QStringLiteral("HomeChip_") + caption);
        chip->setMinimumWidth(118);
        // The selector names this one chip. QLabel derives from QFrame, so a bare "QFrame" rule
        // would also draw the background and border around the caption and value labels inside.
        chip->setStyleSheet("QFrame#" + chip->objectName() +
                            " { background: #221c16; border: 1px solid #5a4a32; border-radius: 6px; }");
        auto* col = new QVBoxLayout(chip);
        col->setContentsMargins(10, 6, 10, 6);
        col->setSpacing(2);
        col->addWidget(text(qv::ui::tr(caption).toUpper(), C_DIM, 14));
        QLabel* v = text(qs(value), C_TEXT, 16);
        v->setObjectName("HomeChipValue");
        col->addWidget(v);
        flow->addWidget(chip);
    }
    return row;
}

QWidget* HomeWindow::_party() {
    const std::vector<sim::PartySnapshot> party = sim_.party();
    const sim::EconomySnapshot eco = sim_.economy();
    auto* row = new QWidget;
    row->setObjectName("HomeParty");
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    for (int slot = 0; slot < PARTY_SLOTS; ++slot) {
        // Heroes are matched by their slot value, not by their position in the vector, so a gap in
        // the party shows as an empty card in the right place. The pointer passed on refers into
        // the local vector and is good only for the duration of the call.
        const auto it = std::find_if(party.begin(), party.end(), [&](const auto& p) { return p.slot == slot; });
        h->addWidget(_hero_card(slot, it != party.end() ? &*it : nullptr, eco), 1);
    }
    return row;
}

QWidget* HomeWindow::_hero_card(int slot, const sim::PartySnapshot* hero, const sim::EconomySnapshot& eco) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("HomeCard_%1").arg(slot));
    card->setMinimumHeight(200);
    card->setStyleSheet("QFrame#" + card->objectName() +
                        " { background: #1d1813; border: 1px solid #4a3c2a; border-radius: 8px; }");
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(6);
    // An empty slot returns early and registers neither a portrait nor a revive button, so
    // _portraits may hold fewer entries than there are cards.
    if (hero == nullptr) {
        QLabel* empty = text(qv::ui::tr("Empty slot"), C_DIM, 14);
        empty->setObjectName("HomeEmptySlot");
        empty->setAlignment(Qt::AlignCenter);
        col->addStretch(1);
        col->addWidget(empty);
        col->addStretch(1);
        return card;
    }
    auto* portrait = new QLabel;
    portrait->setObjectName("HomePortrait");
    portrait->setFixedHeight(PORTRAIT_PX);
    portrait->setAlignment(Qt::AlignCenter);
    // The frames cut and scaled to the card once per hero for the window's
    // life (the packaged strips do not change); the timer only swaps them.
    Portrait p{portrait, {}};
    if (!hero->hero_id.empty()) {
        auto cached = _portrait_frames.find(hero->hero_id);
        // A strip that yields no frames is cached as an empty list too, so it is not asked for
        // again on later rebuilds; the portrait then stays blank.
        if (cached == _portrait_frames.end()) {
            std::vector<QImage> scaled;
            for (const QImage& f : SpriteStrip::frames(hero->hero_id, "idle"))
                scaled.push_back(f.scaled(PORTRAIT_PX, PORTRAIT_PX, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            cached = _portrait_frames.emplace(hero->hero_id, std::move(scaled)).first;
        }
        // Copies the list, but QImage shares its pixels implicitly, so the cards and the cache do
        // not hold the picture data twice.
        p.frames = cached->second;
    }
    // Shows the first frame at once, so the card is not blank until the next tick. This has to
    // precede the push below, which moves the frames out of p.
    if (!p.frames.empty()) portrait->setPixmap(QPixmap::fromImage(p.frames.front()));
    _portraits.push_back(std::move(p));
    col->addWidget(portrait);

    QLabel* name = text(Texts::qtr_fill("%s  ·  %s %d", {hero->name, qv::ui::tr("Level").toStdString(), hero->level}),
                        C_TEXT, 14, true);
    name->setObjectName("HomeHeroName");
    col->addWidget(name);
    const int64_t lives_max = hero->lives_max > 0 ? hero->lives_max : 5;
    QLabel* state = hero->is_out ? text(qv::ui::tr("out"), C_WARN, 14)
                                 : text(Texts::qtr_fill("Lives %d/%d", {hero->lives, lives_max}), C_CALM, 14);
    state->setObjectName("HomeHeroState");
    col->addWidget(state);
    if (hero->is_out) {
        // The same next price goes on every fallen hero's button, since it belongs to the whole
        // economy and not to one fighter. It is the figure of this rebuild, and the button keeps
        // showing it until the next one.
        const int64_t price = eco.next_revive_cost;
        const std::string shown = Texts::compact(price);
        auto* revive = new QPushButton(Texts::qtr_fill("Revive · %s gold", {shown}));
        revive->setObjectName(QStringLiteral("HomeRevive_%1").arg(slot));
        revive->setFont(MenuStyle::font(14));
        // Gold equal to the price is enough. The button is disabled otherwise, and its tooltip
        // then names the amount needed.
        const bool afford = eco.gold >= price;
        revive->setEnabled(afford);
        revive->setToolTip(afford ? qv::ui::tr("Revive this fighter through the existing recovery path")
                                  : Texts::qtr_fill("Needs %s gold", {shown}));
        ReviveRule::carry_price(revive, price);
        const int64_t party_slot = hero->slot >= 0 ? hero->slot : slot;
        // The handler holds the button through a QPointer, which turns null if the button is
        // destroyed, so _revive() is never handed a dangling address.
        QPointer<QPushButton> guard(revive);
        connect(revive, &QPushButton::clicked, this, [this, party_slot, guard] { _revive(party_slot, guard); });
        _revive_buttons.push_back(revive);
        col->addWidget(revive);
    }
    col->addStretch(1);
    return card;
}

void HomeWindow::_revive(int64_t slot, QPushButton* button) {
    // Either way the body is rebuilt after the press has returned: the
    // button that sent it is part of the body.
    ReviveRule::press(sim_, slot, button);
    QPointer<HomeWindow> self(this);
    // A zero delay runs the refresh from the event loop, once the click handler has unwound.
    // Passing this as context cancels the call if the window is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self) self->refresh();
    });
}

// States the price rules as one wrapped label. The figures come from the snapshot passed in by
// refresh(), the same one the next steps use; a life count of 0 or less is shown as 5.
QWidget* HomeWindow::_revive_text(const sim::EconomySnapshot& eco) {
    const auto [steps, highest] = ladder_texts(eco.revive_cost_ladder);
    const int64_t lives = eco.hero_lives > 0 ? eco.hero_lives : 5;
    const QStringList lines = {
        Texts::qtr_fill("Next revive: %s gold · revives so far: %d",
                        {Texts::compact(eco.next_revive_cost), eco.revive_uses}),
        Texts::qtr_fill("Every revive raises the price: %s. It never goes higher than %s gold.", {steps, highest}),
        qv::ui::tr("The price follows your best league: higher leagues cost more, but they also pay more."),
        qv::ui::tr("Auto-revives you buy count as revives too."),
        qv::ui::tr("If everyone is out, one fighter comes back for free."),
        Texts::qtr_fill("A fighter is out after losing all %d lives. Revive brings him back with full health and lives.",
                        {lives}),
    };
    QLabel* l = text(lines.join('\n'), C_TEXT, 14, true);
    l->setObjectName("HomeReviveText");
    return l;
}

QWidget* HomeWindow::_next_steps(const sim::EconomySnapshot& eco) {
    // Gold comes from the snapshot passed in, while points, dojo, roster, loot and the boss flag
    // are read here, at build time. A hint therefore does not vanish by itself when its action has
    // been done; it goes with the next rebuild.
    const std::vector<Hint> hints =
        next_steps(MenuStyle::free_points(), sim_.dojo(), sim_.roster(), eco.gold, sim_.unseen_loot(), sim_.world().is_boss);
    auto* box = new QWidget;
    box->setObjectName("HomeNextSteps");
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    for (const Hint& h : hints) {
        auto* b = new QPushButton(QStringLiteral("›  ") + qv::ui::tr(h.text));
        b->setObjectName("HomeHint");
        b->setProperty("target", qs(h.target));
        b->setFont(MenuStyle::font(14));
        b->setStyleSheet("text-align: left; padding-left: 12px;");
        b->setMinimumHeight(38);
        b->setToolTip(target_tooltip(h.target));
        // Copied into the handler because h refers into the local hints vector, which is gone long
        // before a click.
        const std::string target = h.target;
        connect(b, &QPushButton::clicked, this, [this, target] { open_target(target); });
        _hint_buttons.push_back(b);
        col->addWidget(b);
    }
    return box;
}

QWidget* HomeWindow::_quick_access() {
    static const std::pair<const char*, const char*> JUMPS[] = {
        {"Map", "map"}, {"Dojo", "dojo"}, {"Music box", "music"}, {"Leaderboard", "leaderboard"}};
    auto* row = new QWidget;
    row->setObjectName("HomeQuick");
    auto* flow = new FlowLayout(row, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The label is translated for display, while the key stays as written: it names the button
    // object and must match an entry of the table in open_target(), or the click opens nothing.
    for (const auto& [label, key] : JUMPS) {
        auto* b = new QPushButton(qv::ui::tr(label));
        b->setObjectName(QStringLiteral("HomeQuick_") + key);
        b->setFont(MenuStyle::font(14));
        b->setMinimumSize(145, 42);
        const std::string target = key;
        connect(b, &QPushButton::clicked, this, [this, target] { open_target(target); });
        flow->addWidget(b);
    }
    return row;
}

// Without an update client both texts are empty: the version label stays blank and the notice is
// hidden. The status is read once per rebuild, so a later change shows only after the next one.
QWidget* HomeWindow::_footer() {
    auto* row = new QWidget;
    row->setObjectName("HomeFooter");
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 8, 0, 0);
    QLabel* version = text(update_ ? qs(online::UpdateClient::anzeige(update_->current_version())) : QString(), C_DIM, 14);
    version->setObjectName("HomeVersion");
    h->addWidget(version);
    h->addStretch(1);
    const QString status = update_ ? update_->status_label() : QString();
    QLabel* notice = text(status.isEmpty() ? QString() : qv::ui::tr(status.toStdString()), C_GOLD, 14);
    notice->setObjectName("HomeUpdateStatus");
    notice->setVisible(!status.isEmpty());
    h->addWidget(notice);
    return row;
}

// ---- jumps and portraits

QWidget* HomeWindow::open_target(const std::string& key) {
    using Jump = std::function<QWidget*(HomeWindow*)>;
    // Opens the destination's window, then selects one of its sections.
    const auto open_on = [](const char* destination, const char* section) {
        return [destination, section](HomeWindow* home) -> QWidget* {
            QWidget* w = WindowOpeners::oeffnen(destination, home);
            // A window without a WindowDestination is still returned, just with no section
            // selected.
            if (WindowDestination* d = WindowDestination::of(w)) d->_select(QString::fromUtf8(section));
            return w;
        };
    };
    const auto plain = [](const char* destination) {
        return [destination](HomeWindow* home) -> QWidget* { return WindowOpeners::oeffnen(destination, home); };
    };
    // The table is static and outlives any single window, so its entries take the window as an
    // argument instead of capturing this. The captured destination and section pointers are string
    // literals, which live as long as the program.
    static const std::map<std::string, Jump, std::less<>> TABLE = {
        {"music",
         [](HomeWindow* home) -> QWidget* {
             // A toggle registered in the window context takes precedence; the music window is
             // opened directly only when none is set.
             if (const auto& toggle = WindowContext::get().toggle_music_box) toggle(home);
             else W2MusicWindow::open(home);
             return nullptr;
         }},
        {"leaderboard", open_on("market", "Leaderboard")},
        {"progression", open_on("progression", "Runes")},
        {"skills", plain("skills")},
        {"dojo", plain("dojo")},
        {"roster", plain("roster")},
        {"inventory", plain("inventory")},
        {"map", plain("map")},
    };
    const auto it = TABLE.find(key);
    return it != TABLE.end() ? it->second(this) : nullptr;
}

void HomeWindow::_advance_portraits() {
    // Counts ticks for the whole window and not per portrait, so after a rebuild the animation
    // goes on from the running count, not from the first frame.
    ++_frame;
    for (const Portrait& p : _portraits) {
        // Skips labels that have been destroyed and portraits with fewer than two frames. The
        // latter also keeps the modulo below from dividing by zero.
        if (!p.label || p.frames.size() < 2) continue;
        // Strips of different lengths each wrap on their own: at tick 9 a strip of 4 frames shows
        // index 1 and one of 6 frames shows index 3.
        p.label->setPixmap(QPixmap::fromImage(p.frames[size_t(_frame % int64_t(p.frames.size()))]));
    }
}

}  // namespace qv::ui
