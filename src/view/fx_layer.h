// FxLayer: the effect layer drawn over the battle view (slashes, hit stars,
// the click ring, impact rings and pixel-sheet effects) with nearest-
// neighbour sampling, in the stage transform of the view's last pass. It
// takes no mouse input and is redrawn only while it has something to show.
#pragma once

#include <QWidget>

namespace qv::view {

class ArenaView;

class FxLayer final : public QWidget {
    Q_OBJECT

public:
    explicit FxLayer(ArenaView& view);
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ArenaView& view_;
    int paints_ = 0;
};

}  // namespace qv::view
