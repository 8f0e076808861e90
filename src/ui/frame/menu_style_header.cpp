// The navigation header of MenuStyle: the title plaque, the plain (five) or
// reference (ten) navigation row, its tooltips that follow the language, the
// compact layout of narrow windows, the badges and what a press does.
#include <QApplication>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "ui/frame/aux_window_layout.h"
#include "ui/frame/box_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_destination.h"
#include "ui/frame/window_openers.h"
#include "ui/frame/click_feel.h"

namespace qv::ui {

namespace {

constexpr const char* NAV_ACTIVE = "reference_navigation_active";
constexpr const char* FULL_LABEL = "full_label";
constexpr const char* NAV_TOOLTIP = "nav_tooltip";
constexpr const char* NAV_SECOND_LINE = "nav_second_line";
constexpr const char* NAV_LABEL = "nav_label";
constexpr const char* NAV_CTRL = "nav_ctrl_at_press";
constexpr int COMPACT_PER_BUTTON = 96;

struct Destination {
    const char* label;
    const char* destination;
    const char* icon;
};

constexpr Destination PLAIN[] = {
    {"Heroes", "roster", "heroes"}, {"Skills", "skills", "skills"}, {"Inventory", "inventory", "inventory"},
    {"World", "map", "world"},      {"Dojo", "dojo", "dojo"},
};

constexpr Destination REFERENCE[] = {
    {"Home", "home", "formation"}, {"Inventory", "inventory", "inventory"}, {"Hero", "roster", "heroes"},
    {"Skills", "skills", "skills"}, {"Runes", "progression", "skills"},     {"Map", "map", "world"},
    {"Journal", "journal", "stash"}, {"Dojo", "dojo", "dojo"},              {"System", "system", "settings"},
    {"Guide", "guide", "stash"},
};

// A toggle whose pressed look only the header sets: a release never flips it.
class NavButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    // A caption wider than its button steps down to 12, then 11 px, then is
    // elided (the tooltip names the destination in full).
    void fit_caption() {
        const QString full = property(FULL_LABEL).toString();
        if (full.isEmpty() || text().isEmpty()) return;
        const int room = width() - CAPTION_PAD - iconSize().width();
        const auto show = [this](int px, const QString& shown) {
            if (font().pixelSize() != px) setFont(MenuStyle::font(px));
            if (shown != text()) setText(shown);
        };
        for (const int px : {14, 12, 11}) {
            // One pixel of air: the advance is rounded, the drawing is not.
            if (QFontMetrics(MenuStyle::font(px)).horizontalAdvance(full) + 1 <= room) {
                show(px, full);
                return;
            }
        }
        show(11, QFontMetrics(MenuStyle::font(11)).elidedText(full, Qt::ElideRight, std::max(0, room)));
    }
    // A button asks for the width that shows its whole caption at the
    // smallest step, so a row that has room for every caption at that size
    // cuts none (asking for the 14-px width let a long German caption squeeze
    // its neighbours to their minimum); fitting a caption never moves the row.
    QSize sizeHint() const override {
        const QString full = property(FULL_LABEL).toString();
        if (full.isEmpty() || text().isEmpty()) return QPushButton::sizeHint();
        const int w = QFontMetrics(MenuStyle::font(11)).horizontalAdvance(full) + 1 + CAPTION_PAD + iconSize().width();
        return {std::max(w, minimumWidth()), std::max(44, QPushButton::sizeHint().height())};
    }

protected:
    void nextCheckState() override {}
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        fit_caption();
    }

private:
    // The nav look's margins (8 + 8), the gap after the icon and some air.
    static constexpr int CAPTION_PAD = 22;
};

QString nav_tooltip_text(const QString& tag, bool second_line) {
    QString text = tag == "Current view" ? qv::ui::tr("Current view")
                                         : qv::ui::tr("Open %s").replace("%s", qv::ui::tr(tag.toStdString()));
    if (second_line) text += "\n" + qv::ui::tr("Ctrl+click opens a new window");
    return text;
}

// Rebuilds its button's tooltip whenever the language changes.
class NavTooltip : public QObject {
public:
    explicit NavTooltip(QAbstractButton* button) : QObject(button), button_(button) {
        setObjectName("NavTooltip");
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ && event->type() == QEvent::LanguageChange)
            button_->setToolTip(nav_tooltip_text(button_->property(NAV_TOOLTIP).toString(),
                                                 button_->property(NAV_SECOND_LINE).toBool()));
        return false;
    }

