// The display name of a market item key: a key with an underscore is split
// into words (at underscores, at a change from a lower-case to an upper-case
// letter and between letters and digits), each written with a capital first
// letter and the rest in lower case, joined by blanks and translated
// ("fine_iron_blade" -> "Fine Iron Blade"); a bare id without an underscore
// is shown unchanged. The key is a server text: it is made safe first.
#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace qv::ui::market {

QString item_name(const nlohmann::json& key);
QString item_name(const QString& key);

}  // namespace qv::ui::market
