// The equip comparison of the inventory's detail card: for one fighter of
// the party or the bench, what he wears of the piece's kind, what changes
// if the selected piece goes on (the game's equip preview), the other free
// pieces of that kind, and the Equip button. Rebuilt with the card; only
// the comparison hero and the portrait frames outlive a refresh.
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/frame/flow_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_openers.h"
#include "ui/items/inventory_window.h"
#include "ui/items/item_texts.h"
#include "ui/items/sprite_strip.h"
#include "view/sim_port.h"
#include "view/view_tr.h"

namespace qv::ui {

using namespace items;

namespace {

// The table's loss colour (lighter than the tooltip's).
constexpr const char* TABLE_LOSS = "ef8b80";
// Build and update both walk this list, one to create the loadout buttons and the other to fill
// them by the same keys. Its order is also the order of the buttons and of the detail lines.
constexpr std::array<const char*, 3> LOADOUT_KINDS = {"blade", "guard", "ki"};

// "Damage", "Max HP", "Ki / hit"; other keys with spaces, each word capitalised.
QString stat_label(const std::string& key) {
    if (key == "damage") return qv::ui::tr("Damage");
    if (key == "hp_max") return qv::ui::tr("Max HP");
    if (key == "ki_rate") return qv::ui::tr("Ki / hit");
    return kind_word(key);  // words split at the underscores, each capitalised
}

// Without a texture the icon is empty, and so is the pixmap taken from it, which clears the label
// it is set on.
QIcon kind_icon(const std::string& kind) {
    if (const view::Texture t = MenuStyle::icon(kind)) return QIcon(QPixmap::fromImage(*t));
    return {};
}

// The replaced piece, "Worn Guard": its grade name and kind word composed
// in the interface language, as the object of "Replaces %s".
std::string replaced(const std::string& verliert) {
    // The last space separates grade and kind, so a grade name of several words stays whole: "Very
    // Worn Guard" gives "Very Worn" and "Guard". A text without a space is translated as it is.
    const size_t cut = verliert.rfind(' ');
    if (cut == std::string::npos) return qv::ui::tr(verliert).toStdString();
    return view::piece_name(verliert.substr(0, cut), verliert.substr(cut + 1), services::PieceCase::Object).text();
}

// The game may refuse without a reason; the word "unavailable" then fills the gap in "Cannot
// equip: %s".
QString refusal(const std::string& grund) { return qv::ui::tr(grund.empty() ? std::string("unavailable") : grund); }

}  // namespace

// ---- number texts

QString InventoryWindow::_zahl(double value) {
    // Values within 0.05 of a whole number are shown whole, others with two decimals: 12.04 gives
    // "12", 12.96 gives "13" and 12.5 gives "12.50", or "12,50" in German.
    const double whole = std::round(value);
    if (std::abs(value - whole) <= 0.05) return QString::fromStdString(Texts::tausender(int64_t(whole)));
    // Two decimals, the whole part grouped and the decimal mark of the language.
    const int64_t cents = std::llround(std::abs(value) * 100.0);
    // The sign is kept apart because the digits come from the absolute value. For -0.5 the whole
    // part is 0, which could not carry a minus itself.
    const QString sign = value < 0 ? "-" : "";
    return sign + QString::fromStdString(Texts::tausender(cents / 100)) + (Texts::language() == "de" ? "," : ".") +
           QString("%1").arg(int(cents % 100), 2, 10, QChar('0'));
}

// ki_rate is a fraction shown in percent: 0.125 reads "12.50%". A difference of two percentages is
// given in points, so a change of 0.01 reads "1.00 pp". Other keys go through _zahl.
QString InventoryWindow::_vergleich_wert(const std::string& key, double value, bool change) {
    if (key == "ki_rate") return QString::number(value * 100.0, 'f', 2) + (change ? " pp" : "%");
    return _zahl(value);
}

// Composes the tooltip of the Equip button: the name, then one line per stat with its value before
// and after, then the piece that would be replaced. A refused preview gives a single line with the
// reason instead.
QString InventoryWindow::_vorschau_text(int64_t index, const std::string& hero, const QString& name) {
    const sim::EquipPreview p = sim_.equip_preview(index, hero);
    if (!p.ok)
        return Texts::qtr_fill("%s: %s", {name.toStdString(),
                                          qv::ui::tr(p.grund.empty() ? std::string("not possible") : p.grund).toStdString()});
    QStringList lines;
    for (const auto& [key, before] : p.vorher) {  // the map keeps its keys in alphabetical order
        // A key absent from the after map counts as unchanged, so the value before is printed on
        // both sides of the arrow.
        const auto after = p.nachher.find(key);
        // The tooltip names every key but Ki by its words ("Hp Max").
        const QString label = key == "ki_rate" ? qv::ui::tr("Ki / hit") : kind_word(key);
        lines << Texts::qtr_fill("%s: %s → %s", {label.toStdString(), _vergleich_wert(key, before, false).toStdString(),
                                                 _vergleich_wert(key, after == p.nachher.end() ? before : after->second, false)
                                                     .toStdString()});
        if (key == "ki_rate")
            lines << qv::ui::tr("Percent of full Ki charge gained per landed hit. Change is in percentage points (pp).");
    }
    if (!p.verliert.empty()) lines << Texts::qtr_fill("Replaces %s", {replaced(p.verliert)});
    return name + "\n" + lines.join("\n");
}

// ---- idle frames

const std::vector<QImage>& InventoryWindow::_vergleich_idle_frames(const std::string& hero) {
    // Returns a reference to the cached frames, loading them at the first request.
    // vergleich_update keeps the address in _vg.frames, so an entry must not be erased or replaced
    // while a panel shows it. The static empty vector gives callers a lasting address when there
    // is nothing to show.
    static const std::vector<QImage> none;
    if (const auto it = _vergleich_portrait_frames.find(hero); it != _vergleich_portrait_frames.end()) return it->second;
    if (hero.empty()) return none;
    std::vector<QImage> frames = SpriteStrip::frames(hero, "idle", SpriteStrip::PLAIN);
    // An empty result is not stored, so the next request for this fighter tries to load again.
    if (frames.empty()) return none;
    return _vergleich_portrait_frames.emplace(hero, std::move(frames)).first->second;
}

// ---- build

void InventoryWindow::_vergleich_bauen(QVBoxLayout* column, const sim::LootView& piece,
                                       const std::vector<sim::PartySnapshot>& heroes) {
    // Drops the pointers to the previous panel's controls before new ones are made. If the build
    // ends early for want of fighters, picker and portrait stay null, and that is what the update,
    // equip and animation methods test first.
    _vg = CompareParts{};
    _vg.index = piece.index;
    // The piece as shown, kept for vergleich_equip, which passes it to _item_current before
    // equipping.
    _vg.snapshot = piece;
    _vg.heroes = heroes;
    auto* panel = new QWidget;
    // The object names in this panel are how the arranging code finds the parts it moves. If one
    // it requires is renamed, its lookup gives null and the rearrangement is skipped.
    panel->setObjectName("ComparePanel");
    _vergleich_panel = panel;
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 6, 0, 0);
    col->setSpacing(2);
    // The panel is built apart and the layout pass puts it in its place (the
    // card or the dock) after arranging it: moving controls inside a panel
    // that is not yet in the window is cheap, inside the window each move
    // walks the window's whole focus chain.
    _vergleich_ursprung = column->parentWidget();
    // Here the card's column holds six widgets, from the artwork to the actions, so the noted
    // index is 6. It has to be read before the card adds the modifiers behind.
    _vergleich_ursprung_index = column->count();

