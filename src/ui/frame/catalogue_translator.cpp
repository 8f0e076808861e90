/*
 * Looks up German text for Qt and returns a null QString when there is none, which makes Qt keep
 * the source text.
 */
#include "ui/frame/catalogue_translator.h"

#include "services/translations.h"
#include "view/view_tr.h"

#include <cstring>

namespace qv::ui {

QString CatalogueTranslator::translate(const char* context, const char* source_text, const char*, int) const {
    if (source_text == nullptr || !catalogue_.german()) return {};
    const std::string_view key(source_text);
    // Grammar keys carry a prefix that is cut off by length: "stem:" is 5 characters, "gender:" is
    // 7.
    if (context != nullptr && std::strcmp(context, view::GRAMMAR_CONTEXT) == 0) {
        std::string answer;
        if (key.starts_with("stem:")) answer = catalogue_.stem(key.substr(5));
        else if (key.starts_with("gender:")) answer = catalogue_.gender(key.substr(7));
        return QString::fromStdString(answer);
    }
    if (!catalogue_.contains(key)) return {};
    return QString::fromStdString(catalogue_.translate(key));
}

}  // namespace qv::ui
