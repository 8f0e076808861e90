// The world windows' openers: the map registers with WindowOpeners, so the
// dock, the hub's "World map", the header's "World" and "Map" entries and
// the hero windows open it by destination.
#pragma once

namespace qv::ui {

class WorldWindows {
public:
    // Once at start-up, after the program handed the windows a game; until
    // then (and in runs without one) the destination keeps its placeholder.
    static void register_openers();
};

}  // namespace qv::ui
