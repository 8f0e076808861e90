/*
 * Shows the engraving catalogue, the player's Tamahagane and the salvage yields in a window with
 * section buttons. The widgets are built once; afterwards select_section() stores the section and
 * has rebuild_texts() read the game again, while apply_layout() moves the same widgets between a
 * three-column and a stacked arrangement. A loot change refreshes the texts while Materials is
 * open, and a language change selects the current section again. build_widgets() has to run before
 * the others, as they use the widgets it creates.
 */
#include "ui/items/engraving_codex_window.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/frame/aux_window.h"
#include "ui/frame/box_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/items/item_texts.h"
#include "view/assets.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

constexpr const char* COURTYARD = "assets/ui/engraving_codex_courtyard_2026_09_28.png";
constexpr int FORGE_PX = 88;

// The courtyard picture scaled to cover the widget, clipped.
class CoverPicture : public QWidget {
public:
    // The picture is loaded once per window. If that yields nothing, paintEvent() draws nothing
    // and the panel's own background shows.
    CoverPicture() : picture_(view::Assets::load(COURTYARD)) {
        setObjectName("CodexPicture");
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!picture_ || picture_->isNull()) return;
        QPainter p(this);
        const QSizeF src = picture_->size();
        // The larger ratio makes the picture cover both directions. A picture of 800 x 400 in a
        // widget of 400 x 300 gives 0.5 and 0.75; at 0.75 it is drawn 600 x 300, centred at x =
        // -100, and the clip cuts 100 pixels off each side.
        const double scale = std::max(width() / src.width(), height() / src.height());
        const QSizeF drawn = src * scale;
        p.setClipRect(rect());
        p.drawImage(QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), *picture_);
        p.fillRect(rect(), QColor(0, 0, 0, 150));  // keeps the notice readable
    }

private:
    view::Texture picture_;
};

QPixmap tinted_forge() {
    const view::Texture t = MenuStyle::icon("forge");
    if (!t) return {};
    // `shape` stays untouched as the source of the alpha, while the copy below takes the tint.
    const QImage shape = t->scaled(FORGE_PX, FORGE_PX, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The icon's colours multiplied by the tint, its own alpha kept.
    QImage img = shape;
    QPainter p(&img);
    // Multiplying darkens each channel by the tint: a red of 200 becomes 200 * 180 / 255, about
    // 141, and white becomes the tint itself.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.fillRect(img.rect(), QColor(0xb4, 0x9a, 0x74));
    // The opaque fill has also coloured the transparent surroundings. Keeping only what lies under
    // the original shape cuts them away again and restores the soft edges.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, shape);
    // The painter has to let go of the image before it is converted.
    p.end();
    return QPixmap::fromImage(img);
}

// Returns a label without a parent; the layout it is added to hands it to a parent widget. Plain
// text format keeps characters such as "<" in a text from being read as markup. The colour is
// given without its "#".
QLabel* text(const char* name, const char* colour, int px, Qt::Alignment align = Qt::AlignLeft) {
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setFont(MenuStyle::font(px));
    l->setStyleSheet(QString("color: #%1;").arg(colour));
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align);
    return l;
}

}  // namespace

// Tolerates incomplete entries: one that is not an object counts as an empty stat with value 0,
// and a value that is not a number also counts as 0. A stat without a text of its own falls back
// to the bare figure and a percent sign.
QString EngravingCodexWindow::effect_text(const sim::StateJson& entry) {
    const std::string stat = entry.is_object() ? entry.value("stat", std::string()) : std::string();
    const double value = entry.is_object() && entry.contains("value") && entry["value"].is_number()
                             ? entry["value"].get<double>()
                             : 0.0;
    return Texts::qtr_fill(items::lookup(items::ENGRAVING_EFFECTS, stat).value_or("%s%%"),
                           {items::signed_percent(value).toStdString()});
}

