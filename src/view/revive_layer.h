// ReviveEbene: the layer of the revive controls above the HUD's layer: one
// "+" button per party slot ("ReviveHero0" to "ReviveHero3") and the bar
// "ArenaReviveBar" above the dock. It covers the window but takes the mouse
// only over its visible controls, so clicks elsewhere reach the layers below.
#pragma once

#include <QPushButton>
#include <QWidget>

#include <array>
#include <functional>

namespace qv::view {

// A revive control: fires when the mouse button goes down, draws its text
// with an outline.
class ReviveButton final : public QPushButton {
    Q_OBJECT

public:
    struct Look {
        QColor text;
        QColor disabled_text;
        QColor outline;
        double outline_width = 2.0;
        bool boxed = true;  // the dark box with a light border
        bool shadow = true;
    };
    ReviveButton(const QString& name, Look look, QWidget* parent);
    int64_t slot = -1;  // the bar's stored slot

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

class ReviveEbene final : public QWidget {
    Q_OBJECT

public:
    // on_visibility runs whenever a control shows or hides.
    ReviveEbene(QWidget* parent, std::function<void(int64_t slot)> on_revive, std::function<void()> on_visibility);

    std::array<ReviveButton*, 4> buttons{};
    ReviveButton* bar = nullptr;
    // Takes the mouse over the visible controls only.
    void update_mask();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> on_visibility_;
};

}  // namespace qv::view
