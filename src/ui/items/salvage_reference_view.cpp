/*
 * Creates two tab buttons and one content widget per tab in the constructor, then keeps texts,
 * checked buttons and visibility in step with the state pushed in. Clicks on the quick button and
 * the target buttons only raise signals; the view does not act on them itself. set_quick_select()
 * and set_convert() store their input and end in retranslate(), which rewrites the labels it may
 * touch, while set_estimate() writes its two labels directly. The three `_set_` flags tell
 * retranslate() which labels hold pushed text that it must not overwrite.
 */
#include "ui/items/salvage_reference_view.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/frame/box_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/items/item_texts.h"

namespace qv::ui {

namespace {

constexpr const char* GOLD = "e5cfac";
constexpr const char* NO_YIELD = "Select equipment to see the Tamahagane yield.";
constexpr const char* NO_VALUE = "Select equipment to compare with its sell value.";
constexpr const char* NO_CONVERT = "Select equipment to convert.";
// These strings serve as icon name, object name suffix, map key and signal argument at once, and
// set_convert() compares them with the kind of the piece, so they must match the kinds used there
// exactly.
constexpr const char* KINDS[] = {"blade", "guard", "ki"};

QLabel* note(const char* colour = items::DIM, int px = 13) {
    auto* l = new QLabel;
    l->setFont(MenuStyle::font(px));
    l->setStyleSheet(QString("color: #%1;").arg(colour));
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QPushButton* button(const QString& name) {
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setFont(MenuStyle::font(13));
    b->setMinimumHeight(28);
    return b;
}

}  // namespace

SalvageReferenceView::SalvageReferenceView(QWidget* parent) : QWidget(parent) {
    setObjectName("SalvageReferenceView");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);

    auto* tabs = new QHBoxLayout;
    auto* tab_group = new QButtonGroup(this);
    tab_group->setExclusive(true);
    for (const char* m : {"Salvage", "Convert"}) {
        QPushButton* b = button(QString("SalvageTab_") + m);
        b->setCheckable(true);
        tab_group->addButton(b);
        tabs->addWidget(b);
        tabs_[m] = b;
        // The name is captured as a copy, since the loop variable is gone when the click comes.
        // `clicked` is raised by the user's click and not by setChecked(), so show_mode() cannot
        // call itself through it.
        connect(b, &QPushButton::clicked, this, [this, mode = QString(m)] { show_mode(mode); });
    }
    outer->addLayout(tabs);

    salvage_ = new QWidget;
    salvage_->setObjectName("SalvageContent");
    auto* sc = new QVBoxLayout(salvage_);
    sc->setContentsMargins(0, 0, 0, 0);
    sc->setSpacing(4);
    QVBoxLayout* content = nullptr;
    // `content` is reused: each call to region() points it at the newest box, so widgets must be
    // added before the next call.
    region(sc, "EXPECTED YIELDS", &content);
    yields_ = note(items::TEXT);
    yields_->setObjectName("SalvageYields");
    content->addWidget(yields_);
    region(sc, "OPTIONS", &content);
    quick_ = button("SalvageQuickSelect");
    connect(quick_, &QPushButton::clicked, this, [this] { Q_EMIT quick_select_requested(); });
    content->addWidget(quick_);
    region(sc, "ESTIMATED VALUE", &content);
    value_ = note();
    value_->setObjectName("SalvageValue");
    content->addWidget(value_);
    outer->addWidget(salvage_);

    convert_ = new QWidget;
    convert_->setObjectName("ConvertPanel");
    auto* cc = new QVBoxLayout(convert_);
    cc->setContentsMargins(0, 0, 0, 0);
    region(cc, "CHOOSE NEW TYPE", &content);
    auto* row = new QHBoxLayout;
    auto* target_group = new QButtonGroup(this);
    target_group->setExclusive(true);
    for (const char* kind : KINDS) {
        QPushButton* b = button(QString("ConvertTarget_") + kind);
        b->setCheckable(true);
        // Without an icon the button shows its text alone.
        if (const view::Texture t = MenuStyle::icon(kind)) b->setIcon(QIcon(QPixmap::fromImage(*t)));
        target_group->addButton(b);
        row->addWidget(b);
        targets_[kind] = b;
        // Qt has already checked the clicked button when this runs. The stored kinds change only
        // when set_convert() is called.
        connect(b, &QPushButton::clicked, this, [this, k = QString(kind)] { Q_EMIT convert_target_chosen(k); });
    }
    content->addLayout(row);
    note_ = note(items::TEXT);
    note_->setObjectName("ConvertNote");
    content->addWidget(note_);
    outer->addWidget(convert_);
    outer->addStretch(1);

