/*
 * Builds a window of cards, grouped in sections, on which cosmetic entries are previewed and
 * selected. The constructor makes the fixed frame with _build() and then fills it with refresh(),
 * which throws away the section widgets and creates them anew from the Cosmetics service.
 * refresh() runs again after a selection, a language change, a reopening for a hero, or when
 * poll() finds that signature() no longer matches the one stored at the last rebuild. Each card
 * gets its picture from preview(), its texts from display_name() and acquisition_text(), and its
 * state from Cosmetics.
 */
#include "ui/world/cosmetics_window.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/frame/aux_window.h"
#include "ui/frame/lock_mark.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_scroll.h"
#include "ui/items/sprite_strip.h"
#include "view/assets.h"
#include "view/image_ops.h"

namespace qv::ui {

using services::Cosmetics;
using services::CosmeticsColor;
using services::CosmeticsEntry;

namespace {

constexpr const char* C_TEXT = "#eadfc8";
constexpr const char* C_DIM = "#8f887a";
constexpr const char* C_GOLD = "#f2c46b";
constexpr const char* DEFAULT_SCENERY = "assets/bg/bg_japan_2d.png";

// Takes the length from the view, which need not end in a zero byte.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Sizes under 14 px are raised to 14, and the plain text format shows markup in a name literally.
QLabel* text(const QString& t, const char* colour, int px, bool wrap = false) {
    auto* l = new QLabel(t);
    l->setFont(MenuStyle::font(std::max(px, 14)));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    MenuStyle::set_text_colour(l, QColor(colour));
    return l;
}

QColor colour_of(const CosmeticsColor& c) {
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 128, and values outside 0 to 1 are
    // clamped first.
    const auto ch = [](double v) { return int(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    return QColor(ch(c.r), ch(c.g), ch(c.b));
}

// Every pixel's colour multiplied by the tint; white leaves the image as it is.
QImage tinted(QImage image, const CosmeticsColor& tint) {
    if (tint == CosmeticsColor{}) return image;
    return view::ImageOps::multiplied(image, std::clamp(tint.r, 0.0, 1.0), std::clamp(tint.g, 0.0, 1.0),
                                      std::clamp(tint.b, 0.0, 1.0));
}

QImage block(int w, int h, const QColor& c) {
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(c);
    return out;
}

// `src` inside w x h: fitted and centred (`cover` false) or covering it, cropped.
QImage placed(const QImage& src, int w, int h, bool cover) {
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (src.isNull() || src.width() <= 0 || src.height() <= 0) return out;
    // A 100 x 50 source in a 50 x 50 box: fitted it becomes 50 x 25, drawn at (0, 12); covering it
    // stays 100 x 50, drawn at (-25, 0), so 25 px are cut on each side.
    const QImage scaled =
        src.scaled(w, h, cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&out);
    p.drawImage((w - scaled.width()) / 2, (h - scaled.height()) / 2, scaled);
    return out;
}

QImage picture(const std::string& path) {
    // An empty, absent or unreadable picture ends as a null image, which preview() replaces by a
    // plain block.
    if (path.empty() || !view::Assets::exists(path)) return {};
    const view::Texture t = view::Assets::load(path);
    return t && !t->isNull() ? *t : QImage();
}

}  // namespace

const std::vector<WardrobeWindow::Section>& WardrobeWindow::sections() {
    // Built on the first call and kept; the order here is the order on screen and in signature().
    static const std::vector<Section> SECTIONS = {{Cosmetics::SKINS, "Fighter skin"},
                                                  {Cosmetics::FARBEN, "Ability color"},
                                                  {Cosmetics::KULISSEN, "Scenery"},
                                                  {Cosmetics::HAUSTIERE, "Pet"}};
    return SECTIONS;
}

WardrobeWindow::WardrobeWindow(std::string hero_id, QWidget* parent) : QWidget(parent), _hero_id(std::move(hero_id)) {
    AuxWindow::init(this, "cosmetics", {610, 460});
    setProperty(W2WindowScroll::KIND, KIND);
    _build();
    // Set before refresh(), which returns at once without it; until then a language change must
    // not touch a half-built window.
    built_ = true;
    refresh();
}

WardrobeWindow* WardrobeWindow::oeffnen(QWidget*, const std::string& hero_id) {
    // The first function creates the window; the second moves an existing one to the new hero and
    // redraws it.
    return AuxWindow::open_single<WardrobeWindow>(
        "cosmetics", [&] { return new WardrobeWindow(hero_id); },
        [&](WardrobeWindow* open) {
            open->_hero_id = hero_id;
            open->refresh();
        });
}

void WardrobeWindow::_build() {
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(16, 16, 16, 16);
    main->setSpacing(10);
    // No navigation entry is called "Cosmetics": none is marked current.
    MenuStyle::header(main, this, qv::ui::tr("Cosmetics"), qv::ui::tr("WARDROBE"),
                      qv::ui::tr("Visual choices only. Combat stays unchanged."), true);
    _scroll = new QScrollArea;
    _scroll->setObjectName("WardrobeScroll");
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFrameShape(QFrame::NoFrame);
    _content = new QWidget;
    _content->setObjectName("WardrobeSections");
    _sections_layout = new QVBoxLayout(_content);
    _sections_layout->setContentsMargins(0, 0, 8, 0);
    _sections_layout->setSpacing(12);
    _scroll->setWidget(_content);
    main->addWidget(_scroll, 1);
    // The area follows the keyboard focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && _content && _content->isAncestorOf(now)) _scroll->ensureWidgetVisible(now, 8, 8);
    });

