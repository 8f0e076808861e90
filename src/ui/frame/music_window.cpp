/*
 * Builds the music box, fills it from the window context's MusicSource and Settings, and sends the
 * user's clicks back to them. Neither object is cached: both are asked for at each use and may be
 * null, in which case the window still opens but has no track rows or saves nothing. The
 * constructor runs build_widgets(), wire() and _refresh() in that order. From then on the source's
 * change callback and the three switches lead back to _refresh(), which rebuilds the track list
 * from scratch.
 */
#include "ui/frame/music_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "services/settings.h"
#include "services/settings_keys.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/box_panel.h"
#include "ui/frame/flow_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_scroll.h"

namespace qv::ui {

namespace {

constexpr std::string_view SHUFFLE = services::SettingsKeys::AUDIO_MUSIC_SHUFFLE;
constexpr std::string_view REPEAT = services::SettingsKeys::AUDIO_MUSIC_REPEAT;
constexpr std::string_view VOCALS = services::SettingsKeys::AUDIO_MUSIC_VOCALS;
constexpr std::string_view VOLUME = services::SettingsKeys::AUDIO_MUSIC;
constexpr int VOLUME_STEPS = 20;  // 0 .. 1 in steps of 0.05

// The size goes into a copy of the label's font, so family and weight stay as inherited. The label
// has no parent yet; the layout it is added to provides one.
QLabel* label(const QString& text, int px, const char* colour) {
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setPixelSize(px);
    l->setFont(f);
    MenuStyle::set_text_colour(l, QColor(colour));
    return l;
}

// The fallback applies both when there is no settings object and, through get_bool, as the default
// handed to it.
bool setting(std::string_view key, bool fallback) {
    services::Settings* s = WindowContext::get().settings;
    return s ? s->get_bool(key, fallback) : fallback;
}

QString title_or_dash(const audio::MusicTrack& t) {
    return t.title.empty() ? QStringLiteral("\u2014") : QString::fromStdString(t.title);
}

}  // namespace

// The text is translated while it still holds "%d", because a text with the number already in it
// would differ for every level. With unlock_level 12, "Level %d" becomes "Level 12"; a reason
// without the placeholder is shown as translated, and an empty one gives an empty string.
QString W2MusicWindow::reason_text(const audio::MusicTrack& track) {
    if (track.locked_reason.empty()) return {};
    QString text = qv::ui::tr(track.locked_reason);
    if (text.contains("%d")) text.replace("%d", QString::number(track.unlock_level));
    return text;
}

// Signals are connected only after the widgets hold their starting values. Otherwise setChecked()
// and setValue() would run the handlers, writing settings and refreshing the pool merely because
// the window opened.
W2MusicWindow::W2MusicWindow() {
    setObjectName(NAME);
    setAttribute(Qt::WA_DeleteOnClose);  // its close request removes it
    setProperty(W2WindowScroll::INSTALLED, true);
    setProperty(W2WindowScroll::KIND, "w2_music_window");
    setWindowTitle(qv::ui::tr("Quorvanth — Music box"));
    resize(SIZE);
    setMinimumSize(MIN_SIZE);
    build_widgets();
    wire();
    _refresh();
}

void W2MusicWindow::build_widgets() {
    StyleBox back;
    back.kind = StyleBox::Kind::FLAT;
    back.fill = QColor("#110e0d");
    back.edge = QColor("#a98549");
    // The flat box draws its border within its rectangle, and the same content margins are given
    // to the column layout below, so border and contents stay apart.
    back.border = 2;
    back.radius = 0;
    back.content = QMargins(14, 12, 14, 12);
    auto* panel = new BoxPanel(back);
    panel->setObjectName("MusicBoxPanel");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(back.content);
    column->setSpacing(9);
    auto* head = new QHBoxLayout;
    QLabel* heading = label(qv::ui::tr("Music box"), 24, "#efbd5b");
    heading->setObjectName("MusicBoxHeading");
    head->addWidget(heading, 1);
    close_ = new QPushButton(qv::ui::tr("Close"));
    close_->setObjectName("MusicBoxClose");
    head->addWidget(close_);
    column->addLayout(head);

    auto* scroll = new QScrollArea;
    scroll->setObjectName("W2WindowScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget;
    content->setObjectName("W2WindowScrollContent");
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);

    _now = label(qv::ui::tr("Now playing: —"), 17, "#ead8b0");
    _now->setObjectName("MusicNow");
    _now->setWordWrap(true);
    _next = label(qv::ui::tr("Up next: —"), 14, "#a7a198");
    _next->setObjectName("MusicNext");
    _next->setWordWrap(true);
    box->addWidget(_now);
    box->addWidget(_next);

    auto* controls = new QWidget;
    controls->setObjectName("MusicControls");
    auto* flow = new FlowLayout(controls, 7, 7);
    previous_ = new QPushButton(qv::ui::tr("Previous"));
    previous_->setObjectName("MusicPrevious");
    previous_->setMinimumHeight(36);
    next_track_ = new QPushButton(qv::ui::tr("Next"));
    next_track_->setObjectName("MusicNextButton");
    next_track_->setMinimumHeight(36);
    _shuffle = new QCheckBox(qv::ui::tr("Shuffle"));
    _shuffle->setObjectName("MusicShuffle");
    _shuffle->setChecked(setting(SHUFFLE, true));
    _repeat = new QCheckBox(qv::ui::tr("Repeat"));
    _repeat->setObjectName("MusicRepeat");
    _repeat->setChecked(setting(REPEAT, false));
    _vocals = new QCheckBox(qv::ui::tr("Music with vocals"));
    _vocals->setObjectName("MusicVocals");
    _vocals->setChecked(setting(VOCALS, true));
    // The order here is the order on screen, since the flow layout takes the widgets one by one.
    // The list type is spelled out because buttons and check boxes share only a base class, so it
    // can't be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{previous_, next_track_, _shuffle, _repeat, _vocals}) {
        // Check box captions stand on the dark panel; buttons keep their own colours.
        if (qobject_cast<QCheckBox*>(w)) MenuStyle::set_text_colour(w, QColor("#ead8b0"));
        flow->addWidget(w);
    }
    box->addWidget(controls);