    auto* heading = new QWidget;
    heading->setObjectName("CompareHeading");
    auto* hrow = new QHBoxLayout(heading);
    hrow->setContentsMargins(0, 0, 0, 0);
    QLabel* title = _text(qv::ui::tr("Compare equipment"), palette::qcolor(palette::GOLD), 16, false);
    title->setObjectName("CompareTitle");
    hrow->addWidget(title, 1);
    col->addWidget(heading);
    // With nobody to compare, the panel consists of the heading and this line.
    if (heroes.empty()) {
        QLabel* none = _text(qv::ui::tr("No fighter in your party."), palette::qcolor(DIM), 14, false);
        none->setObjectName("CompareNoFighter");
        col->addWidget(none);
        return;
    }
    QPushButton* details = _knopf(qv::ui::tr("View Details"), "CompareHeroDetails");
    // Reads _vergleich_held at the click, not at the build, so it follows the fighter picked
    // since. A fighter without details, or a window that does not open or has no destination
    // interface, ends the click without effect.
    connect(details, &QPushButton::clicked, this, [this] {
        if (!sim_.hero_details(_vergleich_held)) return;
        if (QWidget* w = WindowOpeners::oeffnen("roster", this))
            if (WindowDestination* d = WindowDestination::of(w))
                d->_select(QString::fromStdString("Details:" + _vergleich_held));
    });
    hrow->addWidget(details);

