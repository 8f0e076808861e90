#include "ui/heroes/progression_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "sim/snapshot_records.h"
#include "ui/frame/aux_window.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/box_panel.h"
#include "ui/heroes/hero_windows.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_scroll.h"
#include "view/assets.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {
namespace painted {
double _txt(QPainter& p, QPointF baseline, const QString& text);
}

// The file's one text routine: the text in the painter's font and pen from
// its baseline start; returns the text's measured width.
double painted::_txt(QPainter& p, QPointF baseline, const QString& text) {
    p.drawText(baseline, text);
    return p.fontMetrics().horizontalAdvance(text);
}
}  // namespace

namespace {

constexpr const char* C_HEAD = "#e5cfac";

QColor qc(const view::Color& c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)); }
view::Color darker(const view::Color& c, double a) { return {c.r * (1 - a), c.g * (1 - a), c.b * (1 - a), c.a}; }

struct Section {
    const char* key;
    const char* title;
    const char* description;
    const char* action;
    const char* icon;
};
constexpr std::array<Section, 2> SECTIONS = {{
    {"Mastery", "Passive mastery",
     "Earn 1 mastery point per 10 hero level-ups and raise permanent party bonuses below. Training points stay in Skills.",
     "Raise nodes in the list below", "skills"},
    {"Runes", "Element tree",
     "Each fighter earns 1 element point per 2 levels and raises Fire, Frost, Lightning and Wind for that fighter only.",
     "Raise element branches below", "fire"},
}};

const Section* section_of(const QString& key) {
    for (const Section& s : SECTIONS)
        if (key == s.key) return &s;
    return nullptr;
}

int path_index(const QString& name) {
    for (size_t i = 0; i < ProgressionWindow::PATHS.size(); ++i)
        if (name == ProgressionWindow::PATHS[i].first) return int(i);
    return -1;
}

// A nine-patch frame from the runes sheet: texture margins 10, content 14, no centre.
StyleBox rune_frame(const QRect& region) {
    StyleBox b;
    if (const view::Texture sheet = view::Assets::load(ProgressionWindow::RUNES_SHEET)) {
        b.kind = StyleBox::Kind::TEXTURE;
        b.texture = std::make_shared<const QImage>(sheet->copy(region));
        b.slice = QMargins(10, 10, 10, 10);
        b.draw_center = false;
        b.region = region;
    } else {
        b = MenuStyle::box(QColor(0, 0, 0, 0), QColor("#78613c"));
    }
    b.content = QMargins(14, 14, 14, 14);
    return b;
}