    auto* volume_row = new QHBoxLayout;
    QLabel* volume_label = label(qv::ui::tr("Music volume"), 14, "#ead8b0");
    volume_label->setMinimumWidth(130);
    _volume = new QSlider(Qt::Horizontal);
    _volume->setObjectName("MusicVolume");
    _volume->setRange(0, VOLUME_STEPS);
    _volume->setSingleStep(1);
    _volume->setPageStep(2);
    services::Settings* s = WindowContext::get().settings;
    // A stored value outside 0 to 1 is clamped before it becomes a slider position. Rounding picks
    // the nearest step: 0.6 gives 12, and 0.62 gives 12.4 and so also 12.
    const double start = s ? std::clamp(s->get_real(VOLUME, 0.6), 0.0, 1.0) : 0.6;
    _volume->setValue(static_cast<int>(std::lround(start * VOLUME_STEPS)));
    volume_row->addWidget(volume_label);
    volume_row->addWidget(_volume, 1);
    box->addLayout(volume_row);

    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    box->addWidget(rule);

    // Left empty here; _refresh() puts one row layout per track into it. The stretch after it
    // takes the spare height, so a short list stays at the top.
    _list = new QVBoxLayout;
    _list->setSpacing(4);
    box->addLayout(_list);
    box->addStretch(1);

    scroll->setWidget(content);
    // Must follow setWidget(), which turns the content's background filling on. Left on, it would
    // cover the dark panel behind the list.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
}

void W2MusicWindow::wire() {
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(previous_, &QPushButton::clicked, this, &W2MusicWindow::on_previous);
    connect(next_track_, &QPushButton::clicked, this, &W2MusicWindow::on_next);
    connect(_shuffle, &QCheckBox::toggled, this, &W2MusicWindow::on_shuffle);
    connect(_repeat, &QCheckBox::toggled, this, &W2MusicWindow::on_repeat);
    connect(_vocals, &QCheckBox::toggled, this, &W2MusicWindow::on_vocals);
    // Every change is heard at once; the file is written when the drag ends.
    connect(_volume, &QSlider::valueChanged, this, &W2MusicWindow::on_volume);
    connect(_volume, &QSlider::sliderReleased, this, &W2MusicWindow::on_volume_released);
    // The window passes itself as owner, which limits the callback to its own lifetime, as
    // MusicSource requires. Without a source the list changes only through the switches.
    if (MusicSource* m = WindowContext::get().music) m->on_music_changed(this, [this] { _refresh(); });
}

void W2MusicWindow::on_previous() {
    if (MusicSource* m = WindowContext::get().music) m->previous_track();
}

void W2MusicWindow::on_next() {
    if (MusicSource* m = WindowContext::get().music) m->next_track();
}

void W2MusicWindow::on_shuffle(bool on) { toggle_setting(SHUFFLE, on); }
void W2MusicWindow::on_repeat(bool on) { toggle_setting(REPEAT, on); }
void W2MusicWindow::on_vocals(bool on) { toggle_setting(VOCALS, on); }

// Turns the slider position back into a fraction: step 13 is stored as 13 / 20 = 0.65. Nothing is
// flushed here, so a drag does not write the file at each step.
void W2MusicWindow::on_volume(int steps) {
    if (services::Settings* s = WindowContext::get().settings) s->set_value(VOLUME, double(steps) / VOLUME_STEPS);
}

void W2MusicWindow::on_volume_released() {
    if (services::Settings* s = WindowContext::get().settings) s->flush();
}

void W2MusicWindow::on_track(const std::string& ogg) {
    if (MusicSource* m = WindowContext::get().music) m->select_track(ogg);
}

