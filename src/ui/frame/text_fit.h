// Keeps a button's caption whole where a language runs longer than the
// button: on every resize the caption's font steps down from its size to a
// floor until the caption fits beside its icon; below the floor the caption
// is cut with "…" and the whole text stays in the tooltip.
#pragma once

#include <QObject>
#include <QString>

class QAbstractButton;

namespace qv::ui {

// No signals of its own, so no meta-object: an event filter is enough.
class TextFit : public QObject {
public:
    // Installs the fitting on `button` (owned by it) for its current text
    // and tooltip; `largest_px` is the caption's own size, `smallest_px` the
    // floor.
    static TextFit* install(QAbstractButton* button, int largest_px, int smallest_px);
    // The size the caption fits at in `width` px of room, or 0 when it does
    // not fit even at the floor.
    static int fitting_px(const QString& text, const QFont& font, int room, int largest_px, int smallest_px);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextFit(QAbstractButton* button, int largest_px, int smallest_px);
    void fit();
    QAbstractButton* button_;
    QString full_;
    QString tip_;
    int largest_px_;
    int smallest_px_;
    bool fitting_ = false;
};

}  // namespace qv::ui