    auto* recipient = new QWidget;
    recipient->setObjectName("CompareRecipient");
    auto* rrow = new QHBoxLayout(recipient);
    rrow->setContentsMargins(0, 0, 0, 0);
    _vg.portrait = new QLabel;
    _vg.portrait->setObjectName("CompareHeroPortrait");
    _vg.portrait->setFixedSize(56, 64);
    _vg.portrait->setAlignment(Qt::AlignCenter);
    _vg.portrait->installEventFilter(this);
    rrow->addWidget(_vg.portrait);
    _vg.picker = new QComboBox;
    _vg.picker->setObjectName("CompareHero");
    _vg.picker->setFont(MenuStyle::font(14));
    _vg.picker->setMinimumHeight(36);
    // If the remembered fighter is not in the list, the first entry is preselected, and the update
    // at the end of the build then stores that one in _vergleich_held.
    int chosen = 0;
    for (size_t i = 0; i < heroes.size(); ++i) {
        QString name = qv::ui::tr(heroes[i].name);
        // A negative slot marks a fighter on the bench.
        if (heroes[i].slot < 0) name += " · " + qv::ui::tr("Reserve");
        _vg.picker->addItem(name);
        if (heroes[i].hero_id == _vergleich_held) chosen = int(i);
    }
    _vg.picker->setCurrentIndex(chosen);
    _vg.picker->installEventFilter(this);
    // activated fires on the user's choice and not on setCurrentIndex. Code that moves the picker
    // itself therefore has to call vergleich_update afterwards, as the party buttons do.
    connect(_vg.picker, &QComboBox::activated, this, [this] { vergleich_update(); });
    rrow->addWidget(_vg.picker, 1);
    col->addWidget(recipient);

    // Party row (hidden in this arrangement).
    auto* party_row = new QWidget;
    party_row->setObjectName("CompareParty");
    // Both button rows wrap where the panel is narrow (the big view's identity column).
    auto* prow = new FlowLayout(party_row, 6, 6);
    prow->setContentsMargins(0, 0, 0, 0);
    const sim::EconomySnapshot eco = sim_.economy();
    // Four slots are assumed when the game reports no party size.
    const int64_t slots = eco.party_max > 0 ? eco.party_max : 4;
    const std::vector<sim::PartySnapshot> party = sim_.party();
    for (int64_t s = 0; s < slots; ++s) {
        // Fighters are matched by their slot number, not by their position in the list, so a gap
        // in the party becomes a disabled "Empty" button. Slots count from 0 and labels from 1:
        // ComparePartySlot_0 is labelled 1.
        const auto it = std::find_if(party.begin(), party.end(), [&](const sim::PartySnapshot& h) { return h.slot == s; });
        const bool filled = it != party.end();
        QPushButton* b = _knopf(QString::number(s + 1) + "\n" + (filled ? qv::ui::tr(it->name) : qv::ui::tr("Empty")),
                                QString("ComparePartySlot_%1").arg(s));
        b->setEnabled(filled);
        if (filled) {
            const std::vector<QImage>& frames = _vergleich_idle_frames(it->hero_id);
            if (!frames.empty()) b->setIcon(QIcon(QPixmap::fromImage(frames.front())));
            // The id is copied into the handler because the party list is local to this build. A
            // fighter missing from _vg.heroes leaves the picker where it is.
            connect(b, &QPushButton::clicked, this, [this, id = it->hero_id] {
                for (size_t i = 0; i < _vg.heroes.size(); ++i)
                    if (_vg.heroes[i].hero_id == id) _vg.picker->setCurrentIndex(int(i));
                vergleich_update();
            });
        }
        prow->addWidget(b);
    }
    // The explicit hide matters beyond this point: put() keeps a widget hidden when it was hidden
    // on purpose, so moving the row does not reveal it. vergleich_platzieren shows it in the big
    // view outside focus.
    party_row->hide();
    col->addWidget(party_row);

