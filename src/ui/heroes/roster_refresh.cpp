// The clan window's refresh: what starts it, the status and synergy lines,
// the replace choice, the formation strip, the filter pass, the equipment
// tray, the add-fighter preselection and the 0.25 s timer.
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/loot_records.h"
#include "ui/heroes/hero_details.h"
#include "ui/heroes/hero_windows.h"
#include "ui/frame/menu_style.h"
#include "ui/heroes/roster_window.h"
#include "ui/items/sprite_strip.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

QString capital(const std::string& s) {
    QString q = QString::fromStdString(s);
    if (!q.isEmpty()) q[0] = q[0].toUpper();
    return q;
}

}  // namespace

// `mult` is a factor and `given` holds fractions indexed by the number of classes, so entry 3 is
// the bonus for three classes. The line break matters: _auffrischen cuts the text there for the
// compact layout.
QString RosterWindow::synergy_text(int64_t classes, double mult, const std::vector<double>& given) {
    // An empty tier list reads as no bonus at any class count.
    const std::vector<double> tiers = given.empty() ? std::vector<double>(5, 0.0) : given;
    // Never wraps, because `tiers` has at least one entry here. A short list is read at its end:
    // with 4 entries `last` is 3, and both three and four classes show entry 3.
    const size_t last = tiers.size() - 1;
    // Rounded and not cut off, because binary fractions fall just short: (1.15 - 1.0) * 100 is
    // slightly below 15 and would be cut to 14.
    const auto pct = [](double v) { return int64_t(std::llround(v * 100.0)); };
    return Texts::qtr_fill("Formation synergy · %d classes · +%d%% party damage",
                           {classes, int64_t(std::llround((mult - 1.0) * 100.0))}) +
           "\n" +
           Texts::qtr_fill("3 different classes: +%d%% · all 4 classes: +%d%%",
                           {pct(tiers[std::min<size_t>(3, last)]), pct(tiers[std::min<size_t>(4, last)])});
}

// The hero the next deployment replaces. Empty stands both for the free-slot entry and for an
// index outside the list, so a caller must look at the party size as well, as _waehlen does.
std::string RosterWindow::swap_target_id() const {
    if (_swap_index < 0 || _swap_index >= int(_swap_target.size())) return {};
    return _swap_target[size_t(_swap_index)].second;
}

// Brings the whole window up to date, and returns at once while the header label does not exist.
// The order matters: cards are rebuilt before their states are set, the replace list is ready
// before the strip marks its choice, and the filter runs after a rebuild because new cards know
// nothing of the search.
void RosterWindow::_auffrischen() {
    if (!_kopf) return;
    // 1.-3. Sound labels, equipment tray and synergy text
    _ton_beschriften();
    _equipment_tray_auffrischen();
    _synergy_full_text = synergy_text(sim_.synergy_classes(), sim_.synergy_mult(), sim_.synergy_damage());
    _synergy->setText(_compact ? _synergy_full_text.section('\n', 0, 0) : _synergy_full_text);
    _synergy->setToolTip(_synergy_full_text);
    // 4.-5. Cards rebuilt when the roster changed
    const sim::EconomySnapshot eco = sim_.economy();
    const std::vector<sim::RosterEntry> roster = sim_.roster();
    // The same number of cards, with each roster id among them, means the same set of heroes, and
    // the cards stay. A new level, price or lock needs no rebuild, as set_card_state rewrites
    // those in place.
    bool current = _karten.size() == roster.size();
    for (const sim::RosterEntry& e : roster) current = current && _karten.count(e.hero_id) > 0;
    if (!current) _bauen();
    // 6. The replace choice
    const std::vector<sim::PartySnapshot> party = sim_.party();
    _party = party;
    // Remembered by hero id, because indexes shift with the list. With "free slot, A, B" the
    // choice B is entry 2; once C fills the party the list is "A, B, C" and B is entry 1. If the
    // hero has left, the first entry is chosen, which in a full party is its first member.
    const std::string remembered = swap_target_id();
    _swap_target.clear();
    const int pmax = party_max();
    if (int(party.size()) < pmax) _swap_target.emplace_back(qv::ui::tr("Fill free slot"), std::string());
    for (const sim::PartySnapshot& m : party) _swap_target.emplace_back(qv::ui::tr(m.name), m.hero_id);
    _swap_index = _swap_target.empty() ? -1 : 0;
    if (!remembered.empty())
        for (size_t i = 0; i < _swap_target.size(); ++i)
            if (_swap_target[i].second == remembered) _swap_index = int(i);
    // 7. Formation strip
    _formation_auffrischen(party);
    // 8. Header line
    int64_t recruited = 0;
    for (const sim::RosterEntry& e : roster) recruited += e.unlocked ? 1 : 0;
    _kopf->setText(Texts::qtr_fill("%s gold   ·   %d of %d fighters unlocked   ·   party %d/%d",
                                   {_kurz(eco.gold).toStdString(), recruited, int64_t(roster.size()),
                                    int64_t(party.size()), int64_t(pmax)}));
    // 9. Card states
    for (const sim::RosterEntry& e : roster)
        if (auto it = _karten.find(e.hero_id); it != _karten.end() && it->second.wurzel)
            set_card_state(it->second, e, eco, party);
    // 10. The open details
    if (details_shown()) {
        _ueberlagerung->_details_party_auffrischen();
        _ueberlagerung->_details_gear_auffrischen();
    }
    if (_ueberlagerung) _ueberlagerung->_details_knopf_auffrischen();
    // 11.-12. Filter and preview
    _filtern();
    if (!_vorschau_id.empty()) _vorschau_zeigen(_vorschau_id);
}

