// SalvageReferenceView: the display panel of the workshop's Salvage mode.
// Two tabs switch between Salvage (the expected Tamahagane yield, a quick
// selection of the two lowest grades, the sell value for comparison) and
// Convert (the new kind of the selected piece). It holds no game rule: the
// workshop pushes every text in and hears the player's choices as signals.
// The setters never raise the signals.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qv::ui {

class SalvageReferenceView : public QWidget {
    Q_OBJECT
public:
    explicit SalvageReferenceView(QWidget* parent = nullptr);

    const QString& current_mode() const { return mode_; }
    // "Salvage" or "Convert" (anything else is ignored); raises mode_changed
    // every time, also for the mode already shown.
    void show_mode(const QString& mode);
    void set_estimate(const QString& yields, const QString& value);
    // Fewer than two grade names leave the button as it is.
    void set_quick_select(const std::vector<std::string>& grade_names, bool available);
    void set_convert(const std::string& current_art, const std::string& target_art, const QString& note);

    // For the window and its tests.
    QPushButton* tab(const QString& mode) const;
    QPushButton* quick_select() const { return quick_; }
    QPushButton* target(const std::string& kind) const;
    QString yields_text() const;
    QString value_text() const;
    QString convert_note() const;
    QWidget* salvage_content() const { return salvage_; }
    QWidget* convert_panel() const { return convert_; }

Q_SIGNALS:
    void mode_changed(const QString& mode);
    void convert_target_chosen(const QString& art);
    void quick_select_requested();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* region(QVBoxLayout* into, const char* heading, QVBoxLayout** content);
    void retranslate();

    QString mode_ = "Salvage";
    std::vector<std::pair<QLabel*, const char*>> headings_;
    std::map<QString, QPushButton*> tabs_;
    std::map<std::string, QPushButton*> targets_;
    QWidget *salvage_ = nullptr, *convert_ = nullptr;
    QLabel *yields_ = nullptr, *value_ = nullptr, *note_ = nullptr, *convert_heading_ = nullptr;
    QPushButton* quick_ = nullptr;
    bool yields_set_ = false, value_set_ = false, note_set_ = false;
    std::vector<std::string> quick_names_;
    bool quick_available_ = true;
    std::string current_art_, target_art_;
};

}  // namespace qv::ui
