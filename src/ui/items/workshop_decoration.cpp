// The workshop's Decoration mode: gems set into the sockets of the selected
// piece, from the stock or bought on the spot, and the hero equipment panel
// (a chosen fighter's health and the three pieces worn, each a way into the
// inventory), polled four times a second and rebuilt only when its key changes.
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/frame/box_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/items/inventory_window.h"
#include "ui/items/item_texts.h"
#include "ui/items/reforge_reference_view.h"
#include "ui/items/sprite_strip.h"
#include "ui/items/workshop_window.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

constexpr int POLL_MS = 250;
// Integer division gives 142 ms, about seven portrait frames a second.
constexpr int FRAME_MS = 1000 / 7;
constexpr int PORTRAIT_PX = 84;

// Removes everything from a layout; the widgets go after the current event.
void empty_layout(QLayout* layout) {
    // takeAt(0) moves the rest up, so the loop asks for the first item until none is left. The
    // layout gives up ownership of what it hands out, hence the delete at the end. For a nested
    // layout the item is the layout itself, so it is emptied before it goes. Spacers match neither
    // branch and are simply deleted.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A rebuild can start from a click on one of these very buttons, so the widget has to
            // outlive its own signal handler. hide() keeps it off the screen until the event loop
            // deletes it.
            w->hide();
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            empty_layout(inner);
        }
        delete item;
    }
}

QLabel* line_label(const QString& text, const char* colour = items::TEXT, int px = 14) {
    auto* l = new QLabel(text);
    l->setFont(MenuStyle::font(px));
    l->setStyleSheet(QString("color: #%1;").arg(colour));
    l->setWordWrap(true);
    // Plain text keeps angle brackets or ampersands in a text from being read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The name of the focused control inside `box`, or empty.
QString focused_name(const QWidget* box) {
    const QWidget* f = QApplication::focusWidget();
    return f && box->isAncestorOf(f) ? f->objectName() : QString();
}

void refocus(QWidget* box, const QString& name) {
    if (name.isEmpty()) return;
    if (QWidget* w = box->findChild<QWidget*>(name)) w->setFocus(Qt::OtherFocusReason);
}

QString gem_effect(const sim::GemOffer& gem) {
    // A stat without an entry in GEM_STATS still shows its value, as a bare percentage.
    return Texts::qtr_fill(items::lookup(items::GEM_STATS, gem.stat).value_or("%s%%"),
                           {items::signed_percent(gem.value).toStdString()});
}

}  // namespace

// A toggle whose text wraps inside a narrow column: the text is a
// word-wrapped label on the button (also its accessible name).
QPushButton* Workshop::_wrap_toggle(const QString& text, const QString& name) {
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setAccessibleName(text);
    b->setCheckable(true);
    b->setMinimumHeight(32);
    // Ignored lets the column decide the width, however long the text is; the label then wraps and
    // the layout's minimum height follows it.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    auto* lay = new QVBoxLayout(b);
    lay->setContentsMargins(8, 5, 8, 5);
    auto* label = new QLabel(text);
    label->setFont(MenuStyle::font(13));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    // Without this the label would take the mouse events meant for the button beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    lay->addWidget(label);
    // The label takes the button face's text colour: dark on gold, light on red.
    const auto colour = [b, label] {
        // Disabled is tested first, so a button that is both checked and disabled gets the
        // disabled colour.
        const char* c = !b->isEnabled() ? MenuStyle::TEXT_ON_GOLD_DISABLED
                        : b->isChecked() ? MenuStyle::TEXT_ON_RED
                                         : MenuStyle::TEXT_ON_GOLD;
        label->setStyleSheet(QString("color: %1;").arg(c));
    };
    // The label is the connection's context, so the handler goes when the label does. Only
    // toggled() runs it: code that disables the button later has to recolour the label itself, as
    // _build_socket_box does.
    QObject::connect(b, &QPushButton::toggled, label, colour);
    colour();
    return b;
}