QLabel* label(const QString& text, const char* colour = nullptr, int px = 14) {
    auto* l = new QLabel(text);
    l->setFont(MenuStyle::font(px));
    if (colour) MenuStyle::set_text_colour(l, QColor(colour));
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A picture drawn with its aspect kept, centred (or stretched), at an opacity.
class Picture : public QWidget {
public:
    QImage image;
    bool stretch = false;
    double opacity = 1.0;

protected:
    void paintEvent(QPaintEvent*) override {
        if (image.isNull()) return;
        QPainter p(this);
        p.setOpacity(opacity);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (stretch) {
            p.drawImage(rect(), image);
            return;
        }
        const QSize s = image.size().scaled(size(), Qt::KeepAspectRatio);
        p.drawImage(QRect((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()), image);
    }
};

// The main frame: the backdrop stretched behind the content.
class MainFrame : public BoxPanel {
public:
    using BoxPanel::BoxPanel;
    QWidget* backdrop = nullptr;
    void set_box(const StyleBox& b) {
        box_ref() = b;
        update();
    }
    StyleBox& box_ref() { return const_cast<StyleBox&>(box()); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        BoxPanel::resizeEvent(e);
        if (backdrop) backdrop->setGeometry(rect());
    }
};

}  // namespace

// ---- RuneOverview

const std::array<double, 4>& RuneOverview::angles() {
    static const std::array<double, 4> a = {-5 * view::PI / 6, -view::PI / 6, 5 * view::PI / 6, view::PI / 6};
    return a;
}

RuneOverview::RuneOverview(QWidget* parent) : QWidget(parent) {
    setObjectName("RuneOverview");
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(qv::ui::tr("Choose an element branch. Filled nodes are ranks this fighter has raised."));
}

view::Vec2 RuneOverview::end_point(int i, double w, double h) {
    const double a = angles()[size_t(i)];
    return {w / 2 + std::cos(a) * 0.38 * w * 0.96, h / 2 + std::sin(a) * 0.43 * h * 0.96};
}

int RuneOverview::branch_at(view::Vec2 p) const {
    for (int i = 0; i < 4; ++i) {
        if (ranks[size_t(i)] < 0) continue;
        const view::Vec2 e = end_point(i, width(), height());
        if (std::hypot(p.x - e.x, p.y - e.y) <= 28.0) return i;
    }
    return -1;
}

void RuneOverview::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int i = branch_at({event->position().x(), event->position().y()});
        if (i >= 0) {
            Q_EMIT path_chosen(i);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void RuneOverview::keyPressEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        Q_EMIT path_chosen(((selected_index + step) % 4 + 4) % 4);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RuneOverview::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}
void RuneOverview::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void RuneOverview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    const QPointF c(w / 2, h / 2);
    const double rx = 0.38 * w, ry = 0.43 * h;
    // 1. Focus
    if (hasFocus()) {
        p.setPen(QPen(QColor(C_HEAD), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    // 2. Hub
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#17151a"));
    p.drawEllipse(c, 36, 36);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor("#9a7540"), 2));
    p.drawEllipse(c, 36, 36);
    p.setPen(QPen(QColor("#624a2c"), 1));
    p.drawEllipse(c, 42, 42);
    p.setPen(QPen(QColor("#bb7157"), 2));
    QPolygonF square;
    for (double deg : {45.0, 135.0, 225.0, 315.0})
        square << c + QPointF(15 * std::cos(deg * view::PI / 180), 15 * std::sin(deg * view::PI / 180));
    p.drawPolygon(square);
    p.setPen(QPen(QColor("#c49b5b"), 1));
    for (const QPointF d : {QPointF(42, 0), QPointF(0, 42), QPointF(-42, 0), QPointF(0, -42)}) {
        const QPointF m = c + d;
        p.drawPolygon(QPolygonF{m + QPointF(0, -5), m + QPointF(5, 0), m + QPointF(0, 5), m + QPointF(-5, 0)});
    }
    // 3.-5. Branches
    QFont caption_font = font();
    caption_font.setPixelSize(caption_font_size);
    for (int i = 0; i < 4; ++i) {
        if (ranks[size_t(i)] < 0) continue;
        const bool sel = i == selected_index;
        const view::Color base = view::Color::hex(COLORS[size_t(i)]);
        const view::Color k = sel ? base : darker(base, 0.3);
        const double a = angles()[size_t(i)];
        const QPointF d(std::cos(a), std::sin(a));
        QPointF prev = c + 42 * d;
        for (int n = 0; n < max_rank; ++n) {
            const double t = 0.30 + 0.16 * n;
            const QPointF pos = c + QPointF(d.x() * rx * t, d.y() * ry * t);
            const double radius = n == max_rank - 1 ? 14 : 10;
            const bool lit = n < ranks[size_t(i)];
            p.setPen(QPen(qc(lit ? k : darker(k, 0.5)), 2));
            p.drawLine(prev, pos);
            p.setBrush(lit ? qc(darker(k, 0.25)) : QColor("#141318"));
            p.setPen(QPen(qc(lit ? k : darker(k, 0.35)), 2));
            p.drawEllipse(pos, radius, radius);
            if (!lit) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(QColor("#aaa198"), 1));
                p.drawArc(QRectF(pos.x() - 2, pos.y() - 4, 4, 4), 0, 180 * 16);
                p.drawRect(QRectF(pos.x() - 3, pos.y() - 1, 6, 5));
            }
            prev = pos + d * radius;
        }
        const view::Vec2 ev = end_point(i, w, h);
        const QPointF e(ev.x, ev.y);
        if (sel) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(qc(k.lightened(0.28)), 2));
            p.drawEllipse(e, 24, 24);
        }
        const double bw = w >= 700 ? 124 : 108, bh = 26;
        double x = (i == 0 || i == 2) ? e.x() - bw - 24 : e.x() + 24;
        double y = e.y() - 14;
        x = std::clamp(x, 4.0, std::max(4.0, w - bw - 4));
        y = std::clamp(y, 4.0, std::max(4.0, h - 30));
        const QRectF box(x, y, bw, bh);
        p.setBrush(sel ? QColor("#2b1d1e") : QColor::fromRgbF(0.03f, 0.03f, 0.04f, 0.78f));
        p.setPen(QPen(sel ? qc(k) : QColor("#605750"), 1));
        p.drawRect(box);
        p.setFont(caption_font);
        p.setPen(sel ? qc(k.lightened(0.25)) : QColor("#c2b8ad"));
        const QString text = Texts::qtr_fill("%s %d/%d", {std::string(qv::ui::tr(CAPTIONS[size_t(i)]).toStdString()),
                                                         int64_t(std::max(0, ranks[size_t(i)])), int64_t(max_rank)});
        const QFontMetrics fm(caption_font);
        painted::_txt(p, QPointF(x + 6, y + 18), fm.elidedText(text, Qt::ElideRight, int(bw - 10)));
    }
}

// ---- Opening

ProgressionWindow* ProgressionWindow::find_open() { return AuxWindowLayout::find_open<ProgressionWindow>(); }

ProgressionWindow* ProgressionWindow::oeffnen(QWidget*) {
    return AuxWindow::open_single<ProgressionWindow>(
        DESTINATION,
        []() -> ProgressionWindow* {
            view::SimPort* sim = WindowContext::get().sim;
            return sim ? new ProgressionWindow(*sim) : nullptr;
        },
        [](ProgressionWindow* open) { open->setFocus(Qt::ActiveWindowFocusReason); });
}

ProgressionWindow* ProgressionWindow::show_runes(QWidget* parent, const std::string& hero_id) {
    ProgressionWindow* w = oeffnen(parent);
    if (w == nullptr) return nullptr;
    w->_element_hero_id = hero_id;
    w->_element_choices.clear();
    w->_select("Runes");
    return w;
}

