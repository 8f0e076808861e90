// The inventory's materials tab, the material vault: the equipment
// materials with how many slots reached each, the harmony band and how to
// raise it, and one hero with his gear and the party's slots, so that the
// player can jump from a material to the gear of a fighter. It reads the
// game's vault view and sends no command.
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/frame/box_panel.h"
#include "ui/frame/flow_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_destination.h"
#include "ui/frame/window_openers.h"
#include "ui/items/inventory_window.h"
#include "ui/items/item_texts.h"
#include "ui/items/sprite_strip.h"
#include "view/assets.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {
namespace painted {
// Builds the materials tab from the game's vault view and keeps the player's choices between
// builds. _material_bauen fills the catalogue side and then calls _material_held_bauen for the
// hero side. The category, sort, selected material and hero live in window fields; a click changes
// one of them, runs _auffrischen and asks material_focus_later to return the keyboard focus to the
// matching new widget. That lookup goes by object name, so the names given while building and
// those used in the select methods must agree. Both builders also write the choice they settled on
// back to its field, which replaces a choice no longer on offer.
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

constexpr const char* VAULT_SHEET = "assets/ui/materials_vault_empty_2026_09_28.png";
// Sets which gear buttons the hero section has and in what order. Each word is also passed on to
// worn_of and _material_equipment_open as the kind to look for.
constexpr std::array<const char*, 3> GEAR_KINDS = {"blade", "guard", "ki"};

// The backdrop: the vault picture covering the panel (aspect kept, cut at
// the long side), darkened to 55 % brightness; it takes no mouse input.
class VaultScene : public QWidget {
public:
    explicit VaultScene(view::Texture picture) : picture_(std::move(picture)) {
        setObjectName("MaterialVaultScene");
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (picture_ && !picture_->isNull()) {
            // The larger of the two factors makes the picture cover the panel. A 400 x 400 picture
            // in a 600 x 300 panel gets max(1.5, 0.75) = 1.5, so it is drawn at 600 x 600 from y =
            // -150 and loses 150 pixels at the top and at the bottom.
            const double scale = std::max(double(width()) / picture_->width(), double(height()) / picture_->height());
            const QSizeF size(picture_->width() * scale, picture_->height() * scale);
            const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, *picture_);
        } else {
            p.fillRect(rect(), QColor(30, 24, 20));
        }
        // Laid over the picture as well as over the plain fill, so the text in front keeps a dark
        // ground in both cases. The alpha comes to 114 of 255.
        p.fillRect(rect(), QColor(0, 0, 0, int(0.45 * 255)));
    }

private:
    view::Texture picture_;
};

// The vault panel keeps its backdrop under the content, at its own size.
// Its material grid holds three entries a row where they fit at their
// full text, fewer where the panel is narrower, so no entry is cut.
class VaultPanel : public QWidget {
public:
    // _material_bauen sets its layouts from MARGIN and SPACING and reflow calculates with them, so
    // a layout given other numbers would make the column count wrong.
    static constexpr int MARGIN = 12, SPACING = 6, COLUMNS = 3;