// Shows party member i in slot i and checks the slot of the hero to be replaced. Missing buttons
// are added up to the party limit and none are removed; if the limit shrinks, the surplus is
// hidden.
void RosterWindow::_formation_auffrischen(const std::vector<sim::PartySnapshot>& party) {
    if (!_formation) return;
    _party = party;
    const int m = party_max();
    while (int(_formation->buttons().size()) < m) {
        const int index = int(_formation->buttons().size());
        auto* b = new QPushButton(_formation);
        b->setObjectName(QString("FormationSlot_%1").arg(index + 1));
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        b->setMinimumHeight(74);
        b->setIconSize(QSize(40, 40));
        b->setFont(MenuStyle::font(14));
        b->setProperty(MenuStyle::SKIN, "roster_slot");
        // A press is the user's; checked states are set by the refresh.
        connect(b, &QPushButton::clicked, this, [this, index] { _slot_pressed(index); });
        _formation->add_button(b);
    }
    const std::string chosen = swap_target_id();
    for (size_t i = 0; i < _formation->buttons().size(); ++i) {
        QPushButton* b = _formation->buttons()[i];
        const QSignalBlocker block(b);
        b->setVisible(int(i) < m);
        const bool occupied = i < party.size();
        const std::string id = occupied ? party[i].hero_id : std::string();
        // _slot_pressed and _formation_bilder_weiter read the hero back from this property; an
        // empty id marks a free slot.
        b->setProperty("hero_id", QString::fromStdString(id));
        if (occupied) {
            const std::vector<QImage>& frames = bright_frames(id);
            // Takes the frame the animation has reached, so a refresh does not throw the strip
            // back to its start: counter 7 with 4 frames gives frame 3. A hero without idle frames
            // gets the still portrait.
            const QImage img = frames.empty() ? portrait_look(id, false)
                                              : frames[size_t(_formation_bild_index) % frames.size()];
            b->setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
        } else {
            b->setIcon(QIcon());
        }
        b->setEnabled(true);
        // With the free-slot choice `chosen` is empty, and then no slot is checked.
        b->setChecked(occupied && !chosen.empty() && id == chosen);
        b->setToolTip(occupied ? Texts::qtr_fill("Replace %s when deploying a fighter from the bench.", {party[i].name})
                               : qv::ui::tr("Choose a reserve fighter or recruit a new fighter."));
    }
    _spalten_anpassen();
}

