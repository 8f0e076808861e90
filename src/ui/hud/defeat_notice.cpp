/*
 * Opens two small windows that both lead to the skills window. A wipe signal reaches _show_defeat,
 * which replaces the earlier notice and gives the new one its own life timer. The check timer
 * reaches _offer_upgrades, which tests its conditions, then fills _offer_hero and _offer_buttons
 * before wire_offer connects the buttons. Both windows delete themselves on close, so _notice and
 * _offer are weak pointers and are tested before use.
 */
#include "ui/hud/defeat_notice.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/frame/aux_window_layout.h"
#include "ui/frame/box_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/heroes/skills_window.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

// The path ("attack" or "health") an offer button opens.
constexpr const char* PATH_KIND = "upgrade_path";

// The number texts of these windows read in English in every language.
QString english(std::string_view pattern, const TextArgs& args) {
    const auto out = Texts::fill(pattern, args);
    return QString::fromStdString(out ? *out : std::string(pattern));
}

// The window has no parent and frees itself once closed, so its holder keeps a weak pointer and
// deletes it if it is still open at the end.
QWidget* aux_window(const QString& title) {
    auto* w = new QWidget;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(title);
    MenuStyle::apply_to(w);
    return w;
}

}  // namespace

DefeatNotice::DefeatNotice(view::SimPort& sim, QObject* parent) : QObject(parent), sim_(sim) {
    setObjectName("defeat_notice");
    _timer = new QTimer(this);
    _timer->setObjectName("DefeatOfferTimer");
    _timer->setInterval(CHECK_MS);
    wire();
    _timer->start();
}

// The node's own connections: every wipe shows a notice, every check period
// looks for an offer. The two windows wire their buttons as they are built.
void DefeatNotice::wire() {
    connections_.push_back(
        sim_.sim_signals().party_defeated.connect_scoped([this](const sim::WipeReport& r) { _show_defeat(r); }));
    connect(_timer, &QTimer::timeout, this, &DefeatNotice::_offer_upgrades);
}

DefeatNotice::~DefeatNotice() {
    // The wipe connection goes first, since its handler captures this and would build a new
    // notice. The windows have no parent to free them; deleting a null pointer does nothing.
    connections_.clear();
    delete _notice;
    delete _offer;
}

// A notice at 700 and an offer 250 high give 700 - 8 - 250 = 442. With the notice at 200 the
// result is -58, and a floor of 30 wins.
int DefeatNotice::offer_top(int notice_top, int offer_height, int floor_y) {
    return std::max(notice_top - OFFER_GAP - offer_height, floor_y);
}

QString DefeatNotice::offer_caption(const std::string& name, double gain_percent, int64_t cost) {
    // Cuts toward zero, so 12.9 shows as 12. NaN and infinity become 0, because converting them to
    // an integer is undefined.
    const double cut = std::isfinite(gain_percent) ? std::trunc(gain_percent) : 0.0;
    return english("%s +%d%% · %d gold → View upgrades", {name, int64_t(cut), cost});
}

void DefeatNotice::_show_defeat(const sim::WipeReport& r) {
    if (_notice) {
        // close() only schedules the deletion; the delete removes the old notice at once, and its
        // life timer, a child, goes with it.
        _notice->close();
        delete _notice;
    }
    const QString heading = english("Defeated — back to Wave %d · Deaths: %d", {r.wave, r.deaths});
    QWidget* w = aux_window(heading);
    w->setObjectName("DefeatNotice");
    w->resize(500, 240);
    w->setMinimumSize(360, 220);
    auto* outer = new QVBoxLayout(w);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new BoxPanel(MenuStyle::box(QColor("#111216"), QColor("#8b6a3f")).with_content(QMargins(16, 14, 16, 14)));
    outer->addWidget(panel);
    auto* col = new QVBoxLayout(panel);
    col->setSpacing(12);
    auto* text = new QLabel(heading + "\n" +
                            english("Wave %d deaths: %d · Lost: %d gold, %d loot",
                                    {r.from_wave, r.wave_deaths, r.lost_gold, r.lost_loot}) +
                            "\n" + qv::ui::tr("Gear, XP and upgrades kept.") + "\n" +
                            qv::ui::tr("Upgrade your fighters to push further"));
    text->setObjectName("DefeatNoticeText");
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    col->addWidget(text);
    auto* button = new QPushButton(qv::ui::tr("Fighter upgrades"));
    button->setObjectName("DefeatNoticeUpgrades");
    button->setMinimumHeight(40);
    col->addWidget(button);
    col->addStretch(1);
    _notice = w;
    AuxWindowLayout::popup_cascaded(w, QSize(500, 240), 1);
    AuxWindowLayout::unten_rechts(w);
    if (!w->isVisible()) w->show();
    // The timer belongs to this notice: a newer notice outlives it.
    auto* life = new QTimer(w);
    life->setObjectName("DefeatNoticeLife");
    life->setSingleShot(true);
    wire_notice(button, life);
    life->start(notice_ms);
}

// The notice's button and its life timer; both are children of the notice,
// so their connections end with it.
void DefeatNotice::wire_notice(QPushButton* upgrades, QTimer* life) {
    connect(upgrades, &QPushButton::clicked, this, &DefeatNotice::_notice_upgrades_pressed);
    connect(life, &QTimer::timeout, this, &DefeatNotice::_notice_expired);
}

void DefeatNotice::_notice_upgrades_pressed() {
    SkillsWindow::oeffnen(AuxWindowLayout::main_window());
    // The pressed button belongs to this notice and outlives its own click handler because close()
    // defers the deletion.
    if (_notice) _notice->close();
}

void DefeatNotice::_notice_expired() {
    if (_notice) _notice->close();
}

