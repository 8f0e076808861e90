// The mastery view of the progression window: the account's mastery nodes,
// raised one rank per mastery point (earned by hero level-ups over the whole
// account), a summary of the passive bonuses they give every fighter, and a
// panel about one chosen fighter (animated idle portrait, level, XP,
// training points, worn equipment) with links to his training and his
// items. Its only command is raise_mastery. It refreshes on a 0.5 s timer
// while visible; the picker is refilled only when the fighter list changes.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace qv::view {
class SimPort;
}

namespace qv::ui {

class MasteryReferenceView : public QWidget {
    Q_OBJECT
public:
    static constexpr int REFRESH_MS = 500;
    static constexpr int FRAME_MS = 1000 / 7;
    static constexpr int STACK_BELOW = 620;

    explicit MasteryReferenceView(view::SimPort& sim, QWidget* parent = nullptr);

    void refresh();
    // "crit_chance" -> "Crit Chance", "damageBoost" -> "Damage Boost" (untranslated).
    static QString node_words(const std::string& id);
    // The value x 100 rounded to 0.1, a trailing ".0" removed.
    static QString percent(double fraction);
    // The effect word of an effect id, translated; other ids unchanged.
    static QString effect_word(const std::string& effect);
    // Steps the picker by -1 or +1, wrapping; false when it cannot step.
    bool step_fighter(int delta);
    // The fighter shown, empty for none.
    const std::string& hero_id() const { return _hero_id; }
    // Points the view at a fighter: the picker is rebuilt with him selected
    // at the next refresh.
    void show_fighter(const std::string& hero_id);
    // The fighter picker, for a caller that hands it the focus.
    QWidget* picker() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct MasteryViewProbe;

    void _advance_portrait();

    std::string _hero_id;
    QString _choices;
    QPointer<QComboBox> _hero;
    struct NodeRow {
        QLabel* text = nullptr;
        QPushButton* raise = nullptr;
    };
    std::map<std::string, NodeRow> _rows;
    std::string _portrait_id = "\x01";  // matches no hero id: the first refresh loads
    std::vector<QImage> _portrait_frames;
    int _portrait_index = 0;
    int refreshes = 0;

    QPointer<QPushButton> _back, _open_training, _open_inventory;
    QPointer<QLabel> _points, _requirements, _perks, _stats, _equipment, _portrait, _portrait_missing;
    QPointer<QWidget> _portrait_frame;
    QPointer<QTimer> _timer, _portrait_timer;
    QBoxLayout* _regions = nullptr;

    void _refresh_mastery();
    void _sync_portrait_timer();
    void load_portrait();
    void relayout();
    void open_training();
    void open_inventory();
    view::SimPort& sim_;
};

}  // namespace qv::ui