    explicit VaultPanel(view::Texture backdrop) {
        setObjectName("MaterialVaultPanel");
        // The scene is a plain child outside the panel's layout, so resizeEvent has to size it,
        // and lower() puts it beneath its siblings.
        scene_ = new VaultScene(std::move(backdrop));
        scene_->setParent(this);
        scene_->lower();
    }
    // Call this once the entries have their final text, font and icon, because their size hints
    // are measured here. The panel keeps the pointers but does not own the entries; grid and
    // entries must live as long as the panel can be resized.
    void set_entries(QGridLayout* grid, std::vector<QWidget*> entries) {
        grid_ = grid;
        entries_ = std::move(entries);
        // One width for all, so the columns line up.
        entry_width_ = 124;
        for (QWidget* e : entries_) entry_width_ = std::max(entry_width_, e->sizeHint().width());
        for (QWidget* e : entries_) e->setMinimumWidth(entry_width_);
        reflow(width());
    }
    // Asks for the width of one column plus the margins instead of the layout's own minimum. That
    // minimum counts the columns now in use, so a grid of three would hold the panel wide and
    // could not drop to two. An entry 290 wide asks for 290 + 24 = 314; narrower ones meet the
    // floor of 300.
    QSize minimumSizeHint() const override {
        const QSize own = QWidget::minimumSizeHint();
        return {std::max(300, entries_.empty() ? own.width() : entry_width_ + 2 * MARGIN), std::max(220, own.height())};
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        scene_->setGeometry(rect());
        reflow(width());
    }

private:
    void reflow(int width) {
        if (!grid_ || entries_.empty()) return;
        // n columns need n widths and n - 1 gaps, so one gap is added to the space before
        // dividing. With entries 124 wide, a panel of 408 gives (408 - 24 + 6) / 130 = 3, and one
        // of 407 gives 2.
        const int fit = (width - 2 * MARGIN + SPACING) / (entry_width_ + SPACING);
        // A panel too narrow for one entry still gets one column, and a wide one stops at COLUMNS.
        const int columns = std::clamp(fit, 1, COLUMNS);
        // Most resizes leave the count as it is and need no new layout. columns_ starts at 0,
        // which the clamp cannot return, so the first call with entries does place them.
        if (columns == columns_) return;
        columns_ = columns;
        // All entries leave their old cells before the new ones are given out. They then fill row
        // by row: with three columns, entry 4 counted from 0 goes to row 1, column 1.
        for (QWidget* e : entries_) grid_->removeWidget(e);
        for (size_t i = 0; i < entries_.size(); ++i) grid_->addWidget(entries_[i], int(i) / columns, int(i) % columns);
    }

    VaultScene* scene_;
    QGridLayout* grid_ = nullptr;
    std::vector<QWidget*> entries_;
    int entry_width_ = 124;
    int columns_ = 0;
};

// The hero's idle frames at their aspect, centred; a timer of 1/7 s steps
// them while the portrait is visible and there is more than one. The timer
// is the portrait's own and goes with it.
class VaultPortrait : public QWidget {
public:
    explicit VaultPortrait(std::vector<QImage> frames) : frames_(std::move(frames)) {
        setObjectName("MaterialHeroPortrait");
        setMinimumHeight(130);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        timer_ = new QTimer(this);
        timer_->setObjectName("MaterialHeroTimer");
        // Integer division makes this 142 milliseconds.
        timer_->setInterval(1000 / 7);
        connect(timer_, &QTimer::timeout, this, [this] {
            // The modulus cannot be zero, because showEvent starts the timer only when there is
            // more than one frame.
            frame_ = (frame_ + 1) % int(frames_.size());
            update();
        });
    }
    int frame() const { return frame_; }

protected:
    void showEvent(QShowEvent*) override {
        if (frames_.size() > 1) timer_->start();
    }
    // Stops the steps while the portrait is hidden. frame_ is kept, so the animation goes on from
    // the same frame when shown again.
    void hideEvent(QHideEvent*) override { timer_->stop(); }
    void paintEvent(QPaintEvent*) override {
        // A hero without frames leaves the area blank; the portrait still takes its place in the
        // row.
        if (frames_.empty()) return;
        const QImage& f = frames_[size_t(frame_)];
        QSize size = f.size().scaled(this->size(), Qt::KeepAspectRatio);
        QPainter p(this);
        p.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), f);
    }

private:
    std::vector<QImage> frames_;
    QTimer* timer_;
    int frame_ = 0;
};

// A gear button: a dark box with a thin border of darkened gold and its
// text wrapped inside.
class GearButton : public QPushButton {
public:
    explicit GearButton(const QString& text) : QPushButton(text) {
        setMinimumSize(100, 44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(MenuStyle::font(14));
    }
    // Measures the text wrapped at 220 pixels and adds 20 and 14, which are the insets of 10 at
    // each side and 7 at top and bottom in paintEvent. A text of 150 x 40 thus asks for 170 x 54.
    // Change the insets in all three places together, or the text will no longer fit its box.
    QSize sizeHint() const override {
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, 220, 400), Qt::TextWordWrap | Qt::AlignCenter, text());
        return {std::max(100, r.width() + 20), std::max(44, r.height() + 14)};
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures again for the width really given, so a narrow column gets a taller button when the
    // text wraps into more lines. The text width is kept at 20 or more, since w - 20 could drop to
    // zero or below.
    int heightForWidth(int w) const override {
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, std::max(20, w - 20), 400),
                                                   Qt::TextWordWrap | Qt::AlignCenter, text());
        return std::max(44, r.height() + 14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel, so that the one pixel border falls on whole pixels and not
        // across two of them.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(underMouse() ? QColor(40, 34, 28) : QColor(24, 20, 17));
        p.setPen(QPen(palette::qcolor(palette::GOLD).darker(190), 1));
        p.drawRoundedRect(r, 3, 3);
        // The base class is not asked to paint, so the focus mark has to be drawn here, one pixel
        // inside the border.
        if (hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(palette::qcolor(palette::GOLD), 2));
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
        }
        p.setPen(palette::qcolor(TEXT));
        painted::_txt(p, rect().adjusted(10, 7, -10, -7), Qt::TextWordWrap | Qt::AlignCenter, text());
    }
};

