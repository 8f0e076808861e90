/*
 * Shows the mastery nodes, the summed bonuses and one chosen fighter, all read afresh from the
 * game through sim_. The constructor builds the widgets and one row per node; refresh then fills
 * them, on a timer and after each action of the user. _hero_id is the shared state: the picker,
 * the arrow keys and show_fighter set it, and refresh checks it against the fighter list when that
 * list changes before the portrait and figures use it. The portrait has its own timer, which runs
 * only while there is something to animate and the view is visible.
 */
#include "ui/heroes/mastery_reference_view.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTimer>

#include <cmath>

#include "nlohmann/json.hpp"
#include "ui/frame/box_panel.h"
#include "ui/heroes/hero_windows.h"
#include "ui/frame/menu_style.h"
#include "ui/heroes/skills_window.h"
#include "ui/items/sprite_strip.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "view/assets.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

// The label has no parent yet; the layout it is added to hands it to the right widget.
QLabel* text_label(const char* name, bool wrap = true) {
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setWordWrap(wrap);
    l->setTextFormat(Qt::PlainText);
    MenuStyle::set_text_colour(l, QColor("#d8cfc0"));
    return l;
}

}  // namespace

// An underscore or space ends a word and is dropped, while a capital ends the word before it and
// begins the next. Runs of separators give no empty words, because flush skips them, and that
// keeps the w[0] access below valid. Each capital counts on its own: "HP" becomes "H P".
QString MasteryReferenceView::node_words(const std::string& id) {
    std::vector<std::string> words;
    std::string word;
    const auto flush = [&] {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (char c : id) {
        if (c == '_' || c == ' ') {
            flush();
        } else if (std::isupper(static_cast<unsigned char>(c)) && !word.empty()) {
            flush();
            word.push_back(c);
        } else {
            word.push_back(c);
        }
    }
    flush();
    QStringList out;
    for (std::string& w : words) {
        // The character functions need a value in the unsigned char range; a plain negative char
        // would be undefined behaviour.
        for (char& c : w) c = char(std::tolower(static_cast<unsigned char>(c)));
        w[0] = char(std::toupper(static_cast<unsigned char>(w[0])));
        out << QString::fromStdString(w);
    }
    return out.join(' ');
}

// 0.025 gives "2.5" and 0.05 gives "5". The caller's text supplies the percent sign.
QString MasteryReferenceView::percent(double fraction) {
    const double rounded = std::round(fraction * 1000.0) / 10.0;
    QString t = QString::number(rounded, 'f', 1);
    if (t.endsWith(".0")) t.chop(2);
    // A tiny negative such as -0.0001 rounds to negative zero, which must not appear with a sign.
    if (t == "-0") t = "0";
    return t;
}

QString MasteryReferenceView::effect_word(const std::string& effect) {
    if (effect == "damage_mult") return qv::ui::tr("damage");
    if (effect == "hp_mult") return qv::ui::tr("health");
    if (effect == "crit_add") return qv::ui::tr("crit chance");
    return QString::fromStdString(effect);
}

// Keeps a reference to the game port, which therefore has to outlive the view. Widgets and timers
// must all exist before the closing refresh, since that call already reaches the labels, the
// picker and the portrait timer.
MasteryReferenceView::MasteryReferenceView(view::SimPort& sim, QWidget* parent) : QWidget(parent), sim_(sim) {
    setObjectName("MasteryView");
    _regions = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _regions->setContentsMargins(0, 0, 0, 0);
    _regions->setSpacing(16);
    // The width comes from the window: the regions stack below 620 px instead
    // of widening it.
    _regions->setSizeConstraint(QLayout::SetNoConstraint);
    // Makes a titled panel and returns its column for the caller to fill. All panels get the same
    // stretch, so they share the space evenly; `above` goes over the title, which is how the back
    // button gets its place.
    const auto region = [this](const char* name, const char* title, QWidget* above = nullptr) {
        auto* panel = new BoxPanel(MenuStyle::thin_frame());
        panel->setObjectName(name);
        auto* col = new QVBoxLayout(panel);
        col->setSpacing(12);
        if (above) col->addWidget(above);
        auto* t = new QLabel(qv::ui::tr(title));
        MenuStyle::set_text_colour(t, QColor("#e5cfac"));
        col->addWidget(t);
        _regions->addWidget(panel, 1);
        return col;
    };
    // 1. MASTERY PATH
    _back = new QPushButton(qv::ui::tr("Back"));
    _back->setObjectName("MasteryBack");
    _back->setFixedHeight(40);
    connect(_back, &QPushButton::clicked, this, [this] {
        // Closes the window around the view. If the view is itself the top-level widget, window()
        // returns the view and nothing is closed.
        if (QWidget* w = window(); w && w != this) w->close();
    });
    QVBoxLayout* path = region("MasteryPathRegion", "MASTERY PATH", _back);
    _points = text_label("MasteryPoints");
    path->addWidget(_points);
    auto* nodes = new BoxPanel(MenuStyle::box(QColor("#151318"), QColor("#78613c")).with_content(QMargins(10, 10, 10, 10)));
    nodes->setObjectName("MasteryNodes");
    auto* nl = new QVBoxLayout(nodes);
    nl->setSpacing(10);
    // Rows are made from the tree as it is now. A node that turns up later gets no row, though
    // _refresh_mastery still lists its bonus in the summary.
    const sim::MasteryTree tree = sim_.mastery();
    for (const auto& node : tree.nodes) {
        // Copied because the click handler outlives this local tree.
        const std::string id = node.first;
        auto* row = new QWidget;
        row->setObjectName(QString::fromStdString("MasteryNode_" + id));
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(12);
        NodeRow r;
        r.text = text_label("MasteryNodeText");
        rl->addWidget(r.text, 1);
        r.raise = new QPushButton(qv::ui::tr("Raise (1 point)"));
        r.raise->setObjectName(QString::fromStdString("MasteryRaise_" + id));
        r.raise->setFixedHeight(40);
        connect(r.raise, &QPushButton::clicked, this, [this, id] {
            // The refresh follows whatever the game made of the request, so ranks, free points and
            // the other rows' buttons are right at once instead of at the next timer tick.
            sim_.raise_mastery(id);
            refresh();
        });
        rl->addWidget(r.raise, 0, Qt::AlignVCenter);
        nl->addWidget(row);
        _rows[id] = r;
    }
    path->addWidget(nodes);
    _requirements = text_label("MasteryRankRequirements");
    path->addWidget(_requirements);
    path->addStretch(1);
    // 2. PASSIVE BONUSES
    QVBoxLayout* perks = region("MasteryPerkRegion", "PASSIVE BONUSES");
    _perks = text_label("MasteryPerkDetails");
    perks->addWidget(_perks);
    perks->addStretch(1);
    // 3. CURRENT FIGHTER
    QVBoxLayout* fighter = region("MasteryFighterRegion", "CURRENT FIGHTER");
    _hero = new QComboBox;
    _hero->setObjectName("MasteryFighter");
    _hero->installEventFilter(this);
    // `activated` fires for a choice by the user, not for setCurrentIndex. Refilling the picker
    // inside refresh therefore cannot call refresh again, and step_fighter has to do both of these
    // steps itself.
    connect(_hero, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        _hero_id = _hero->itemData(index).toString().toStdString();
        refresh();
    });
    fighter->addWidget(_hero);
    auto* prow = new QHBoxLayout;
    prow->setSpacing(12);
    _portrait_frame = new BoxPanel(MenuStyle::box(QColor("#18151b"), QColor("#78613c")));
    _portrait_frame->setObjectName("MasteryPortraitFrame");
    _portrait_frame->setFixedSize(140, 170);
    auto* stack = new QStackedLayout(_portrait_frame);
    // StackAll keeps all layers visible at once, but the current widget, here the first one added,
    // lies on top. The raise calls below undo that for the scenery.
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* scenery = new QLabel;
    scenery->setObjectName("MasteryPortraitScenery");
    scenery->setScaledContents(true);
    scenery->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With an ignored size policy the picture's own size has no say in the layout; the fixed frame
    // decides.
    scenery->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (const QImage cut = SkillsWindow::sheet_region(SkillsWindow::BACKDROP); !cut.isNull())
        scenery->setPixmap(QPixmap::fromImage(cut));
    auto* fade = new QGraphicsOpacityEffect(scenery);
    fade->setOpacity(0.65);
    scenery->setGraphicsEffect(fade);
    _portrait = new QLabel;
    _portrait->setObjectName("MasteryPortrait");
    _portrait->setAlignment(Qt::AlignCenter);
    _portrait->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    _portrait_missing = new QLabel(qv::ui::tr("Portrait\nunavailable"));
    _portrait_missing->setObjectName("MasteryPortraitMissing");
    _portrait_missing->setAlignment(Qt::AlignCenter);
    stack->addWidget(scenery);
    stack->addWidget(_portrait);
    stack->addWidget(_portrait_missing);
    // Scenery at the back, the portrait and its fallback text over it.
    _portrait->raise();
    _portrait_missing->raise();
    prow->addWidget(_portrait_frame);
    _stats = text_label("ActualFighterProgress");
    prow->addWidget(_stats, 1, Qt::AlignVCenter);
    fighter->addLayout(prow);
    _equipment = text_label("MasteryEquipment");
    fighter->addWidget(_equipment);
    auto* note = text_label("MasteryTrainingNote");
    note->setText(qv::ui::tr("Earned training is separate from passive mastery."));
    fighter->addWidget(note);
    _open_training = new QPushButton(qv::ui::tr("Open fighter training"));
    _open_training->setObjectName("MasteryOpenTraining");
    _open_training->setFixedHeight(44);
    connect(_open_training, &QPushButton::clicked, this, [this] { open_training(); });
    fighter->addWidget(_open_training);
    _open_inventory = new QPushButton(qv::ui::tr("Open fighter inventory"));
    _open_inventory->setObjectName("MasteryOpenInventory");
    _open_inventory->setFixedHeight(44);
    connect(_open_inventory, &QPushButton::clicked, this, [this] { open_inventory(); });
    fighter->addWidget(_open_inventory);
    fighter->addStretch(1);

    _timer = new QTimer(this);
    _timer->setInterval(REFRESH_MS);
    connect(_timer, &QTimer::timeout, this, [this] {
        // The timer keeps ticking while the view is hidden, but then asks the game for nothing.
        if (isVisible()) refresh();
    });
    _timer->start();
    _portrait_timer = new QTimer(this);
    _portrait_timer->setInterval(FRAME_MS);
    connect(_portrait_timer, &QTimer::timeout, this, [this] { _advance_portrait(); });
    refresh();
}

