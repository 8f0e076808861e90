// The synthesis block of the inventory's detail card: the ring with the
// three ingredients the game chose and the result in its middle, the result
// text, Synthesize (each ingredient re-checked first), "Include stash",
// "Synthesize all ready" and the ingredient details. The player never picks
// ingredients; the game's offer does.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "ui/frame/text_fit.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/items/inventory_window.h"
#include "ui/items/item_texts.h"
#include "view/assets.h"
#include "view/sim_port.h"
#include "view/view_tr.h"

namespace qv::ui {

namespace {
namespace painted {
// Turns the game's synthesis offer for one loot piece into a block of widgets and carries out what
// the player clicks there. _synthese_bauen reads the offer and the loot, puts slots, buttons and
// labels on a SynthesisRing, and stores copies of the offer and ingredients in the click handlers.
// The handlers lead to synth_inspect, synth_combine or synth_all, which read the loot again
// because it may have changed since the block was built. After a synthesis the selection and
// filters are set first and _auffrischen runs last. _synthese_mit_lager holds the stash choice,
// which the next build reads back.
double _txt(QPainter& p, const QRect& box, int flags, const QString& text);
}

// The file's one text routine: the text in the painter's font and pen, laid
// out in the box by the flags; returns the text's measured width.
double painted::_txt(QPainter& p, const QRect& box, int flags, const QString& text) {
    p.drawText(box, flags, text);
    return p.fontMetrics().horizontalAdvance(text);
}
}  // namespace

using namespace items;

namespace {

constexpr const char* RING_SHEET = "assets/ui/synthesis_original.png";
// Must keep the same width and height as RING_SIZE: ring_picture compares the two and drops the
// picture when the cut region differs.
constexpr QRect RING_REGION{1215, 215, 348, 326};
constexpr QSize RING_SIZE{348, 326};
// In the coordinates of the 348 x 326 ring picture.
constexpr std::array<QRect, 3> SLOT_RECTS = {QRect(138, 15, 73, 71), QRect(19, 98, 65, 71), QRect(270, 98, 68, 71)};
// Built from two corner points, and QRect counts both corners as inside: x from 139 to 212 is 74
// wide, y from 158 to 236 is 79 high.
constexpr QRect RESULT_ICON_RECT{QPoint(139, 158), QPoint(212, 236)};
constexpr QRect RESULT_LABEL_RECT{QPoint(94, 259), QPoint(255, 283)};

// Rounds to the nearest whole percent, halves away from zero, so 0.125 gives 13. A plain cast
// would cut off and could show one percent too little where the product falls just under a whole
// number.
int rounded_percent(double bonus) { return int(std::lround(bonus * 100.0)); }

// The ring: the sheet's region (a drawn ring when the sheet is missing),
// kept at 348:326; the slots, the result icon and the label placed on it
// by scaling their rectangles at every resize.
class SynthesisRing : public QWidget {
public:
    // The ring's region of the packaged sheet, cut once for the run (the
    // block is rebuilt on every refresh; the sheet does not change).
    static const QImage& ring_picture() {
        // A function-local static, so the lambda runs at the first call and its result stays for
        // the run, a null image included. The region is clipped to the sheet first; a sheet too
        // small to hold all of it leaves the image null, and paintEvent then draws the ring
        // itself.
        static const QImage picture = [] {
            QImage out;
            if (const view::Texture sheet = view::Assets::load(RING_SHEET)) {
                const QRect r = RING_REGION.intersected(sheet->rect());
                if (r.size() == RING_SIZE) out = sheet->copy(r);
            }
            return out;
        }();
        return picture;
    }
    // min_height is also the floor of heightForWidth, through minimumHeight(), so a narrow column
    // cannot squeeze the ring below it.
    explicit SynthesisRing(int min_height) {
        setObjectName("SynthesisRing");
        setMinimumHeight(min_height);
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
        picture_ = ring_picture();
    }
    bool hasHeightForWidth() const override { return true; }
    // Keeps the ring's aspect for the given width in integer arithmetic: 400 wide gives 400 * 326
    // / 348 = 374. At 232 wide the aspect would give 217, so a minimum height of 240 wins and
    // picture_area centres the smaller picture in the spare space.
    int heightForWidth(int w) const override {
        return std::max(minimumHeight(), w * RING_SIZE.height() / RING_SIZE.width());
    }
    QSize sizeHint() const override { return {RING_SIZE.width(), heightForWidth(RING_SIZE.width())}; }
    // A child placed at a rectangle of the ring picture.
    void place(QWidget* child, const QRect& in_picture) {
        // Takes the child over as a Qt child and records its rectangle, but sets no geometry; that
        // happens in resizeEvent. Children are therefore placed before the ring is shown, and one
        // placed later waits for the next resize. Of overlapping children the one placed last lies
        // on top.
        child->setParent(this);
        placed_.push_back({child, in_picture});
    }
    // Maps ring picture coordinates to widget coordinates. With the picture shown at 174 x 163
    // both factors are 0.5, so the first slot (138, 15, 73, 71) lands at (69, 7, 36, 35) plus the
    // area's offset. Sizes are kept at 1 or more, so a tiny ring yields no empty rectangle.
    QRect scaled(const QRect& r) const {
        const QRect area = picture_area();
        const double sx = double(area.width()) / RING_SIZE.width(), sy = double(area.height()) / RING_SIZE.height();
        return QRect(area.x() + int(r.x() * sx), area.y() + int(r.y() * sy), std::max(1, int(r.width() * sx)),
                     std::max(1, int(r.height() * sy)));
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        for (const auto& [child, r] : placed_)
            if (child) child->setGeometry(scaled(r));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect area = picture_area();
        if (!picture_.isNull()) {
            p.drawImage(area, picture_);
            return;
        }
        // Reached when there is no picture. The slot outlines go through the same scaled() as the
        // child widgets, so the drawn ring and its children still line up.
        p.setPen(QPen(palette::qcolor(palette::GOLD), 3));
        p.setBrush(QColor(24, 20, 16));
        p.drawEllipse(area.adjusted(area.width() / 8, area.height() / 10, -area.width() / 8, -area.height() / 10));
        p.setBrush(QColor(34, 28, 22));
        for (const QRect& r : SLOT_RECTS) p.drawRoundedRect(scaled(r), 6, 6);
    }

private:
    // The picture's place: as large as fits at its aspect, centred.
    QRect picture_area() const {
        // Any width or height the picture does not fill is split evenly on both sides. scaled()
        // and paintEvent both build on this rectangle, so the children follow the picture and not
        // the widget's edges.
        const QSize s = RING_SIZE.scaled(size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    }
    QImage picture_;
    // QPointer turns null when its widget is deleted, which lets resizeEvent pass over a child
    // that has gone.
    std::vector<std::pair<QPointer<QWidget>, QRect>> placed_;
};

// A filled or empty ingredient slot: the kind icon over the grade name.
class IngredientSlot : public QWidget {
public:
    // An empty kind means an empty slot: no icon is looked up and paintEvent draws the text alone.
    IngredientSlot(const std::string& kind, const QString& text) : icon_(kind.empty() ? nullptr : MenuStyle::icon(kind)), text_(text) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The text line takes a quarter of the height, but at least 14 pixels, and the icon is the
        // largest square in the rest. A slot of 65 x 71 gets a 17 pixel line and a 54 pixel icon
        // starting at x = 5.
        const int label = std::max(14, height() / 4);
        if (icon_) {
            const int side = std::max(1, std::min(width(), height() - label));
            p.drawImage(QRect((width() - side) / 2, 0, side, side), *icon_);
        }
        QFont f = MenuStyle::font(14);
        p.setFont(f);
        p.setPen(palette::qcolor(TEXT));
        const QRect line(0, height() - label, width(), label);
        painted::_txt(p, line, Qt::AlignCenter, p.fontMetrics().elidedText(text_, Qt::ElideRight, width()));
    }

private:
    view::Texture icon_;
    QString text_;
};

// The transparent button over a filled slot; a gold frame on hover.
class InspectButton : public QPushButton {
public:
    InspectButton() {
        setFlat(true);
        // Asks Qt to repaint when the pointer enters or leaves; without it the gold frame could
        // appear late or stay behind.
        setAttribute(Qt::WA_Hover);
        setStyleSheet("background: transparent; border: none;");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The base class does not paint here, so the button shows nothing at all until it is
        // hovered or has the keyboard focus.
        if (!underMouse() && !hasFocus()) return;
        QPainter p(this);
        p.setPen(QPen(palette::qcolor(palette::GOLD), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
};

}  // namespace

// Builds the block for one piece, or returns nullptr when the game has no offer for it. The
// returned widget has no parent yet, so the caller has to put it into a layout or otherwise own
// it. _synthese_block and _synthese_ring are pointed at the new widgets on the way.
QWidget* InventoryWindow::_synthese_bauen(const sim::LootView& piece) {
    const std::optional<sim::SynthesisOffer> found = sim_.synthesis_offer(piece.index);
    if (!found) return nullptr;
    const sim::SynthesisOffer offer = *found;
    const std::vector<sim::LootView> loot = sim_.loot();
    std::vector<sim::LootView> ingredients;
    // Indices outside the current loot are dropped, so the list can be shorter than offer.indices;
    // the slots left over are shown as "Empty".
    for (const int64_t i : offer.indices)
        if (i >= 0 && i < int64_t(loot.size())) ingredients.push_back(loot[size_t(i)]);
    const QString kind = kind_word(offer.art);
    const QString target = qv::ui::tr(offer.name);
    const auto grade_of = [&](const sim::LootView& l) { return qv::ui::tr(l.name); };

    auto* block = new QWidget;
    block->setObjectName("InventorySynthesisBlock");
    _synthese_block = block;
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(0, 6, 0, 0);
    col->setSpacing(6);
    col->addWidget(_text(qv::ui::tr("Synthesis / Ingredients"), palette::qcolor(palette::GOLD), 16));

    auto* ring = new SynthesisRing(ring_min_height());
    _synthese_ring = ring;
    const std::vector<sim::PartySnapshot> party = sim_.party();
    for (size_t n = 0; n < SLOT_RECTS.size(); ++n) {
        const bool filled = n < ingredients.size();
        auto* slot = new IngredientSlot(filled ? offer.art : std::string(),
                                        filled ? grade_of(ingredients[n]) : qv::ui::tr("Empty"));
        slot->setObjectName(QString("SynthesisSlot%1").arg(n + 1));
        slot->setAccessibleName(slot->text());
        // The slot goes in before its inspect button, which shares the same rectangle and so ends
        // up above it.
        ring->place(slot, SLOT_RECTS[n]);
        if (!filled) continue;
        const sim::LootView ingredient = ingredients[n];
        slot->setToolTip(PieceTexts::tooltip(ingredient, !party.empty()));
        auto* inspect = new InspectButton;
        inspect->setObjectName(QString("InspectIngredient%1").arg(n + 1));
        inspect->setToolTip(Texts::qtr_fill("Inspect ingredient %d: %s",
                                            {int64_t(n + 1), grade_of(ingredient).toStdString()}));
        const int number = int(n + 1);
        // Captures the uid and not the loot index, since an index can point to another piece once
        // the loot changes. synth_inspect looks the uid up again.
        connect(inspect, &QPushButton::clicked, this, [this, number, uid = ingredient.uid] { synth_inspect(number, uid); });
        ring->place(inspect, SLOT_RECTS[n]);
    }
    auto* result_icon = new QLabel;
    result_icon->setObjectName("SynthesisResultIcon");
    result_icon->setAlignment(Qt::AlignCenter);
    result_icon->setScaledContents(true);
    if (const view::Texture t = MenuStyle::icon(offer.art)) result_icon->setPixmap(QPixmap::fromImage(*t));
    result_icon->setToolTip(Texts::qtr_fill("Preview: %s %s · +%d%%", {target.toStdString(), kind.toStdString(),
                                                                        int64_t(rounded_percent(offer.bonus))}));
    ring->place(result_icon, RESULT_ICON_RECT);
    QLabel* preview = _text(qv::ui::tr("Result preview"), palette::qcolor(palette::GOLD), 14, false);
    preview->setAlignment(Qt::AlignCenter);
    ring->place(preview, RESULT_LABEL_RECT);
    col->addWidget(ring);

    QLabel* result = _text(Texts::qtr_fill("Result: %s %s · +%d%%", {target.toStdString(), kind.toStdString(),
                                                                      int64_t(rounded_percent(offer.bonus))}) +
                               "\n" + qv::ui::tr("Consumes 3 matching, unequipped pieces."),
                           palette::qcolor(TEXT), 14, false);
    result->setObjectName("SynthesisResult");
    result->setWordWrap(true);
    col->addWidget(result);

    // The grade word for the button comes from the first ingredient, with "Grade %d" as the
    // stand-by when there is no ingredient or its name is empty.
    const std::string ingredient_grade = ingredients.empty() || ingredients.front().name.empty()
                                             ? Texts::tr_fill("Grade %d", {offer.grad})
                                             : ingredients.front().name;
    // Three pieces: the kind's plural, the grade agreeing with it (composed
    // here, so the filler takes both words as they stand).
    const services::PieceName ingredients_name =
        view::piece_name(ingredient_grade, kind_plural(offer.art), services::PieceCase::Plural);
    QPushButton* action = _knopf(Texts::qtr_fill("Synthesize 3 × %s %s (%d ready) → %s",
                                                 {ingredients_name.grade, ingredients_name.base, offer.count,
                                                  target.toStdString()}),
                                 "InventorySynthesisAction");
    if (const view::Texture t = MenuStyle::icon("forge")) action->setIcon(QIcon(QPixmap::fromImage(*t)));
    // One synthesis uses three pieces, so with fewer the button stays visible but disabled, and
    // the "Need more" line at the end of the block says how many are missing.
    action->setEnabled(offer.count >= 3);
    action->setToolTip(qv::ui::tr("Combines three unassigned matching pieces into one higher grade piece."));
    TextFit::install(action, 14, 11);
    // The lambda keeps its own copies of the offer and the ingredients. They are what the player
    // saw, and synth_combine compares them with the loot at the time of the click.
    connect(action, &QPushButton::clicked, this, [this, offer, ingredients, grade = piece.grad] {
        synth_combine(offer, ingredients, grade);
    });
    col->addWidget(action);

    auto* with_stash = new QCheckBox(qv::ui::tr("Include stash"));
    with_stash->setObjectName("InventorySynthesisIncludeStash");
    with_stash->setFont(MenuStyle::font(14));
    // Set before the signal is connected; the other way round, building the block with a set flag
    // would itself fire toggled and call mark_dirty.
    with_stash->setChecked(_synthese_mit_lager);
    with_stash->setToolTip(qv::ui::tr("Also use unprotected stash pieces for Synthesize all."));
    connect(with_stash, &QCheckBox::toggled, this, [this](bool on) {
        _synthese_mit_lager = on;
        mark_dirty();
    });
    col->addWidget(with_stash);

    // offer.count serves as the number without the stash; with the stash ticked the game is asked
    // for a count that includes it.
    const int64_t ready = _synthese_mit_lager ? sim_.synthesis_ready_count(offer.art, offer.grad, true) : offer.count;
    // Without the stash a single group is already covered by the button above, so this one appears
    // from two groups on: 5 pieces show nothing, 7 show "2×" because 7 / 3 is 2. With the stash
    // one group is enough, so 4 pieces show "1×".
    if (ready >= (_synthese_mit_lager ? 3 : 6)) {
        QPushButton* all = _knopf(Texts::qtr_fill("Synthesize all ready (%d×)", {ready / 3}), "InventorySynthesisAll");
        all->setToolTip(qv::ui::tr(
            "Combines every full group of three unassigned, unprotected matching pieces. Protected items are kept."));
        connect(all, &QPushButton::clicked, this, [this, kind = offer.art, grade = piece.grad] { synth_all(kind, grade); });
        col->addWidget(all);
    }

    QLabel* details = _text(qv::ui::tr("Select an ingredient to inspect it. Ingredients are chosen automatically."),
                            palette::qcolor(DIM), 14, false);
    // synth_inspect finds this label by its object name and replaces the hint with the
    // ingredient's data, so the two names must stay equal.
    details->setObjectName("SynthesisIngredientDetails");
    details->setWordWrap(true);
    col->addWidget(details);
    // With two pieces one is missing and the singular text is taken; with one or none the plural
    // is.
    if (offer.count < 3) {
        const int64_t missing = 3 - offer.count;
        QLabel* need = _text(Texts::qtr_fill(missing == 1 ? std::string(view::tr_key("Need %d more matching piece."))
                                                          : "Need %d more matching pieces.",
                                             {missing}),
                             palette::qcolor(DIM), 14, false);
        need->setObjectName("SynthesisNeedMore");
        col->addWidget(need);
    }
    return block;
}

// The ring gets the lower minimum of 190 in a window at least 1000 wide and from 760 to 899 high;
// other sizes get 240. So 1280 x 800 gives 190, while 1280 x 720 and 1280 x 900 both give 240.
int InventoryWindow::ring_min_height() const {
    return width() >= 1000 && height() >= 760 && height() < 900 ? 190 : 240;
}

// Writes the data of one ingredient into the details label. The piece is searched by uid in
// freshly read loot, and when it has gone the text says so instead of showing old values.
void InventoryWindow::synth_inspect(int number, const std::string& uid) {
    QLabel* details = nullptr;
    // More than one label can carry this name; those with the "gone" property set are passed over,
    // and of the rest the last one found is used.
    for (QLabel* l : _details->findChildren<QLabel*>("SynthesisIngredientDetails"))
        if (!l->property("gone").toBool()) details = l;
    if (details == nullptr) return;
    const std::vector<sim::LootView> loot = sim_.loot();
    const auto it = std::find_if(loot.begin(), loot.end(), [&](const sim::LootView& l) { return l.uid == uid; });
    if (it == loot.end()) {
        details->setText(qv::ui::tr("This ingredient is no longer available. Review the current recipe."));
    } else {
        details->setText(
            Texts::qtr_fill("Ingredient %d · %s · %s · Grade %d",
                            {int64_t(number), qv::ui::tr(it->name).toStdString(), kind_word(it->art).toStdString(), it->grad}) +
            "\n" + Texts::qtr_fill("Bonus +%.0f%% · Value %s gold", {it->bonus * 100.0, kurz(it->wert).toStdString()}) +
            "\n" +
            (it->held.empty() ? qv::ui::tr("Unassigned")
                              : Texts::qtr_fill("Carried by: %s", {it->traeger.empty() ? it->held : it->traeger})));
    }
    // The details can sit in either scroll area, and either pointer may be null. The area that
    // contains the label is passed to _sicht_sichern together with it.
    for (QScrollArea* area : {_detail_scroll, _item_overlay_scroll})
        if (area && area->isAncestorOf(details)) _sicht_sichern(area, details);
}

// Runs one synthesis with the pieces the block showed. A success selects the result and makes sure
// the filters let it through; success and refusal both end with feedback and a refresh.
void InventoryWindow::synth_combine(const sim::SynthesisOffer& offer, const std::vector<sim::LootView>& ingredients,
                                    int64_t grade) {
    // One ingredient that fails the check ends the call before anything is sent to the game,
    // without feedback or refresh.
    for (const sim::LootView& l : ingredients)
        if (!_item_current(l.index, l)) return;
    const bool ok = sim_.synthesize_loot(offer.indices, offer.art, grade);
    if (ok) {
        const std::vector<sim::LootView> loot = sim_.loot();
        if (!loot.empty()) {
            // The last loot entry is taken as the new piece, so this relies on the game appending
            // the result.
            set_auswahl(int64_t(loot.size()) - 1);
            const std::vector<sim::LootView> shown = _filtern(loot);
            // The filters are reset only when they would hide the new piece; otherwise the player
            // keeps the current view.
            const bool visible = std::any_of(shown.begin(), shown.end(),
                                             [&](const sim::LootView& l) { return l.uid == loot.back().uid; });
            if (!visible) synth_reset_filters();
        }
    }
    feedback(qv::ui::tr(ok ? "Combined 3 pieces into 1 higher-grade item."
                           : "Combination unavailable. You need 3 matching, unequipped pieces."));
    _auffrischen();
}

// Leaves the grouping to the game, which gets the kind, the grade and the stash flag and returns
// the number of groups combined. Unlike synth_combine it checks no ingredients beforehand and
// resets the filters without testing whether the selected piece is visible.
void InventoryWindow::synth_all(const std::string& kind, int64_t grade) {
    const int64_t groups = sim_.synthesize_all_loot(kind, grade, _synthese_mit_lager);
    feedback(Texts::qtr_fill("Combined %d groups of 3.", {groups}));
    const std::vector<sim::LootView> loot = sim_.loot();
    if (!loot.empty()) set_auswahl(int64_t(loot.size()) - 1);
    synth_reset_filters();
    _auffrischen();
}

void InventoryWindow::synth_reset_filters() {
    // Keeps the index change from emitting the combo box's signals. Both callers run _auffrischen
    // themselves after the reset.
    const QSignalBlocker b(_rarity_filter);
    _rarity_filter->setCurrentIndex(0);
    _suche->clear();
}

}  // namespace qv::ui
