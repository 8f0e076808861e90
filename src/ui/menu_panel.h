// MenuPanel: a small menu of rows opened as an auxiliary window at an anchor.
// This is the part the window service needs: rows with check marks, the
// shared sound-channel ids "w2:music", "w2:sfx" and "w2:ui" handled by the
// panel itself, and _refresh_checks to re-read the marks after a pick. The
// full menus come with the interface frame.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>

#include "ui/menu_row.h"

namespace qv::audio {
class Audio;
}

namespace qv::ui {

class MenuPanel : public QWidget {
    Q_OBJECT

public:
    using Pick = std::function<void(const std::string& id)>;
    using Adjust = std::function<void(const std::string& id, double value)>;

    // The sound service the shared channel rows switch (set once at start).
    static void set_audio(audio::Audio* audio);

    // Opens the rows as a menu at `anchor` (in `parent`'s coordinates). The
    // same rows at the same anchor while that menu is open close it instead;
    // the closed panel is returned then.
    static MenuPanel* open(QWidget* parent, MenuRows rows, QRect anchor, Pick on_pick, Adjust on_adjust = {});

    // Returns the rows anew; used after each pick of a row with a check mark.
    std::function<MenuRows()> _refresh_checks;

    const MenuRows& rows() const { return rows_; }
    // What a click on row `index` does: the shared channel ids switch their
    // channel, the others go to on_pick; a row with a check mark keeps the
    // panel open (marks re-read), any other row closes it.
    void pick(int index);

private:
    MenuPanel(MenuRows rows, QRect anchor, Pick on_pick, Adjust on_adjust);
    void rebuild();
    void place(QWidget* parent);

    MenuRows rows_;
    QRect anchor_;
    QPointer<QWidget> anchor_parent_;
    Pick on_pick_;
    Adjust on_adjust_;
};

}  // namespace qv::ui