// Qt has already flipped the checkable button when this runs, so each way out after the range
// check goes through _formation_auffrischen, which sets the marks from _swap_index again. A free
// slot leads on to the add-fighter preselection, an occupied one makes its hero the one to
// replace.
void RosterWindow::_slot_pressed(int index) {
    if (index < 0 || index >= int(_formation->buttons().size())) return;
    const std::string id = _formation->buttons()[size_t(index)]->property("hero_id").toString().toStdString();
    if (id.empty()) {
        // Re-checked by the toggle itself: the refresh owns the checked state.
        _formation_auffrischen(sim_.party());
        _open_add_fighter();
        return;
    }
    // Searched by id, because slot and list index can differ: while the free-slot entry leads the
    // list, slot 0 is entry 1.
    for (size_t i = 0; i < _swap_target.size(); ++i) {
        if (_swap_target[i].second == id) {
            _swap_index = int(i);
            _formation_auffrischen(sim_.party());
            _vorschau_zeigen(id);
            return;
        }
    }
    // The replace list does not hold this hero, so the choice stays as it was and only the marks
    // are restored.
    _formation_auffrischen(sim_.party());
}

// Shows the cards that meet the search text, the availability and the class filter together. It
// changes only visibility and never the cards' contents, counts the hits for the status line, and
// finds a new place for the keyboard focus if its card disappears.
void RosterWindow::_filtern() {
    if (!_suche || !_suchstand) return;
    const QString query = _suche->text().trimmed().toLower();
    const std::string cls = _class_filter ? _class_filter->currentData().toString().toStdString() : std::string();
    QWidget* focus = QApplication::focusWidget();
    // Noted before the loop, because Qt takes the focus away from a widget as soon as it is
    // hidden.
    const bool focus_in_grid = focus && _card_host && _card_host->isAncestorOf(focus);
    int shown = 0;
    const std::vector<sim::RosterEntry> roster = sim_.roster();
    bool changed = false;
    for (const sim::RosterEntry& e : roster) {
        const auto it = _karten.find(e.hero_id);
        if (it == _karten.end() || !it->second.wurzel) continue;
        bool show = true;
        if (!query.isEmpty()) {
            // Holds the class both as id and as translated name, so a search finds it by either.
            const QString hay = (qv::ui::tr(e.name) + " " + QString::fromStdString(e.class_id) + " " +
                                 _klassenname(e.class_id)).toLower();
            show = hay.contains(query);
        }
        // The numbers are the indexes of the availability box: 1 unlocked, 2 in the party, 3
        // unlocked but on the bench, anything else no limit. _open_add_fighter sets 3 and depends
        // on this order.
        switch (_auswahl) {
            case 1: show = show && e.unlocked; break;
            case 2: show = show && e.in_party; break;
            case 3: show = show && e.unlocked && !e.in_party; break;
            default: break;
        }
        if (!cls.empty()) show = show && e.class_id == cls;
        // isHidden gives the card's own flag; isVisible would also be false for a wanted card
        // while the window is closed. Equal values mean the card must flip: hidden but wanted, or
        // shown but unwanted.
        if (it->second.wurzel->isHidden() == show) {
            it->second.wurzel->setVisible(show);
            changed = true;
        }
        shown += show ? 1 : 0;
    }
    if (changed) arrange_cards();
    _suchstand->setText(shown > 0 ? Texts::qtr_fill("%d fighters shown", {int64_t(shown)})
                                  : qv::ui::tr("No fighters found. Clear the search or reset the filters."));
    _treffer = shown;
    // A window lower than 450 px drops the count to save room, but the hint that nothing was found
    // stays at any height.
    _suchstand->setVisible(shown == 0 || height() >= 450);
    const bool filtered = !query.isEmpty() || _auswahl != 0 || !cls.empty();
    // Offered only when a filter can be the cause; an empty result with no filter set has nothing
    // to reset.
    _reset->setVisible(shown == 0 && filtered);
    if (focus_in_grid) {
        QWidget* now = QApplication::focusWidget();
        // Steps in only if the focus was lost or sits on something hidden. The first shown card
        // that accepts it gets it, and the search field takes it if none does.
        if (now == nullptr || !now->isVisibleTo(this)) {
            for (const sim::RosterEntry& e : roster) {
                const auto it = _karten.find(e.hero_id);
                if (it == _karten.end() || !it->second.wurzel || it->second.wurzel->isHidden()) continue;
                MenuStyle::fokus_zurueck(it->second.wurzel, QString());
                QWidget* f = QApplication::focusWidget();
                if (f && f->isVisibleTo(this) && it->second.wurzel->isAncestorOf(f)) return;
            }
            _suche->setFocus(Qt::OtherFocusReason);
        }
    }
}