// The first frame of the packaged idle strip: the square at its left edge
// (the whole strip when narrower), at most `px` wide.
QIcon slot_icon(const std::string& hero_id, int px) {
    // A strip of 512 x 64 is cut to its first 64 x 64 and, for px = 40, scaled down to 40 wide; a
    // square already narrower than px is not enlarged. Without a strip the result is a null icon,
    // which the caller tests for.
    const QImage strip = SpriteStrip::strip(hero_id, "idle");
    if (strip.isNull() || strip.height() == 0) return {};
    const QImage square = strip.copy(0, 0, std::min(strip.width(), strip.height()), strip.height());
    return QIcon(QPixmap::fromImage(square.width() > px ? square.scaledToWidth(px, Qt::SmoothTransformation) : square));
}

}  // namespace

// ---- the records

std::vector<vault::Material> InventoryWindow::_material_catalog() const { return vault::catalog(sim_.material_vault()); }

// Applies the chosen category, the search text and the sort to the given records. The category and
// sort come from window fields, the search text straight from its input.
std::vector<vault::Material> InventoryWindow::_material_visible(const std::vector<vault::Material>& all) const {
    return vault::visible(all, _material_category, _material_search->text(), _material_sort);
}

// ---- the choices

void InventoryWindow::material_focus_later(const QString& name, const QString& hero_id) {
    // Runs from the event loop after the current handler has returned, when the widgets built by
    // the refresh are in place. The name and id are captured by value because the caller's strings
    // are gone by then, and with this as context the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, this, [this, name, hero_id] {
        for (QWidget* w : findChildren<QWidget*>(name)) {
            // Widgets marked "gone" can still be found under the same name, so they are passed
            // over; a disabled one could not take the focus.
            if (w->property("gone").toBool() || !w->isEnabled()) continue;
            // An empty hero_id accepts the first widget with the name; otherwise its hero_id
            // property has to match too.
            if (!hero_id.isEmpty() && w->property("hero_id").toString() != hero_id) continue;
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    });
}

void InventoryWindow::_material_category_select(const std::string& category) {
    // The select methods do nothing outside the materials tab, so a late call cannot change its
    // state or refresh another tab.
    if (_filter != "materials") return;
    _material_category = category;
    _auffrischen();
    material_focus_later(QString::fromStdString("MaterialCategory" + category));
}

void InventoryWindow::_material_sort_select(int sort) {
    if (_filter != "materials") return;
    // Keeps the value a valid index into vault::SORTS: a negative one becomes 0 and one too large
    // becomes the last.
    _material_sort = std::clamp(sort, 0, int(vault::SORTS.size()) - 1);
    _auffrischen();
    material_focus_later("MaterialSort");
}

void InventoryWindow::_material_select(const std::string& name) {
    if (_filter != "materials") return;
    // The name is stored without checking it; the refresh settles whether that material is among
    // those shown.
    _material_selected = name;
    _auffrischen();
    material_focus_later(QString::fromStdString("MaterialEntry_" + name));
}

void InventoryWindow::_material_formation_select(const std::string& hero_id) {
    if (_filter != "materials" || hero_id.empty()) return;
    _material_hero_id = hero_id;
    _auffrischen();
    // The slot the hero stands in is not known here, so all four names are tried. The hero_id
    // filter lets just the matching button take the focus: for a hero in slot 2 that is
    // MaterialFormationSlot_2, and the other three calls find nothing.
    for (int slot = 0; slot < 4; ++slot)
        material_focus_later(QString("MaterialFormationSlot_%1").arg(slot), QString::fromStdString(hero_id));
}