private:
    QAbstractButton* button_;
};

// Hover recovery: notes Ctrl at the press and drops the keyboard focus at
// the end of the frame, so a click leaves no focus frame on the row. The
// toolkit's buttons act on every press, hovered or not.
class PressWatch : public QObject {
public:
    explicit PressWatch(QAbstractButton* button) : QObject(button), button_(button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_ || event->type() != QEvent::MouseButtonPress) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        button_->setProperty(NAV_CTRL, mouse->modifiers().testFlag(Qt::ControlModifier));
        QPointer<QAbstractButton> guarded(button_);
        QTimer::singleShot(0, button_, [guarded] {
            if (guarded) guarded->clearFocus();
        });
        return false;
    }

private:
    QAbstractButton* button_;
};

QWidget* find_hud() {
    QWidget* main = AuxWindowLayout::main_window();
    if (main == nullptr) return nullptr;
    if (auto* hud = main->findChild<QWidget*>("HudScript")) return hud;
    for (QWidget* w : main->findChildren<QWidget*>())
        if (w->inherits("qv::ui::HudScript")) return w;
    return nullptr;
}

QIcon icon_for(const char* id) {
    view::Texture t = MenuStyle::icon(id);
    return t ? QIcon(QPixmap::fromImage(*t)) : QIcon();
}

ButtonLooks nav_looks(const Theme* theme) {
    ButtonLooks looks;
    looks.normal = MenuStyle::original_box(MenuStyle::NAV_PLAQUE);
    looks.pressed = MenuStyle::original_box(MenuStyle::TITLE_PLAQUE);
    looks.hover_pressed = looks.pressed;
    if (theme != nullptr) {
        looks.hover = theme->button.hover;
        looks.disabled = theme->button.disabled;
    }
    for (StyleBox* b : {&looks.normal, &looks.pressed, &looks.hover_pressed, &looks.hover, &looks.disabled})
        b->content = QMargins(8, 4, 8, 4);
    return looks;
}

void register_nav_skin(QWidget* window) {
    Theme* theme = MenuStyle::styled_theme_of(window);
    if (theme == nullptr || theme->skin("nav") != nullptr) return;
    theme->skins.emplace_back("nav", nav_looks(theme));
}

std::vector<QAbstractButton*> row_buttons(QWidget* row) {
    std::vector<QAbstractButton*> out;
    for (QObject* c : row->children())
        if (auto* b = qobject_cast<QAbstractButton*>(c); b && !b->property(NAV_LABEL).isNull()) out.push_back(b);
    return out;
}

void apply_compact(QWidget* row, bool compact) {
    auto* layout = qobject_cast<QBoxLayout*>(row->layout());
    if (layout) layout->setSpacing(compact ? 2 : 8);
    for (QAbstractButton* b : row_buttons(row)) {
        b->setText(compact ? QString() : b->property(FULL_LABEL).toString());
        b->setMinimumWidth(compact ? 40 : 72);
        b->setIconSize(compact ? QSize(20, 20) : QSize(24, 24));
        if (auto* nav = dynamic_cast<NavButton*>(b)) nav->fit_caption();
    }
    row->setProperty("nav_compact", compact);
}

// Keeps the compact layout in step with the window width.
class CompactWatch : public QObject {
public:
    CompactWatch(QWidget* window, QWidget* row, QScrollArea* area)
        : QObject(row), window_(window), row_(row), area_(area) {
        window->installEventFilter(this);
        area->installEventFilter(this);
    }
    void apply() {
        apply_compact(row_, window_->width() < COMPACT_PER_BUTTON * int(std::size(REFERENCE)));
        scroll_pressed_into_view();
    }
    void scroll_pressed_into_view() {
        QPointer<QScrollArea> area(area_);
        QPointer<QWidget> row(row_);
        QTimer::singleShot(0, row_, [area, row] {
            if (!area || !row) return;
            for (QAbstractButton* b : row_buttons(row))
                if (b->isChecked()) area->ensureWidgetVisible(b, 0, 0);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Resize) return false;
        if (watched == window_) apply();
        else if (watched == area_) scroll_pressed_into_view();
        return false;
    }

private:
    QWidget* window_;
    QWidget* row_;
    QScrollArea* area_;
};

// Keeps the header at one height in every window: its top HEADER_TOP below
// the window's top, whatever the window's own layouts leave above it. Room
// missing goes in above the plaque, inside the header; room too much comes
// off the top margin of the layout that holds the header.
class HeaderPlace : public QObject {
public:
    HeaderPlace(QWidget* window, QWidget* head, QLayout* holder)
        : QObject(head), window_(window), head_(head), holder_(holder) {
        head->installEventFilter(this);
        window->installEventFilter(this);
    }