    // This comes after all widgets exist, because it walks the target buttons and ends in
    // retranslate(), which uses the labels of both tabs. Empty kinds leave the three target
    // buttons disabled and unchecked.
    set_convert({}, {}, QString());
    // set_convert() has just marked its empty text as pushed. Clearing the flag and translating
    // again puts the fallback note in its place.
    note_set_ = false;
    retranslate();
    show_mode("Salvage");
}

QWidget* SalvageReferenceView::region(QVBoxLayout* into, const char* heading, QVBoxLayout** content) {
    auto* box = new BoxPanel(MenuStyle::box(QColor(0x15, 0x16, 0x1a), QColor(0x78, 0x61, 0x3c)));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(10, 4, 10, 4);
    col->setSpacing(2);
    QLabel* title = note(GOLD, 14);
    title->setProperty("region_title", true);
    // Only the pointer is kept, so a heading must be a literal or outlive the view; retranslate()
    // writes the visible text.
    headings_.emplace_back(title, heading);
    col->addWidget(title);
    into->addWidget(box);
    *content = col;
    return box;
}

void SalvageReferenceView::show_mode(const QString& mode) {
    if (mode != "Salvage" && mode != "Convert") return;
    mode_ = mode;
    for (const auto& [m, b] : tabs_) {
        // Blocking keeps `toggled` from being raised for a change made by code. The group still
        // works: checking the new tab releases the old one.
        const QSignalBlocker block(b);
        b->setChecked(m == mode);
    }
    salvage_->setVisible(mode == "Salvage");
    convert_->setVisible(mode == "Convert");
    // Raised last, so a listener finds the new mode stored and the right content already switched
    // on.
    Q_EMIT mode_changed(mode);
}

void SalvageReferenceView::set_estimate(const QString& yields, const QString& value) {
    yields_->setText(yields);
    value_->setText(value);
    // From here on both labels keep the pushed texts, even empty ones, and a language change
    // leaves them alone until the next call.
    yields_set_ = value_set_ = true;
}

void SalvageReferenceView::set_quick_select(const std::vector<std::string>& names, bool available) {
    if (names.size() < 2) return;
    // Only the first two names are used, in the order given; further ones are ignored.
    quick_names_ = {names[0], names[1]};
    quick_available_ = available;
    retranslate();
}

void SalvageReferenceView::set_convert(const std::string& current_art, const std::string& target_art,
                                       const QString& text) {
    current_art_ = current_art;
    target_art_ = target_art;
    for (const auto& [kind, b] : targets_) {
        const QSignalBlocker block(b);
        // A piece cannot be converted to the kind it already has, and without a piece no kind can
        // be chosen. With current "blade" and target "guard", blade is disabled, guard is enabled
        // and checked, and ki is enabled and released.
        b->setEnabled(!current_art.empty() && current_art != kind);
        // An exclusive group keeps one pressed: lift it to release all.
        b->group()->setExclusive(false);
        // An empty target matches no kind, so all buttons end up released.
        b->setChecked(kind == target_art);
        b->group()->setExclusive(true);
    }
    note_->setText(text);
    // Must be set before retranslate(), which would otherwise put the fallback over the text just
    // written. The tooltips written there depend on current_art_, so that has to be stored first
    // as well.
    note_set_ = true;
    retranslate();
}

void SalvageReferenceView::retranslate() {
    for (const auto& [label, heading] : headings_) label->setText(qv::ui::tr(heading).toUpper());
    for (const auto& [m, b] : tabs_) {
        b->setText(qv::ui::tr(m.toStdString()));
        b->setToolTip(Texts::qtr_fill("View %s availability.", {m.toStdString()}));
    }
    if (!yields_set_) yields_->setText(qv::ui::tr(NO_YIELD));
    if (!value_set_) value_->setText(qv::ui::tr(NO_VALUE));
    if (!note_set_) note_->setText(qv::ui::tr(NO_CONVERT));
    // The list is either empty or holds exactly two names, as set_quick_select() keeps it. Until
    // names arrive, the button is left untouched.
    if (quick_names_.size() == 2) {
        quick_->setText(Texts::qtr_fill("Select %s/%s", {quick_names_[0], quick_names_[1]}));
        quick_->setEnabled(quick_available_);
        // The reason is shown only while the button is disabled; an empty tooltip removes an
        // earlier one.
        quick_->setToolTip(quick_available_ ? QString()
                                            : Texts::qtr_fill("No free %s or %s equipment.",
                                                              {quick_names_[0], quick_names_[1]}));
    }
    for (const auto& [kind, b] : targets_) {
        b->setText(items::title_case(kind));
        // The missing piece is tested first, then the piece's own kind, so each disabled button
        // explains why it is disabled and the enabled ones name the conversion.
        b->setToolTip(current_art_.empty()   ? qv::ui::tr(NO_CONVERT)
                      : current_art_ == kind ? qv::ui::tr("This piece already has this type.")
                                             : Texts::qtr_fill("Convert to %s.", {items::title_case(kind).toStdString()}));
    }
}

void SalvageReferenceView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

QPushButton* SalvageReferenceView::tab(const QString& mode) const {
    // An unknown name gives null; find() does not add an entry to the map, as operator[] would.
    const auto it = tabs_.find(mode);
    return it == tabs_.end() ? nullptr : it->second;
}

QPushButton* SalvageReferenceView::target(const std::string& kind) const {
    const auto it = targets_.find(kind);
    return it == targets_.end() ? nullptr : it->second;
}

// The labels exist from the constructor on, so these getters need no null check.
QString SalvageReferenceView::yields_text() const { return yields_->text(); }
QString SalvageReferenceView::value_text() const { return value_->text(); }
QString SalvageReferenceView::convert_note() const { return note_->text(); }

}  // namespace qv::ui