    _poll = new QTimer(this);
    _poll->setObjectName("WardrobePoll");
    _poll->setInterval(POLL_MS);
    // Hours played and levels can rise while the window is open, so the countdowns are checked on
    // a timer.
    connect(_poll, &QTimer::timeout, this, &WardrobeWindow::poll);
    _poll->start();
}

void WardrobeWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && built_) refresh();
}

// ---- texts

QString WardrobeWindow::display_name(const CosmeticsEntry& e) {
    // Matches variants such as de_AT as well. An empty name falls back to the other language, and
    // two empty ones to the id.
    const bool german = Texts::language().rfind("de", 0) == 0;
    std::string name = german ? e.name : e.name_en;
    if (name.empty()) name = german ? e.name_en : e.name;
    if (name.empty()) {
        // The id in title case: underscores become blanks, words capitalised.
        QString id = qs(e.id);
        id.replace('_', ' ');
        // Empty parts are skipped, so w[0] exists for each word: red__fox gives Red Fox.
        QStringList words = id.split(' ', Qt::SkipEmptyParts);
        for (QString& w : words) w[0] = w[0].toUpper();
        name = words.join(' ').toStdString();
    }
    return qv::ui::tr(name);
}

QString WardrobeWindow::acquisition_text(const CosmeticsEntry& e) {
    const std::string how = Cosmetics::acquisition(e);
    if (how == "spielzeit") {
        // NaN and infinity have no integer value and count as 0; 12.7 hours show as 12.
        const int64_t hours = std::isfinite(e.ab_stunden) ? std::max<int64_t>(0, int64_t(e.ab_stunden)) : 0;
        const int64_t left = Cosmetics::playtime_hours_left(e);
        return left > 0 ? Texts::qtr_fill("Unlocks at %d h played (%d h left)", {hours, left})
                        : Texts::qtr_fill("Unlocked after %d h played", {hours});
    }
    if (how == "level") {
        const int64_t level = std::max<int64_t>(0, e.ab_level);
        return Cosmetics::player_levels_left(e) == 0 ? Texts::qtr_fill("Unlocked at player level %d", {level})
                                                     : Texts::qtr_fill("From player level %d", {level});
    }
    // Anything that is neither playtime nor level lands here.
    return qv::ui::tr("Free");
}

QString WardrobeWindow::card_key(std::string_view section, const std::string& id) {
    // The section is part of the key so that equal ids in two sections stay apart.
    return qs(section) + "/" + QString::fromStdString(id);
}

// ---- previews

QColor WardrobeWindow::ability_colour(double hue_shift) {
    const QColor base = QColor::fromRgb(ABILITY_BASE);
    double shift = std::isfinite(hue_shift) ? hue_shift : 0.0;
    double hue = base.hsvHueF() + shift;
    // Wraps the hue into 0 to 1, both ways: 1.2 becomes 0.2 and -0.1 becomes 0.9.
    hue -= std::floor(hue);
    return QColor::fromHsvF(float(hue), base.hsvSaturationF(), base.valueF());
}