    // The header's top in the window as the layouts put it: a scroll area's
    // content counts from the area's top, so scrolling changes nothing.
    static int laid_out_top(const QWidget* w, const QWidget* window) {
        int y = 0;
        for (const QWidget* c = w; c != window; c = c->parentWidget()) {
            const QWidget* p = c->parentWidget();
            if (p == nullptr) return -1;
            const auto* area = qobject_cast<const QScrollArea*>(p->parentWidget());
            if (!(area != nullptr && area->viewport() == p)) y += c->y();
        }
        return y;
    }

    // Lays the window out now (outermost layout first), measures and
    // corrects until the header stands where it belongs.
    void place() {
        pending_ = false;
        if (!window_ || !head_ || !head_->isVisibleTo(window_)) return;
        std::vector<QWidget*> chain;
        for (QWidget* w = head_->parentWidget(); w != nullptr; w = w == window_ ? nullptr : w->parentWidget())
            chain.push_back(w);
        for (int pass = 0; pass < 4; ++pass) {
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                if ((*it)->layout()) (*it)->layout()->activate();
            head_->layout()->activate();  // its own room above the plaque
            const int top = laid_out_top(head_, window_);
            if (top < 0 || !adjust(top, chain)) return;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto t = event->type();
        const bool head_moved = watched == head_ && (t == QEvent::Move || t == QEvent::Show || t == QEvent::ParentChange);
        const bool window_changed = watched == window_ && (t == QEvent::Resize || t == QEvent::Show || t == QEvent::LayoutRequest);
        if ((head_moved || window_changed) && !pending_) {
            // After the window's own layout rules have run for this change.
            pending_ = true;
            QTimer::singleShot(0, this, [this] { place(); });
        }
        return false;
    }

private:
    // One correction for a header at `top`; false when it stands right.
    bool adjust(int top, const std::vector<QWidget*>& chain) {
        // The header's own room above the plaque lies inside it: `top` does
        // not move with it.
        QLayout* own = head_->layout();
        QMargins pad = own->contentsMargins();
        bool changed = false;
        const int want_pad = std::max(0, MenuStyle::HEADER_TOP - top);
        if (pad.top() != want_pad) {
            pad.setTop(want_pad);
            own->setContentsMargins(pad);
            changed = true;
        }
        // Too low: the top margins above it give way, the holder's first, then
        // those of the widgets around it up to the window.
        int excess = top - MenuStyle::HEADER_TOP;
        auto give = [&excess, &changed](QLayout* l) {
            if (l == nullptr || excess <= 0) return;
            QMargins m = l->contentsMargins();
            const int less = std::min(m.top(), excess);
            if (less <= 0) return;
            m.setTop(m.top() - less);
            l->setContentsMargins(m);
            excess -= less;
            changed = true;
        };
        give(holder_);
        for (QWidget* w : chain)
            if (w->layout() != holder_) give(w->layout());
        return changed;
    }

    QPointer<QWidget> window_;
    QPointer<QWidget> head_;
    QPointer<QLayout> holder_;
    bool pending_ = false;
};

void refresh_badges(QWidget* row) {
    const FreePoints fp = MenuStyle::free_points();
    const std::pair<const char*, int64_t> counts[] = {
        {"ReferenceNavSkills", fp.skills}, {"ReferenceNavRunes", fp.runes}, {"ReferenceNavInventory", fp.loot}};
    for (const auto& [name, count] : counts) {
        auto* button = row->findChild<QAbstractButton*>(name, Qt::FindDirectChildrenOnly);
        if (button == nullptr) continue;
        auto* badge = button->findChild<QLabel*>("Badge", Qt::FindDirectChildrenOnly);
        if (badge == nullptr) continue;
        badge->setVisible(count > 0);
        badge->setToolTip(QString::number(count));
    }
}

void add_badge(QAbstractButton* button) {
    auto* badge = new QLabel(QStringLiteral("\u25CF"), button);
    badge->setObjectName("Badge");
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = MenuStyle::font(14);
    badge->setFont(f);
    MenuStyle::set_text_colour(badge, QColor("#ff3b30"));
    badge->adjustSize();
    badge->hide();
    // Top-right corner, 11 px in; kept inside the button (children are clipped).
    class Anchor : public QObject {
    public:
        Anchor(QAbstractButton* b, QLabel* l) : QObject(l), b_(b), l_(l) { b->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Resize) l_->move(std::max(0, b_->width() - 11 - l_->width() / 2), 0);
            return false;
        }
        QAbstractButton* b_;
        QLabel* l_;
    };
    new Anchor(button, badge);
    badge->move(std::max(0, button->width() - 11 - badge->width() / 2), 0);
}

void on_press(QAbstractButton* pressed, QWidget* row, QWidget* window, const QString& active, bool reference) {
    const QString label = pressed->property(NAV_LABEL).toString();
    const std::string destination = pressed->property("nav_destination").toString().toStdString();
    QString current = active;
    if (reference) {
        const QVariant tag = window->property(NAV_ACTIVE);
        if (tag.isValid()) current = tag.toString();
    }
    for (QAbstractButton* b : row_buttons(row)) b->setChecked(b->property(NAV_LABEL).toString() == current);
    if (label == current) return;

    if (destination == "guide") {
        pressed->setChecked(false);
        const WindowContext& h = WindowContext::get();
        const QString server = h.release_server ? h.release_server() : QString();
        const QString lang = h.language ? h.language() : QString();
        const QUrl url = MenuStyle::guide_url(server, lang);
        const bool opened = h.open_url ? h.open_url(url) : QDesktopServices::openUrl(url);
        // Without a browser the player still learns where the guide lives.
        if (!opened)
            if (QWidget* hud = find_hud())
                QMetaObject::invokeMethod(hud, "_add_notice", Q_ARG(QString, QStringLiteral("Could not open the guide")),
                                          Q_ARG(QString, url.toString()));
        return;
    }
    if (destination == "system") {
        if (find_hud() != nullptr && WindowContext::get().open_settings) WindowContext::get().open_settings();
        return;
    }
    if (destination == "inventory" && WindowContext::get().mark_loot_seen) WindowContext::get().mark_loot_seen();
    const bool ctrl = pressed->property(NAV_CTRL).toBool();
    pressed->setProperty(NAV_CTRL, QVariant());
    QPointer<QWidget> header_window(window);
    QWidget* opened = WindowOpeners::oeffnen(destination, window);
    if (destination == "progression")
        if (WindowDestination* runes = WindowDestination::of(opened)) runes->_select(QStringLiteral("Runes"));
    if (!reference || opened == nullptr || opened == window || ctrl || !header_window) return;
    // The new view replaces the old one in place.
    const QSize size = window->size().expandedTo(opened->minimumSize());
    opened->resize(size);
    opened->move(window->pos());
    window->close();
}

}  // namespace