// Rebuilds the tray only when its signature changes. A rebuild deletes the buttons, so running it
// on every refresh would keep interrupting the focus and any press in progress.
void RosterWindow::_equipment_tray_auffrischen() {
    if (!_tray_grid) return;
    const std::vector<sim::LootView> loot = sim_.loot();
    sim::StateJson list = sim::StateJson::array();
    for (const sim::LootView& l : loot) {
        sim::StateJson j;
        sim::to_json(j, l);
        list.push_back(std::move(j));
    }
    // The language is part of the signature because names are translated while the buttons are
    // built; the same loot in another language needs new buttons.
    const std::string signature = sim::StateJson::array({list, Texts::language()}).dump();
    if (signature == _equipment_tray_signature) return;
    _equipment_tray_signature = signature;
    _tray_count->setText(Texts::qtr_fill("EQUIPMENT · %d", {int64_t(loot.size())}));
    // Must be asked before the old buttons are deleted; the last step uses it to hand the focus
    // back.
    const std::optional<QString> karte = MenuStyle::fokus_karte(_tray_items);
    // takeAt gives up the layout item but does not delete its widget, so both are deleted here.
    while (QLayoutItem* item = _tray_grid->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
    _tray_scroll->setVisible(!loot.empty());
    _tray_empty->setVisible(loot.empty());
    int i = 0;
    for (const sim::LootView& l : loot) {
        const QString kind = qv::ui::tr(capital(l.art).toStdString());
        auto* b = new QPushButton(qv::ui::tr(l.name) + "\n" + kind);
        b->setObjectName("RosterTrayPiece");
        b->setProperty("loot_uid", QString::fromStdString(l.uid));
        b->setProperty(MenuStyle::KARTE, QString::fromStdString(l.uid));
        b->setMinimumSize(150, 56);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        b->setFont(MenuStyle::font(14));
        if (const view::Texture t = MenuStyle::icon(l.art)) b->setIcon(QIcon(QPixmap::fromImage(*t)));
        b->setIconSize(QSize(24, 24));
        b->setProperty(MenuStyle::SKIN, "roster_tray");
        const std::string worn = l.held.empty() ? qv::ui::tr("Unassigned").toStdString()
                                                : Texts::tr_fill("Worn by %s", {l.traeger});
        b->setToolTip(Texts::qtr_fill("%s %s · +%.0f%% · %s", {l.name, capital(l.art).toStdString(), l.bonus * 100.0, worn}));
        const std::string uid = l.uid;
        connect(b, &QPushButton::clicked, this, [this, uid] { _equipment_tray_oeffnen(uid); });
        // Fills row by row: with 3 columns, the fifth piece (i = 4) lands in row 1, column 1.
        _tray_grid->addWidget(b, i / _tray_columns, i % _tray_columns);
        // Shown now (not at the next turn of the loop), so the focus can return to it.
        b->show();
        ++i;
    }
    if (karte) MenuStyle::fokus_zurueck(_tray_items, karte);
}

// The button knows only the uid, and the index is looked up at the press because it may have
// changed since the tray was built. A piece that is gone passes on -1.
void RosterWindow::_equipment_tray_oeffnen(const std::string& uid) {
    int64_t index = -1;
    for (const sim::LootView& l : sim_.loot())
        if (l.uid == uid) {
            index = l.index;
            break;
        }
    HeroWindows::open_inventory(this, index);
}

// Prepares the window for filling a slot: clears the filters, goes back to the first replace entry
// and previews a candidate. The first reserve fighter in roster order is preferred; without one it
// is the cheapest locked fighter, the earlier one on equal cost.
void RosterWindow::_open_add_fighter() {
    if (!_suche) return;
    {
        // Blocked so that clearing the fields does not set off their handlers one by one; a single
        // _filtern follows once all filters are set.
        const QSignalBlocker b1(_suche), b2(_class_filter), b3(_availability_filter);
        _suche->clear();
        _class_filter->setCurrentIndex(0);
    }
    if (!_swap_target.empty()) {
        // Entry 0 is the free-slot entry as long as the party has room.
        _swap_index = 0;
        _formation_auffrischen(sim_.party());
    }
    const std::vector<sim::RosterEntry> roster = sim_.roster();
    // Both point into the local `roster`, which therefore has to live until the preview call.
    const sim::RosterEntry* reserve = nullptr;
    const sim::RosterEntry* cheapest = nullptr;
    for (const sim::RosterEntry& e : roster) {
        if (e.unlocked && !e.in_party && !reserve) reserve = &e;
        if (!e.unlocked && (!cheapest || e.unlock_cost < cheapest->unlock_cost)) cheapest = &e;
    }
    const QSignalBlocker b(_availability_filter);
    if (reserve) {
        // With its signals blocked the box cannot report the change, so _auswahl is set by hand
        // beside it; the two must agree.
        _auswahl = 3;
        _availability_filter->setCurrentIndex(3);
        _filtern();
        _vorschau_zeigen(reserve->hero_id);
        return;
    }
    _auswahl = 0;
    _availability_filter->setCurrentIndex(0);
    _filtern();
    if (cheapest) _vorschau_zeigen(cheapest->hero_id);
}

// One counter drives all slots, and each hero wraps it by its own frame count: at 5, a hero with 4
// frames shows frame 1 and one with 6 frames shows frame 5. Heroes with fewer than two frames keep
// their icon.
void RosterWindow::_formation_bilder_weiter() {
    if (!_formation || !_formation->isVisible()) return;
    ++_formation_bild_index;
    for (QPushButton* b : _formation->buttons()) {
        const std::string id = b->property("hero_id").toString().toStdString();
        if (id.empty() || b->isHidden()) continue;
        const std::vector<QImage>& frames = bright_frames(id);
        if (frames.size() < 2) continue;
        b->setIcon(QIcon(QPixmap::fromImage(frames[size_t(_formation_bild_index) % frames.size()])));
    }
}

// Brightens a hero's idle frames once and keeps them. An empty result is not stored, so frames
// that turn up later are still found on the next call. The returned reference stays good when
// other heroes are added to the cache.
const std::vector<QImage>& RosterWindow::bright_frames(const std::string& hero_id) {
    static const std::vector<QImage> none;
    if (const auto it = _bright_frames_cache.find(hero_id); it != _bright_frames_cache.end()) return it->second;
    const std::vector<QImage> frames = _vorschau_idle_bilder(hero_id);
    if (frames.empty()) return none;
    std::vector<QImage> bright;
    bright.reserve(frames.size());
    for (const QImage& f : frames) bright.push_back(SpriteStrip::bright(f));
    return _bright_frames_cache.emplace(hero_id, std::move(bright)).first->second;
}

// One animation step, skipped while the window is hidden. It does not refresh the cards or the
// header; that is left to _auffrischen.
void RosterWindow::_tick() {
    if (!isVisible()) return;
    // The shown overlay takes the place of the preview and strip animations.
    if (details_shown()) {
        _ueberlagerung->_details_gear_auffrischen();
        return;
    }
    if (!_vorschau_id.empty()) _vorschau_zeigen(_vorschau_id);
    if (_preview_column_scroll && _preview_column_scroll->isVisible() && _vorschau_bilder.size() >= 2) {
        // Wraps on the number of original frames: with 4 frames, 3 is followed by 0. The bright
        // frames are fetched separately and may be an empty list, hence the range check before one
        // is shown.
        _vorschau_bild_index = (_vorschau_bild_index + 1) % int(_vorschau_bilder.size());
        const std::vector<QImage>& frames = bright_frames(_vorschau_id);
        if (size_t(_vorschau_bild_index) < frames.size()) _v_picture->set_image(frames[size_t(_vorschau_bild_index)]);
    }
    _formation_bilder_weiter();
}

}  // namespace qv::ui