// Shared by the three switches. The value is stored and flushed before the pool is refreshed, so a
// source that reads the setting finds the new one. Only the vocals switch refreshes the pool, and
// the final _refresh() updates the titles even if the source sends no change.
void W2MusicWindow::toggle_setting(std::string_view key, bool on) {
    if (services::Settings* s = WindowContext::get().settings) {
        s->set_value(key, on);
        s->flush();
    }
    if (key == VOCALS)
        if (MusicSource* m = WindowContext::get().music) m->refresh_music_pool();
    _refresh();
}

void W2MusicWindow::_refresh() {
    // _refresh() is public, and _list is null until build_widgets() has made it.
    if (_list == nullptr) return;
    MusicSource* music = WindowContext::get().music;
    // Without a source both records are default ones, and an empty title is shown as a dash.
    const audio::MusicTrack current = music ? music->current_track() : audio::MusicTrack{};
    const audio::MusicTrack next = music ? music->next_track_info() : audio::MusicTrack{};
    _now->setText(qv::ui::tr("Now playing: %s").replace("%s", title_or_dash(current)));
    _next->setText(qv::ui::tr("Up next: %s").replace("%s", title_or_dash(next)));

    // Each row is a nested layout, and deleting a layout does not delete the widgets it placed, so
    // they are released one by one first. deleteLater() matters: a click on a track can lead
    // through the source's callback back to here, and the clicked button has to outlive its own
    // signal.
    while (QLayoutItem* item = _list->takeAt(0)) {
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) w->deleteLater();
                delete inner;
            }
        }
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    if (music == nullptr) return;
    for (const audio::MusicTrack& t : music->music_tracks()) {
        auto* row = new QHBoxLayout;
        // Tracks are matched by their ogg text. The empty check keeps a track with an empty ogg
        // from being marked as playing when there is no current one.
        const bool playing = !current.ogg.empty() && t.ogg == current.ogg;
        auto* button = new QPushButton((playing ? QStringLiteral("\u25B6 ") : QString()) + QString::fromStdString(t.title));
        button->setObjectName("MusicTrack");
        button->setProperty("ogg", QString::fromStdString(t.ogg));
        button->setMinimumHeight(34);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setToolTip(t.playable ? QString() : reason_text(t));
        button->setEnabled(t.playable);
        // The track rows come and go with the list, so each is wired as it is made.
        connect(button, &QPushButton::clicked, this, [this, ogg = t.ogg] { on_track(ogg); });
        // A locked track shows its reason, or plain "Locked" when it has none; the button's
        // tooltip carries the same reason.
        QLabel* status = t.playable ? label(qv::ui::tr("Unlocked"), 14, "#8ed081")
                                    : label(t.locked_reason.empty() ? qv::ui::tr("Locked") : reason_text(t), 14,
                                            "#968f85");
        status->setObjectName("MusicTrackStatus");
        status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        status->setMinimumWidth(150);
        row->addWidget(button, 1);
        row->addWidget(status);
        _list->addLayout(row);
    }
}

// Looks through the top-level windows and then the main window's direct children, because in the
// mobile layout the box is embedded and is no longer top-level. A box marked w2_closing is waiting
// for deletion and is passed over.
W2MusicWindow* W2MusicWindow::find_open() {
    QWidgetList candidates = QApplication::topLevelWidgets();
    if (QWidget* main = AuxWindowLayout::main_window())
        for (QObject* c : main->children())
            if (c->isWidgetType()) candidates.append(static_cast<QWidget*>(c));
    for (QWidget* w : candidates)
        if (auto* box = qobject_cast<W2MusicWindow*>(w); box && !box->property("w2_closing").toBool()) return box;
    return nullptr;
}

W2MusicWindow* W2MusicWindow::open(QWidget* parent) {
    if (W2MusicWindow* open = find_open()) {
        // The mark is set first because deleteLater() leaves the object alive until control
        // returns to the event loop. Another open() before that then creates a new box instead of
        // finding this one. For the same reason the returned pointer is valid only until the
        // deletion runs, so callers must not keep it.
        open->setProperty("w2_closing", true);
        open->hide();
        open->deleteLater();
        return open;
    }
    auto* box = new W2MusicWindow;
    if (AuxWindowLayout::mobil(parent)) {
        AuxWindowLayout::embed_mobile(box, AuxWindowLayout::main_window());
    } else {
        // On a work area 1920 wide, a box 720 wide starts (1920 - 720) / 2 = 600 from its left
        // edge. An empty area leaves the placement to the window system.
        const QRect work = AuxWindowLayout::work_area();
        if (!work.isEmpty())
            box->move(work.x() + (work.width() - box->width()) / 2, work.y() + (work.height() - box->height()) / 2);
        box->show();
        box->activateWindow();
    }
    box->setFocus(Qt::ActiveWindowFocusReason);
    return box;
}

}  // namespace qv::ui