EngravingCodexWindow::EngravingCodexWindow(view::SimPort& sim, QWidget* parent) : QWidget(parent), sim_(sim) {
    AuxWindow::init(this, "engraving_codex", {610, 460});
    build_widgets();
    // The callback captures this window, so the connection is kept as a member. Other sections
    // skip the refresh, because select_section() rebuilds the texts anyway on the way back to
    // Materials.
    connections_.push_back(sim_.sim_signals().loot_changed.connect_scoped([this] {
        if (section_ == "Materials") rebuild_texts();
    }));
    select_section("Materials");
    apply_layout();
}

EngravingCodexWindow::~EngravingCodexWindow() = default;

// Null when the window context holds no game; otherwise the same as the overload below.
EngravingCodexWindow* EngravingCodexWindow::oeffnen(QWidget* parent) {
    view::SimPort* sim = WindowContext::get().sim;
    return sim ? oeffnen(parent, *sim) : nullptr;
}

// The parent is not used: open_single() gets a factory for the window and a step that removes the
// dock's "hidden" mark. Setting an invalid QVariant deletes a dynamic property in Qt.
EngravingCodexWindow* EngravingCodexWindow::oeffnen(QWidget*, view::SimPort& sim) {
    return AuxWindow::open_single<EngravingCodexWindow>(
        "engraving_codex", [&] { return new EngravingCodexWindow(sim); },
        [](EngravingCodexWindow* w) { w->setProperty(WindowOpeners::HIDDEN_BY_DOCK, QVariant()); });
}

void EngravingCodexWindow::build_widgets() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* root = new BoxPanel(MenuStyle::frame());
    root->setObjectName("CodexRoot");
    outer->addWidget(root);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);
    MenuStyle::header(column, this, "Inventory", qv::ui::tr("ENGRAVING CODEX"),
                      qv::ui::tr("Material knowledge and engraving availability."), true);

    // Stays empty here. Navigation, content and detail panel are put in place by apply_layout(),
    // which is therefore needed before the window shows anything useful.
    body_ = new QBoxLayout(QBoxLayout::LeftToRight);
    body_->setSpacing(12);
    column->addLayout(body_, 1);

    nav_ = new QWidget;
    nav_->setObjectName("CodexNavigation");
    nav_layout_ = new QBoxLayout(QBoxLayout::TopToBottom, nav_);
    nav_layout_->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(nav_);
    group->setExclusive(true);
    for (const char* section : SECTIONS) {
        auto* b = new QPushButton;
        b->setObjectName(QString("CodexSection_") + section);
        // Keeps the untranslated section name with the button, so selection does not depend on the
        // label and rebuild_texts() can translate it afresh.
        b->setProperty("section", QString(section));
        b->setCheckable(true);
        b->setFont(MenuStyle::font(14));
        b->setMinimumHeight(36);
        group->addButton(b);
        nav_layout_->addWidget(b);
        nav_buttons_.push_back(b);
        // Listens to clicked, not toggled: select_section() calls setChecked(), which emits only
        // toggled, so the handler does not call itself.
        connect(b, &QPushButton::clicked, this, [this, b] { select_section(b->property("section").toString()); });
    }
    nav_layout_->addStretch(1);

    content_ = new QScrollArea;
    content_->setObjectName("CodexContent");
    content_->setWidgetResizable(true);
    content_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    content_column_ = new QVBoxLayout(inner);
    content_column_->setContentsMargins(0, 0, 0, 0);
    content_column_->setSpacing(10);
    content_->setWidget(inner);

    // The notice panel: the picture behind a centred column.
    notice_panel_ = new BoxPanel(MenuStyle::box(QColor(0x15, 0x16, 0x1a), QColor(0x78, 0x61, 0x3c)));
    notice_panel_->setObjectName("CodexNotice");
    auto* stack = new QGridLayout(notice_panel_);
    stack->setContentsMargins(2, 2, 2, 2);
    picture_ = new CoverPicture;
    stack->addWidget(picture_, 0, 0);
    auto* over = new QWidget;
    auto* over_col = new QVBoxLayout(over);
    over_col->setContentsMargins(24, 24, 24, 24);
    over_col->addStretch(1);
    forge_icon_ = new QLabel;
    forge_icon_->setObjectName("CodexForge");
    forge_icon_->setFixedSize(FORGE_PX, FORGE_PX);
    forge_icon_->setPixmap(tinted_forge());
    over_col->addWidget(forge_icon_, 0, Qt::AlignHCenter);
    notice_ = text("CodexNoticeText", items::TEXT, 15, Qt::AlignHCenter);
    over_col->addWidget(notice_);
    over_col->addStretch(1);
    // Text and picture share one grid cell and therefore overlap; raise() then puts the text on
    // top.
    stack->addWidget(over, 0, 0);
    over->raise();
    content_column_->addWidget(notice_panel_, 1);

    // Created without a place, because its position depends on the window size: a column of its
    // own when wide, below the notice when narrow.
    detail_ = new BoxPanel(MenuStyle::box(QColor(0x15, 0x16, 0x1a), QColor(0x78, 0x61, 0x3c)));
    detail_->setObjectName("CodexDetail");
    auto* detail_col = new QVBoxLayout(detail_);
    detail_col->setContentsMargins(14, 12, 14, 12);
    detail_col->setSpacing(12);
    material_ = text("CodexMaterial", items::TEXT, 14);
    effects_ = text("CodexEffects", items::TEXT, 14);
    detail_col->addWidget(material_);
    detail_col->addWidget(effects_);
    detail_col->addStretch(1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    back_ = new QPushButton;
    back_->setObjectName("CodexBack");
    back_->setFont(MenuStyle::font(14));
    back_->setMinimumHeight(36);
    connect(back_, &QPushButton::clicked, this, &QWidget::close);
    footer->addWidget(back_);
    column->addLayout(footer);
}

