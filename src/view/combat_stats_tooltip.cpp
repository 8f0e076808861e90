/*
 * Builds a translucent widget of zero size, which covers nothing until it is given a geometry.
 */
#include "view/combat_stats_tooltip.h"

namespace qv::view {

CombatStatsTooltip::CombatStatsTooltip(QWidget* parent) : QWidget(parent) {
    setObjectName("CombatStatsTooltip");
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    resize(0, 0);
}

}  // namespace qv::view
