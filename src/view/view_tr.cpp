#include "view/view_tr.h"

#include <QCoreApplication>

#include <vector>

namespace qv::view {

std::string vtr(std::string_view english) {
    const std::string key(english);
    const QString t = QCoreApplication::translate("qv", key.c_str());
    return t.isEmpty() ? key : t.toStdString();
}

std::string vtrf(std::string_view english, std::initializer_list<sim::FormatArg> args) {
    const std::vector<sim::FormatArg> list(args);
    return sim::format_translated(sim::Translator([](std::string_view k) { return vtr(k); }), english, list);
}

}  // namespace qv::view
