// StarterWindow: the first-run choice of the first fighter. One small card
// per starter hero (an animated portrait cut from the hero's idle strip, or
// his walk strip when the idle one is still, the name, the class in its
// colour, three lines of flavour and a "Deploy" button). Deploying makes
// that hero the only party member, resumes the game, writes the save and
// frees the window, which ends the first run; the other starters wait on
// the bench. A close request leaves the window open (the start prompt
// brings a hidden one back).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/snapshot_records.h"

class QPushButton;
class QTimer;
class QCloseEvent;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

// A label that wraps its text and shows at most `max_lines` lines, the last
// one ending in "…" when the text goes on (a wrapping label does not elide).
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    ElidedLabel(QString text, int max_lines, QWidget* parent = nullptr);
    void set_full_text(const QString& text);
    const QString& full_text() const { return full_; }
    // The lines of the text wrapped to the width, the last of at most
    // max_lines elided.
    static QStringList wrap_elided(const QString& text, const QFont& font, int width, int max_lines);
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    QString full_;
    int max_lines_;
};

class StarterWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int BREITE = 500;
    static constexpr int HOEHE = 230;
    static constexpr QSize PORTRAIT{96, 32};
    static constexpr int FRAME_MS = 1000 / 7;
    static constexpr const char* TITLE = "Choose your first fighter";
    static constexpr const char* FOOTER = "The other two wait on your bench - swap them in anytime.";

    // One card per starter hero the port offers.
    explicit StarterWindow(view::SimPort& sim);

    // The Deploy buttons inside the cards, in card order.
    std::vector<QPushButton*> deploy_buttons() const;
    // Deploys the hero as his card's button does; false when the game refused.
    bool _deploy(const std::string& hero_id);
    // The frames of assets/fighters/<hero_id>_<action>.png under the root:
    // square frames as high as the strip, each cut to the union of the
    // used rectangles of all frames; none for a missing or unreadable file,
    // a height of 0, a width that is no whole multiple of the height, or a
    // strip without a used pixel. Read anew every call.
    static std::vector<QImage> _portrait_frames(const std::filesystem::path& root, const std::string& hero_id,
                                                const std::string& action = "idle");
    // The class's name from the class data, else the id in capitalised words.
    static QString _klassenname(const std::string& class_id, const std::string& data_name);
    static QColor class_colour(const std::string& class_id);

    // Whether the frame timer runs (a card animates), and the shared index.
    bool animating() const;
    int frame_index() const { return frame_; }
    void _advance_portraits();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Portrait {
        QLabel* label = nullptr;
        std::vector<QImage> frames;
    };
    void build();
    QWidget* _karte(const sim::StarterHero& hero);
    void show_frame(Portrait& p, int index);

    view::SimPort& sim_;
    std::vector<QPushButton*> deploy_;
    std::vector<Portrait> animated_;
    QTimer* timer_ = nullptr;
    int frame_ = 0;
};

}  // namespace qv::ui
