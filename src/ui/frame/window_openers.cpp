/*
 * Opens auxiliary windows by destination word. A registered opener is asked first; otherwise the
 * table row for the word yields a placeholder. The placeholder path keeps one window per kind:
 * find_open looks for a live window with the same kind property, bring_up restores it, and only
 * when there is none is a new window built and placed by the cascade. The openers live in one
 * process-wide map, so a registration counts for every later call.
 */
#include "ui/frame/window_openers.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <map>

#include "ui/frame/aux_window_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_scroll.h"

namespace qv::ui {

namespace {

// A function-local static is built on first use, so an opener may be registered at any point of
// start-up.
std::map<std::string, WindowOpeners::Opener>& openers() {
    static std::map<std::string, WindowOpeners::Opener> m;
    return m;
}

}  // namespace

const std::vector<WindowSpec>& WindowOpeners::specs() {
    static const std::vector<WindowSpec> list = {
        {"home", "home_window", "Quorvanth — Home", {1050, 720}, 6, "Home"},
        {"inventory", "inventory_window", "Quorvanth — Inventory", {1200, 780}, 2, "Inventory"},
        {"roster", "roster_window", "Quorvanth — Clan", {1200, 780}, 0, "Hero"},
        {"skills", "skills_window", "Quorvanth — Skills & training", {1100, 760}, 4, "Skills"},
        {"progression", "progression_window", "Quorvanth — Progression", {1100, 740}, 7, "Runes"},
        {"map", "map_window", "Quorvanth — Map", {1100, 820}, 1, "Map"},
        {"journal", "journal_window", "Quorvanth — Journal", {920, 700}, 8, "Journal"},
        {"dojo", "dojo_window", "Quorvanth — Dojo", {900, 550}, 3, "Dojo"},
        {"market", "market_window", "Quorvanth — Market", {900, 640}, 5, "Market"},
        {"workshop", "workshop_window", "Quorvanth — Workshop", {1100, 740}, 6, ""},
        {"cosmetics", "cosmetics_window", "Cosmetics", {980, 820}, 6, ""},
        {"bug_report", "bug_report_window", "Report a Bug", {620, 560}, 0, ""},
        {"formation_presets", "formation_presets_window", "Formation presets", {520, 330}, 9, ""},
        {"equipment_sets", "equipment_sets_window", "Equipment sets", {520, 480}, 4, ""},
        {"engraving_codex", "engraving_codex_window", "Quorvanth — Engraving Codex", {1200, 780}, 7, "Inventory"},
    };
    return list;
}

const WindowSpec* WindowOpeners::spec(std::string_view destination) {
    for (const WindowSpec& s : specs())
        if (destination == s.destination) return &s;
    return nullptr;
}

void WindowOpeners::set_opener(const std::string& destination, Opener opener) {
    // A second registration for the same word replaces the first.
    openers()[destination] = std::move(opener);
}

QWidget* WindowOpeners::oeffnen(const std::string& destination, QWidget* parent) {
    // An empty function counts as not registered and falls through to the placeholder. An opener
    // also works for a word that has no row in specs().
    if (auto it = openers().find(destination); it != openers().end() && it->second) return it->second(parent);
    const WindowSpec* s = spec(destination);
    return s ? PlaceholderWindow::oeffnen(*s, parent) : nullptr;
}

QWidget* WindowOpeners::find_open(const QString& kind) {
    // Auxiliary windows may be top-level or direct children of the main window, so both are
    // searched. A child that is itself a window is listed twice, which does not matter as the
    // first match is returned.
    QWidgetList candidates = QApplication::topLevelWidgets();
    if (QWidget* main = AuxWindowLayout::main_window())
        for (QObject* child : main->children())
            if (child->isWidgetType()) candidates.append(static_cast<QWidget*>(child));
    for (QWidget* w : candidates)
        if (w->property(W2WindowScroll::KIND).toString() == kind &&
            (w->isVisible() || w->property(HIDDEN_BY_DOCK).toBool()))
            return w;
    return nullptr;
}

QWidget* WindowOpeners::bring_up(QWidget* window) {
    if (window == nullptr) return nullptr;
    // show() alone would leave a minimised window minimised.
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    // A window embedded as a child cannot be activated by itself; raise() and the focus have to do
    // for it.
    if (window->isWindow()) window->activateWindow();
    window->setFocus(Qt::ActiveWindowFocusReason);
    return window;
}

// ---- Placeholder

PlaceholderWindow::PlaceholderWindow(const WindowSpec& spec) {
    // Closing destroys the window, so find_open no longer meets it and the next opening builds a
    // fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(spec.kind);
    // find_open compares this property, not the object name; without it each opening would add
    // another window.
    setProperty(W2WindowScroll::KIND, QString::fromUtf8(spec.kind));
    setWindowTitle(qv::ui::tr(spec.title));
    MenuStyle::apply_to(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(10);
    MenuStyle::header(column, this, QString::fromUtf8(spec.active), qv::ui::tr(spec.title), qv::ui::tr(NOT_BUILT), true);
    auto* note = new QLabel(qv::ui::tr(NOT_BUILT));
    note->setObjectName("NotBuiltYet");
    note->setAlignment(Qt::AlignCenter);
    QFont f = MenuStyle::title_font(22);
    note->setFont(f);
    MenuStyle::set_text_colour(note, QColor("#c1afa4"));
    // The stretch gives the note all the height the header leaves, which centres its text there.
    column->addWidget(note, 1);
}

QWidget* PlaceholderWindow::oeffnen(const WindowSpec& spec, QWidget* parent) {
    (void)parent;
    if (QWidget* open = WindowOpeners::find_open(QString::fromUtf8(spec.kind))) return WindowOpeners::bring_up(open);
    auto* window = new PlaceholderWindow(spec);
    AuxWindowLayout::popup_cascaded(window, spec.size, spec.slot);
    return window;
}

void PlaceholderWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background goes first, as it would otherwise cover the frame.
    p.fillRect(rect(), palette().color(QPalette::Window));
    MenuStyle::frame().paint(p, QRectF(rect()));
}

}  // namespace qv::ui