QImage WardrobeWindow::preview(std::string_view section, const CosmeticsEntry& e, const std::string& hero_id, int w,
                               int h) {
    // An ability colour has no picture: the swatch is the base colour with its hue turned.
    if (section == Cosmetics::FARBEN) return block(w, h, ability_colour(e.hue_shift));
    const CosmeticsColor tint = Cosmetics::color(e.modulate);
    QImage src;
    bool cover = false;
    if (section == Cosmetics::SKINS) {
        const QImage strip = SpriteStrip::strip(Cosmetics::skin_sprite_for(e, hero_id), "idle");
        if (!strip.isNull() && strip.height() > 0) {
            // Takes the first square from the left: a 256 x 64 strip gives 64 x 64, and a strip
            // narrower than high gives a square of its width.
            const int side = std::min(strip.height(), strip.width());
            src = strip.copy(0, 0, side, side);
        }
    } else if (section == Cosmetics::KULISSEN) {
        src = picture(e.bild.empty() ? std::string(DEFAULT_SCENERY) : e.bild);
        cover = true;
    } else if (section == Cosmetics::HAUSTIERE) {
        src = picture(e.sprite);
        // The first frame only: 120 px with 4 frames gives 30. At least 1 px is kept when there
        // are more frames than pixels.
        if (!src.isNull() && e.frames > 1) src = src.copy(0, 0, std::max<int>(1, src.width() / int(e.frames)), src.height());
    }
    if (src.isNull()) {
        // Without a picture the tint itself is shown, or a dark brown-grey if the entry names
        // none.
        const QColor plain = e.modulate.is_null() ? QColor::fromRgbF(0.2f, 0.18f, 0.17f) : colour_of(tint);
        return block(w, h, plain);
    }
    return placed(tinted(src, tint), w, h, cover);
}

// ---- build

std::vector<CosmeticsEntry> WardrobeWindow::shown_entries(std::string_view section) const {
    std::vector<CosmeticsEntry> out = Cosmetics::entries(section);
    // Skins are filtered by hero: an entry stays if it is for "alle" or for _hero_id.
    if (section == Cosmetics::SKINS)
        std::erase_if(out, [&](const CosmeticsEntry& e) { return e.gilt_fuer != "alle" && e.gilt_fuer != _hero_id; });
    return out;
}

std::string WardrobeWindow::signature() const {
    std::string out;
    for (const Section& s : sections())
        for (const CosmeticsEntry& e : shown_entries(s.key)) {
            const std::string how = Cosmetics::acquisition(e);
            // Entries without a countdown have nothing to compare and are left out; ids a and b
            // with 3 and 0 left give a:3|b:0.
            if (how != "spielzeit" && how != "level") continue;
            const int64_t left = how == "spielzeit" ? Cosmetics::playtime_hours_left(e) : Cosmetics::player_levels_left(e);
            if (!out.empty()) out += '|';
            out += e.id + ":" + std::to_string(left);
        }
    return out;
}

void WardrobeWindow::poll() {
    // Rebuilding only on a difference spares the cards, their focus and their pictures on the
    // other ticks.
    if (signature() != _signature) refresh();
}