FreePoints MenuStyle::free_points() {
    const WindowContext& context = WindowContext::get();
    return context.free_points ? context.free_points() : FreePoints{};
}

QUrl MenuStyle::guide_url(const QString& server, const QString& language) {
    QUrl base(server.trimmed());
    if (!base.isValid() || base.scheme() != "https" || base.host().isEmpty()) base = QUrl(DEFAULT_RELEASE_SERVER);
    QString path = base.path();
    if (!path.endsWith('/')) path += '/';
    base.setPath(path);
    base.setQuery(QString());
    base.setFragment(QString());
    return base.resolved(QUrl(language.startsWith("de") ? "de/guide.html" : "guide.html"));
}

void MenuStyle::header(QBoxLayout* parent, QWidget* window, const QString& active, const QString& title,
                       const QString& subtitle, bool reference_navigation) {
    if (parent == nullptr || window == nullptr) return;
    register_nav_skin(window);

    // The plaque and the navigation row in one block, placed at the same
    // height in every window.
    auto* head = new QWidget;
    head->setObjectName("Header");
    auto* head_column = new QVBoxLayout(head);
    head_column->setContentsMargins(0, 0, 0, 0);
    head_column->setSpacing(HEADER_GAP);

    // Title plaque.
    auto* plaque = new BoxPanel(original_box(TITLE_PLAQUE));
    plaque->setObjectName("TitlePlaque");
    auto* plaque_column = new QVBoxLayout(plaque);
    plaque_column->setContentsMargins(16, 8, 16, 10);
    plaque_column->setSpacing(2);
    auto* title_label = new QLabel(title);
    title_label->setObjectName("HeaderTitle");
    title_label->setFont(title_font(TITLE_PX));
    MenuStyle::set_text_colour(title_label, QColor("#f0d6a2"));
    auto* subtitle_label = new QLabel(subtitle);
    subtitle_label->setObjectName("HeaderSubtitle");
    subtitle_label->setFont(font(14));
    subtitle_label->setWordWrap(true);
    MenuStyle::set_text_colour(subtitle_label, QColor("#c1afa4"));
    plaque_column->addWidget(title_label);
    plaque_column->addWidget(subtitle_label);
    head_column->addWidget(plaque);
    parent->addWidget(head);
    new HeaderPlace(window, head, parent);

    // Navigation row.
    QString current = active;
    if (reference_navigation) {
        if (current == "World") current = "Map";
        if (current == "Heroes") current = "Hero";
        window->setProperty(NAV_ACTIVE, current);
    }
    auto* row = new QWidget;
    row->setObjectName("NavigationRow");
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(8);
    QScrollArea* area = nullptr;
    if (reference_navigation) {
        area = new QScrollArea;
        area->setObjectName("ReferenceNavigation");
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setMinimumHeight(52);
        area->setWidget(row);
        row->setAutoFillBackground(false);
        area->viewport()->setAutoFillBackground(false);
        head_column->addWidget(area);
    } else {
        head_column->addWidget(row);
    }

    const bool has_hud = find_hud() != nullptr;
    const auto& table = reference_navigation ? std::vector<Destination>(std::begin(REFERENCE), std::end(REFERENCE))
                                             : std::vector<Destination>(std::begin(PLAIN), std::end(PLAIN));
    for (const Destination& d : table) {
        const QString label = QString::fromUtf8(d.label);
        const QString caption = qv::ui::tr(d.label);
        auto* button = new NavButton(caption, row);
        button->setProperty(NAV_LABEL, label);
        button->setProperty("nav_destination", QString::fromUtf8(d.destination));
        button->setProperty(SKIN, "nav");
        button->setCheckable(true);
        button->setChecked(label == current);
        button->setMinimumHeight(44);
        button->setFont(font(14));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setIcon(icon_for(d.icon));
        if (reference_navigation) {
            button->setObjectName("ReferenceNav" + label);
            button->setProperty(FULL_LABEL, caption);
            button->setMinimumWidth(72);
            button->setIconSize(QSize(24, 24));
        } else {
            button->setObjectName("Nav" + label);
            button->setIconSize(QSize(32, 32));
        }
        const bool is_current = label == current;
        const bool second = reference_navigation && !is_current;
        button->setProperty(NAV_SECOND_LINE, second);
        if (d.destination == std::string_view("system") && !has_hud) {
            button->setEnabled(false);
            button->setToolTip(qv::ui::tr("Unavailable · The game settings controller is not loaded."));
        } else {
            const QString tag = is_current ? QStringLiteral("Current view") : label;
            button->setProperty(NAV_TOOLTIP, tag);
            button->setToolTip(nav_tooltip_text(tag, second));
            new NavTooltip(button);
        }
        ClickFeel::knopf(button);
        new PressWatch(button);
        QPointer<QWidget> guarded_window(window);
        QObject::connect(button, &QAbstractButton::pressed, row, [button, row, guarded_window, current, reference_navigation] {
            if (guarded_window) on_press(button, row, guarded_window, current, reference_navigation);
        });
        // No stretch factors: a longer caption gets the wider button.
        row_layout->addWidget(button);
        if (reference_navigation &&
            (label == "Skills" || label == "Runes" || label == "Inventory"))
            add_badge(button);
    }

    if (reference_navigation) {
        auto* watch = new CompactWatch(window, row, area);
        watch->apply();
        refresh_badges(row);
        auto* timer = new QTimer(window);
        timer->setObjectName("BadgeTimer");
        timer->setInterval(1000);
        QPointer<QWidget> guarded_row(row);
        QObject::connect(timer, &QTimer::timeout, row, [guarded_row] {
            if (guarded_row) refresh_badges(guarded_row);
        });
        timer->start();
    }
}

}  // namespace qv::ui
