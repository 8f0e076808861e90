// The power attack drawings of the battle view (the newest hero power, the
// hero power list and the foes' powers).
//
// STAND-IN: the power drawing work fills this in; until then the power
// records age in the step but nothing is drawn.
#include "view/arena_view.h"

namespace qv::view {

void ArenaView::_draw_power(Canvas&) {}

}  // namespace qv::view
