// The map window's drawn controls: a flat box whose look the refresh sets,
// a label with a dark outline, the station box with its press-and-drag
// input, the station artwork, the track that places its stations and draws
// the links, the chapter marker and the pictures (the backdrop band and the
// cover-cropped scenery).
#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "view/canvas.h"

namespace qv::ui {

struct Look {
    QColor fill;
    QColor edge;
    double edge_width = 1;
    double radius = 4;
    bool operator==(const Look&) const = default;
};

// A panel that draws its Look behind its children.
class LookPanel : public QWidget {
    Q_OBJECT
public:
    explicit LookPanel(QWidget* parent = nullptr) : QWidget(parent) {}
    void set_look(const Look& look);
    const Look& look() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

// A label drawing its text with a dark outline (the toolkit's labels draw none).
class OutlinedLabel : public QLabel {
    Q_OBJECT
public:
    OutlinedLabel(const QString& text, int px, QColor outline, double outline_px, QWidget* parent = nullptr);
    QColor text_colour{0xf1, 0xe8, 0xd7};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int px_;
    QColor outline_;
    double outline_px_;
};

// The station artwork: the ring, the glow of the current stage, the padlock
// of a locked one and the kind icon on an available one.
class Stationsbild : public QWidget {
    Q_OBJECT
public:
    explicit Stationsbild(view::Texture icon, QWidget* parent = nullptr);
    bool locked = true;
    bool active = false;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    view::Texture icon_;
};

// The station box (`wurzel`): its look, the press that selects unless it
// became a drag of more than ZIEH_SCHWELLE px, the accept keys, and the
// focus changes reported to the window.
class Station : public LookPanel {
    Q_OBJECT
public:
    Station(int side, QWidget* parent = nullptr);
    std::function<void()> on_select;
    std::function<void()> on_focus_change;
    // The unfinished press: its position and whether it became a drag.
    std::optional<QPoint> karten_druck_start;
    bool karten_gezogen = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The track: stations (with their labels) placed by stationPositions
// whenever it is resized, and the links drawn beneath them.
class Kartenpfad : public QWidget {
    Q_OBJECT
public:
    explicit Kartenpfad(QWidget* parent = nullptr) : QWidget(parent) {}
    void add_station(Station* station, QLabel* label);
    void _anordnen();
    // The samples of link i (into station i), in track coordinates.
    std::vector<QPointF> _route_points(int i) const;
    const std::vector<Station*>& stations() const { return stations_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Station*> stations_;
    std::vector<QLabel*> labels_;
};

// The chapter list's marker of one stage.
class ChapterNode : public QWidget {
    Q_OBJECT
public:
    explicit ChapterNode(bool boss, QWidget* parent = nullptr);
    bool reached = false, current = false, selected = false;
    const bool boss;
    // Every mouse event over the marker goes here (the window selects on a release).
    std::function<void(QMouseEvent*)> on_input;
    // The glyph the marker draws now: "cross", "dot", "tick" or "dash".
    QString glyph() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A picture drawn over the control: `band` shows the full width and a
// vertically centred band of the row's aspect; otherwise it covers the box.
class MapPicture : public QWidget {
    Q_OBJECT
public:
    MapPicture(view::Texture picture, bool band, QWidget* parent = nullptr);
    // The picture's region shown at the control's current size.
    QRectF visible_region() const;
    bool has_picture() const { return picture_ && !picture_->isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    view::Texture picture_;
    bool band_;
};

// The region of a picture that a band crop shows in a box of that size.
QRectF band_region(QSize picture, QSize box);
// The region that covers a box of that size (centred crop).
QRectF cover_region(QSize picture, QSize box);

}  // namespace qv::ui
