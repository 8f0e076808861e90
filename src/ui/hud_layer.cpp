/*
 * Lays a transparent widget over the battle view that shows the start prompt and paints one toast
 * at a time. Toasts enter through _add_toast(), frame() ages the front one, and paintEvent() draws
 * it and publishes its rectangle and time in ArenaView's static fields for others to read. The
 * widget's mask is derived from the prompt, so code that shows, hides, resizes or moves the prompt
 * must call update_mask() afterwards.
 */
#include "ui/hud_layer.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>

#include "ui/tr.h"
#include "view/arena_view.h"
#include "view/bundled_font.h"

namespace qv::ui {

namespace {
bool has(const std::vector<std::string>& args, std::string_view flag) {
    return std::find(args.begin(), args.end(), flag) != args.end();
}
}  // namespace

HudLayer::HudLayer(std::vector<std::string> user_args, bool starter_pending, QWidget* parent)
    : QWidget(parent), args_(std::move(user_args)) {
    setObjectName("HudLayer");
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without a pending start, or on a screenshot run, prompt_ stays null, which is why the other
    // methods test it. The check reads args_, since user_args has been moved from by now.
    if (starter_pending && !has(args_, "--screenshot")) {
        prompt_ = new QPushButton(this);
        prompt_->setObjectName("StartPrompt");
        prompt_->setFont(view::BundledFont::font(13));
        prompt_->setStyleSheet(
            "QPushButton { color: #ffe6a3; background: rgba(18,14,10,220); border: 1px solid #b5965c;"
            " border-radius: 6px; padding: 4px 12px; }");
        prompt_->hide();
        connect(prompt_, &QPushButton::clicked, this, [this] { Q_EMIT start_requested(); });
        set_start_step("start");
    }
    update_mask();
}

void HudLayer::show_start_prompt(bool show) {
    if (!prompt_) return;
    prompt_->setVisible(show);
    if (show) prompt_->setFocus();
    update_mask();
}

void HudLayer::set_start_step(const std::string& step) {
    // Stored before the null test, so start_step() answers even when there is no prompt. A step
    // other than "name" or "fighter" gets the plain start text.
    step_ = step;
    if (!prompt_) return;
    QString text;
    if (step == "name") {
        text = ui::tr("Please enter your name to start") + "\n" + ui::tr("Click here to open it");
    } else if (step == "fighter") {
        text = ui::tr("Choose your first fighter to start") + "\n" + ui::tr("Click here to open it");
    } else {
        text = ui::tr("START NOW");
    }
    prompt_->setText(text);
    prompt_->setToolTip(text);
    // The size has to be settled before centring, which uses it: a 200 pixel prompt in an 800
    // pixel layer lands at x = 300.
    prompt_->adjustSize();
    prompt_->move((width() - prompt_->width()) / 2, (height() - prompt_->height()) / 2);
    update_mask();
}

bool HudLayer::_show_bug_report_hint(bool) {
    // The hint needs "--beta-hint" and the bug-report client's grant; without
    // that client nothing grants it.
    return false;
}

bool HudLayer::always_shown(const std::string& name) {
    return name == "Newer save" || name == "Restart needed" || name == "Save locked" || name == "Backup failed";
}

// The name is a toast's identity: raising it again replaces hint and life where it stands, so it
// neither doubles nor loses its place. A new name joins at the back.
void HudLayer::_add_toast(const std::string& name, const std::string& hint, double life, bool important, bool) {
    if (!notifications && !always_shown(name)) return;
    for (Toast& t : toasts_) {
        if (t.name == name) {
            t.hint = hint;
            t.life = life;
            update();
            return;
        }
    }
    toasts_.push_back({name, hint, life, important});
    update();
}

void HudLayer::frame(double dt) {
    if (toasts_.empty()) return;
    // Only the front toast ages, so the waiting ones keep their full life: two toasts of 5.05
    // seconds take about 10.1 seconds together. At most one is removed per call, and time left
    // over is not charged to the next.
    toasts_.front().life -= dt;
    if (toasts_.front().life <= 0) toasts_.pop_front();
    update();
}

void HudLayer::_refresh() { update(); }
void HudLayer::_next_page() { ++page_; }
MenuRows HudLayer::_menu_rows() const { return {}; }
MenuRows HudLayer::_settings_rows() const { return {}; }
MenuRows HudLayer::_chronicle_rows() const { return {}; }

// Looks two levels deep, at the parent's children and at their direct children, and changes only
// the y position.
void HudLayer::_shift_arena(int top_y) {
    QWidget* root = parentWidget();
    if (!root) return;
    for (QObject* child : root->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) {
            if (w->objectName() == "ArenaView") w->move(w->x(), top_y);
            for (auto* v : w->findChildren<QWidget*>("ArenaView", Qt::FindDirectChildrenOnly)) v->move(v->x(), top_y);
        }
    }
}

void HudLayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (prompt_) prompt_->move((width() - prompt_->width()) / 2, (height() - prompt_->height()) / 2);
    update_mask();
}

void HudLayer::update_mask() {
    QRegion region;
    // isVisibleTo() ignores whether the layer itself is on screen yet, so the mask is already
    // right before the first show.
    if (prompt_ && prompt_->isVisibleTo(this)) region += prompt_->geometry();
    // Qt treats an empty mask as no mask, which would let the layer catch the mouse everywhere;
    // one pixel outside the widget stands for "nothing" instead.
    if (region.isEmpty()) region = QRegion(-2, -2, 1, 1);
    setMask(region);
}

void HudLayer::paintEvent(QPaintEvent*) {
    using view::ArenaView;
    const int64_t now = ArenaView::now_ms();
    if (toasts_.empty()) {
        // Clears the published rectangle, so no reader keeps using the place of a toast that has
        // gone.
        ArenaView::meldeband_px = {};
        return;
    }
    // The mask limits the layer's mouse input, not its drawing: lift it for
    // the toast's area.
    const Toast& t = toasts_.front();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString line = ui::tr(t.name) + (t.hint.empty() ? QString() : "  " + ui::tr(t.hint));
    const QFont f = view::BundledFont::font(TOAST_NAME_SIZE);
    p.setFont(f);
    const view::Rect strip = ArenaView::leiste_px;
    QRectF band;
    if (ArenaView::band_aktuell(ArenaView::leiste_zeit, now) && strip.w >= 120) {
        band = QRectF(strip.x, strip.y, strip.w, strip.h);
        ArenaView::meldeband_px = strip;
        ArenaView::meldeband_zeit = now;
        ArenaView::band_im_streifen_zeit = now;
    } else {
        // The band fits the text plus 20 pixels but leaves 12 on either side: at a width of 400 it
        // ends at 376. It sits 74 above the bottom edge, never higher than y = 8.
        const double w = std::min<double>(width() - 24, QFontMetricsF(f).horizontalAdvance(line) + 20);
        band = QRectF(12, std::max(8, height() - 74), std::max(0.0, w), 30);
        ArenaView::meldeband_px = {band.x(), band.y(), band.width(), band.height()};
        ArenaView::meldeband_zeit = now;
    }
    p.fillRect(band, QColor(18, 14, 10, 200));
    p.setPen(QColor("#ffe6a3"));
    p.drawText(band.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(f).elidedText(line, Qt::ElideRight, band.width() - 16));
}

}  // namespace qv::ui
