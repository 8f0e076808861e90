#include "ui/frame/catalogue_translator.h"

#include "services/translations.h"

namespace qv::ui {

QString CatalogueTranslator::translate(const char*, const char* source_text, const char*, int) const {
    if (source_text == nullptr || !catalogue_.german()) return {};
    const std::string_view key(source_text);
    if (!catalogue_.contains(key)) return {};
    return QString::fromStdString(catalogue_.translate(key));
}

}  // namespace qv::ui
