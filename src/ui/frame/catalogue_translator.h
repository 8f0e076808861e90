// Serves the toolkit's tr() from the translation catalogue: in German the
// catalogue's text, otherwise nothing (the English source text stands).
#pragma once

#include <QTranslator>

namespace qv::services {
class Translations;
}

namespace qv::ui {

class CatalogueTranslator : public QTranslator {
    Q_OBJECT

public:
    explicit CatalogueTranslator(const services::Translations& catalogue, QObject* parent = nullptr)
        : QTranslator(parent), catalogue_(catalogue) {}

    QString translate(const char* context, const char* source_text, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    const services::Translations& catalogue_;
};

}  // namespace qv::ui
