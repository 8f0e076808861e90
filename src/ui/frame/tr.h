// The interface's translation call: an English text (a catalogue key) in the
// current language, through the toolkit's installed translator.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <string_view>

namespace qv::ui {

inline constexpr const char* TR_CONTEXT = "qv";

inline QString tr(std::string_view english) {
    const std::string key(english);
    return QCoreApplication::translate(TR_CONTEXT, key.c_str());
}

}  // namespace qv::ui