void MasteryReferenceView::_refresh_mastery() {
    const sim::MasteryTree m = sim_.mastery();
    // At least 1, because the value divides below; a zero from the game would otherwise be a
    // division by zero.
    const int64_t per = std::max<int64_t>(1, m.levels_per_point);
    const int64_t free = m.points_free;
    // With 5 level-ups per point and 12 made, 5 - 12 % 5 leaves 3 to go. Right after a point, at
    // 10, the text says 5 and not 0.
    _points->setText(Texts::qtr_fill("Mastery points: %d free · %d earned · next point in %d level-ups",
                                     {free, m.points_earned, per - (m.level_ups % per)}));
    _requirements->setText(Texts::qtr_fill("RANK REQUIREMENTS\n1 point per rank · 1 point per %d fighter level-ups", {per}));
    QStringList items;
    for (const auto& [id, n] : m.nodes) {
        const int64_t rank = n.rank, max = n.max;
        const double per_rank = n.per_rank;
        const QString word = effect_word(n.effect);
        // The summary line below stays outside this check, so it covers nodes without a row as
        // well.
        if (auto r = _rows.find(id); r != _rows.end()) {
            r->second.text->setText(Texts::qtr_fill("%s · Rank %d/%d\n+%s%% %s per rank",
                                                    {node_words(id).toStdString(), rank, max,
                                                     percent(per_rank).toStdString(), word.toStdString()}));
            const bool maxed = rank >= max;
            r->second.raise->setEnabled(!maxed && free >= 1);
            // A full rank is named before a lack of points, since more points would not help
            // there.
            r->second.raise->setToolTip(qv::ui::tr(maxed       ? "Rank maxed"
                                                   : free < 1  ? "No free mastery point"
                                                               : "Spend 1 mastery point"));
        }
        // The bonus in total, not per rank: rank 3 at 0.02 each gives "+6%". Nodes at rank 0 are
        // listed too, with "+0%".
        items << Texts::qtr_fill("+%s%% %s", {percent(per_rank * double(rank)).toStdString(), word.toStdString()});
    }
    _perks->setText(Texts::qtr_fill("All fighters: %s", {items.join(" · ").toStdString()}));
}