// ---- Build

ProgressionWindow::ProgressionWindow(view::SimPort& sim) : sim_(sim) {
    // The window scrolls its content and summary itself.
    setProperty("w2_scroll_installed", true);
    AuxWindow::init(this, DESTINATION, {610, 460});
    build_widgets();
    wire();
    _built = true;
    _select("Mastery");
    _timer->start();
}

ProgressionWindow::~ProgressionWindow() {
    // No focus handler may reach this part of the object while the children go.
    QObject::disconnect(qApp, nullptr, this, nullptr);
}

void ProgressionWindow::build_widgets() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* root = new BoxPanel(MenuStyle::box(QColor("#111216"), QColor("#78613c")));
    root->setObjectName("ProgressionRoot");
    outer->addWidget(root);
    auto* col = new QVBoxLayout(root);
    col->setContentsMargins(20, 16, 20, 16);
    col->setSpacing(12);
    // 2. Header
    MenuStyle::header(col, this, QString(), qv::ui::tr("PROGRESSION / CLAN"), qv::ui::tr("Mastery and element tree."), true);
    // 3. Tabs
    col->addLayout(build_tabs());
    // 4. Body row: the paths, the main frame, the summary
    auto* body_host = new QWidget;
    _body = new QHBoxLayout(body_host);
    _body->setContentsMargins(0, 0, 0, 0);
    _body->setSpacing(20);
    _body->addWidget(build_path_panel());
    _body->addWidget(build_main_frame(), 1);
    _body->addWidget(build_summary());
    col->addWidget(body_host, 1);
    // 5. Action bar
    _action = new QPushButton;
    _action->setObjectName("ProgressionAction");
    _action->setFixedHeight(44);
    _action->setEnabled(false);
    _action->setToolTip(qv::ui::tr("Use the buttons in this view; this bar only names the next step."));
    col->addWidget(_action);
    build_details_dialog();
    // The element tree follows the game while it shows.
    _timer = new QTimer(this);
    _timer->setInterval(500);
}

QHBoxLayout* ProgressionWindow::build_tabs() {
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    for (const char* key : {"Mastery", "Runes"}) {
        auto* b = new QPushButton(qv::ui::tr(key));
        b->setObjectName(QString("ProgressionTab_") + key);
        b->setCheckable(true);
        b->setFixedHeight(40);
        b->setFont(MenuStyle::font(14));
        tabs->addWidget(b, 1);
        _tabs[key] = b;
    }
    return tabs;
}

QWidget* ProgressionWindow::build_path_panel() {
    _path_panel = new QWidget;
    _path_panel->setObjectName("RunePaths");
    auto* pc = new QVBoxLayout(_path_panel);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->setSpacing(4);
    _path_heading = label(qv::ui::tr("ELEMENTS"), C_HEAD, 20);
    pc->addWidget(_path_heading);
    ButtonLooks path_look;
    path_look.normal = path_look.hover = MenuStyle::box(QColor("#111013"), QColor("#756044"));
    path_look.pressed = path_look.hover_pressed = MenuStyle::box(QColor("#49171b"), QColor("#e8b76e"));
    path_look.disabled = path_look.normal;
    if (const Theme* theme = MenuStyle::theme_of(this)) const_cast<Theme*>(theme)->skins.emplace_back("rune_path", path_look);
    for (const auto& [name, id] : PATHS) {
        auto* b = new QPushButton(qv::ui::tr(name));
        b->setObjectName(QString("RunePath_") + id);
        b->setCheckable(true);
        b->setFixedHeight(34);
        b->setFont(MenuStyle::font(14));
        b->setProperty(MenuStyle::SKIN, "rune_path");
        MenuStyle::set_text_colour(b, QColor(C_HEAD));
        if (const view::Texture t = MenuStyle::icon(id)) b->setIcon(QIcon(QPixmap::fromImage(*t)));
        b->setIconSize(QSize(22, 22));
        pc->addWidget(b);
        _path_buttons[name] = b;
    }
    auto* scenery = new Picture;
    scenery->setObjectName("RuneScenery");
    scenery->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (const view::Texture sheet = view::Assets::load(RUNES_SHEET)) scenery->image = sheet->copy(QRect(0, 550, 330, 350));
    _scenery = scenery;
    pc->addWidget(scenery, 1);
    return _path_panel;
}

