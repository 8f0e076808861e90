/*
 * Shows a list of rows as a column of flat buttons in a frameless tool window and routes the
 * clicks. open() builds a panel, sizes it and places it near its anchor; a click goes through
 * pick(), which acts on the row and then closes the panel or rebuilds it. g_open tracks the panel
 * opened last, so opening another closes the earlier one, and g_audio is shared by all panels.
 */
#include "ui/menu_panel.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "audio/audio.h"
#include "ui/tr.h"

namespace qv::ui {

namespace {

audio::Audio* g_audio = nullptr;
QPointer<MenuPanel> g_open;

// Compares length, ids and order; a label or check mark that changed meanwhile still counts as the
// same menu.
bool same_ids(const MenuRows& a, const MenuRows& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const MenuRow& x, const MenuRow& y) { return x.id == y.id; });
}

// The channel a shared row id switches; empty for other ids.
std::string_view channel_of(const std::string& id) {
    if (id == "w2:music") return "music";
    if (id == "w2:sfx") return "sfx";
    if (id == "w2:ui") return "ui";
    return {};
}

}  // namespace

void MenuPanel::set_audio(audio::Audio* audio) { g_audio = audio; }

MenuPanel::MenuPanel(MenuRows rows, QRect anchor, Pick on_pick, Adjust on_adjust)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      rows_(std::move(rows)),
      anchor_(anchor),
      on_pick_(std::move(on_pick)),
      on_adjust_(std::move(on_adjust)) {
    setObjectName("MenuPanel");
    // close() therefore ends in a deferred delete, which also clears g_open once the panel is
    // gone.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    setStyleSheet("QWidget#MenuPanel { background: #1c1a17; border: 1px solid #6b5a3a; }"
                  "QPushButton { color: #f1e6cf; background: transparent; border: none; text-align: left;"
                  " padding: 4px 10px; }"
                  "QPushButton:hover { background: #3a3227; }");
    rebuild();
}

MenuPanel* MenuPanel::open(QWidget* parent, MenuRows rows, QRect anchor, Pick on_pick, Adjust on_adjust) {
    // The visibility test skips a panel that is closed but not yet deleted, to which g_open still
    // points.
    if (g_open && g_open->isVisible() && g_open->anchor_parent_ == parent && g_open->anchor_ == anchor &&
        same_ids(g_open->rows_, rows)) {
        MenuPanel* closing = g_open;
        closing->close();
        return closing;
    }
    if (g_open) g_open->close();
    auto* panel = new MenuPanel(std::move(rows), anchor, std::move(on_pick), std::move(on_adjust));
    panel->anchor_parent_ = parent;
    g_open = panel;
    // The size must be settled first: place() reads width() and height().
    panel->adjustSize();
    panel->place(parent);
    panel->show();
    return panel;
}

void MenuPanel::place(QWidget* parent) {
    // With a 30 px anchor at screen y 1000 the panel starts at 1030; if it is 200 px tall and the
    // work area ends at 1079, it moves up to 1000 - 200 - 1 = 799.
    QPoint at = parent ? parent->mapToGlobal(anchor_.bottomLeft() + QPoint(0, 1)) : anchor_.bottomLeft();
    QScreen* screen = QGuiApplication::screenAt(at);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect work = screen->availableGeometry();
        // No room below the anchor: open above it.
        if (at.y() + height() > work.bottom() && parent)
            at.setY(parent->mapToGlobal(anchor_.topLeft()).y() - height() - 1);
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires, when the panel is wider than the work area; it then sits at the left edge.
        at.setX(std::clamp(at.x(), work.left(), std::max(work.left(), work.right() - width())));
        at.setY(std::clamp(at.y(), work.top(), std::max(work.top(), work.bottom() - height())));
    }
    move(at);
}

void MenuPanel::rebuild() {
    auto* box = static_cast<QVBoxLayout*>(layout());
    while (QLayoutItem* item = box->takeAt(0)) {
        // Deferred, because pick() can run this from the clicked signal of one of these buttons.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const MenuRow& row = rows_[static_cast<size_t>(i)];
        QString text = qv::ui::tr(row.label);
        if (row.checked) text = QString(*row.checked ? QStringLiteral("\u2713  ") : QStringLiteral("     ")) + text;
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromStdString(row.id));
        button->setToolTip(qv::ui::tr(row.hint));
        button->setFlat(true);
        button->setEnabled(!row.separator);
        connect(button, &QPushButton::clicked, this, [this, i] { pick(i); });
        box->addWidget(button);
    }
}

void MenuPanel::pick(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    // A copy: it stays valid if the callback leads to rows_ being replaced.
    const MenuRow row = rows_[static_cast<size_t>(index)];
    if (std::string_view channel = channel_of(row.id); !channel.empty()) {
        if (g_audio) g_audio->set_channel_enabled(channel, !g_audio->channel_enabled(channel));
    } else if (on_pick_) {
        on_pick_(row.id);
    }
    if (!row.checked) {
        close();
        return;
    }
    if (_refresh_checks) {
        rows_ = _refresh_checks();
        rebuild();
    }
}

}  // namespace qv::ui