// The order matters: refilling the picker may replace _hero_id, and the portrait, the links and
// the figures below must all use the settled id.
void MasteryReferenceView::refresh() {
    ++refreshes;
    _refresh_mastery();
    // 2. The picker, refilled only when the fighter list changed.
    const std::vector<sim::PartySnapshot> fighters = sim_.training_fighters();
    // The list is compared as JSON text, which keeps neighbouring fields apart. The slot belongs
    // in it because a negative slot adds "Reserve" to the name, so moving a fighter has to refill
    // the picker.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& f : fighters) list.push_back({f.hero_id, f.name, f.slot});
    const QString choices = QString::fromStdString(list.dump());
    if (choices != _choices) {
        _choices = choices;
        // Clearing and filling move the current entry several times; the blocker keeps these
        // in-between states from listeners.
        const QSignalBlocker block(_hero);
        _hero->clear();
        for (const auto& f : fighters) {
            QString name = qv::ui::tr(f.name);
            if (f.slot < 0) name += " · " + qv::ui::tr("Reserve");
            _hero->addItem(name, QString::fromStdString(f.hero_id));
        }
        // The chosen fighter stays selected if he is still listed; otherwise the first one takes
        // over, or none (-1) when the list is empty. The id is then read back from the picker, so
        // both agree.
        const int at = _hero->findData(QString::fromStdString(_hero_id));
        _hero->setCurrentIndex(at >= 0 ? at : (_hero->count() > 0 ? 0 : -1));
        _hero_id = _hero->count() > 0 ? _hero->currentData().toString().toStdString() : std::string();
    }
    // 3.-4. Portrait
    const auto h = sim_.hero_details(_hero_id);
    const std::string portrait_id = h ? _hero_id : std::string();
    // Frames are loaded only when the fighter changes, not on each tick, and so the animation is
    // not thrown back to its first frame twice a second. An id the game does not know counts as
    // empty and brings up the fallback text.
    if (portrait_id != _portrait_id) {
        _portrait_id = portrait_id;
        _portrait->setToolTip(h ? qv::ui::tr(h->name) : QString());
        load_portrait();
    }
    // 5.-7. Links and figures
    _open_training->setEnabled(h.has_value());
    _open_inventory->setEnabled(h.has_value());
    if (!h) {
        _stats->setText(qv::ui::tr("No fighter available"));
        _equipment->setText(qv::ui::tr("CURRENT EQUIPMENT\nNo fighter selected"));
        return;
    }
    _stats->setText(Texts::qtr_fill("Level: %d\nXP: %d / %d\nEarned training points: %d",
                                    {h->level, h->xp, h->xp_needed, h->cards}));
    // Fetched once for the three kinds. Each kind shows the first piece in loot order that this
    // fighter holds, or "Empty".
    const std::vector<sim::LootView> loot = sim_.loot();
    QStringList lines{qv::ui::tr("CURRENT EQUIPMENT")};
    for (const char* kind : {"blade", "guard", "ki"}) {
        const std::string k = kind;
        QString piece = qv::ui::tr("Empty");
        for (const sim::LootView& l : loot)
            if (l.held == _hero_id && l.art == k) {
                piece = Texts::qtr_fill("%s · +%.0f%%", {l.name, l.bonus * 100.0});
                break;
            }
        lines << qv::ui::tr(k == "ki" ? "Charm" : k == "guard" ? "Guard" : "Blade") + ": " + piece;
    }
    _equipment->setText(lines.join("\n"));
}

