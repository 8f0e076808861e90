// The game's German catalogue (data/i18n.csv of the source tree) installed as
// the program installs it, and the interface's and stage's number language
// set to German, for as long as the object lives: the pictures and tests
// that show a window in German. Needs QV_SOURCE_DIR.
#pragma once

#include <QCoreApplication>

#include <filesystem>

#include "platform/folder_data_source.h"
#include "services/translations.h"
#include "sim/host.h"
#include "ui/frame/catalogue_translator.h"
#include "ui/frame/texts.h"
#include "view/view_tr.h"

namespace qv::fixtures {

class GermanCatalogue {
public:
    GermanCatalogue() : data_(std::filesystem::path(QV_SOURCE_DIR)), translator_(catalogue_) {
        loaded_ = catalogue_.load(data_, log_);
        catalogue_.set_language("de");
        QCoreApplication::installTranslator(&translator_);
        view::set_number_language("de");
        ui::Texts::switch_language("de");
    }
    ~GermanCatalogue() {
        QCoreApplication::removeTranslator(&translator_);
        view::set_number_language("en");
        ui::Texts::switch_language("en");
    }
    GermanCatalogue(const GermanCatalogue&) = delete;
    GermanCatalogue& operator=(const GermanCatalogue&) = delete;
    bool loaded() const { return loaded_; }

private:
    platform::FolderDataSource data_;
    sim::NullLogSink log_;
    services::Translations catalogue_;
    ui::CatalogueTranslator translator_;
    bool loaded_ = false;
};

}  // namespace qv::fixtures