void WardrobeWindow::refresh() {
    if (!built_) return;
    ++_rebuilds;
    // Must be read while the old cards still exist; fokus_zurueck() gets it after the rebuild.
    const std::optional<QString> focused = MenuStyle::fokus_karte(_content);
    _content->setUpdatesEnabled(false);
    while (QLayoutItem* item = _sections_layout->takeAt(0)) {
        // Deleted at once, so refresh() must not run inside a click of one of these buttons;
        // _card() defers it for that reason.
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
    for (const Section& s : sections()) {
        auto* section = new QWidget;
        section->setObjectName(QStringLiteral("WardrobeSection_") + qs(s.key));
        auto* col = new QVBoxLayout(section);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        QLabel* heading = text(qv::ui::tr(s.heading), C_GOLD, 18);
        heading->setObjectName("WardrobeHeading");
        col->addWidget(heading);
        auto* grid = new QGridLayout;
        grid->setSpacing(10);
        for (int c = 0; c < COLUMNS; ++c) grid->setColumnStretch(c, 1);
        int i = 0;
        for (const CosmeticsEntry& e : shown_entries(s.key)) {
            // Fills row by row: if COLUMNS were 3, i = 4 would go to row 1, column 1, both counted
            // from 0.
            grid->addWidget(_card(s.key, e), i / COLUMNS, i % COLUMNS);
            ++i;
        }
        col->addLayout(grid);
        _sections_layout->addWidget(section);
        // Shown now, not at the next turn of the loop: the focus goes back
        // to a card within this rebuild.
        section->show();
    }
    // Takes up spare height below the sections. The next rebuild removes it as an item without a
    // widget.
    _sections_layout->addStretch(1);
    // Stored after the cards are built, as the state poll() compares against.
    _signature = signature();
    _content->setUpdatesEnabled(true);
    MenuStyle::fokus_zurueck(_content, focused);
}

QWidget* WardrobeWindow::_card(std::string_view section, const CosmeticsEntry& e) {
    // Skins are selected per hero; the other sections use an empty hero id.
    const std::string hero = section == Cosmetics::SKINS ? _hero_id : std::string();
    const bool active = Cosmetics::selected(section, hero) == e.id;
    const std::string reason = active ? std::string() : Cosmetics::locked_reason(section, e);
    const QString key = card_key(section, e.id);

    auto* card = new QFrame;
    card->setObjectName("WardrobeCard");
    card->setProperty(MenuStyle::KARTE, key);
    card->setProperty("active", active);
    card->setMinimumSize(CARD_MIN);
    // The selector names the card's object: QLabel is a QFrame too, and a plain QFrame rule would
    // put borders round the labels.
    card->setStyleSheet(active ? "QFrame#WardrobeCard { background: #3a2a14; border: 2px solid #e0b04a; border-radius: 8px; }"
                               : "QFrame#WardrobeCard { background: #1d1813; border: 1px solid #4a3c2a; border-radius: 8px; }");
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(4);

    auto* pic = new QLabel;
    pic->setObjectName("WardrobePreview");
    pic->setFixedHeight(PREVIEW_H);
    pic->setMinimumWidth(CARD_MIN.width() - 16);
    pic->setAlignment(Qt::AlignCenter);
    pic->setPixmap(QPixmap::fromImage(preview(section, e, _hero_id, CARD_MIN.width() - 16, PREVIEW_H)));
    col->addWidget(pic);

    QLabel* name = text(display_name(e), reason.empty() ? C_TEXT : C_DIM, 15, true);
    name->setObjectName("WardrobeName");
    col->addWidget(name);
    QLabel* how = text(acquisition_text(e), C_DIM, 14, true);
    how->setObjectName("WardrobeAcquisition");
    col->addWidget(how);

    // The state: "Active", or the lock (drawn: the bundled fonts have no
    // padlock) with "Art coming" for a pet without its picture.
    auto* state_row = new QHBoxLayout;
    state_row->setSpacing(4);
    auto* lock = new LockMark;
    lock->setObjectName("WardrobeLock");
    lock->setFixedSize(14, 16);
    lock->setVisible(!reason.empty());
    state_row->addWidget(lock);
    // Other reasons leave this text empty and appear in the button's tooltip.
    QLabel* state = text(active ? qv::ui::tr("Active") : reason == "Art coming" ? qv::ui::tr("Art coming") : QString(),
                         active ? C_GOLD : C_DIM, 14);
    state->setObjectName("WardrobeState");
    state_row->addWidget(state, 1);
    col->addLayout(state_row);
    col->addStretch(1);

    auto* use = new QPushButton(qv::ui::tr("Use"));
    use->setObjectName("WardrobeUse");
    use->setFont(MenuStyle::font(14));
    use->setProperty(MenuStyle::KARTE, key);
    use->setEnabled(!active && reason.empty());
    use->setToolTip(active ? qv::ui::tr("Active") : !reason.empty() ? qv::ui::tr(reason) : qv::ui::tr("Use"));
    // Copied for the handler: section is a view, and e belongs to a list that refresh() drops
    // after building the cards.
    const std::string sec(section), id = e.id;
    connect(use, &QPushButton::clicked, this, [this, sec, id] {
        Cosmetics::select(sec, id, sec == Cosmetics::SKINS ? _hero_id : std::string());
        // The press's own button goes with the rebuild: after it returned.
        QPointer<WardrobeWindow> self(this);
        // The selection is not part of signature(), so poll() would not notice it and the rebuild
        // is asked for here.
        QTimer::singleShot(0, this, [self] {
            if (self) self->refresh();
        });
    });
    col->addWidget(use);
    return card;
}

}  // namespace qv::ui