// Starts from nothing, so that no frame or index of the previous fighter is left over. If no
// frames come back, the fallback text is shown and the timer is stopped.
void MasteryReferenceView::load_portrait() {
    _portrait->clear();
    _portrait_frames.clear();
    _portrait_index = 0;
    if (!_portrait_id.empty())
        _portrait_frames = SpriteStrip::frames(_portrait_id, "idle", SpriteStrip::Options{12, false});
    if (!_portrait_frames.empty())
        _portrait->setPixmap(QPixmap::fromImage(_portrait_frames.front().scaled(
            _portrait_frame->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    _portrait_missing->setVisible(_portrait_frames.empty());
    _sync_portrait_timer();
}

// Called whenever the frames or the visibility change. A single frame needs no timer. One that is
// already running is left alone, since start() would begin its interval anew.
void MasteryReferenceView::_sync_portrait_timer() {
    if (_portrait_frames.size() >= 2 && isVisible()) {
        if (!_portrait_timer->isActive()) _portrait_timer->start();
    } else {
        _portrait_timer->stop();
    }
}

void MasteryReferenceView::show_fighter(const std::string& hero_id) {
    _hero_id = hero_id;
    // An emptied _choices never equals the JSON text, as even an empty list gives "[]", so the
    // next refresh is bound to refill the picker. Until then hero_id() already returns the new id
    // while the picker still shows the old one; an id missing from the list gives way to the first
    // fighter.
    _choices.clear();
}

QWidget* MasteryReferenceView::picker() const { return _hero; }

void MasteryReferenceView::_advance_portrait() {
    if (!isVisible() || _portrait_frames.size() < 2) return;
    _portrait_index = (_portrait_index + 1) % int(_portrait_frames.size());
    _portrait->setPixmap(QPixmap::fromImage(_portrait_frames[size_t(_portrait_index)].scaled(
        _portrait_frame->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool MasteryReferenceView::step_fighter(int delta) {
    if (!_hero->isEnabled() || _hero->count() < 2) return false;
    const int n = _hero->count();
    // The second addition of n is for stepping back from the start, because % keeps the sign: from
    // 0 by -1 with 3 fighters, (-1 % 3 + 3) % 3 gives 2.
    const int next = ((_hero->currentIndex() + delta) % n + n) % n;
    _hero->setCurrentIndex(next);
    _hero_id = _hero->itemData(next).toString().toStdString();
    refresh();
    return true;
}

bool MasteryReferenceView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _hero && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is consumed only when a step was made; with fewer than two fighters the picker
        // gets it as usual.
        if (key == Qt::Key_Left || key == Qt::Key_Right) return step_fighter(key == Qt::Key_Left ? -1 : 1);
    }
    return QWidget::eventFilter(watched, event);
}

void MasteryReferenceView::relayout() {
    // At a width of 619 the regions stand below each other, from 620 on side by side.
    _regions->setDirection(width() < STACK_BELOW ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    _portrait_frame->setFixedSize(width() >= 1400 ? QSize(205, 225) : QSize(140, 170));
}

void MasteryReferenceView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void MasteryReferenceView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the animation is restarted here; the figures catch up with the next timer tick, at most
    // REFRESH_MS later.
    _sync_portrait_timer();
}

void MasteryReferenceView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _sync_portrait_timer();
}

void MasteryReferenceView::open_training() {
    // Asked again at the click, because the fighter may have gone since the last refresh enabled
    // the button.
    if (!sim_.hero_details(_hero_id)) return;
    if (SkillsWindow* w = SkillsWindow::oeffnen(this)) w->preview_hero(_hero_id);
}

void MasteryReferenceView::open_inventory() {
    // A hero the game no longer knows: the view catches up instead.
    if (!HeroWindows::show_gear_of(sim_, this, _hero_id, "")) refresh();
}

}  // namespace qv::ui