    _vg.summary = _text(QString(), palette::qcolor(TEXT), 14, false);
    _vg.summary->setObjectName("CompareHeroSummary");
    _vg.summary->setWordWrap(true);
    _vg.summary->hide();
    col->addWidget(_vg.summary);

    auto* loadout = new QWidget;
    loadout->setObjectName("CompareLoadout");
    auto* lrow = new FlowLayout(loadout, 6, 6);
    lrow->setContentsMargins(0, 0, 0, 0);
    for (const char* kind : LOADOUT_KINDS) {
        QPushButton* b = _knopf(QString(), "CompareLoadout" + kind_word(kind));
        // The kind is copied per button, while the fighter is read at the click. The empty label
        // is filled by vergleich_update.
        connect(b, &QPushButton::clicked, this, [this, k = std::string(kind)] {
            _material_equipment_open(_vergleich_held, k);
        });
        lrow->addWidget(b);
        _vg.loadout[kind] = b;
    }
    col->addWidget(loadout);
    _vg.loadout_details = _text(QString(), palette::qcolor(TEXT), 14, false);
    _vg.loadout_details->setObjectName("CompareLoadoutDetails");
    // Stays hidden in the compact and big views; the focus arrangement shows it and hides it again
    // on leaving.
    _vg.loadout_details->hide();
    col->addWidget(_vg.loadout_details);

    auto* cards = new QWidget;
    cards->setObjectName("CompareCards");
    auto* crow = new QHBoxLayout(cards);
    crow->setContentsMargins(0, 0, 0, 0);
    // Both cards are built alike and differ in name and heading. The finished set of pointers is
    // stored in _vg.current or _vg.next according to the name.
    for (const auto& [name, heading_text] : {std::pair<const char*, const char*>{"CompareCardCurrent", "Equipped"},
                                            {"CompareCardNext", "Selected"}}) {
        auto* card = new QWidget;
        card->setObjectName(name);
        auto* ccol = new QVBoxLayout(card);
        ccol->setContentsMargins(4, 4, 4, 4);
        ccol->addWidget(_text(qv::ui::tr(heading_text), palette::qcolor(DIM), 14));
        CompareCard c;
        c.icon = new QLabel;
        c.icon->setFixedSize(40, 40);
        // The pixmaps are set at 128 px and scaled by the label, so vergleich_bilder can switch
        // the icon between 40, 64 and 112 px without loading it again.
        c.icon->setScaledContents(true);
        c.name = _text(QString(), palette::qcolor(TEXT), 14, false);
        c.name->setWordWrap(true);
        c.name->setObjectName(QString(name) + "Name");
        c.features = _text(QString(), palette::qcolor(ACCENT), 14, false);
        c.features->setWordWrap(true);
        for (QWidget* w : {static_cast<QWidget*>(c.icon), static_cast<QWidget*>(c.name), static_cast<QWidget*>(c.features)})
            ccol->addWidget(w);
        ccol->addStretch(1);
        crow->addWidget(card, 1);
        (std::string(name) == "CompareCardCurrent" ? _vg.current : _vg.next) = c;
    }
    col->addWidget(cards);