void EngravingCodexWindow::select_section(const QString& section) {
    // A name outside SECTIONS changes nothing, so the current section stays.
    if (std::none_of(SECTIONS.begin(), SECTIONS.end(), [&](const char* s) { return section == s; })) return;
    // Has to be set before rebuild_texts(), which chooses the notice by it.
    section_ = section;
    for (QPushButton* b : nav_buttons_) b->setChecked(b->property("section").toString() == section);
    rebuild_texts();
    detail_->setVisible(section == "Materials");
    content_->verticalScrollBar()->setValue(0);
}

void EngravingCodexWindow::rebuild_texts() {
    for (QPushButton* b : nav_buttons_) b->setText(qv::ui::tr(b->property("section").toString().toStdString()));
    back_->setText(qv::ui::tr("Back"));
    const int64_t shards = sim_.economy().tamahagane;
    // A local copy, which the references taken in the loops below point into. If it is not an
    // object, `ids` stays empty and the catalogue is not indexed at all.
    const sim::StateJson catalogue = sim_.engraving_catalog();
    std::vector<std::string> ids;
    if (catalogue.is_object())
        for (auto it = catalogue.begin(); it != catalogue.end(); ++it) ids.push_back(it.key());
    std::sort(ids.begin(), ids.end());
    if (section_ == "Materials") {
        QStringList lines{Texts::qtr_fill("ENGRAVINGS · Tamahagane: %d", {shards})};
        for (const std::string& id : ids) {
            const sim::StateJson& e = catalogue[id];
            // Prints the cost as a rule, not as a sum: with a base of 3 shards, grade 0 costs 3
            // and grade 2 costs 9.
            lines << Texts::qtr_fill("%s · %s · %d × (grade + 1) Tamahagane",
                                     {items::title_case(id).toStdString(), effect_text(e).toStdString(),
                                      e.is_object() ? e.value("shards", int64_t{0}) : int64_t{0}});
        }
        notice_->setText(lines.join("\n"));
    } else {
        notice_->setText(qv::ui::tr("Recipes") + "\n" + qv::ui::tr(RECIPES_TEXT));
    }
    // The yields are joined in the order the game lists them, so 1, 2 and 4 read "1 / 2 / 4".
    QStringList per_grade;
    for (const int64_t n : sim_.salvage_shards_per_grade()) per_grade << QString::number(n);
    material_->setText(qv::ui::tr("MATERIAL DETAILS") + "\n" + qv::ui::tr("Tamahagane") + "\n" +
                       Texts::qtr_fill("From salvaged equipment: %s by grade.", {per_grade.join(" / ").toStdString()}) +
                       "\n" + Texts::qtr_fill("You have %d.", {shards}));
    QStringList effects{qv::ui::tr("POSSIBLE ENGRAVING EFFECTS")};
    for (const std::string& id : ids)
        effects << Texts::qtr_fill("%s: %s", {items::title_case(id).toStdString(), effect_text(catalogue[id]).toStdString()});
    effects << qv::ui::tr("Weapon, armor and accessory alike. Works only while worn.");
    effects_->setText(effects.join("\n"));
}

