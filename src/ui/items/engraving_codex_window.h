// EngravingCodexWindow ("engraving_codex_window"): a reference about
// engraving. The material Tamahagane and the player's amount, the salvage
// yield per grade, the engraving catalogue with each effect and its cost per
// grade, and the recipe rule. It only displays; it changes nothing.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <vector>

#include "sim/json_types.h"
#include "sim/signal.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class EngravingCodexWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* KIND = "engraving_codex_window";
    static constexpr std::array<const char*, 2> SECTIONS = {"Materials", "Recipes"};
    static constexpr const char* RECIPES_TEXT =
        "Engraving cost = Tamahagane × (grade + 1). One engraving per piece; a new one replaces the old.";

    explicit EngravingCodexWindow(view::SimPort& sim, QWidget* parent = nullptr);
    ~EngravingCodexWindow() override;

    // The one codex: the open one restored, shown and focused, else a new one
    // placed by the cascade. Null without a game.
    static EngravingCodexWindow* oeffnen(QWidget* parent);
    static EngravingCodexWindow* oeffnen(QWidget* parent, view::SimPort& sim);

    // A name other than the two sections is ignored.
    void select_section(const QString& section);
    const QString& section() const { return section_; }
    bool wide() const { return wide_; }

    QString notice_text() const;
    QString material_text() const;
    QString effects_text() const;
    QWidget* detail_frame() const { return detail_; }
    QWidget* picture() const { return picture_; }

    // "+5", "−2.5": the value × 100 with its sign, one decimal, ".0" dropped.
    static QString effect_text(const sim::StateJson& entry);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build_widgets();
    void rebuild_texts();
    void apply_layout();

    view::SimPort& sim_;
    std::vector<sim::ScopedConnection> connections_;
    QString section_ = "Materials";
    bool wide_ = true;
    bool laid_out_ = false;

    QBoxLayout* body_ = nullptr;
    QWidget* nav_ = nullptr;
    QBoxLayout* nav_layout_ = nullptr;
    std::vector<QPushButton*> nav_buttons_;
    QScrollArea* content_ = nullptr;
    QVBoxLayout* content_column_ = nullptr;
    QWidget* notice_panel_ = nullptr;
    QWidget* picture_ = nullptr;
    QLabel *forge_icon_ = nullptr, *notice_ = nullptr;
    QWidget* detail_ = nullptr;
    QLabel *material_ = nullptr, *effects_ = nullptr;
    QPushButton* back_ = nullptr;
};

}  // namespace qv::ui