    auto* alternative = new QWidget;
    alternative->setObjectName("CompareAlternative");
    // The row is a widget of its own inside the alternative block so that focus can hide it whole
    // and set a column with the same controls in its place.
    auto* arow_widget = new QWidget;
    arow_widget->setObjectName("CompareAlternativeRow");
    auto* aouter = new QVBoxLayout(alternative);
    aouter->setContentsMargins(0, 0, 0, 0);
    aouter->addWidget(arow_widget);
    auto* arow = new QHBoxLayout(arow_widget);
    arow->setContentsMargins(0, 0, 0, 0);
    _vg.alt_icon = new QLabel;
    _vg.alt_icon->setObjectName("CompareAlternativeIcon");
    _vg.alt_icon->setFixedSize(32, 32);
    _vg.alt_icon->setScaledContents(true);
    arow->addWidget(_vg.alt_icon);
    _vg.alt_name = _text(QString(), palette::qcolor(TEXT), 14);
    _vg.alt_name->setObjectName("CompareAlternativeName");
    _vg.alt_name->hide();
    arow->addWidget(_vg.alt_name, 1);
    _vg.alt_select = _knopf(QString(), "CompareAlternativeSelect");
    connect(_vg.alt_select, &QPushButton::clicked, this, [this] {
        // alt_index is set at each update and is -1 when there is no alternative.
        if (_vg.alt_index >= 0) preview_equipment(_vg.alt_index);
    });
    arow->addWidget(_vg.alt_select, 1);
    _vg.alt_picker = new QComboBox;
    _vg.alt_picker->setObjectName("CompareAlternativePicker");
    _vg.alt_picker->hide();
    connect(_vg.alt_picker, &QComboBox::activated, this, [this](int i) {
        _vg.alt_pos = i;
        vergleich_update();
    });
    arow->addWidget(_vg.alt_picker);
    _vg.alt_next = _knopf(QString(), "CompareAlternativeNext");
    _vg.alt_next->hide();
    connect(_vg.alt_next, &QPushButton::clicked, this, [this] {
        // The position just counts up here; vergleich_update wraps it into the range of the pieces
        // available at that moment.
        ++_vg.alt_pos;
        vergleich_update();
    });
    arow->addWidget(_vg.alt_next);
    _vg.alt_impact = _text(QString(), palette::qcolor(TEXT), 14, false);
    _vg.alt_impact->setObjectName("CompareAlternativeImpact");
    _vg.alt_impact->hide();
    aouter->addWidget(_vg.alt_impact);
    col->addWidget(alternative);

    _vg.equip = _knopf(QString(), "CompareEquip");
    connect(_vg.equip, &QPushButton::clicked, this, [this] { vergleich_equip(); });
    col->addWidget(_vg.equip);
    auto* values = new QWidget;
    values->setObjectName("CompareValues");
    _vg.values = new QGridLayout(values);
    _vg.values->setContentsMargins(0, 0, 0, 0);
    _vg.values->setHorizontalSpacing(10);
    col->addWidget(values);
    _vg.replacement = _text(QString(), palette::qcolor(DIM), 14, false);
    _vg.replacement->setObjectName("CompareReplacement");
    _vg.replacement->setWordWrap(true);
    col->addWidget(_vg.replacement);
    // Comes last because the update writes to nearly all of the controls above without testing
    // them for null.
    vergleich_update();
}

// ---- update