// Leaves the tab for the hero's gear of one kind. A worn piece is previewed directly; with nothing
// worn, zeige_fuer opens the list for that hero and kind. _vergleich_held is set first, so both
// ways start from this hero.
void InventoryWindow::_material_equipment_open(const std::string& hero_id, const std::string& kind) {
    _vergleich_held = hero_id;
    if (const auto worn = worn_of(sim_.loot(), hero_id, kind)) {
        preview_equipment(worn->index);
        return;
    }
    // Entry 0 of KINDS is left out of the search because index 0 is the fallback for a kind not
    // found. A match at position 2 passes 2.
    const auto entry = std::find(inventory::KINDS.begin() + 1, inventory::KINDS.end(), kind);
    zeige_fuer(hero_id, entry == inventory::KINDS.end() ? 0 : int(entry - inventory::KINDS.begin()), -1, "unassigned");
}

// ---- building the tab

void InventoryWindow::_material_bauen(const std::vector<sim::PartySnapshot>& recipients) {
    const sim::MaterialVaultView view = sim_.material_vault();
    const std::vector<vault::Material> all = vault::catalog(view);
    const std::vector<vault::Material> shown = _material_visible(all);
    // The selection: the named one when shown, else the harmony band, else the first.
    const vault::Material* selected = nullptr;
    for (const vault::Material& m : shown)
        if (m.name == _material_selected) selected = &m;
    if (!selected)
        for (const vault::Material& m : shown)
            if (m.harmony) selected = &m;
    if (!selected && !shown.empty()) selected = &shown.front();
    // Written back so that the field names the material really shown as selected; it becomes empty
    // when the filters leave none.
    _material_selected = selected ? selected->name : std::string();

    _kopf->setText(vault::status_line(view, sim_.economy().gold));
    _suchstand->setText(Texts::qtr_fill("%d of %d materials shown", {int64_t(shown.size()), int64_t(all.size())}));

    auto* catalog = new QWidget;
    catalog->setObjectName("MaterialCatalog");
    auto* ccol = new QVBoxLayout(catalog);
    ccol->setContentsMargins(0, 0, 0, 0);
    ccol->setSpacing(10);

    // 1. Categories.
    auto* categories = new QWidget;
    categories->setObjectName("MaterialCategories");
    auto* cflow = new FlowLayout(categories, 6, 6);
    cflow->setContentsMargins(0, 0, 0, 0);
    for (const char* c : vault::CATEGORIES) {
        // The object name is made from the untranslated category, which is what
        // _material_category_select puts together to find the button again.
        QPushButton* b = _knopf(qv::ui::tr(c), QString("MaterialCategory") + c);
        b->setCheckable(true);
        b->setChecked(_material_category == c);
        b->setToolTip(Texts::qtr_fill("View %s material availability.", {std::string(c)}));
        connect(b, &QPushButton::clicked, this, [this, c = std::string(c)] { _material_category_select(c); });
        cflow->addWidget(b);
    }
    ccol->addWidget(categories);

    // 2. Toolbar: the sort and the bands reached.
    auto* toolbar = new QWidget;
    toolbar->setObjectName("MaterialCatalogToolbar");
    auto* tflow = new FlowLayout(toolbar, 6, 4);
    tflow->setContentsMargins(0, 0, 0, 0);
    auto* sort = new QComboBox;
    sort->setObjectName("MaterialSort");
    sort->setFont(MenuStyle::font(14));
    sort->setMinimumHeight(36);
    for (const char* s : vault::SORTS) sort->addItem(qv::ui::tr(s));
    // activated fires on the player's choice and not on setCurrentIndex, so restoring the sort
    // here does not start another refresh.
    sort->setCurrentIndex(_material_sort);
    connect(sort, &QComboBox::activated, this, [this](int i) { _material_sort_select(i); });
    tflow->addWidget(sort);
    int64_t bands = 0;
    // Counts the bands with at least one slot over all materials, not just the shown ones, so
    // category and search do not change the figure.
    for (const vault::Material& m : all) bands += m.reached > 0;
    QLabel* capacity = _text(Texts::qtr_fill("Bands reached: %d/%d", {bands, int64_t(all.size())}), palette::qcolor(DIM), 14,
                             false);
    capacity->setObjectName("MaterialBandCapacity");
    capacity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    capacity->setMinimumSize(190, 36);
    tflow->addWidget(capacity);
    ccol->addWidget(toolbar);

    // 3. The vault panel and the details card.
    auto* content = new QWidget;
    content->setObjectName("MaterialContentRow");
    _material_content = new QGridLayout(content);
    _material_content->setContentsMargins(0, 0, 0, 0);
    _material_content->setSpacing(10);

    // The backdrop is decoded once for the window (the tab rebuilds on every change of gold).
    if (!_material_backdrop) _material_backdrop = view::Assets::load(VAULT_SHEET);
    auto* panel = new VaultPanel(_material_backdrop);
    auto* pcol = new QVBoxLayout(panel);
    pcol->setContentsMargins(VaultPanel::MARGIN, VaultPanel::MARGIN, VaultPanel::MARGIN, VaultPanel::MARGIN);
    pcol->setSpacing(8);
    // Together with the stretch after the grid this centres the state text and the entries
    // vertically over the backdrop.
    pcol->addStretch(1);
    QLabel* state = _text(vault::state_text(view, _material_category, _material_search->text(), shown.empty()),
                          palette::qcolor(TEXT), 14, false);
    state->setObjectName("MaterialCatalogState");
    state->setAlignment(Qt::AlignCenter);
    state->setWordWrap(true);
    pcol->addWidget(state);
    auto* grid_holder = new QWidget;
    grid_holder->setObjectName("MaterialGrid");
    auto* grid = new QGridLayout(grid_holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(VaultPanel::SPACING);
    const int64_t slot_count = int64_t(view.slots.size());
    const view::Texture forge = MenuStyle::icon("forge");
    std::vector<QWidget*> entries;
    for (const vault::Material& m : shown) {
        QString text = qv::ui::tr(m.name) + "\n" +
                       (m.reached > 0 ? Texts::qtr_fill("Reached by %d/%d slots", {m.reached, slot_count})
                                      : qv::ui::tr("Not reached"));
        if (m.harmony) text += "\n" + qv::ui::tr("HARMONY BAND");
        QPushButton* b = _knopf(text, QString::fromStdString("MaterialEntry_" + m.name));
        b->setCheckable(true);
        // A click toggles a checkable button by itself; the refresh that follows sets the pressed
        // state anew from the selection.
        b->setChecked(selected && selected->name == m.name);
        if (forge) {
            b->setIcon(QIcon(QPixmap::fromImage(*forge)));
            b->setIconSize(QSize(26, 26));
        }
        // The width is the same 124 that VaultPanel starts from. set_entries may raise it to the
        // widest entry, while the height stays at least 78.
        b->setMinimumSize(124, 78);
        b->setProperty("material_index", qlonglong(m.index));
        b->setProperty("harmony", m.harmony);
        // Gold goes before dim, so the harmony band keeps its colour even when no slot has reached
        // it.
        if (m.harmony) MenuStyle::set_text_colour(b, palette::qcolor(palette::GOLD));
        else if (m.reached == 0) MenuStyle::set_text_colour(b, palette::qcolor(DIM));
        b->setToolTip(Texts::qtr_fill("%s · material band %d", {m.name, m.index}));
        connect(b, &QPushButton::clicked, this, [this, name = m.name] { _material_select(name); });
        entries.push_back(b);
    }
    // Comes after the loop because the entries are measured here, with text, icon and minimum size
    // already set.
    panel->set_entries(grid, entries);
    pcol->addWidget(grid_holder, 0, Qt::AlignHCenter);
    pcol->addStretch(1);
    _material_panel = panel;

    auto* card = new BoxPanel(MenuStyle::thin_frame());
    card->setObjectName("MaterialDetailsCard");
    card->setMinimumWidth(340);
    auto* dcol = new QVBoxLayout(card);
    // selected may be null when nothing is shown, and it points into the filtered list, not into
    // all.
    QLabel* details = _text(vault::details(view, all, selected), palette::qcolor(TEXT), 14, false);
    details->setObjectName("MaterialDetails");
    details->setWordWrap(true);
    details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    dcol->addWidget(details);
    dcol->addStretch(1);
    _material_card = card;
    // The panel and card are new and in no cell yet, while the field may still hold the
    // arrangement of the last build. -1 equals neither 0 nor 1, so the next call is sure to place
    // them.
    _material_two_columns = -1;
    material_arrange(width() >= 1150);
    ccol->addWidget(content, 1);
    _grid->addWidget(catalog, 0, 0);

    _material_held_bauen(recipients);
}

// Puts the card to the left of the panel, or below it in a narrow window. It may be called often:
// before the tab is built it returns at once, and an unchanged arrangement costs one comparison.
void InventoryWindow::material_arrange(bool two_columns) {
    if (!_material_content || !_material_panel || !_material_card) return;
    if (int(two_columns) == _material_two_columns) return;
    _material_two_columns = int(two_columns);
    // Leaving the layout does not delete the widgets or change their parent, so the same two can
    // be added again in other cells.
    _material_content->removeWidget(_material_panel);
    _material_content->removeWidget(_material_card);
    if (two_columns) {
        _material_content->addWidget(_material_card, 0, 0);
        _material_content->addWidget(_material_panel, 0, 1);
        // The card keeps the width it needs and the panel takes the rest. Both stretches are set
        // in each branch, since the grid would otherwise keep the value from the other
        // arrangement.
        _material_content->setColumnStretch(0, 0);
        _material_content->setColumnStretch(1, 1);
    } else {
        _material_content->addWidget(_material_panel, 0, 0);
        _material_content->addWidget(_material_card, 1, 0);
        _material_content->setColumnStretch(0, 1);
        _material_content->setColumnStretch(1, 0);
    }
}

// The hero section of the detail column.
void InventoryWindow::_material_held_bauen(const std::vector<sim::PartySnapshot>& recipients) {
    _details_layout->addWidget(_text(qv::ui::tr("HERO"), palette::qcolor(palette::GOLD), 16));
    if (recipients.empty()) {
        QLabel* none = _text(qv::ui::tr("No fighters available."), palette::qcolor(DIM), 14, false);
        none->setObjectName("MaterialNoFighters");
        _details_layout->addWidget(none);
    } else {
        auto* list = new QComboBox;
        list->setObjectName("MaterialHeroSelection");
        list->setFont(MenuStyle::font(14));
        list->setMinimumHeight(36);
        // Stays 0 when the stored hero is not among the recipients, so the first one is shown. The
        // list is not empty in this branch, so index 0 exists.
        int chosen = 0;
        for (size_t i = 0; i < recipients.size(); ++i) {
            QString name = QString::fromStdString(recipients[i].name);
            // A negative slot means the hero is not in the formation.
            if (recipients[i].slot < 0) name += " · " + qv::ui::tr("Reserve");
            list->addItem(name, QString::fromStdString(recipients[i].hero_id));
            if (recipients[i].hero_id == _material_hero_id) chosen = int(i);
        }
        list->setCurrentIndex(chosen);
        const sim::PartySnapshot& hero = recipients[size_t(chosen)];
        // Stores the hero really shown, so that a fallback to the first one also holds for later
        // builds and for the test in the handler below.
        _material_hero_id = hero.hero_id;
        connect(list, &QComboBox::activated, this, [this, list](int i) {
            const std::string id = list->itemData(i).toString().toStdString();
            // activated also fires when the current entry is picked again; nothing would change,
            // so the refresh is skipped.
            if (id == _material_hero_id) return;
            _material_hero_id = id;
            _auffrischen();
            material_focus_later("MaterialHeroSelection");
        });
        _details_layout->addWidget(list);

        auto* body = new QWidget;
        body->setObjectName("MaterialHeroBody");
        auto* brow = new QHBoxLayout(body);
        brow->setContentsMargins(0, 0, 0, 0);
        brow->setSpacing(12);
        auto* gear = new QWidget;
        gear->setObjectName("MaterialHeroEquipment");
        gear->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* gcol = new QVBoxLayout(gear);
        gcol->setContentsMargins(0, 0, 0, 0);
        gcol->setSpacing(6);
        const std::vector<sim::LootView> loot = sim_.loot();
        for (const char* kind : GEAR_KINDS) {
            // An empty result gives the button the text "Empty". The button still works then, and
            // leads to choosing a piece of this kind.
            const auto worn = worn_of(loot, hero.hero_id, kind);
            const QString text = worn ? Texts::qtr_fill("%s · %s · +%.0f%%", {kind_word(kind).toStdString(), worn->name,
                                                                            worn->bonus * 100.0})
                                      : kind_word(kind) + " · " + qv::ui::tr("Empty");
            auto* b = new GearButton(text);
            b->setObjectName(QString("MaterialGear_") + kind);
            b->setToolTip(qv::ui::tr("Inspect equipped item or choose equipment for this fighter"));
            // The id and kind are copied into the handler, so it does not depend on this method's
            // local variables after they are gone.
            connect(b, &QPushButton::clicked, this,
                    [this, id = hero.hero_id, k = std::string(kind)] { _material_equipment_open(id, k); });
            gcol->addWidget(b);
        }
        gcol->addStretch(1);
        brow->addWidget(gear, 1);
        brow->addWidget(new VaultPortrait(_vergleich_idle_frames(hero.hero_id)), 1);
        _details_layout->addWidget(body);

        QString status;
        // Without details for the hero the text stays empty, but the label is still added and
        // keeps its name.
        if (const auto d = sim_.hero_details(hero.hero_id))
            status = Texts::qtr_fill("Level %d · Health %s / %s", {d->level, _zahl(d->hp).toStdString(),
                                                                   _zahl(d->hp_max).toStdString()});
        QLabel* status_label = _text(status, palette::qcolor(TEXT), 14, false);
        status_label->setObjectName("MaterialHeroStatus");
        _details_layout->addWidget(status_label);

        const sim::EconomySnapshot eco = sim_.economy();
        const std::vector<sim::PartySnapshot> party = sim_.party();
        // A party_max of zero or less counts as 4, so three heroes then read "3/4".
        _details_layout->addWidget(_text(Texts::qtr_fill("FORMATION · %d/%d", {int64_t(party.size()),
                                                                              eco.party_max > 0 ? eco.party_max : 4}),
                                         palette::qcolor(palette::GOLD), 14));
        auto* row = new QWidget;
        row->setObjectName("MaterialFormationRow");
        // A row that wraps in a narrow column, so every name shows in full.
        auto* frow = new FlowLayout(row, 5, 5);
        frow->setContentsMargins(0, 0, 0, 0);
        for (int slot = 0; slot < 4; ++slot) {
            // Looks for the hero by slot number and not by position in the vector, so a gap in the
            // formation shows as an "Empty" button in its own place.
            const auto it = std::find_if(party.begin(), party.end(), [&](const sim::PartySnapshot& h) { return h.slot == slot; });
            const bool filled = it != party.end();
            const QString name = filled ? qv::ui::tr(it->name) : qv::ui::tr("Empty");
            QPushButton* b = _knopf(QString::number(slot + 1) + "\n" + name, QString("MaterialFormationSlot_%1").arg(slot));
            b->setCheckable(true);
            b->setMinimumSize(82, 64);
            // material_focus_later compares this property to find the hero's button after a
            // refresh. An empty slot carries an empty string and is disabled below.
            b->setProperty("hero_id", filled ? QString::fromStdString(it->hero_id) : QString());
            b->setEnabled(filled);
            b->setToolTip(Texts::qtr_fill("Party slot %d · %s", {int64_t(slot + 1), name.toStdString()}));
            if (filled) {
                const QIcon icon = slot_icon(it->hero_id, 40);
                // With no idle strip for the hero the button shows just its number and name.
                if (!icon.isNull()) {
                    b->setIcon(icon);
                    b->setIconSize(QSize(40, 40));
                }
                const bool shown_hero = it->hero_id == hero.hero_id;
                b->setChecked(shown_hero);
                connect(b, &QPushButton::clicked, this, [this, b, id = it->hero_id, shown_hero] {
                    // The shown hero's slot stays pressed and does nothing.
                    if (shown_hero) {
                        // The click has already toggled the checkable button off, so the pressed
                        // state has to be put back by hand.
                        b->setChecked(true);
                        return;
                    }
                    _material_formation_select(id);
                });
            }
            frow->addWidget(b);
        }
        _details_layout->addWidget(row);
    }
    QPushButton* engraving = _knopf(qv::ui::tr("View engraving"), "MaterialViewEngraving");
    connect(engraving, &QPushButton::clicked, this, [this] {
        // Either step can give null, in which case the click goes no further; "Engraving" is
        // selected only once the window and its destination are both there.
        if (QWidget* w = WindowOpeners::oeffnen("workshop", this))
            if (WindowDestination* d = WindowDestination::of(w)) d->_select("Engraving");
    });
    _details_layout->addWidget(engraving);
    // Takes up the spare height at the bottom, so the sections stay together at the top of the
    // column.
    _details_layout->addStretch(1);
}

}  // namespace qv::ui
