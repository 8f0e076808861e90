// Shared helpers of the interface tests: a catalogue with chosen German rows
// installed as the toolkit's translator for the life of the object.
#pragma once

#include <QApplication>

#include <map>
#include <string>

#include "ui/frame/catalogue_translator.h"
#include "services/translations.h"
#include "ui/frame/texts.h"

namespace ui_test {

struct GermanCatalogue {
    qv::services::Translations catalogue;
    qv::ui::CatalogueTranslator translator{catalogue};

    explicit GermanCatalogue(std::map<std::string, std::string, std::less<>> rows) {
        catalogue.set_rows(std::move(rows));
        catalogue.set_language("de");
        QApplication::installTranslator(&translator);
        qv::ui::Texts::switch_language("de");
    }
    ~GermanCatalogue() {
        QApplication::removeTranslator(&translator);
        qv::ui::Texts::switch_language("en");
    }
};

}  // namespace ui_test