// The tree, the section texts, the element panel, the details button and
// the mastery view in one scrolled column over the path backdrop.
QWidget* ProgressionWindow::build_main_frame() {
    auto* frame = new MainFrame(StyleBox{});
    frame->setObjectName("RuneMainFrame");
    auto* backdrop = new Picture;
    backdrop->setParent(frame);
    backdrop->setObjectName("RunePathBackdrop");
    backdrop->stretch = true;
    backdrop->opacity = 0.8;
    backdrop->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (const view::Texture t = view::Assets::load(BACKDROP)) backdrop->image = *t;
    frame->backdrop = backdrop;
    _backdrop = backdrop;
    _main_frame = frame;
    auto* fl = new QVBoxLayout(frame);
    fl->setContentsMargins(14, 14, 14, 14);
    _content_scroll = new QScrollArea;
    _content_scroll->setObjectName("ProgressionContent");
    _content_scroll->setWidgetResizable(true);
    _content_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _content_scroll->setFrameShape(QFrame::NoFrame);
    // A transparent scroll area without a style sheet: a sheet here gave the
    // texts inside the toolkit's default black instead of the window's colour.
    _content_scroll->setAutoFillBackground(false);
    _content_scroll->viewport()->setAutoFillBackground(false);
    auto* content_host = new QWidget;
    _content = new QVBoxLayout(content_host);
    _content->setContentsMargins(0, 0, 0, 0);
    _content->setSpacing(14);
    _tree_heading = label("", C_HEAD, 16);
    _tree_heading->setObjectName("RuneTreeHeading");
    _tree_heading->setAlignment(Qt::AlignCenter);
    _content->addWidget(_tree_heading);
    _tree = new RuneOverview;
    _content->addWidget(_tree);
    _tree_state = label("", nullptr, 14);
    _tree_state->setObjectName("RuneTreeState");
    _tree_state->setAlignment(Qt::AlignCenter);
    _tree_state->setWordWrap(true);
    _content->addWidget(_tree_state);
    _section_icon = new QLabel;
    _section_icon->setObjectName("ProgressionIcon");
    _section_icon->setAlignment(Qt::AlignCenter);
    _section_icon->setFixedHeight(56);
    _content->addWidget(_section_icon);
    _section_title = label("", C_HEAD, 22);
    _section_title->setObjectName("ProgressionTitle");
    _section_title->setAlignment(Qt::AlignCenter);
    _section_title->setWordWrap(true);
    _content->addWidget(_section_title);
    _description = label("");
    _description->setObjectName("ProgressionDescription");
    _description->setAlignment(Qt::AlignCenter);
    _description->setWordWrap(true);
    _content->addWidget(_description);
    _content->addWidget(build_element_panel());
    _details_button = new QPushButton(qv::ui::tr("Element Details"));
    _details_button->setObjectName("RuneDetails");
    _details_button->setFixedHeight(40);
    _details_button->setFont(MenuStyle::font(14));
    _details_button->setToolTip(qv::ui::tr("View rank, effect and next rank of the selected element branch."));
    _content->addWidget(_details_button);
    _mastery = new MasteryReferenceView(sim_);
    _content->addWidget(_mastery);
    _content->addStretch(1);
    _content_scroll->setWidget(content_host);
    content_host->setAutoFillBackground(false);  // setWidget turns it on
    fl->addWidget(_content_scroll);
    return frame;
}

