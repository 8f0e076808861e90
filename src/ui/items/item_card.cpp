/*
 * Shows one loot or stash piece as a card, or a hint with an optional choose button when there is
 * none. Both show_item overloads reduce their record to a Piece and pass it to fill, which
 * rewrites labels built once in the constructor and rebuilds only the four section lists. fill and
 * clear switch between two sibling views and share index_, filled_, grade_ and signature_, the
 * last letting fill skip unchanged data. Button clicks change nothing here; they leave as
 * action_requested with a kind and the current index. as_tooltip turns the card into a passive
 * form without actions, background or mouse input.
 */
#include "ui/items/item_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

#include "sim/snapshot_records.h"
#include "ui/frame/flow_layout.h"
#include "ui/frame/icon_script.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/items/item_texts.h"
#include "view/sim_port.h"

namespace qv::ui {

using namespace items;

// The common form of a loot and a stash record. Both show_item overloads fill it by position, and
// many neighbours share a type, so reordering fields here without changing both initialisers would
// still compile and swap texts or numbers.
struct ItemCard::Piece {
    int64_t index = -1;
    std::string uid, art, name, engraving, inscription, held, traeger;
    int64_t grad = 0, sockets = 0, wert = 0;
    double bonus = 0.0;
    std::vector<sim::Affix> affixes;
    std::vector<std::string> gems;
    bool locked = false;
};

// The 88 × 88 head: the grade's slot frame with the kind's icon inside.
class SlotHead : public QWidget {
public:
    explicit SlotHead(QWidget* parent) : QWidget(parent) {
        setFixedSize(88, 88);
        // Mouse events pass through to the widget beneath, so the head never takes a click or
        // hover from the card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void set(int64_t grade, const std::string& kind) {
        frame_ = MenuStyle::slot_frame(int(grade));
        icon_ = MenuStyle::icon(kind);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        frame_.paint(p, QRectF(rect()));
        // An inset of 18 px per side leaves 88 - 36 = 52 px square for the icon. A kind without a
        // picture shows just the frame.
        if (icon_) p.drawImage(QRectF(rect()).adjusted(18, 18, -18, -18), *icon_);
    }

private:
    StyleBox frame_;
    view::Texture icon_;
};

namespace {

// Each row is an untranslated title and an icon name. Row order must match the sections array in
// the constructor, which pairs the two by index.
constexpr const char* SECTION_ICONS[4][2] = {
    {"Basic stats", ""}, {"Decoration", "frost"}, {"Engraving", "skills"}, {"Inscription", "lightning"}};

QFrame* rule() {
    auto* r = new QFrame;
    r->setFrameShape(QFrame::HLine);
    r->setFixedHeight(1);
    r->setStyleSheet("background: rgba(244, 201, 93, 90); border: none;");
    return r;
}

// A catalogue entry's "%s · %s" line, or none when the catalogue lacks the id.
std::optional<QString> catalogue_line(const sim::StateJson& catalogue, const std::string& id) {
    // The checks run from the outside in, since each later read relies on the earlier ones. A
    // malformed entry gives the same empty result as an unknown id, and the caller picks the
    // fallback text.
    if (id.empty() || !catalogue.is_object() || !catalogue.contains(id)) return std::nullopt;
    const sim::StateJson& e = catalogue[id];
    if (!e.is_object() || !e.contains("stat") || !e["stat"].is_string() || !e.contains("value") ||
        !e["value"].is_number())
        return std::nullopt;
    const std::string stat = e["stat"].get<std::string>();
    return title_case(id) + " · " + stat_line(stat_format(stat), e["value"].get<double>());
}

// The same line for a gem of the typed gem catalogue.
std::optional<QString> catalogue_line(const sim::GemCatalog& catalogue, const std::string& id) {
    const auto it = catalogue.find(id);
    if (id.empty() || it == catalogue.end()) return std::nullopt;
    return title_case(id) + " · " + stat_line(stat_format(it->second.stat), it->second.value);
}

}  // namespace

// sim may be null; port() then supplies the one from the window context.
ItemCard::ItemCard(QWidget* parent, view::SimPort* sim) : QWidget(parent), sim_(sim) {
    setObjectName("HeroItemCard");
    // The card draws its own background in paintEvent, so the style sheet background stays off.
    setAttribute(Qt::WA_StyledBackground, false);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(9, 9, 9, 9);
    column_->setSpacing(6);

    empty_view_ = new QWidget;
    auto* empty_col = new QVBoxLayout(empty_view_);
    empty_col->setContentsMargins(0, 0, 0, 0);
    empty_hint_ = line(QString(), palette::qcolor(DIM), 14);
    empty_hint_->setWordWrap(true);
    empty_col->addWidget(empty_hint_);
    _choose = new QPushButton;
    _choose->setObjectName("ItemCardChoose");
    _choose->setFont(MenuStyle::font(14));
    _choose->setMinimumHeight(36);
    empty_col->addWidget(_choose);
    column_->addWidget(empty_view_);

    content_ = new QWidget;
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head_ = new SlotHead(content_);
    head->addWidget(head_, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    name_ = line(QString(), Qt::white, 21);
    grade_line_ = line(QString(), Qt::white, 15);
    kind_line_ = line(QString(), palette::qcolor(TEXT), 14);
    name_->setObjectName("ItemCardTitle");
    // These labels have no parent yet. Qt gives them one when their layout is joined to the layout
    // of content_ further down.
    for (QLabel* l : {name_, grade_line_, kind_line_}) names->addWidget(l);
    names->addStretch(1);
    head->addLayout(names, 1);
    col->addLayout(head);
    col->addWidget(rule());
    bonus_ = line(QString(), palette::qcolor(TEXT), 17);
    col->addWidget(bonus_);
    col->addWidget(rule());
    // The addresses of the four section members let one loop build the title rows and store each
    // new layout in its member, where fill later finds it.
    QVBoxLayout** sections[4] = {&basic_, &decoration_, &engraving_, &inscription_};
    for (int s = 0; s < 4; ++s) {
        auto* title_row = new QHBoxLayout;
        title_row->setSpacing(6);
        // A section with an empty icon name gets a title only.
        if (*SECTION_ICONS[s][1]) {
            auto* icon = new QLabel;
            icon->setFixedSize(20, 20);
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            // When no texture is found the label stays as a blank 20 px square, so the title keeps
            // its indent.
            if (const view::Texture t = MenuStyle::icon(SECTION_ICONS[s][1]))
                icon->setPixmap(QPixmap::fromImage(t->scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            title_row->addWidget(icon);
        }
        QLabel* title = line(qv::ui::tr(SECTION_ICONS[s][0]), palette::qcolor(palette::GOLD), 15);
        // The untranslated title is kept as a property, so the row can be identified whatever
        // language it is shown in.
        title->setProperty("section", SECTION_ICONS[s][0]);
        title_row->addWidget(title, 1);
        col->addLayout(title_row);
        *sections[s] = new QVBoxLayout;
        (*sections[s])->setSpacing(2);
        (*sections[s])->setContentsMargins(6, 0, 0, 0);
        col->addLayout(*sections[s]);
    }
    col->addWidget(rule());
    lock_line_ = line(qv::ui::tr("Locked · protected from sale and synthesis"), palette::qcolor(LOSS), 14);
    wearer_ = line(QString(), palette::qcolor(TEXT), 14);
    col->addWidget(lock_line_);
    col->addWidget(wearer_);
    auto* sell_row = new QHBoxLayout;
    sell_row->setSpacing(6);
    auto* coin = new IconScript;
    coin->set_kind("coin");
    coin->setFixedSize(16, 16);
    coin->setAttribute(Qt::WA_TransparentForMouseEvents);
    sell_row->addWidget(coin);
    sell_ = line(QString(), palette::qcolor(palette::GOLD), 14);
    sell_row->addWidget(sell_, 1);
    col->addLayout(sell_row);

    actions_ = new QWidget;
    auto* flow = new FlowLayout(actions_, 6, 6);
    // Builds one action button. The click handler reads index_ when it fires instead of capturing
    // it, so the same four buttons serve whichever piece fill showed last.
    const auto knopf = [this, flow](const char* name, const char* kind) {
        auto* b = new QPushButton;
        b->setObjectName(name);
        b->setFont(MenuStyle::font(14));
        b->setMinimumHeight(36);
        const QString k = kind;
        connect(b, &QPushButton::clicked, this, [this, k] { Q_EMIT action_requested(k, int(index_)); });
        flow->addWidget(b);
        return b;
    };
    _equip = knopf("ItemCardEquip", "equip");
    _lock = knopf("ItemCardLock", "lock");
    _stash = knopf("ItemCardStash", "stash");
    _inspect = knopf("ItemCardInspect", "inventory");
    col->addWidget(actions_);
    column_->addWidget(content_);
    // With no piece on the card the signal carries -1 as its index.
    connect(_choose, &QPushButton::clicked, this, [this] { Q_EMIT action_requested("choose", -1); });
    // The card starts in its empty state, which also gives index_, filled_ and signature_ their
    // first consistent values.
    clear(QString());
}

// Resolved anew on each call, so a card without its own port follows the window context. The
// result can be null, and fill checks for that before each use.
view::SimPort* ItemCard::port() const { return sim_ ? sim_ : WindowContext::get().sim; }

// Makes a label with a floor of 14 on the font size, so a request for 10 gives 14. Plain text
// keeps markup characters in a name literal. Wrapping and mouse handling follow tooltip_form_, so
// lines made after as_tooltip match those it converted.
QLabel* ItemCard::line(const QString& text, const QColor& colour, int px) {
    auto* l = new QLabel(text);
    l->setFont(MenuStyle::font(px < 14 ? 14 : px));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(!tooltip_form_);
    l->setAttribute(Qt::WA_TransparentForMouseEvents, tooltip_form_);
    MenuStyle::set_text_colour(l, colour);
    return l;
}

std::string ItemCard::key(const sim::LootView& piece) { return item_key(piece); }

// The kind "ki" is shown as a charm; other kinds show their own id in title case.
QString ItemCard::art_name(const std::string& kind) {
    if (kind == "ki") return qv::ui::tr("Charm");
    return title_case(kind);
}

QString ItemCard::_signed(double value) { return signed_percent(value); }
QString ItemCard::_kurz(int64_t n) { return kurz(n); }

// The whole record is dumped into the signature, so a change in any dumped field redraws the card.
// Hero name and availability are added because the equip button depends on them.
void ItemCard::show_item(const sim::LootView& l, const QString& hero_name, bool hero_available) {
    sim::StateJson j;
    sim::to_json(j, l);
    Piece p{l.index, l.uid, l.art, l.name, l.engraving, l.inscription, l.held, l.traeger,
            l.grad, l.sockets, l.wert, l.bonus, l.affixes, l.gems, l.locked};
    fill(p, j.dump() + "|" + hero_name.toStdString() + "|" + (hero_available ? "1" : "0"), hero_name, hero_available);
}

// Stored pieces have no holder, carrier or lock here, so they show as not carried and unlocked.
// The prefix keeps their signature apart from that of a loot record with equal contents.
void ItemCard::show_item(const sim::StashView& s, const QString& hero_name, bool hero_available) {
    sim::StateJson j;
    sim::to_json(j, s);
    Piece p{s.index, s.uid, s.art, s.name, s.engraving, s.inscription, {}, {},
            s.grad, s.sockets, s.wert, s.bonus, s.affixes, s.gems, false};
    fill(p, "stash|" + j.dump() + "|" + hero_name.toStdString() + "|" + (hero_available ? "1" : "0"), hero_name,
         hero_available);
}

void ItemCard::set_section(QVBoxLayout* section, const std::vector<std::pair<QString, bool>>& lines) {
    // takeAt hands over the layout item, which must be deleted here; deleting it does not delete
    // its widget. The old label goes later through the event loop, and hiding it first keeps
    // text() from listing it until then.
    while (QLayoutItem* item = section->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const auto& [text, filled] : lines) {
        QLabel* l = line(QStringLiteral("•  ") + text, palette::qcolor(filled ? ACCENT : DIM), 14);
        l->setProperty("card_line", true);
        section->addWidget(l);
    }
}

// Writes a piece into the labels and switches to the content view. Without a port the catalogues
// count as empty and storing is not refused.
void ItemCard::fill(const Piece& p, const std::string& base_signature, const QString& hero_name,
                    bool hero_available) {
    view::SimPort* sim = port();
    // The stash rule belongs to the signature too: it changes with the stash
    // (a piece taken out makes room) while the piece itself stays the same.
    const std::string reason = sim ? sim->store_refusal(p.index, p.uid) : std::string();
    const std::string signature = base_signature + "|" + Texts::language() + "|" + reason;
    // Equal signatures skip the rebuild only while the content view is showing. isVisibleTo asks
    // about visibility within the card, so the test also holds while the card itself is hidden.
    if (signature == signature_ && content_->isVisibleTo(this)) return;
    signature_ = signature;
    index_ = p.index;
    filled_ = true;
    // The clamped grade drives the frame, the grade number, the painted edge and the inscription
    // text.
    grade_ = clamped_grade(p.grad);
    empty_view_->hide();
    content_->show();

    const QColor colour = grade_colour(p.grad);
    head_->set(grade_, p.art);
    const QString grade_name = p.name.empty() ? QString() : qv::ui::tr(p.name);
    // Trimming covers a piece without a grade name: the pattern would otherwise give " Charm" with
    // a leading space.
    name_->setText(Texts::qtr_fill("%s %s", {grade_name.toStdString(), art_name(p.art).toStdString()}).trimmed());
    grade_line_->setText((grade_name.isEmpty() ? QString() : grade_name + " · ") +
                         Texts::qtr_fill("Grade %d", {grade_}));
    MenuStyle::set_text_colour(name_, colour);
    MenuStyle::set_text_colour(grade_line_, colour);
    kind_line_->setText(Texts::qtr_fill("Type: %s", {art_name(p.art).toStdString()}));
    // Rounded before formatting, with halves going away from zero: a bonus of 0.125 becomes 12.5
    // and is shown as 13.
    const double pct = double(std::llround(p.bonus * 100.0));
    const char* bonus_format = p.art == "blade"   ? "Bonus +%.0f%% damage"
                               : p.art == "guard" ? "Bonus +%.0f%% max HP"
                               : p.art == "ki"    ? "Bonus +%.0f%% Ki gain"
                                                  : "Bonus +%.0f%%";
    bonus_->setText(Texts::qtr_fill(bonus_format, {pct}));

    std::vector<std::pair<QString, bool>> basic;
    // Affixes whose id is not in the table are left out, so the "none" line below also appears
    // when no id is known.
    for (const sim::Affix& a : p.affixes)
        if (const auto f = lookup(AFFIX_ZEILEN, a.id)) basic.push_back({stat_line(*f, a.value), true});
    if (basic.empty()) basic.push_back({qv::ui::tr("Affixes · none"), false});
    set_section(basic_, basic);

    std::vector<std::pair<QString, bool>> deco;
    const sim::GemCatalog gems = sim ? sim->gem_catalog() : sim::GemCatalog{};
    const bool any_gem = !p.gems.empty();
    // One line per socket, with gems matched by position. Three sockets and one known gem give its
    // line and two empty ones, all in the accent colour because any_gem applies to the whole
    // section. Gems beyond the socket count are not listed.
    for (int64_t s = 0; s < p.sockets; ++s) {
        std::optional<QString> gem;
        if (s < int64_t(p.gems.size())) gem = catalogue_line(gems, p.gems[size_t(s)]);
        deco.push_back({gem.value_or(qv::ui::tr("Empty socket")), any_gem});
    }
    if (p.sockets <= 0) deco.push_back({qv::ui::tr("Sockets · none"), false});
    set_section(decoration_, deco);

    if (p.engraving.empty()) {
        set_section(engraving_, {{qv::ui::tr("Engraving · none"), false}});
    } else {
        const auto l = catalogue_line(sim ? sim->engraving_catalog() : sim::StateJson::object(), p.engraving);
        // An engraving the catalogue cannot describe still shows its id in title case.
        set_section(engraving_, {{l.value_or(title_case(p.engraving)), true}});
    }
    const auto ins = catalogue_line(sim ? sim->inscription_catalog() : sim::StateJson::object(), p.inscription);
    // Without a catalogue line the text depends on the grade: from INSCRIPTION_MIN_GRADE up the
    // piece could carry an inscription and has none, below it the line names the grade needed.
    if (ins) set_section(inscription_, {{*ins, true}});
    else set_section(inscription_, {{qv::ui::tr(grade_ >= INSCRIPTION_MIN_GRADE ? "Inscription · none"
                                                                                : "Inscription · Ancient only"),
                                     false}});

    lock_line_->setVisible(p.locked);
    wearer_->setText(p.traeger.empty() ? qv::ui::tr("Not carried") : Texts::qtr_fill("Carried by %s", {p.traeger}));
    sell_->setText(Texts::qtr_fill("Sells for %s gold", {kurz(p.wert).toStdString()}));

    const bool worn = !p.held.empty();
    _equip->setText(qv::ui::tr(worn ? "Unequip" : "Equip"));
    _equip->setToolTip(worn ? qv::ui::tr("Return this piece to the inventory.")
                            : Texts::qtr_fill("Equip on %s", {hero_name.toStdString()}));
    // Taking a piece off needs no target hero, so a worn piece keeps the button enabled. The click
    // sends "equip" in both cases, so the receiver has to tell them apart by the piece's state.
    _equip->setEnabled(worn || hero_available);
    _lock->setText(qv::ui::tr(p.locked ? "Unlock item" : "Lock item"));
    _lock->setToolTip(qv::ui::tr(p.locked ? "Item unlocked." : "Item protected from sale and synthesis."));
    _stash->setText(qv::ui::tr("Store in stash"));
    // Any refusal reason disables the button, and an empty one means the piece may be stored.
    _stash->setEnabled(reason.empty());
    _stash->setToolTip(qv::ui::tr(reason == "assigned"     ? "Unequip this item before storing."
                                  : reason == "protected"  ? "Unlock this item before storing."
                                  : reason == "stash full" ? "The stash is full."
                                                           : "Move this piece to the stash. Stored pieces give no bonus."));
    _inspect->setText(qv::ui::tr("Inspect item"));
    _inspect->setEnabled(true);
    actions_->setVisible(!tooltip_form_);
    update();
}

void ItemCard::clear(const QString& slot_text, bool can_choose) {
    index_ = -1;
    filled_ = false;
    // A marker that no signature from fill can equal, so the next show_item redraws even for the
    // piece shown before.
    signature_ = "\x01empty";
    content_->hide();
    empty_view_->show();
    empty_hint_->setText(slot_text.isEmpty()
                             ? qv::ui::tr("Select an equipment slot or an inventory piece to see its details.")
                             : Texts::qtr_fill("%s slot is empty.", {slot_text.toStdString()}));
    _choose->setText(qv::ui::tr("Choose equipment"));
    _choose->setVisible(can_choose);
    update();
}

void ItemCard::as_tooltip() {
    // Set first, because line() and fill read it later: new labels come out unwrapped and the
    // actions stay hidden. Nothing in this class's code here sets it back.
    tooltip_form_ = true;
    actions_->hide();
    setMinimumWidth(300);
    // Labels that already exist were made with wrapping on and must be converted one by one.
    for (QLabel* l : findChildren<QLabel*>()) {
        l->setWordWrap(false);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
    update();
}

// Appends a line under both views, directly in the card's own column. fill and clear do not remove
// it, so it stays when the piece changes.
QLabel* ItemCard::add_line(const QString& text, const QColor& colour, bool right) {
    QLabel* l = line(text, colour, 14);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setAlignment(right ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    l->setProperty("card_line", true);
    column_->addWidget(l);
    return l;
}

// Joins the non-empty label texts of the view in use, one per line. Visibility is judged relative
// to the card, so this works before it is shown; button captions are not included.
QString ItemCard::text() const {
    QStringList out;
    for (const QLabel* l : findChildren<QLabel*>())
        if (l->isVisibleTo(this) && !l->text().isEmpty()) out << l->text();
    return out.join('\n');
}

void ItemCard::paintEvent(QPaintEvent*) {
    // In the tooltip form and in the empty state the card paints nothing of its own.
    if (tooltip_form_ || !filled_) return;
    QPainter p(this);
    // The half pixel inset centres the 1 px outline on whole pixels and keeps it inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.1, 0.1, 0.115));
    p.drawRoundedRect(r, 3, 3);
    // The grade's edge: 3 px on top, 1 px on the sides and the bottom.
    const QColor edge = grade_colour(grade_);
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 3, 3);
    // Painted last so that the 3 px bar covers the thin outline along the top.
    p.fillRect(QRectF(0, 0, width(), 3), edge);
}

}  // namespace qv::ui