// Builds the empty panel and its two timers; the contents come from _build_hero_panel. Neither
// timer is started here: the animation timer starts once a hero with more than one frame is shown.
void Workshop::build_decoration_widgets() {
    _hero_panel = new BoxPanel(MenuStyle::box(QColor(0x15, 0x16, 0x1a), QColor(0x78, 0x61, 0x3c)));
    _hero_panel->setObjectName("WorkshopHeroPanel");
    auto* col = new QVBoxLayout(_hero_panel);
    col->setContentsMargins(12, 6, 12, 6);
    col->setSpacing(4);
    _hero_poll = new QTimer(this);
    _hero_poll->setInterval(POLL_MS);
    connect(_hero_poll, &QTimer::timeout, this, [this] { _refresh_decoration_hero(); });
    _hero_anim = new QTimer(this);
    _hero_anim->setInterval(FRAME_MS);
    connect(_hero_anim, &QTimer::timeout, this, [this] {
        // Ticks do nothing while there is no visible portrait, and for a hero whose frames are not
        // cached or number fewer than two. That also keeps the modulo below from dividing by zero.
        const auto it = _frames_by_hero.find(_decoration_hero_id);
        if (!_hero_portrait || !_hero_portrait->isVisible() || it == _frames_by_hero.end() || it->second.size() < 2)
            return;
        portrait_frame_ = (portrait_frame_ + 1) % int(it->second.size());
        _hero_portrait->setPixmap(QPixmap::fromImage(it->second[size_t(portrait_frame_)].scaled(
            PORTRAIT_PX, PORTRAIT_PX, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    });
}

// ---- sockets and gems

void Workshop::_update_decoration() {
    // Both modes' widgets belong to one window, so the update leaves at once when another mode is
    // active or the reference view has no sockets box.
    if (_current_mode != "Decoration" || _reference->sockets_box() == nullptr) return;
    const sim::LootView* p = selected();
    const std::string uid = p ? p->uid : std::string();
    const int64_t sockets = p ? p->sockets : 0;
    const int64_t set = p ? int64_t(p->gems.size()) : 0;
    // A different piece, or a cleared deco_seen_, starts the choices afresh. The first free socket
    // is preselected: with 1 gem in 3 sockets that is index 1. With 3 of 3 set it is -1, so
    // replacing a gem takes a deliberate click on its socket.
    if (!deco_seen_ || uid != _deco_uid) {
        deco_seen_ = true;
        _deco_uid = uid;
        _gem_choice.clear();
        _socket_choice = set < sockets ? set : -1;
    }
    const sim::GemCatalog gems = sim_.gem_catalog();
    const std::map<std::string, int64_t> stock = sim_.gem_stock();
    // The key gathers what the socket box displays: the piece, the gem catalogue, the stock, both
    // choices and the language. Anything new shown in the box has to join it, or the box would
    // keep its old content.
    std::string key;
    if (p) {
        sim::StateJson j;
        sim::to_json(j, *p);
        key = j.dump();
    }
    key += "|";
    const auto add = [&key](std::initializer_list<std::string_view> parts) {
        // The separator after each part keeps neighbours apart: "1" then "23" must not give the
        // same key as "12" then "3".
        for (const std::string_view part : parts) key.append(part).push_back('\x1f');
    };
    for (const auto& [id, g] : gems) add({id, g.stat, std::to_string(g.value), std::to_string(g.cost)});
    key += "|";
    for (const auto& [id, n] : stock) add({id, std::to_string(n)});
    add({std::to_string(_socket_choice), _gem_choice, Texts::language()});
    if (key != _socket_key) {
        _socket_key = key;
        _build_socket_box(p, gems, stock);
    }

    // The button starts out disabled, and the checks below replace this state step by step: piece,
    // socket, gem, then price. An early return therefore leaves a disabled button with the hint
    // for the first thing still to do.
    set_action(qv::ui::tr("Insert gem"), false, qv::ui::tr("Select Master or Ancient equipment with a socket."));
    if (p == nullptr || sockets <= 0) return;
    if (_socket_choice < 0 || _socket_choice >= sockets) {
        set_action(qv::ui::tr("Choose a socket"), false, qv::ui::tr("Choose a socket to replace its gem."));
        return;
    }
    // An id that is not in the catalogue, including the empty one after a reset, counts as no
    // choice.
    const auto gem = gems.find(_gem_choice);
    if (gem == gems.end()) {
        set_action(qv::ui::tr("Choose a gem"), false, qv::ui::tr("Choose a gem for the selected socket."));
        return;
    }
    const auto owned_it = stock.find(_gem_choice);
    const int64_t owned = owned_it == stock.end() ? 0 : owned_it->second;
    // Gems fill sockets from the front, so an index below the number of set gems is occupied. With
    // 2 gems set, index 1 means replacing and index 2 inserting.
    const bool filled = _socket_choice < set;
    const QString name = display_name(_gem_choice);
    const QString text = owned > 0 ? (filled ? Texts::qtr_fill("Replace with %s · destroys old gem", {name.toStdString()})
                                             : Texts::qtr_fill("Insert %s", {name.toStdString()}))
                                   : Texts::qtr_fill("Buy & insert · %s gold", {Texts::tausender(gem->second.cost)});
    // Setting the same gem again is refused before gold is looked at. Gold matters only when none
    // is in stock: a gem costing 500 is blocked at 400 gold, but with one owned the price plays no
    // part.
    if (filled && p->gems[size_t(_socket_choice)] == _gem_choice)
        set_action(text, false, qv::ui::tr("This gem is already set in this socket."));
    else if (owned <= 0 && sim_.economy().gold < gem->second.cost)
        set_action(text, false, qv::ui::tr("Not enough gold."));
    else
        set_action(text, true, qv::ui::tr(filled ? "The current gem is destroyed." : "Sets the gem into the free socket."));
}

void Workshop::_build_socket_box(const sim::LootView* p, const sim::GemCatalog& gems,
                                 const std::map<std::string, int64_t>& stock) {
    QWidget* box = _reference->sockets_box();
    const QString had_focus = focused_name(box);
    empty_layout(box->layout());
    // The old buttons are on their way to deletion, so the lists must not keep pointers to them,
    // even when an early return below adds no new ones.
    _socket_buttons.clear();
    _gem_buttons.clear();
    // The cast is unchecked: the sockets box must have a QVBoxLayout.
    auto* col = static_cast<QVBoxLayout*>(box->layout());
    if (p == nullptr) {
        col->addWidget(line_label(qv::ui::tr("Select equipment to see its sockets."), items::DIM));
        return;
    }
    if (p->sockets <= 0) {
        col->addWidget(line_label(qv::ui::tr("This grade has no sockets. Master and Ancient equipment have sockets."),
                                  items::DIM));
        return;
    }
    const int64_t set = int64_t(p->gems.size());
    col->addWidget(line_label(Texts::qtr_fill("Sockets %d/%d", {set, p->sockets})));
    // With 3 sockets and 1 gem, index 0 shows the gem and can be replaced, index 1 is free, and
    // index 2 is disabled because index 1 has to be filled first.
    for (int64_t s = 0; s < p->sockets; ++s) {
        const QString gem = s < set ? display_name(p->gems[size_t(s)]) : qv::ui::tr("Empty");
        QPushButton* b = _wrap_toggle(Texts::qtr_fill("Socket %d · %s", {s + 1, gem.toStdString()}),
                                "WorkshopSocket_" + QString::number(s));
        b->setChecked(s == _socket_choice);
        if (s > set) {
            b->setEnabled(false);
            // setEnabled() does not emit toggled(), so the label's colour handler has not run and
            // the colour is set by hand.
            if (auto* label = b->findChild<QLabel*>())
                label->setStyleSheet(QString("color: %1;").arg(MenuStyle::TEXT_ON_GOLD_DISABLED));
            b->setToolTip(qv::ui::tr("Sockets fill in order."));
        } else {
            b->setToolTip(qv::ui::tr(s < set ? "Replacing destroys the current gem." : "Free socket."));
        }
        connect(b, &QPushButton::clicked, this, [this, s] {
            _socket_choice = s;
            _update_decoration();
        });
        col->addWidget(b);
        _socket_buttons.push_back(b);
    }
    col->addWidget(line_label(qv::ui::tr("GEMS"), "e5cfac", 15));
    for (const auto& [id, gem] : gems) {
        const auto owned = stock.find(id);
        QPushButton* b = _wrap_toggle(Texts::qtr_fill("%s · %s · owned %d · buy %s gold",
                                                {display_name(id).toStdString(), gem_effect(gem).toStdString(),
                                                 owned == stock.end() ? int64_t{0} : owned->second,
                                                 Texts::tausender(gem.cost)}),
                                QString::fromStdString("WorkshopGem_" + id));
        b->setChecked(id == _gem_choice);
        // The id is copied into the handler because the catalogue is a local of
        // _update_decoration, while the button lives on after that call.
        connect(b, &QPushButton::clicked, this, [this, gem_id = id] {
            _gem_choice = gem_id;
            _update_decoration();
        });
        col->addWidget(b);
        _gem_buttons.push_back(b);
    }
    refocus(box, had_focus);
}

void Workshop::_decorate() {
    if (_current_mode != "Decoration" || !_action->isEnabled() || !selection_valid()) return;
    // The piece may have changed since the list was drawn. Then nothing is spent: the list is
    // refreshed and the player has to press again.
    if (stale()) {
        refresh();
        _description->setText(qv::ui::tr("Equipment changed. Review the sockets again."));
        return;
    }
    const sim::LootView piece = _items[size_t(_selected_index)];
    // There is no separate purchase step: the same call serves a gem from stock and one still to
    // be bought. The uid goes along with the index, so the piece is named by more than its
    // position.
    const bool ok = sim_.insert_gem(piece.index, piece.uid, _socket_choice, _gem_choice);
    // The next update chooses the next free socket and no gem.
    if (ok) deco_seen_ = false;
    // After a failure deco_seen_ stays set, so the socket and gem choices survive for the same
    // piece.
    refresh();
    _description->setText(qv::ui::tr(ok ? "Gem set." : "Gem not set. Equipment or gold changed."));
}

// ---- the hero equipment panel

const std::vector<QImage>& Workshop::_decoration_frames(const std::string& hero_id) {
    // Frames are loaded once per hero. An empty result is cached too, so a hero without an idle
    // strip is not looked up again at each rebuild.
    auto it = _frames_by_hero.find(hero_id);
    if (it == _frames_by_hero.end())
        it = _frames_by_hero.emplace(hero_id, hero_id.empty() ? std::vector<QImage>{}
                                                             : SpriteStrip::frames(hero_id, "idle")).first;
    return it->second;
}

void Workshop::_refresh_decoration_hero() {
    if (_current_mode != "Decoration" || _hero_panel == nullptr) return;
    const std::vector<sim::PartySnapshot> recipients = sim_.equipment_recipients();
    // Searches by id on each call, because it is asked again after the fallback below may have
    // changed the chosen hero.
    const auto shown = [&]() -> const sim::PartySnapshot* {
        for (const sim::PartySnapshot& h : recipients)
            if (h.hero_id == _decoration_hero_id) return &h;
        return nullptr;
    };
    // A fighter who is no longer among the recipients is replaced by the first one in the list.
    if (shown() == nullptr && !recipients.empty()) _decoration_hero_id = recipients.front().hero_id;
    const sim::PartySnapshot* hero = shown();
    // Health goes into this text but not into the key, so a change of health only updates the
    // label and leaves the chooser and its open list alone.
    const QString status =
        hero ? Texts::qtr_fill("%s · Level %d\nHealth %.0f / %.0f", {hero->name, hero->level, hero->hp, hero->hp_max})
             : QString();
    std::string key;
    const auto add = [&key](std::initializer_list<std::string_view> parts) {
        for (const std::string_view part : parts) key.append(part).push_back('\x1f');
    };
    for (const sim::PartySnapshot& h : recipients)
        add({h.hero_id, h.name, std::to_string(h.slot), std::to_string(h.level)});
    // The window size enters only as wide or narrow. Growing from 990 to 1000 pixels at a height
    // of 700 rebuilds the panel; growing from 1000 to 1200 does not.
    add({serialise(sim_.loot(), true), _decoration_hero_id, (width() >= 1000 && height() >= 600) ? "wide" : "narrow",
         Texts::language()});
    if (key == _hero_key && _hero_status) {
        _hero_status->setText(status);
        return;
    }
    _hero_key = key;
    _build_hero_panel(recipients);
    // The rebuild makes a new, empty status label, or none without a hero, so the text is set
    // afterwards.
    if (_hero_status) _hero_status->setText(status);
}

void Workshop::_build_hero_panel(const std::vector<sim::PartySnapshot>& recipients) {
    ++hero_builds_;
    const QString had_focus = focused_name(_hero_panel);
    empty_layout(_hero_panel->layout());
    // These widgets are now waiting for deletion. The animation tick, the key handler and the
    // refresh test the pointers for null, and the return below for a missing hero leaves them
    // null.
    _hero_status = nullptr;
    _hero_portrait = nullptr;
    _hero_chooser = nullptr;
    auto* col = static_cast<QVBoxLayout*>(_hero_panel->layout());
    col->addWidget(line_label(qv::ui::tr("HERO EQUIPMENT"), "e5cfac", 15));
    const sim::PartySnapshot* hero = nullptr;
    for (const sim::PartySnapshot& h : recipients)
        if (h.hero_id == _decoration_hero_id) hero = &h;
    if (hero == nullptr) {
        _decoration_hero_id.clear();
        col->addWidget(line_label(qv::ui::tr("No fighters available."), items::DIM));
        return;
    }
    _hero_chooser = new QComboBox;
    _hero_chooser->setObjectName("WorkshopHeroChooser");
    _hero_chooser->setFont(MenuStyle::font(14));
    for (const sim::PartySnapshot& h : recipients)
        _hero_chooser->addItem(qv::ui::tr(h.name) + (h.slot < 0 ? " · " + qv::ui::tr("Reserve") : QString()),
                               QString::fromStdString(h.hero_id));
    // The item data holds the hero id, so heroes with equal names stay distinct.
    _hero_chooser->setCurrentIndex(_hero_chooser->findData(QString::fromStdString(hero->hero_id)));
    _hero_chooser->setToolTip(qv::ui::tr("Choose a fighter · Left / Right changes selection; Enter opens the list."));
    _hero_chooser->installEventFilter(this);
    // activated() reports a choice by the user and not setCurrentIndex(), so preselecting above
    // starts no rebuild. The id is read before the refresh, which replaces the chooser; the focus
    // then goes to the new one.
    connect(_hero_chooser, &QComboBox::activated, this, [this](int i) {
        _decoration_hero_id = _hero_chooser->itemData(i).toString().toStdString();
        _hero_key.clear();
        _refresh_decoration_hero();
        if (_hero_chooser) _hero_chooser->setFocus(Qt::OtherFocusReason);
    });
    _hero_status = line_label(QString());
    _hero_status->setObjectName("WorkshopHeroStatus");
    auto* top = new QHBoxLayout;
    top->addWidget(_hero_chooser, 1);
    top->addWidget(_hero_status, 1);
    col->addLayout(top);

    _hero_portrait = new QLabel;
    _hero_portrait->setObjectName("WorkshopHeroPortrait");
    _hero_portrait->setAlignment(Qt::AlignCenter);
    _hero_portrait->setMinimumSize(PORTRAIT_PX, PORTRAIT_PX);
    const std::vector<QImage>& frames = _decoration_frames(hero->hero_id);
    // Matches the first frame set below; otherwise the next tick could jump into the middle of the
    // new hero's strip.
    portrait_frame_ = 0;
    if (!frames.empty())
        _hero_portrait->setPixmap(QPixmap::fromImage(
            frames.front().scaled(PORTRAIT_PX, PORTRAIT_PX, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    if (frames.size() > 1) _hero_anim->start();
    else _hero_anim->stop();

    const std::vector<sim::LootView> loot = sim_.loot();
    // Buttons are kept by kind so that both arrangements below can place the same three.
    std::map<std::string, QPushButton*> gear;
    for (const char* kind : {"blade", "guard", "ki"}) {
        QString text = display_name(kind) + " · " + qv::ui::tr("Empty");
        // The bonus is a fraction: 0.25 reads as "+25%".
        if (const auto worn = items::worn_of(loot, hero->hero_id, kind))
            text = Texts::qtr_fill("%s · %s · +%.0f%%",
                                   {display_name(kind).toStdString(), qv::ui::tr(worn->name).toStdString(),
                                    worn->bonus * 100.0});
        auto* b = new QPushButton(text);
        b->setObjectName(QString("WorkshopHeroGear_") + kind);
        b->setFont(MenuStyle::font(13));
        b->setMinimumHeight(28);
        b->setToolTip(qv::ui::tr("Inspect equipment for this fighter in Inventory."));
        // The hero id and kind are copied, since hero points into the caller's local list.
        connect(b, &QPushButton::clicked, this, [this, hero_id = hero->hero_id, k = std::string(kind)] {
            if (!sim_.hero_details(hero_id)) return;
            if (InventoryWindow* inv = InventoryWindow::oeffnen(this, sim_)) inv->preview_fighter_slot(hero_id, k);
        });
        gear[kind] = b;
    }
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    // These limits must match the ones in _refresh_decoration_hero's key, or crossing them would
    // not rearrange the panel. Wide puts blade over ki on the left, the portrait in the middle and
    // guard on the right.
    if (width() >= 1000 && height() >= 600) {
        grid->addWidget(gear["blade"], 0, 0);
        grid->addWidget(gear["ki"], 1, 0);
        grid->addWidget(_hero_portrait, 0, 1, 2, 1);
        grid->addWidget(gear["guard"], 0, 2, 2, 1);
    } else {
        grid->addWidget(_hero_portrait, 0, 0);
        // The portrait has row 0, so the pre-increment puts blade, guard and ki in rows 1 to 3.
        for (int i = 0; const char* kind : {"blade", "guard", "ki"}) grid->addWidget(gear[kind], ++i, 0);
    }
    col->addLayout(grid);
    refocus(_hero_panel, had_focus);
}

void Workshop::_decoration_hero_step(int delta) {
    if (_hero_chooser == nullptr || _hero_chooser->count() < 2) return;
    const int n = _hero_chooser->count();
    // In C++ the remainder of a negative number is negative, so n is added and the remainder taken
    // again. From index 0 of 3 with delta -1: -1, then 2, so it wraps to the last fighter.
    const int next = ((_hero_chooser->currentIndex() + delta) % n + n) % n;
    _hero_chooser->setCurrentIndex(next);
    // setCurrentIndex() does not emit activated(), so it is emitted by hand to run the same
    // handler as a choice with the mouse. That handler replaces the chooser, so nothing may use
    // the old one after this.
    Q_EMIT _hero_chooser->activated(next);
}

bool Workshop::eventFilter(QObject* watched, QEvent* event) {
    // A replaced chooser no longer matches and falls through to the base class.
    if (watched == _hero_chooser && _hero_chooser && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            _decoration_hero_step(key == Qt::Key_Left ? -1 : 1);
            // Returning true stops the combo box from handling the arrow key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qv::ui
