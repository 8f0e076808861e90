// DockButton: an icon button of the HUD's dock. No text; the icon of the
// dock atlas fills the button up to 80 % of its size, multiplied per state
// (brighter on hover and focus, darker while held) through the shared tint
// cache, since the painter alone only darkens. The keyboard focus draws the
// hexagon ring of the hero buttons with a transparent fill. A text whose
// first line is empty ("\n+", the add-fighter slots) is drawn as one line
// under the icon. The HUD makes it act when the mouse button goes down.
// The battle view below repaints it with every frame; its look is kept as
// pictures (KeptLook) while it stays the same.
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <array>
#include <string>

#include "ui/hud/kept_look.h"
#include "view/canvas.h"

namespace qv::ui {

class DockButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr const char* TAG_FOCUS_HINT = "dock_focus_hint";
    static constexpr const char* TAG_ICON = "dock_icon";
    static constexpr std::array<double, 3> HOVER{1.35, 1.3, 1.2};
    static constexpr std::array<double, 3> PRESSED{0.8, 0.78, 0.74};
    static constexpr std::array<double, 3> FOCUSED{1.2, 1.17, 1.1};

    // The icon id of the dock atlas; the button is `size` × `size` at least.
    DockButton(const std::string& icon_id, int size, QWidget* parent = nullptr);

    const std::string& icon_id() const { return icon_id_; }
    // The colour multiplier of the current state.
    std::array<double, 3> state_tint() const;
    // A colour multiplier over the state's (the add-fighter slots pulse with it).
    void set_modulate(const view::Color& c);
    const view::Color& modulate() const { return modulate_; }
    // The icon's largest side in px.
    void set_icon_max(int px) { icon_max_ = px; }
    QSize sizeHint() const override { return minimumSize(); }
    const KeptLook& kept_look() const { return kept_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Everything the look depends on.
    struct Look {
        QSize size;
        qreal ratio = 1.0;
        std::array<double, 4> tint{};
        QString caption;
        QFont font;
        bool enabled = false;
        int icon_max = 0;
        bool operator==(const Look&) const = default;
    };
    void draw_icon(QPainter& p, const std::array<double, 4>& tint, double text_h) const;
    void draw_caption(QPainter& p, const QString& caption, double text_h) const;

    KeptLook kept_;
    Look kept_look_;
    std::string icon_id_;
    view::Texture icon_;
    int icon_max_ = 28;
    bool hovered_ = false;
    view::Color modulate_ = view::Color::white();
};

}  // namespace qv::ui