// A wave counts as offered only after every condition holds: wave 3 with 40 gold stays open, and a
// later check that finds 60 gold still makes the offer.
void DefeatNotice::_offer_upgrades() {
    if (_offer) return;
    const std::vector<sim::PartySnapshot> party = sim_.party();
    if (party.empty()) return;
    const sim::WorldSnapshot world = sim_.world();
    if (world.league_index != 0 || world.wave < OFFER_FROM_WAVE) return;
    const std::string wave = std::to_string(world.wave);
    if (_offered.count(wave)) return;
    if (sim_.economy().gold < OFFER_GOLD) return;

    // Marked before the window is built, so an offer closed unused does not return at the next
    // check or after falling back to this wave.
    _offered.insert(wave);
    const sim::PartySnapshot hero = party.front();
    QWidget* w = aux_window(qv::ui::tr("Choose your next improvement"));
    w->setObjectName("UpgradeOffer");
    w->setMinimumSize(390, 230);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(12);
    auto* text = new QLabel(english("%s · Permanent upgrades", {hero.name}) + "\n" +
                            qv::ui::tr("Choose a path below to preview its gold cost.") + "\n" +
                            qv::ui::tr("Upgrades survive defeat. Ignoring them makes later waves harder."));
    text->setObjectName("UpgradeOfferText");
    text->setWordWrap(true);
    // The hero's name is shown literally; Qt's automatic detection could read markup in it as rich
    // text.
    text->setTextFormat(Qt::PlainText);
    col->addWidget(text);
    // The last offer's buttons went with its window, so their raw pointers are dropped before the
    // list is refilled.
    _offer_buttons.clear();
    _offer_hero = hero.hero_id;
    for (const char* kind : {"attack", "health"}) {
        const auto offer = sim_.fighter_upgrade_offer(hero.hero_id, kind);
        // A path without an offer gets no button; an unavailable one gets a disabled button that
        // still shows gain and cost.
        if (!offer) continue;
        auto* b = new QPushButton(offer_caption(offer->name, offer->gain_percent, offer->cost));
        b->setObjectName(QString("UpgradeOffer_") + kind);
        b->setProperty(PATH_KIND, kind);
        b->setMinimumHeight(44);
        b->setEnabled(offer->available);
        col->addWidget(b);
        _offer_buttons.push_back(b);
    }
    col->addStretch(1);
    _offer = w;
    wire_offer();
    AuxWindowLayout::popup_cascaded(w, QSize(470, 250), 2);
    AuxWindowLayout::unten_rechts(w);
    if (!w->isVisible()) w->show();
    // Both windows are placed at the bottom right, so the offer would cover the notice. It moves
    // after show() because frameGeometry() includes a frame that a hidden window may not have yet.
    if (_notice && _notice->isVisible()) {
        // Above the notice, but on the main window's screen: never above its
        // work area's top (a monitor above the primary one, a top panel).
        QWidget* main = AuxWindowLayout::main_window();
        const bool mobile = main && AuxWindowLayout::mobil(w);
        const int floor_y = mobile ? 0 : AuxWindowLayout::work_area().top();
        const QRect notice = _notice->frameGeometry();
        const int notice_top = mobile ? _notice->y() : notice.top();
        w->move(w->x(), offer_top(notice_top, w->frameGeometry().height(), floor_y));
    }
}

// The offer's path buttons, by the path each one carries.
void DefeatNotice::wire_offer() {
    // Any kind but "attack" goes to the health slot, so a third kind in the offer loop needs its
    // own branch here.
    for (QPushButton* b : _offer_buttons) {
        if (b->property(PATH_KIND).toString() == "attack")
            connect(b, &QPushButton::clicked, this, &DefeatNotice::_attack_path_pressed);
        else
            connect(b, &QPushButton::clicked, this, &DefeatNotice::_health_path_pressed);
    }
}

void DefeatNotice::_attack_path_pressed() { open_path(_offer_hero, "attack"); }

void DefeatNotice::_health_path_pressed() { open_path(_offer_hero, "health"); }

void DefeatNotice::open_path(const std::string& hero_id, const std::string& kind) {
    SkillsWindow* skills = SkillsWindow::oeffnen(AuxWindowLayout::main_window());
    if (skills && skills->preview_hero(hero_id)) {
        // Asked again at the press, since the rank may have changed while the offer stood open.
        const auto offer = sim_.fighter_upgrade_offer(hero_id, kind);
        QPointer<SkillsWindow> target(skills);
        const int64_t rank = offer ? offer->rank : 0;
        // After the window's own reveal of the fighter, which takes the focus
        // to his selector one frame later.
        const auto focus = [target, hero_id, kind, rank] {
            if (!target) return;
            const auto row = target->rows().find(hero_id);
            if (row == target->rows().end()) return;
            const auto path = row->second.gold_paths.find(kind);
            if (path == row->second.gold_paths.end() || path->second.buttons.empty()) return;
            const auto& buttons = path->second.buttons;
            // The rank picks the button, clamped to the list: of 5 buttons, rank 3 gives index 3,
            // rank 5 gives 4, a negative rank gives 0. An empty list has returned above, or size()
            // - 1 would wrap round.
            const size_t i = std::min(size_t(std::max<int64_t>(rank, 0)), buttons.size() - 1);
            buttons[i]->setFocus(Qt::OtherFocusReason);
        };
        // The second timer is queued only when the first fires, so the focus comes behind work
        // queued before then. With the window as context, neither fires once it is gone.
        QTimer::singleShot(0, skills, [target, focus] {
            if (target) QTimer::singleShot(0, target, focus);
        });
    }
    if (_offer) _offer->close();
}

}  // namespace qv::ui
