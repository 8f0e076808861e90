/*
 * Builds the shared look of the game's windows and attaches it to them. Style boxes are cut from
 * the skin sheets through one cached cutter, build_theme gathers them with fonts and colours into
 * a Theme, and apply_to hangs that Theme on a window as a child object and marks the window with a
 * property. Lookups climb from a control to the nearest marked ancestor, so a window has to pass
 * through apply_to before its controls find a theme. The most recent theme is also kept in a
 * static for tooltips. The focus helpers work as a pair around a content rebuild: fokus_karte
 * before it, fokus_zurueck after it.
 */
#include "ui/frame/menu_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <map>
#include <tuple>

#include "ui/frame/menu_style_proxy.h"
#include "ui/frame/palette.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/icon_atlas.h"
#include "view/tint_cache.h"

namespace qv::ui {

namespace {

// The theme of one styled window, kept as its child.
class ThemeHolder : public QObject {
public:
    // The object name is what apply_to and nearest_theme search for, so the string must stay the
    // same in all three places.
    explicit ThemeHolder(QObject* parent) : QObject(parent) { setObjectName("MenuStyleTheme"); }
    std::shared_ptr<Theme> theme;
};

// Shares ownership with the window's holder, so the theme last applied stays valid after its
// window is destroyed.
std::shared_ptr<Theme>& last_theme_ptr() {
    static std::shared_ptr<Theme> t;
    return t;
}

// Escape (not a key repeat) asks the window to close, as its close button does.
class ZurueckSchliesst : public QObject {
public:
    // Being a child of the window, the filter is deleted along with it, which keeps the raw
    // window_ pointer usable for the filter's lifetime.
    explicit ZurueckSchliesst(QWidget* window) : QObject(window), window_(window) {
        setObjectName(MenuStyle::CLOSER_NAME);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only key presses that reach the window itself count. A focused child that accepts Escape
        // keeps it; one that ignores it lets Qt pass the event up to the window and so to this
        // filter.
        if (watched != window_ || event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Skipping repeats keeps a held Escape from closing a second window that gets the focus
        // once the first has gone.
        if (key->key() != Qt::Key_Escape || key->isAutoRepeat()) return false;
        key->accept();
        window_->close();
        // Returning true stops the event here, so the window's own key handler does not act on the
        // same Escape.
        return true;
    }

private:
    QWidget* window_;
};

QColor hex(const char* h) { return QColor(QString::fromLatin1(h)); }

// Cuts a region out of a sheet and keeps the result for later calls. The asset root is part of the
// key, so a changed root gets cuts of its own. The result is null when the sheet does not load or
// the region lies wholly outside it.
view::Texture sheet_cut(const char* sheet, const QRect& region) {
    using Key = std::tuple<std::string, std::string, int, int, int, int>;
    static std::map<Key, view::Texture> cache;
    const Key key{view::Assets::root().string(), sheet, region.x(), region.y(), region.width(), region.height()};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    view::Texture whole = view::Assets::load(sheet);
    view::Texture cut;
    if (whole) {
        // A null region means the whole sheet, as frame() asks for; a region reaching over the
        // edge is clipped to the sheet.
        const QRect r = region.isNull() ? whole->rect() : region.intersected(whole->rect());
        if (!r.isEmpty()) cut = std::make_shared<const QImage>(whole->copy(r));
    }
    if (cut) cache.emplace(key, cut);  // a missing sheet is tried again later
    return cut;
}

StyleBox texture_box(const char* sheet, const QRect& region, int slice, QMargins content, bool center = true,
                     std::array<double, 3> tint = {1.0, 1.0, 1.0}) {
    StyleBox b;
    b.kind = StyleBox::Kind::TEXTURE;
    b.region = region;
    b.slice = QMargins(slice, slice, slice, slice);
    b.content = content;
    b.draw_center = center;
    b.tint_r = tint[0];
    b.tint_g = tint[1];
    b.tint_b = tint[2];
    view::Texture cut = sheet_cut(sheet, region);
    // An untinted box shares the cached cut itself, while a tinted one takes its texture from the
    // shared tint cache.
    b.texture = b.tinted() ? view::TintCache::shared().tinted(cut, tint[0], tint[1], tint[2]) : cut;
    return b;
}

// The five button states come from two plaques: gold for normal, hover and disabled, red for the
// two pressed states, told apart by tint. The margin is the nine-slice border; content replaces
// the margins lacquer sets by default.
ButtonLooks lacquer_looks(int margin, QMargins content) {
    auto l = [&](const QRect& r, std::array<double, 3> t) {
        return MenuStyle::lacquer(r, t, margin).with_content(content);
    };
    ButtonLooks looks;
    looks.normal = l(MenuStyle::BUTTON_GOLD, {1.0, 1.0, 1.0});
    looks.hover = l(MenuStyle::BUTTON_GOLD, {1.4, 1.3, 1.15});
    looks.pressed = l(MenuStyle::BUTTON_RED, {1.0, 1.0, 1.0});
    looks.hover_pressed = l(MenuStyle::BUTTON_RED, {1.2, 1.1, 1.05});
    looks.disabled = l(MenuStyle::BUTTON_GOLD, {0.5, 0.48, 0.46});
    return looks;
}

bool is_message_dialog(const QWidget* window) { return qobject_cast<const QMessageBox*>(window) != nullptr; }

}  // namespace

// The first entry of that name wins, and an unknown name gives null. The pointer leads into the
// skins vector, so it must not be kept while skins are added.
const ButtonLooks* Theme::skin(const QString& name) const {
    for (const auto& [n, looks] : skins)
        if (n == name) return &looks;
    return nullptr;
}

// ---- Icons

view::Texture MenuStyle::icon(const std::string& id) { return view::IconAtlas::icon(id); }

view::Texture MenuStyle::dock_icon(const std::string& id) {
    const auto it = std::find(DOCK_ICON_NAMES.begin(), DOCK_ICON_NAMES.end(), id);
    // Ids without a cell on the dock sheet fall back to the general icon atlas.
    if (it == DOCK_ICON_NAMES.end()) return icon(id);
    const int n = static_cast<int>(it - DOCK_ICON_NAMES.begin());
    view::Texture sheet = view::Assets::load(DOCK_SHEET);
    if (!sheet) return nullptr;
    // The sheet is one row of five equal cells in the order of DOCK_ICON_NAMES, so the 5 must
    // match that array. On a sheet 500 pixels wide, "skills" has index 2 and is cut from x = 200,
    // 100 wide.
    const int cw = sheet->width() / 5;
    return sheet_cut(DOCK_SHEET, QRect(n * cw, 0, cw, sheet->height()));
}

// ---- Style boxes

StyleBox MenuStyle::box(const QColor& fill, const QColor& edge) {
    StyleBox b;
    b.kind = StyleBox::Kind::FLAT;
    b.fill = fill;
    b.edge = edge;
    b.border = 1;
    b.radius = 4;
    b.content = QMargins(12, 8, 12, 8);
    return b;
}

StyleBox MenuStyle::frame() { return texture_box(FRAME_SHEET, QRect(), 90, QMargins()); }

// The one texture box here with its centre switched off.
StyleBox MenuStyle::thin_frame() { return texture_box(SALVAGE_SHEET, THIN_FRAME, 10, QMargins(12, 12, 12, 12), false); }

StyleBox MenuStyle::original_box(const QRect& region) {
    return texture_box(ARMORY_SHEET, region, 10, QMargins(10, 10, 10, 10));
}

StyleBox MenuStyle::lacquer(const QRect& region, std::array<double, 3> tint, int margin) {
    return texture_box(WORLD_SHEET, region, margin, QMargins(12, 8, 12, 8), true, tint);
}

StyleBox MenuStyle::slot_frame(int grade) {
    // Grades out of range take the nearest known look: 7 is drawn as grade 3, -4 as the selected
    // frame (-1).
    const int g = std::clamp(grade, -1, 3);
    switch (g) {
        case -1: return lacquer(SLOT_FRAMES[0], {1.0, 1.0, 1.0}, 10);
        case 0: return lacquer(SLOT_FRAMES[1], {1.0, 1.0, 1.0}, 10);
        case 1: return lacquer(SLOT_FRAMES[1], {GRADE1_TINT[0], GRADE1_TINT[1], GRADE1_TINT[2]}, 10);
        case 2: return lacquer(SLOT_FRAMES[2], {1.0, 1.0, 1.0}, 10);
        default: return lacquer(SLOT_FRAMES[3], {1.0, 1.0, 1.0}, 10);
    }
}

// ---- Theme

QFont MenuStyle::font(int px) {
    QFont f = view::BundledFont::font(px);
    QStringList families = f.families();
    // Removing the family before putting it in front leaves it listed once, at the head, with the
    // other families as fallbacks.
    families.removeAll(FONT_FAMILY);
    families.prepend(FONT_FAMILY);
    f.setFamilies(families);
    return f;
}

QFont MenuStyle::title_font(int px) {
    QFont f = font(px);
    QStringList families = f.families();
    // The serif goes ahead of the list from font(), so the sans family remains the next fallback.
    families.prepend(TITLE_FAMILY);
    f.setFamilies(families);
    return f;
}

void MenuStyle::set_text_colour(QWidget* widget, const QColor& colour) {
    if (widget == nullptr) return;
    QPalette pal = widget->palette();
    // The disabled group is set too, so the colour also holds while the widget is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::WindowText, colour);
        pal.setColor(group, QPalette::Text, colour);
        pal.setColor(group, QPalette::ButtonText, colour);
    }
    widget->setPalette(pal);
}

Theme& MenuStyle::tooltip_into(Theme& theme) {
    StyleBox tip = box(palette::qcolor(palette::PANEL), hex("#d9b777"));
    tip.border = 2;
    tip.content = QMargins(8, 8, 8, 8);
    theme.tooltip = tip;
    theme.tooltip_text = palette::qcolor(palette::INK);
    theme.tooltip_px = 14;
    return theme;
}

std::shared_ptr<Theme> MenuStyle::build_theme() {
    auto theme = std::make_shared<Theme>();
    theme->font = font(FONT_PX);
    theme->button = lacquer_looks(12, QMargins(12, 8, 12, 8));
    theme->compact = lacquer_looks(12, QMargins(5, 8, 5, 8));
    ButtonLooks deploy = lacquer_looks(8, QMargins(12, 2, 12, 2));
    // Deploy buttons do not react to hovering while pressed, and a disabled one has the same box
    // as a normal one.
    deploy.hover_pressed = deploy.pressed;
    deploy.disabled = deploy.normal;
    theme->deploy = deploy;
    theme->field_normal = box(palette::qcolor(palette::PANEL), hex("#6b5433"));
    theme->field_hover = box(hex("#2a1d19"), hex("#d9b777"));
    theme->field_pressed = box(hex("#5e2420"), hex("#e8c78e"));
    theme->field_disabled = box(hex("#161110"), hex("#3a302a"));
    StyleBox focus = box(QColor(0, 0, 0, 0), hex("#f2d49c"));
    focus.border = 2;
    theme->focus = focus;
    theme->font_color = palette::qcolor(palette::INK);
    theme->font_disabled = hex("#a09b91");
    theme->placeholder = hex("#aba69e");
    tooltip_into(*theme);
    theme->dialog_panel = box(palette::qcolor(palette::PANEL), hex("#6b5433"));
    return theme;
}

namespace {

// The theme a styled ancestor holds (the holder owns it; looking it up
// changes nothing).
Theme* nearest_theme(const QWidget* widget) {
    // The search starts at the widget itself and follows parents across window borders, so an
    // unstyled dialog uses the theme of its styled parent window.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (!w->property(MenuStyle::STYLED).toBool()) continue;
        if (auto* holder = w->findChild<ThemeHolder*>("MenuStyleTheme", Qt::FindDirectChildrenOnly))
            return holder->theme.get();
    }
    return nullptr;
}

}  // namespace

