// One row of a menu panel.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qv::ui {

struct MenuRow {
    std::string id;
    std::string icon;
    std::string label;  // English; translated when shown
    std::string hint;   // English; translated when shown
    std::string value;
    std::optional<bool> checked;  // set: the row carries a check mark
    bool dim = false;
    bool accent = false;
    bool separator = false;
};

using MenuRows = std::vector<MenuRow>;

}  // namespace qv::ui