void InventoryWindow::vergleich_update() {
    // Fills the finished panel with content, but does not move or rebuild its parts apart from the
    // value table. It runs after the build, when another fighter or alternative is picked, and
    // when focus is switched on or off. Loot, stats and previews are asked for anew each time, so
    // the panel shows the game's state at the call.
    if (!_vg.picker || !_vg.portrait || _vg.heroes.empty()) return;
    // currentIndex is -1 when nothing is chosen; the clamp then takes the first fighter.
    const int at = std::clamp(_vg.picker->currentIndex(), 0, int(_vg.heroes.size()) - 1);
    const sim::PartySnapshot& hero = _vg.heroes[size_t(at)];
    const QString hero_name = qv::ui::tr(hero.name);
    // 1. Portrait.
    _vg.frames = &_vergleich_idle_frames(hero.hero_id);
    _vg.frame = 0;
    // Scaled to the portrait's present size, which depends on the arrangement, keeping the
    // proportions and hard pixel edges.
    _vg.portrait->setPixmap(_vg.frames->empty() ? QPixmap()
                                                : QPixmap::fromImage(_vg.frames->front().scaled(
                                                      _vg.portrait->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
    // Decides whether the timer runs for the new frames without advancing the picture. During the
    // build the panel is not yet on screen, so this call stops the timer.
    vergleich_animate(false);
    // 2. The comparison hero.
    _vergleich_held = hero.hero_id;
    // 3. Summary.
    if (const auto d = sim_.hero_details(hero.hero_id))
        _vg.summary->setText(Texts::qtr_fill("Level %d · XP %s / %s",
                                             {d->level, Texts::tausender(d->xp), Texts::tausender(d->xp_needed)}) +
                             "\n" +
                             Texts::qtr_fill("Health: %s / %s · Damage: %s",
                                             {_zahl(d->hp).toStdString(), _zahl(d->hp_max).toStdString(),
                                              _zahl(d->damage).toStdString()}));
    else
        _vg.summary->setText(qv::ui::tr("Fighter stats unavailable."));
    // 4. Loadout.
    const std::vector<sim::LootView> loot = sim_.loot();
    QStringList details;
    for (const char* kind : LOADOUT_KINDS) {
        const auto worn = std::find_if(loot.begin(), loot.end(),
                                       [&](const sim::LootView& l) { return l.held == hero.hero_id && l.art == kind; });
        const QString word = kind_word(kind);
        QPushButton* b = _vg.loadout[kind];
        if (worn == loot.end()) {
            b->setText(word + " ○");
            b->setToolTip(Texts::qtr_fill("%s · Empty. Choose available equipment for %s.",
                                          {word.toStdString(), hero.name}));
            details << Texts::qtr_fill("%s · Empty", {word.toStdString()});
        } else {
            b->setText(word + " ●");
            b->setToolTip(Texts::qtr_fill("%s · %s · +%.0f%%. Inspect equipped item.",
                                          {word.toStdString(), qv::ui::tr(worn->name).toStdString(), worn->bonus * 100.0}));
            details << word + " · " + qv::ui::tr(worn->name) + " · " + Texts::qtr_fill("+%.0f%%", {worn->bonus * 100.0});
        }
    }
    _vg.loadout_details->setText(details.join("\n"));
    // 5. The preview; 6. the two cards.
    const sim::EquipPreview preview = sim_.equip_preview(_vg.index, hero.hero_id);
    // Looked up by the piece's own index field. The iterator, like the pointers below, refers to
    // the local loot list and must not outlive this call.
    const auto selected = std::find_if(loot.begin(), loot.end(), [&](const sim::LootView& l) { return l.index == _vg.index; });
    // Taken from the snapshot and not from the list, so slot and alternatives can still be worked
    // out when the selected piece has gone.
    const std::string kind = _vg.snapshot.art;
    // Fills one card. Without a piece, icon and features are hidden and the given text takes the
    // place of the name.
    const auto fill = [&](CompareCard& c, const sim::LootView* p, const QString& empty) {
        c.icon->setPixmap(p ? kind_icon(p->art).pixmap(128, 128) : QPixmap());
        c.icon->setVisible(p != nullptr);
        c.name->setText(p ? qv::ui::tr(p->name) + Texts::qtr_fill(" · +%.0f%%", {p->bonus * 100.0}) : empty);
        c.features->setText(p ? PieceTexts::affixe(*p) : QString());
        c.features->setVisible(p != nullptr);
    };
    fill(_vg.next, selected == loot.end() ? nullptr : &*selected, qv::ui::tr("Unavailable"));
    const sim::LootView* current = nullptr;
    for (const sim::LootView& l : loot)
        if (l.held == hero.hero_id && l.art == kind) current = &l;  // the last one in loot order
    fill(_vg.current, current, qv::ui::tr("No equipment"));
    // 7.-8. Alternatives.
    std::vector<const sim::LootView*> alternatives;
    // An alternative is another piece of the same kind that nobody wears. Locked pieces count too,
    // since a lock is not tested here.
    for (const sim::LootView& l : loot)
        if (l.index != _vg.index && l.art == kind && l.held.empty()) alternatives.push_back(&l);
    const int n = int(alternatives.size());
    const bool focus = _vg.focus;
    {
        // Clearing and refilling the box changes its current index and would send signals; they
        // are held back until this scope ends.
        const QSignalBlocker block(_vg.alt_picker);
        _vg.alt_picker->clear();
        for (const sim::LootView* a : alternatives)
            _vg.alt_picker->addItem(Texts::qtr_fill("#%d · %s · +%.0f%%",
                                                    {a->index + 1, qv::ui::tr(a->name).toStdString(), a->bonus * 100.0}));
        // Wraps any position into 0 to n - 1: with three pieces, 4 becomes 1 and -1 becomes 2.
        // With none the result is -1 and the division by zero is avoided; -1 also leaves the box
        // without a choice.
        const int shown = n > 0 ? ((_vg.alt_pos % n) + n) % n : -1;
        _vg.alt_picker->setCurrentIndex(shown);
        _vg.alt_picker->setEnabled(n > 1);
        _vg.alt_picker->setVisible(focus && n > 1);
        _vg.alt_next->setText(n == 0 ? qv::ui::tr("No next alternative")
                                     : Texts::qtr_fill("Next alternative · %d/%d", {int64_t(shown + 1), int64_t(n)}));
        _vg.alt_next->setEnabled(n > 1);
        _vg.alt_next->setVisible(focus && n > 1);
        const sim::LootView* alt = shown >= 0 ? alternatives[size_t(shown)] : nullptr;
        // This is the piece's index in the loot, not its position among the alternatives; the
        // Compare button passes it on to preview_equipment.
        _vg.alt_index = alt ? alt->index : -1;
        _vg.alt_icon->setPixmap(alt ? kind_icon(kind).pixmap(128, 128) : QPixmap());
        const QString name_line =
            alt ? Texts::qtr_fill("Another available · %s · +%.0f%%", {qv::ui::tr(alt->name).toStdString(), alt->bonus * 100.0})
                : Texts::qtr_fill("No other unassigned %s equipment.", {kind_word(kind).toStdString()});
        _vg.alt_name->setText(name_line);
        _vg.alt_select->setText(alt ? Texts::qtr_fill("Compare %s · +%.0f%%", {qv::ui::tr(alt->name).toStdString(), alt->bonus * 100.0})
                                    : qv::ui::tr("No other item"));
        // vergleich_platzieren reads this enabled state to decide whether the big view shows the
        // alternative block at all.
        _vg.alt_select->setEnabled(alt != nullptr);
        _vg.alt_select->setToolTip(name_line);
        _vg.alt_select->setProperty("affix_text", alt ? PieceTexts::affixe(*alt) : QString());
        // 9. Impact of the alternative.
        QString impact;
        if (alt) {
            // A preview of its own for the alternative on the same fighter, so the changes are
            // measured from his values now, not from those with the selected piece.
            const sim::EquipPreview ap = sim_.equip_preview(alt->index, hero.hero_id);
            if (ap.ok) {
                QStringList lines{Texts::qtr_fill("If equipped on %s:", {hero.name})};
                for (const auto& [key, before] : ap.vorher) {
                    const auto a = ap.nachher.find(key);
                    const double after = a == ap.nachher.end() ? before : a->second;
                    const double change = after - before;
                    // Only the plus has to be added, as a negative value brings its own minus and
                    // zero has no sign. From 10 to 12.5 the line ends in "10 → 12.50 (+2.50)".
                    lines << Texts::qtr_fill("%s: %s → %s (%s%s)",
                                             {stat_label(key).toStdString(), _vergleich_wert(key, before, false).toStdString(),
                                              _vergleich_wert(key, after, false).toStdString(),
                                              std::string(change > 0 ? "+" : ""), _vergleich_wert(key, change, true).toStdString()});
                }
                impact = lines.join("\n");
            } else {
                impact = Texts::qtr_fill("Cannot equip: %s", {refusal(ap.grund).toStdString()});
            }
        }
        _vg.alt_impact->setText(impact);
        _vg.alt_impact->setVisible(focus && alt != nullptr);
        // This label exists only in the focus arrangement, which creates it on entering and sets
        // the pointer back to null on leaving.
        if (_vg.alt_features) {
            _vg.alt_features->setText(alt ? PieceTexts::affixe(*alt) : QString());
            _vg.alt_features->setVisible(focus && alt != nullptr);
        }
    }
    // 10.-12. Equip, the value table and the replacement line.
    while (QLayoutItem* item = _vg.values->takeAt(0)) {
        // Taking an item out of the layout does not remove its widget, which stays a child of the
        // table. Both have to be disposed of, or old labels would remain behind the new ones.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    _vg.equip->setText(Texts::qtr_fill("Equip: %s", {hero.name}));
    _vg.equip->setEnabled(preview.ok);
    _vg.equip->setToolTip(_vorschau_text(_vg.index, hero.hero_id, hero_name));
    // A refusal has two readings: the piece is already on this fighter, which the button then
    // says, or it cannot go on him, and the line below gives the reason. The return leaves the
    // table empty in both cases.
    if (!preview.ok) {
        if (selected != loot.end() && selected->held == hero.hero_id) {
            _vg.equip->setText(Texts::qtr_fill("Equipped on %s", {hero.name}));
            _vg.replacement->setText(Texts::qtr_fill("This piece already occupies the %s slot.", {kind_word(kind).toStdString()}));
        } else {
            _vg.replacement->setText(Texts::qtr_fill("Cannot equip: %s", {refusal(preview.grund).toStdString()}));
        }
        return;
    }
    const QColor dim = palette::qcolor(DIM);
    int row = 0, column = 0;
    for (const char* h : {"Stat", "Current", "After", "Change"}) {
        QLabel* l = _text(qv::ui::tr(h), dim, 14, false);
        _vg.values->addWidget(l, row, column++);
    }
    for (const auto& [key, before] : preview.vorher) {
        // Row 0 holds the headings, so the count goes up before the first stat is written.
        ++row;
        const auto a = preview.nachher.find(key);
        const double after = a == preview.nachher.end() ? before : a->second;
        const double change = after - before;
        // Colours the After and Change cells: any rise counts as a gain, any fall as a loss, and
        // an unchanged value stays dim.
        const QColor tone = change > 0 ? palette::qcolor(GAIN) : change < 0 ? palette::qcolor(TABLE_LOSS) : dim;
        _vg.values->addWidget(_text(stat_label(key), palette::qcolor(TEXT), 14, false), row, 0);
        _vg.values->addWidget(_text(_vergleich_wert(key, before, false), palette::qcolor(TEXT), 14, false), row, 1);
        _vg.values->addWidget(_text(_vergleich_wert(key, after, false), tone, 14, false), row, 2);
        _vg.values->addWidget(_text(QString(change > 0 ? "+" : "") + _vergleich_wert(key, change, true), tone, 14, false), row, 3);
    }
    _vg.replacement->setText(preview.verliert.empty() ? qv::ui::tr("No equipment replaced.")
                                                      : Texts::qtr_fill("Replaces %s", {replaced(preview.verliert)}));
}

// ---- equip and the portrait

void InventoryWindow::vergleich_equip() {
    // Equips the selected piece on the fighter in the picker. The loot is checked against the
    // snapshot first, then the game has the last word, and the refresh follows whether it agreed
    // or not.
    if (!_vg.picker || _vg.heroes.empty()) return;
    if (!_item_current(_vg.index, _vg.snapshot)) return;
    // A copy and not a reference: a refresh rebuilds the panel and replaces _vg.heroes, while the
    // name is still needed for the message after the equip call.
    const sim::PartySnapshot hero = _vg.heroes[size_t(std::clamp(_vg.picker->currentIndex(), 0, int(_vg.heroes.size()) - 1))];
    const bool ok = sim_.equip_loot(_vg.index, hero.hero_id);
    feedback(ok ? Texts::qtr_fill("Equipped on %s.", {hero.name})
                : qv::ui::tr("Could not equip. The current inventory has been refreshed."));
    _auffrischen();
}

// Keeps the idle animation going. With step it moves on to the next frame; without it just starts
// or stops the timer to suit the present frames.
void InventoryWindow::vergleich_animate(bool step) {
    if (!_vg.portrait || !_vg.frames) return;
    const std::vector<QImage>& frames = *_vg.frames;
    // A single picture needs no timer, and neither does a portrait that is not on screen. Once
    // stopped here, the animation needs another call to this method to resume.
    if (frames.size() < 2 || !_vg.portrait->isVisible()) {
        _vergleich_timer->stop();
        return;
    }
    if (step) {
        // Runs round: with four frames, 3 is followed by 0.
        _vg.frame = (_vg.frame + 1) % int(frames.size());
        _vg.portrait->setPixmap(QPixmap::fromImage(
            frames[size_t(_vg.frame)].scaled(_vg.portrait->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
    }
    // Starting a timer that already runs begins its interval anew, so after a change of fighter
    // the first frame stands for its full time.
    _vergleich_timer->start();
}

}  // namespace qv::ui
