// The mastery view's controls, node rows and portrait state, as the tests
// read and press them.
#pragma once

#include <QBoxLayout>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <string>
#include <vector>

#include "ui/heroes/mastery_reference_view.h"

namespace qv::ui {
struct MasteryViewProbe {
    using V = MasteryReferenceView;
    static QComboBox* hero(V& v) { return v._hero; }
    static auto& rows(V& v) { return v._rows; }
    static QLabel* points(V& v) { return v._points; }
    static QLabel* requirements(V& v) { return v._requirements; }
    static QLabel* perks(V& v) { return v._perks; }
    static QLabel* stats(V& v) { return v._stats; }
    static QLabel* equipment(V& v) { return v._equipment; }
    static QLabel* portrait_missing(V& v) { return v._portrait_missing; }
    static const std::vector<QImage>& portrait_frames(V& v) { return v._portrait_frames; }
    static QTimer* portrait_timer(V& v) { return v._portrait_timer; }
    static QPushButton* back(V& v) { return v._back; }
    static QPushButton* open_training(V& v) { return v._open_training; }
    static QPushButton* open_inventory(V& v) { return v._open_inventory; }
    static QBoxLayout* regions(V& v) { return v._regions; }
    // Sets the shown fighter without a refresh, as a stale selection would be.
    static void set_hero_id(V& v, const std::string& id) { v._hero_id = id; }
};
}  // namespace qv::ui
