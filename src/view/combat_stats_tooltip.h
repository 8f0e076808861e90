// CombatStatsTooltip: an invisible control laid over the status strip's
// combat counters that carries their tooltip. It takes the mouse (so the
// tooltip shows in the companion window's click-through band) and joins the
// click group.
#pragma once

#include <QWidget>

namespace qv::view {

class CombatStatsTooltip final : public QWidget {
    Q_OBJECT

public:
    explicit CombatStatsTooltip(QWidget* parent);
};

}  // namespace qv::view
