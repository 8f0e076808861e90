// ReforgeReferenceView: the display panel beside the workshop's list in its
// Decoration and Reforge modes. It holds no game rule and reads nothing from
// the game: the workshop computes every text and pushes it in. In Reforge it
// shows the piece with its bonus before and after a reforge, the possible
// effects, the reroll rule and the cost; in Decoration one region whose
// content (below its heading) the workshop fills with its socket choices.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "sim/loot_records.h"

class QLabel;
class QVBoxLayout;

namespace qv::ui {

class ReforgeReferenceView : public QWidget {
public:
    explicit ReforgeReferenceView(QWidget* parent = nullptr);

    // Builds the regions once; the setters do nothing before.
    void build();
    bool built() const { return built_; }

    // "Decoration" or "Reforge"; any other mode is ignored.
    void set_mode(const QString& mode);
    const QString& mode() const { return mode_; }
    // The selected piece, or an empty record (no uid, no kind) for none.
    void set_equipment(const sim::LootView& item);
    // Three finished texts for the reforge regions, shown unchanged.
    void set_reforge(const QString& effects, const QString& options, const QString& cost);

    // The content of the decoration region, below its kept heading.
    QWidget* sockets_box() const { return sockets_box_; }

    // The shown texts, for the window and its tests.
    QString current_line() const;
    QString current_bonus() const;
    QString after_bonus() const;
    QString effects_text() const;
    QString options_text() const;
    QString cost_text() const;
    QWidget* decoration_group() const { return decoration_; }
    QWidget* reforge_group() const { return reforge_; }

    // Whole percent of a fraction, half away from zero (0.125 gives 13).
    static int64_t whole_percent(double fraction);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* region(QVBoxLayout* into, const char* heading, QVBoxLayout** content);
    void retranslate();
    void show_mode();

    bool built_ = false;
    QString mode_ = "Decoration";
    bool has_item_ = false;
    sim::LootView item_;
    QString effects_, options_, cost_;
    bool custom_effects_ = false, custom_options_ = false, custom_cost_ = false;

    QWidget *decoration_ = nullptr, *reforge_ = nullptr, *sockets_box_ = nullptr;
    // The note goes when the workshop fills the sockets box.
    QPointer<QLabel> sockets_note_;
    QLabel *current_ = nullptr, *current_bonus_ = nullptr, *after_bonus_ = nullptr;
    QLabel *effects_label_ = nullptr, *options_label_ = nullptr, *cost_label_ = nullptr;
    QLabel *col_attr_ = nullptr, *col_current_ = nullptr, *col_after_ = nullptr, *row_bonus_ = nullptr;
    std::vector<std::pair<QLabel*, const char*>> headings_;
};

}  // namespace qv::ui