// The fighter picker, the points line and one row per branch with its raise button.
QWidget* ProgressionWindow::build_element_panel() {
    _element_panel = new QWidget;
    _element_panel->setObjectName("ElementTree");
    auto* ep = new QVBoxLayout(_element_panel);
    ep->setContentsMargins(0, 0, 0, 0);
    ep->setSpacing(8);
    auto* fr = new QHBoxLayout;
    fr->setSpacing(12);
    fr->addWidget(label(qv::ui::tr("Fighter"), C_HEAD));
    _fighter = new QComboBox;
    _fighter->setObjectName("ElementFighter");
    _fighter->setFixedHeight(40);
    fr->addWidget(_fighter, 1);
    ep->addLayout(fr);
    _points_line = label("");
    _points_line->setObjectName("ElementPoints");
    _points_line->setWordWrap(true);
    ep->addWidget(_points_line);
    auto* grid_host = new QWidget;
    grid_host->setObjectName("ElementBranches");
    _branch_grid = new QGridLayout(grid_host);
    _branch_grid->setContentsMargins(0, 0, 0, 0);
    _branch_grid->setHorizontalSpacing(16);
    _branch_grid->setVerticalSpacing(8);
    for (const auto& [name, id] : PATHS) {
        auto* row = new QWidget;
        row->setObjectName(QString("ElementBranch_") + id);
        row->setMinimumWidth(250);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(8);
        auto* icon = new QLabel;
        icon->setFixedSize(36, 36);
        if (const view::Texture t = MenuStyle::icon(id))
            icon->setPixmap(QPixmap::fromImage(t->scaled(36, 36, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        rl->addWidget(icon);
        auto* text = label("");
        text->setWordWrap(true);
        rl->addWidget(text, 1);
        auto* raise = new QPushButton(qv::ui::tr("Raise (1 point)"));
        raise->setObjectName(QString("ElementRaise_") + id);
        raise->setFixedHeight(40);
        raise->setFont(MenuStyle::font(14));
        rl->addWidget(raise, 0, Qt::AlignVCenter);
        _branch_rows[id] = row;
        _branch_texts[id] = text;
        _raise[id] = raise;
    }
    ep->addWidget(grid_host);
    return _element_panel;
}

// The build summary (bonuses, synergies) and the element points with the reset.
QWidget* ProgressionWindow::build_summary() {
    _summary = new QWidget;
    _summary->setObjectName("RuneSummary");
    auto* sc = new QVBoxLayout(_summary);
    sc->setContentsMargins(0, 0, 0, 0);
    sc->setSpacing(16);
    auto* top = new BoxPanel(rune_frame(QRect(1305, 80, 355, 610)));
    auto* tl = new QVBoxLayout(top);
    tl->setContentsMargins(14, 14, 14, 14);
    _summary_scroll = new QScrollArea;
    _summary_scroll->setObjectName("RuneSummaryScroll");
    _summary_scroll->setWidgetResizable(true);
    _summary_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _summary_scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* ic = new QVBoxLayout(inner);
    ic->setContentsMargins(0, 0, 0, 0);
    ic->setSpacing(12);
    ic->addWidget(label(qv::ui::tr("BUILD SUMMARY"), C_HEAD, 18));
    auto* sub = label(qv::ui::tr("Element bonuses of the selected fighter."));
    sub->setWordWrap(true);
    ic->addWidget(sub);
    _bonuses = label("");
    _bonuses->setObjectName("RuneBuildBonuses");
    _bonuses->setWordWrap(true);
    ic->addWidget(_bonuses);
    ic->addWidget(label(qv::ui::tr("ACTIVE SYNERGIES"), C_HEAD, 18));
    _synergy_list = new QWidget;
    _synergy_list->setObjectName("RuneSynergies");
    auto* sl = new QVBoxLayout(_synergy_list);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(6);
    ic->addWidget(_synergy_list);
    ic->addStretch(1);
    _summary_scroll->setWidget(inner);
    tl->addWidget(_summary_scroll);
    sc->addWidget(top, 1);
    auto* bottom = new BoxPanel(rune_frame(QRect(1305, 707, 354, 157)));
    auto* bl = new QVBoxLayout(bottom);
    bl->setContentsMargins(14, 14, 14, 14);
    bl->setSpacing(10);
    bl->addWidget(label(qv::ui::tr("ELEMENT POINTS"), C_HEAD));
    _points_state = label("");
    _points_state->setObjectName("RunePointsState");
    _points_state->setWordWrap(true);
    bl->addWidget(_points_state);
    _reset = new QPushButton(qv::ui::tr("Reset"));
    _reset->setObjectName("RuneResetAll");
    _reset->setFixedHeight(40);
    _reset->setFont(MenuStyle::font(14));
    bl->addWidget(_reset);
    sc->addWidget(bottom);
    return _summary;
}

void ProgressionWindow::build_details_dialog() {
    _dialog = new QDialog(this);
    _dialog->setObjectName("RuneDetailsDialog");
    _dialog->setWindowTitle(qv::ui::tr("Element details"));
    _dialog->setMinimumSize(460, 310);
    _dialog->setModal(false);
    MenuStyle::apply_to(_dialog);
    auto* dl = new QVBoxLayout(_dialog);
    auto* dpanel = new BoxPanel(MenuStyle::box(QColor("#111216"), QColor("#78613c")));
    auto* dp = new QVBoxLayout(dpanel);
    dp->setContentsMargins(16, 16, 16, 16);
    _dialog_text = label("");
    _dialog_text->setObjectName("RuneDetailsText");
    _dialog_text->setWordWrap(true);
    dp->addWidget(_dialog_text, 1);
    _dialog_close = new QPushButton(qv::ui::tr("Close"));
    _dialog_close->setFont(MenuStyle::font(14));
    dp->addWidget(_dialog_close);
    dl->addWidget(dpanel);
}

void ProgressionWindow::wire() {
    for (const auto& [key, b] : _tabs) {
        const QString k = key;
        connect(b, &QPushButton::clicked, this, [this, k] { _select(k); });
    }
    for (const auto& [name, id] : PATHS) {
        const QString n = name;
        const std::string branch = id;
        connect(_path_buttons[name], &QPushButton::clicked, this, [this, n] { _select_path(n); });
        connect(_raise[id], &QPushButton::clicked, this, [this, branch, n] { _raise_branch(branch, n); });
    }
    connect(_tree, &RuneOverview::path_chosen, this, &ProgressionWindow::_tree_path_chosen);
    connect(_fighter, QOverload<int>::of(&QComboBox::activated), this, &ProgressionWindow::_fighter_chosen);
    connect(_details_button, &QPushButton::clicked, this, &ProgressionWindow::_show_details_dialog);
    connect(_reset, &QPushButton::clicked, this, &ProgressionWindow::_reset_elements);
    connect(_dialog_close, &QPushButton::clicked, _dialog, &QDialog::hide);
    connect(qApp, &QApplication::focusChanged, this, &ProgressionWindow::_keep_focus_in_view);
    connect(_timer, &QTimer::timeout, this, &ProgressionWindow::_follow_game);
}

void ProgressionWindow::_tree_path_chosen(int index) {
    if (index >= 0 && index < 4) _select_path(PATHS[size_t(index)].first);
}

void ProgressionWindow::_fighter_chosen(int index) {
    _element_hero_id = _fighter->itemData(index).toString().toStdString();
    _refresh_elements();
}

void ProgressionWindow::_raise_branch(const std::string& branch, const QString& path) {
    sim_.raise_element(_element_hero_id, branch);
    _select_path(path);
}

void ProgressionWindow::_reset_elements() {
    sim_.reset_elements(_element_hero_id);
    _refresh_elements();
}

void ProgressionWindow::_show_details_dialog() {
    _select_path(_selected_path);
    if (!_dialog) return;
    _dialog->resize(480, 340);
    _dialog->move(geometry().center() - QPoint(240, 170));
    _dialog->show();
    _dialog->raise();
}

void ProgressionWindow::_keep_focus_in_view(QWidget*, QWidget* now) {
    if (now && _content_scroll && _content_scroll->widget()->isAncestorOf(now)) _content_scroll->ensureWidgetVisible(now);
}

void ProgressionWindow::_follow_game() {
    if (_element_panel && _element_panel->isVisible()) _refresh_elements();
}

// ---- Sections and branches

void ProgressionWindow::_select(const QString& key) {
    const Section* s = section_of(key);
    if (s == nullptr) return;
    _section = key;
    const bool runes = key == "Runes";
    // 1.-2. Navigation marker and tab states
    setProperty("reference_navigation_active", runes ? QString("Runes") : QString());
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        if (!b->objectName().startsWith("ReferenceNav")) continue;
        const QSignalBlocker block(b);
        b->setChecked(runes && b->objectName() == "ReferenceNavRunes");
    }
    // 3.-5. Scroll to the top, section title and description
    _content_scroll->verticalScrollBar()->setValue(0);
    _section_title->setText(qv::ui::tr(s->title));
    _description->setText(qv::ui::tr(s->description));
    _action->setText(qv::ui::tr(s->action));
    if (const view::Texture t = MenuStyle::icon(s->icon))
        _section_icon->setPixmap(QPixmap::fromImage(t->scaledToHeight(56, Qt::SmoothTransformation)));
    for (auto& [k, b] : _tabs) {
        const QSignalBlocker block(b);
        b->setChecked(k == key);
    }
    // 6.-7. Section panels shown
    for (QWidget* w : {_path_panel.data(), static_cast<QWidget*>(_tree_heading.data()), static_cast<QWidget*>(_tree.data()),
                       static_cast<QWidget*>(_tree_state.data()), static_cast<QWidget*>(_details_button.data()),
                       _element_panel.data()})
        w->setVisible(runes);
    if (!runes && _dialog) _dialog->hide();
    _mastery->setVisible(!runes);
    if (!runes) _mastery->refresh();
    // 8.-9. The path of the runes, then the layout
    if (runes) _select_path(_selected_path);
    _layout();
}

void ProgressionWindow::_select_path(const QString& name) {
    const int i = path_index(name);
    if (i < 0) return;
    _content_scroll->verticalScrollBar()->setValue(0);
    _selected_path = name;
    for (auto& [n, b] : _path_buttons) {
        const QSignalBlocker block(b);
        b->setChecked(n == name);
    }
    _tree->selected_index = i;
    _refresh_elements();
}

QString ProgressionWindow::percent_text(double value) {
    const double rounded = std::round(value * 10.0) / 10.0;
    QString t = QString::number(rounded, 'f', 1);
    if (t.endsWith(".0")) t.chop(2);
    if (t == "-0") t = "0";
    return (rounded >= 0 ? "+" : "") + t + "%";
}

QString ProgressionWindow::effect_word(const std::string& effect) {
    static const std::map<std::string, std::string> names = {
        {"damage_mult", "damage"}, {"hp_mult", "health"}, {"crit_add", "crit chance"}, {"interval_mult", "attack interval"}};
    const auto it = names.find(effect);
    return qv::ui::tr(it == names.end() ? effect : it->second);
}

QString ProgressionWindow::_effect_text(const std::string& branch, int ranks) const {
    const sim::ElementTree e = sim_.elements(_element_hero_id);
    const auto b = e.branches.find(branch);
    if (b == e.branches.end()) return {};
    const double per = b->second.per_rank;
    const std::string& effect = b->second.effect;
    const double value = per * std::abs(ranks) * 100.0;
    QString text = percent_text(value) + " " + effect_word(effect);
    if (ranks < 0) text += " " + qv::ui::tr("per rank");
    return text;
}

QString ProgressionWindow::_rune_path_description() const {
    const int i = std::max(0, path_index(_selected_path));
    const QString head = qv::ui::tr(PATHS[size_t(i)].first) + " · " + _effect_text(PATHS[size_t(i)].second);
    if (width() >= 1000 && height() >= 600) return head;
    return head + "\n\n" + qv::ui::tr(SECTIONS[1].description);
}

void ProgressionWindow::_refresh_elements() {
    if (!_built) return;
    // 1. Fighter list
    const std::vector<sim::PartySnapshot> fighters = sim_.training_fighters();
    sim::StateJson list = sim::StateJson::array();
    for (const sim::PartySnapshot& f : fighters) list.push_back(sim::StateJson::array({f.hero_id, f.name, f.slot}));
    const QString choices = QString::fromStdString(list.dump());
    if (choices != _element_choices) {
        _element_choices = choices;
        if (_element_hero_id.empty() && _mastery) _element_hero_id = _mastery->hero_id();
        const QSignalBlocker block(_fighter);
        _fighter->clear();
        for (const sim::PartySnapshot& f : fighters) {
            QString text = qv::ui::tr(f.name);
            if (f.slot < 0) text += " · " + qv::ui::tr("Reserve");
            _fighter->addItem(text, QString::fromStdString(f.hero_id));
        }
        const int at = _fighter->findData(QString::fromStdString(_element_hero_id));
        _fighter->setCurrentIndex(at >= 0 ? at : 0);
        _element_hero_id = _fighter->count() > 0 ? _fighter->currentData().toString().toStdString() : std::string();
    }
    // 2.-3. The fighter's element figures
    const sim::ElementTree e = sim_.elements(_element_hero_id);
    const bool known = e.known;
    const int64_t free = e.points_free, earned = e.points_earned;
    const int64_t per = std::max<int64_t>(1, e.levels_per_point);
    const int64_t next_level = (earned + 1) * per;
    if (known) {
        _points_line->setText(Texts::qtr_fill("Element points: %d free · %d earned · next at level %d", {free, earned, next_level}));
        _points_state->setText(Texts::qtr_fill("%d free · %d earned\n1 point per %d fighter levels", {free, earned, per}));
    } else {
        _points_line->setText(qv::ui::tr("No fighter available"));
        _points_state->setText(qv::ui::tr("No fighter available"));
    }
    // 4.-5. Branches in window order; one the data lacks is hidden (left open).
    const std::map<std::string, sim::RankEntry>& branches = e.branches;
    QStringList bonus_lines;
    int shown_rows = 0;
    const int cols = width() < 780 ? 1 : 2;
    for (size_t i = 0; i < PATHS.size(); ++i) {
        const auto& [name, id] = PATHS[i];
        const auto found = branches.find(id);
        const bool exists = found != branches.end();
        _branch_rows[id]->setVisible(exists);
        _path_buttons[name]->setVisible(exists);
        _branch_grid->removeWidget(_branch_rows[id]);
        if (!exists) {
            _tree->ranks[i] = -1;
            _raise[id]->setEnabled(false);
            continue;
        }
        _branch_grid->addWidget(_branch_rows[id], shown_rows / cols, shown_rows % cols);
        ++shown_rows;
        const int64_t rank = found->second.rank, max = found->second.max;
        _tree->ranks[i] = int(rank);
        _tree->max_rank = int(max);
        _branch_texts[id]->setText(Texts::qtr_fill("%s · Rank %d/%d\n%s", {std::string(name), rank, max,
                                                                          _effect_text(id).toStdString()}));
        QPushButton* raise = _raise[id];
        raise->setEnabled(known && rank < max && free >= 1);
        if (!known) raise->setToolTip(qv::ui::tr("No fighter selected"));
        else if (rank >= max) raise->setToolTip(qv::ui::tr("Rank maxed"));
        else if (free < 1) raise->setToolTip(Texts::qtr_fill("No free element point · next at level %d", {next_level}));
        else raise->setToolTip(Texts::qtr_fill("Spend 1 element point on %s", {std::string(name)}));
        bonus_lines << Texts::qtr_fill("%s: %s", {std::string(name), _effect_text(id, int(rank)).toStdString()});
    }
    _bonuses->setText(bonus_lines.join("\n"));
    // 6. Reset
    const int64_t cost = known ? sim_.element_reset_cost(_element_hero_id) : 0;
    const int64_t missing = cost - sim_.economy().gold;
    _reset->setText(cost > 0 ? Texts::qtr_fill("Reset (%d gold)", {cost}) : qv::ui::tr("Reset"));
    const bool can_reset = cost > 0 && missing <= 0;
    _reset->setEnabled(can_reset);
    _reset->setFocusPolicy(can_reset ? Qt::StrongFocus : Qt::NoFocus);
    if (cost <= 0) _reset->setToolTip(qv::ui::tr("Nothing to reset."));
    else if (missing > 0) _reset->setToolTip(Texts::qtr_fill("Need %d more gold.", {missing}));
    else _reset->setToolTip(qv::ui::tr("Refund all element points of this fighter."));
    // 7. Synergies
    _refresh_synergies();
    // 8.-10. The selected branch's rank, cost and choices
    const int sel = std::max(0, path_index(_selected_path));
    const char* sel_id = PATHS[size_t(sel)].second;
    const auto sb = branches.find(sel_id);
    const int64_t srank = sb == branches.end() ? 0 : sb->second.rank;
    const int64_t smax = sb == branches.end() ? 0 : sb->second.max;
    const QString fighter = _fighter->count() > 0 ? _fighter->currentText() : qv::ui::tr("No fighter");
    _tree_heading->setText(Texts::qtr_fill("%s · RANK %d/%d · %s", {qv::ui::tr(PATHS[size_t(sel)].first).toUpper().toStdString(),
                                                                    srank, smax, fighter.toStdString()}));
    _tree_state->setText(qv::ui::tr("Raised ranks fill the tree · open ranks stay locked"));
    const QString next = srank >= smax ? qv::ui::tr("Maxed") : _effect_text(sel_id, int(srank + 1));
    _dialog_text->setText(Texts::qtr_fill(
        "Element: %s\nFighter: %s\n\nRank: %d/%d\nEffect: %s\nCurrent bonus: %s\nNext Rank: %s\nCost: 1 element point per rank\nFree points: %d",
        {std::string(PATHS[size_t(sel)].first), fighter.toStdString(), srank, smax, _effect_text(sel_id).toStdString(),
         _effect_text(sel_id, int(srank)).toStdString(), next.toStdString(), free}));
    // 11. The tree repainted
    _tree->update();
    // The Mastery section keeps its own description (a path chosen while it
    // shows, e.g. by the details dialog, must not replace it).
    if (_section == "Runes") _description->setText(_rune_path_description());
}

void ProgressionWindow::_refresh_synergies() {
    const sim::ElementSynergies table = sim_.element_synergies();
    auto* list = _synergy_list->layout();
    for (const auto& [name, id] : PATHS) {
        QLabel*& l = _synergy_labels[id];
        if (l == nullptr) {
            l = label("");
            l->setObjectName(QString("Synergy_") + id);
            l->setWordWrap(true);
            list->addWidget(l);
        }
        const auto found = table.find(id);
        if (found == table.end()) {
            l->hide();
            continue;
        }
        const sim::ElementSynergy& s = found->second;
        const int64_t min_heroes = s.min_heroes;
        const bool active = s.active;
        QString line = Texts::qtr_fill("%d fighters with %s %d+ → %s party %s (%d/%d)",
                                       {min_heroes, std::string(name), s.min_rank,
                                        percent_text(s.bonus * 100.0).toStdString(), effect_word(s.effect).toStdString(),
                                        s.heroes, min_heroes});
        if (active) line = Texts::qtr_fill("Active · %s", {line.toStdString()});
        l->setText(line);
        MenuStyle::set_text_colour(l, QColor(active ? "#f2c46d" : "#8a8378"));
        l->show();
    }
}

bool ProgressionWindow::preview_mastery_fighter(const std::string& hero_id) {
    const std::vector<sim::PartySnapshot> fighters = sim_.training_fighters();
    if (std::none_of(fighters.begin(), fighters.end(), [&](const auto& f) { return f.hero_id == hero_id; })) return false;
    _mastery->show_fighter(hero_id);
    _select("Mastery");
    QPointer<ProgressionWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->_mastery || !self->_mastery->picker()) return;
        self->_mastery->picker()->setFocus(Qt::OtherFocusReason);
        self->_content_scroll->ensureWidgetVisible(self->_mastery->picker());
    });
    return true;
}