Theme* MenuStyle::styled_theme_of(QWidget* widget) { return nearest_theme(widget); }

const Theme* MenuStyle::theme_of(const QWidget* widget) { return nearest_theme(widget); }

const Theme* MenuStyle::last_theme() { return last_theme_ptr().get(); }

// May be called again on the same window: the holder is reused but its theme is replaced by a
// fresh one. Skins added through styled_theme_of are then gone and have to be added again, and
// Theme pointers fetched earlier must not be used any more.
void MenuStyle::apply_to(QWidget* window) {
    if (window == nullptr) return;
    MenuStyleProxy::ensure_installed();
    std::shared_ptr<Theme> theme = build_theme();
    auto* holder = window->findChild<ThemeHolder*>("MenuStyleTheme", Qt::FindDirectChildrenOnly);
    if (holder == nullptr) holder = new ThemeHolder(window);
    holder->theme = theme;
    last_theme_ptr() = theme;
    window->setProperty(STYLED, true);

    window->setFont(theme->font);
    QPalette pal = window->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, theme->font_color);
        pal.setColor(group, QPalette::Text, theme->font_color);
        pal.setColor(group, QPalette::ButtonText, theme->font_color);
        pal.setColor(group, QPalette::PlaceholderText, theme->placeholder);
    }
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, theme->font_disabled);
    pal.setColor(QPalette::Window, hex("#17110f"));
    pal.setColor(QPalette::Base, palette::qcolor(palette::PANEL));
    pal.setColor(QPalette::AlternateBase, hex("#231a17"));
    pal.setColor(QPalette::Button, hex("#2a1d19"));
    pal.setColor(QPalette::Highlight, hex("#5e2420"));
    pal.setColor(QPalette::HighlightedText, theme->font_color);
    pal.setColor(QPalette::ToolTipBase, theme->tooltip.fill);
    pal.setColor(QPalette::ToolTipText, theme->tooltip_text);
    window->setPalette(pal);
    // Tooltip palette and font are application-wide in Qt, so the window styled last decides them.
    QToolTip::setPalette(pal);
    QFont tip_font = theme->font;
    tip_font.setPixelSize(theme->tooltip_px);
    QToolTip::setFont(tip_font);

    // Message boxes already handle Escape through their own escape button, and raw-input windows
    // are left to themselves. The search by name keeps a repeated call from adding a second
    // closer.
    const bool closer = !is_message_dialog(window) && !window->property(RAW_INPUT).toBool() &&
                        window->findChild<QObject*>(CLOSER_NAME, Qt::FindDirectChildrenOnly) == nullptr;
    if (closer) new ZurueckSchliesst(window);
    window->update();
}