void EngravingCodexWindow::apply_layout() {
    // Both limits must be met: 1200 x 600 still counts as narrow.
    const bool wide = width() >= 1100 && height() >= 650;
    // Without a change of mode only the widths that depend on the window are adjusted, which
    // spares a rebuild at every resize step. laid_out_ forces the full pass the first time. The
    // notice asks for 82% of the width up to 520 pixels: 500 in a window 610 wide.
    if (laid_out_ && wide == wide_) {
        if (wide) detail_->setFixedWidth(int(width() * 0.3));
        notice_->setMinimumWidth(std::min(520, int(width() * 0.82)));
        return;
    }
    laid_out_ = true;
    wide_ = wide;
    while (QLayoutItem* it = body_->takeAt(0)) delete it;
    // The detail panel may sit in the scrolled column from the narrow layout. Emptying body_
    // deleted only layout items, so the widgets themselves live on and can be added again.
    content_column_->removeWidget(detail_);
    picture_->setVisible(wide);
    forge_icon_->setVisible(wide);
    if (wide) {
        body_->setDirection(QBoxLayout::LeftToRight);
        nav_layout_->setDirection(QBoxLayout::TopToBottom);
        nav_->setFixedWidth(160);
        nav_->setMaximumHeight(QWIDGETSIZE_MAX);
        body_->addWidget(nav_);
        body_->addWidget(content_, 1);
        body_->addWidget(detail_);
        detail_->setFixedWidth(int(width() * 0.3));
    } else {
        body_->setDirection(QBoxLayout::TopToBottom);
        nav_layout_->setDirection(QBoxLayout::LeftToRight);
        // setFixedWidth() in the wide branch pins both minimum and maximum, so both have to be
        // released here, as for the detail panel below.
        nav_->setMinimumWidth(0);
        nav_->setMaximumWidth(QWIDGETSIZE_MAX);
        body_->addWidget(nav_);
        body_->addWidget(content_, 1);
        detail_->setMinimumWidth(0);
        detail_->setMaximumWidth(QWIDGETSIZE_MAX);
        // In the narrow layout the details scroll along with the notice instead of taking a
        // column.
        content_column_->addWidget(detail_);
    }
    detail_->setVisible(section_ == "Materials");
    notice_->setMinimumWidth(std::min(520, int(width() * 0.82)));
}

void EngravingCodexWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize can arrive before build_widgets() has made the layouts; the test keeps
    // apply_layout() from touching them too early.
    if (body_) apply_layout();
}

void EngravingCodexWindow::changeEvent(QEvent* event) {
    // Selecting the current section again translates the texts anew and, as a side effect, scrolls
    // back to the top.
    if (event->type() == QEvent::LanguageChange && body_) select_section(section_);
    QWidget::changeEvent(event);
}

QString EngravingCodexWindow::notice_text() const { return notice_->text(); }
QString EngravingCodexWindow::material_text() const { return material_->text(); }
QString EngravingCodexWindow::effects_text() const { return effects_->text(); }

}  // namespace qv::ui
