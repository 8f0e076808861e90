/*
 * Paints push buttons, line edits, non-editable combo boxes, focus frames and tooltips from a
 * Theme, and leaves other work to the wrapped base style. Most overrides ask MenuStyle::theme_of
 * for the widget's theme and fall back to QProxyStyle when there is none; tooltips use
 * MenuStyle::last_theme instead. For a push button, the bevel, the label colour and the size all
 * go through looks_for, so the three agree on one set of looks. ensure_installed must have put the
 * style on the application before any of this takes effect.
 */
#include "ui/frame/menu_style_proxy.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

#include "ui/frame/menu_style.h"

namespace qv::ui {

namespace {

// The QPointer clears itself when the style object is destroyed, so installed() then turns false
// and ensure_installed() can build a new one.
QPointer<MenuStyleProxy>& the_proxy() {
    static QPointer<MenuStyleProxy> p;
    return p;
}

// The skin property wins over the variation, and the variation over the plain button. A skin name
// the theme does not hold is no error: the search simply goes on to the variation. The result
// refers into the theme, so use it at once rather than keep it.
const ButtonLooks& looks_for(const Theme& theme, const QWidget* widget) {
    if (widget != nullptr) {
        const QString skin = widget->property(MenuStyle::SKIN).toString();
        if (!skin.isEmpty())
            if (const ButtonLooks* l = theme.skin(skin)) return *l;
        const QString variation = widget->property(MenuStyle::VARIATION).toString();
        if (variation == "CompactButton") return theme.compact;
        if (variation == "Deploy") return theme.deploy;
    }
    return theme.button;
}

// Disabled beats down, and down beats hover. State_On counts as down, so a checked button keeps
// its pressed box after the release. Empty boxes fall back: checked and hovered with no
// hover_pressed gives pressed, and with no pressed either gives normal, not hover.
const StyleBox& button_state(const ButtonLooks& looks, const QStyleOption* option) {
    const QStyle::State s = option->state;
    const bool down = s & (QStyle::State_Sunken | QStyle::State_On);
    const bool hover = s & QStyle::State_MouseOver;
    if (!(s & QStyle::State_Enabled)) return looks.disabled.empty() ? looks.normal : looks.disabled;
    if (down && hover && !looks.hover_pressed.empty()) return looks.hover_pressed;
    if (down) return looks.pressed.empty() ? looks.normal : looks.pressed;
    if (hover && !looks.hover.empty()) return looks.hover;
    return looks.normal;
}

// can_press is true for combo boxes and false for line edits, which therefore have no pressed
// look. Unlike button_state, an empty box is not replaced by another here.
const StyleBox& field_state(const Theme& theme, const QStyleOption* option, bool can_press) {
    const QStyle::State s = option->state;
    if (!(s & QStyle::State_Enabled)) return theme.field_disabled;
    if (can_press && (s & (QStyle::State_Sunken | QStyle::State_On))) return theme.field_pressed;
    if (s & QStyle::State_MouseOver) return theme.field_hover;
    return theme.field_normal;
}

// Buttons show focus only when it was moved by keyboard, so a mouse click draws no frame. Line
// edits and combo boxes test State_HasFocus alone and show it either way.
bool has_focus_look(const QStyleOption* option) {
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

// QTipLabel is private to Qt, with no public header to cast to, hence the test by class name.
bool is_tip(const QWidget* widget) { return widget != nullptr && widget->inherits("QTipLabel"); }

}  // namespace

MenuStyleProxy::MenuStyleProxy(QStyle* base) : QProxyStyle(base) { setObjectName("MenuStyleProxy"); }

void MenuStyleProxy::ensure_installed() {
    if (the_proxy()) return;
    const QString base_name = QApplication::style() ? QApplication::style()->name() : QStringLiteral("Fusion");
    // A new base is made by name instead of wrapping the running style, because QProxyStyle takes
    // ownership of its base. The factory returns null for a name it does not know, and Fusion
    // steps in.
    QStyle* base = QStyleFactory::create(base_name);
    if (base == nullptr) base = QStyleFactory::create("Fusion");
    auto* proxy = new MenuStyleProxy(base);
    // Stored before setStyle, which polishes existing widgets, so installed() already answers true
    // during that pass.
    the_proxy() = proxy;
    QApplication::setStyle(proxy);
}

bool MenuStyleProxy::installed() { return !the_proxy().isNull(); }

void MenuStyleProxy::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    // Handled before the theme lookup, since a tooltip takes the last theme and not one of its
    // own. With no last theme it goes on as an ordinary widget.
    if (element == PE_PanelTipLabel && is_tip(widget)) {
        if (const Theme* t = MenuStyle::last_theme()) {
            t->tooltip.paint(*painter, option->rect);
            return;
        }
    }
    const Theme* theme = MenuStyle::theme_of(widget);
    if (theme == nullptr) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    switch (element) {
        case PE_PanelButtonCommand:
        case PE_PanelButtonBevel:
            button_state(looks_for(*theme, widget), option).paint(*painter, option->rect);
            if (has_focus_look(option)) theme->focus.paint(*painter, option->rect);
            return;
        case PE_PanelLineEdit:
            field_state(*theme, option, false).paint(*painter, option->rect);
            if (option->state & State_HasFocus) theme->focus.paint(*painter, option->rect);
            return;
        case PE_FrameLineEdit:
            return;  // the panel above is the frame
        case PE_FrameFocusRect:
            theme->focus.paint(*painter, option->rect);
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void MenuStyleProxy::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    const Theme* theme = MenuStyle::theme_of(widget);
    if (theme != nullptr && element == CE_PushButtonBevel) {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // A flat button gets its panel only while held down; being checked is not enough.
        const bool flat = button && (button->features & QStyleOptionButton::Flat) && !(option->state & State_Sunken);
        if (!flat) drawPrimitive(PE_PanelButtonCommand, option, painter, widget);
        return;
    }
    if (theme != nullptr && element == CE_PushButtonLabel) {
        // No focus rectangle inside the label: the focus look is the frame.
        QStyleOptionButton copy = *qstyleoption_cast<const QStyleOptionButton*>(option);
        copy.state &= ~State_HasFocus;
        // A skin with a label colour of its own gets it: the theme's light
        // ink does not read on the gold lacquer.
        const bool flat = (copy.features & QStyleOptionButton::Flat) && !(option->state & State_Sunken);
        // Picks the same state box as the panel, so ink and background match. A bare flat button
        // yields an invalid colour and keeps its palette.
        const QColor text = flat ? QColor() : button_state(looks_for(*theme, widget), option).text;
        // The state is already settled, so all three groups get the one colour, whichever the base
        // style reads.
        if (text.isValid())
            for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                copy.palette.setColor(g, QPalette::ButtonText, text);
        QProxyStyle::drawControl(element, &copy, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void MenuStyleProxy::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const {
    const Theme* theme = MenuStyle::theme_of(widget);
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (theme == nullptr || control != CC_ComboBox || combo == nullptr || combo->editable) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    field_state(*theme, option, true).paint(*painter, option->rect);
    if (option->state & State_HasFocus) theme->focus.paint(*painter, option->rect);
    // The drop-down chevron.
    const QRect arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(option->state & State_Enabled ? theme->font_color : theme->font_disabled, 1.6));
    // The chevron is 8 wide and 4 high around the centre: an arrow area 20 by 30 at (80, 0) has
    // its centre at (90, 15), so the line runs (86, 13), (90, 17), (94, 13).
    const QPointF c = QRectF(arrow).center();
    QPainterPath p;
    p.moveTo(c + QPointF(-4, -2));
    p.lineTo(c + QPointF(0, 2));
    p.lineTo(c + QPointF(4, -2));
    painter->drawPath(p);
    painter->restore();
}

QSize MenuStyleProxy::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                       const QWidget* widget) const {
    const Theme* theme = MenuStyle::theme_of(widget);
    if (theme != nullptr && type == CT_PushButton) {
        // Margins come from the normal box in every state, so hovering or pressing never resizes a
        // button. With margins of 8, 4, 8, 4, contents of 60 by 24 give 76 by 32, while 4 by 10
        // gives 20 by 18 and is raised to 24 by 24.
        const QMargins m = looks_for(*theme, widget).normal.content;
        QSize s = size + QSize(m.left() + m.right(), m.top() + m.bottom());
        return s.expandedTo(QSize(24, 24));
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int MenuStyleProxy::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_ToolTipLabelFrameWidth && is_tip(widget) && MenuStyle::last_theme()) return 8;
    // Zero shift keeps the label still on a press; the pressed box alone shows it.
    if (MenuStyle::theme_of(widget) != nullptr &&
        (metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical))
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void MenuStyleProxy::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // WA_Hover makes Qt repaint on enter and leave; without it the hover boxes could appear late
    // or stay behind.
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
        qobject_cast<QComboBox*>(widget))
        widget->setAttribute(Qt::WA_Hover);
    if (is_tip(widget)) {
        if (const Theme* t = MenuStyle::last_theme()) {
            QPalette pal = widget->palette();
            pal.setColor(QPalette::ToolTipText, t->tooltip_text);
            pal.setColor(QPalette::WindowText, t->tooltip_text);
            widget->setPalette(pal);
            QFont f = t->font;
            f.setPixelSize(t->tooltip_px);
            widget->setFont(f);
        }
    }
    if (auto* box = qobject_cast<QMessageBox*>(widget)) {
        // The theme is read once, at polish time. Only the panel's fill colour is used, painted by
        // Qt as the window background.
        if (const Theme* t = MenuStyle::theme_of(box)) {
            QPalette pal = box->palette();
            pal.setColor(QPalette::Window, t->dialog_panel.fill);
            box->setPalette(pal);
            box->setAutoFillBackground(true);
        }
    }
}

}  // namespace qv::ui