// ---- Focus across rebuilds

std::optional<QString> MenuStyle::fokus_karte(const QWidget* content) {
    if (content == nullptr) return std::nullopt;
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || !(focused == content || content->isAncestorOf(focused))) return std::nullopt;
    return focused->property(KARTE).toString();
}

// Gives the focus to the button with the remembered KARTE value, or to the first usable button if
// the value is empty or no longer found. Without a value the focus stays where it is, so a rebuild
// does not pull it from elsewhere.
void MenuStyle::fokus_zurueck(QWidget* content, const std::optional<QString>& karte) {
    if (content == nullptr || !karte) return;
    QAbstractButton* first = nullptr;
    // Depth first, in tree order.
    std::deque<QWidget*> stack;
    const auto push_children = [&stack](QWidget* parent) {
        const QObjectList& kids = parent->children();
        // Pushing the children in reverse puts the first one at the front: for A and B, A is taken
        // next and its own children come before B. Child windows are left out.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if ((*it)->isWidgetType() && !static_cast<QWidget*>(*it)->isWindow()) stack.push_front(static_cast<QWidget*>(*it));
    };
    push_children(content);
    while (!stack.empty()) {
        QWidget* w = stack.front();
        stack.pop_front();
        push_children(w);
        auto* button = qobject_cast<QAbstractButton*>(w);
        // Visibility is tested relative to the window, so buttons also qualify while the window
        // itself is not shown yet.
        if (button == nullptr || !button->isEnabled() || !button->isVisibleTo(content->window()) ||
            button->focusPolicy() == Qt::NoFocus)
            continue;
        if (!karte->isEmpty() && button->property(KARTE).toString() == *karte) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The first usable button is only remembered here, since the matching one may still
        // follow.
        if (first == nullptr) first = button;
    }
    if (first != nullptr) first->setFocus(Qt::OtherFocusReason);
}

}  // namespace qv::ui