// ---- Layout

void ProgressionWindow::_layout() {
    if (!_built) return;
    const int w = width(), h = height();
    const bool runes = _section == "Runes";
    const bool wide = w >= 1000 && h >= 600;
    const bool large = runes && w >= 1400 && h >= 850;
    _content->setAlignment(runes ? Qt::AlignVCenter : Qt::AlignTop);
    _scenery->setVisible(h >= 600);
    _path_heading->setVisible(h >= 600);
    _path_panel->setFixedWidth(large ? 245 : 190);
    for (const auto& [name, id] : PATHS) {
        QPushButton* b = _path_buttons[name];
        b->setFixedHeight(large ? 50 : 34);
        b->setText(large ? qv::ui::tr(name) + "\n" + _effect_text(id) : qv::ui::tr(name));
    }
    // Branch grid columns follow the width.
    _refresh_elements();
    auto* content_host = _content_scroll->widget();
    auto* summary_parent = _summary->parentWidget();
    if (runes && wide) {
        _backdrop->show();
        _tree->show();
        _section_icon->hide();
        _section_title->hide();
        _tree_state->hide();
        _tree->setMinimumHeight(large ? 300 : std::max(180, h - 592));
        if (summary_parent == content_host) {
            _content->removeWidget(_summary);
            _body->addWidget(_summary);
        }
        _summary->show();
        // At least 210 px; held at 260 so the branch rows keep their two columns.
        _summary->setMinimumWidth(210);
        _summary->setMaximumWidth(260);
        _summary_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else if (runes) {
        _backdrop->hide();
        _tree->hide();
        _tree->setMinimumHeight(0);
        _tree_state->show();
        _section_title->show();
        _section_icon->setVisible(h >= 600);
        if (summary_parent != content_host) {
            _body->removeWidget(_summary);
            _content->insertWidget(_content->count() - 1, _summary);
        }
        _summary->show();
        _summary->setMinimumWidth(0);
        _summary->setMaximumWidth(QWIDGETSIZE_MAX);
        _summary_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        _backdrop->hide();
        _section_icon->hide();
        _summary->hide();
        _section_title->show();
    }
    if (runes) _description->setText(_rune_path_description());
    static_cast<MainFrame*>(_main_frame.data())->set_box(runes ? rune_frame(QRect(342, 80, 950, 770)) : StyleBox{});
}

void ProgressionWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layout();
}

void ProgressionWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && _built) _select(_section);
}

}  // namespace qv::ui
