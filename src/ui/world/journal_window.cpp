/*
 * Turns records from the simulation port into one read-only text with a search and an entry count.
 * A section change, a search edit and the timer started in _build all end in refresh, which
 * fetches the chosen section, builds a snapshot string and leaves early when it equals the last
 * one and no reset is asked for. Otherwise it formats the entries with the static line functions,
 * filters them, and fills _shown and the text area. These two must describe the same entries,
 * because _line_positions reads both to find where each entry starts.
 */
#include "ui/world/journal_window.h"

#include "services/number_format.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "services/number_format.h"
#include "ui/frame/aux_window.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_scroll.h"
#include "view/sim_port.h"
#include "view/view_tr.h"

namespace qv::ui {

namespace {

std::string trs(std::string_view english) { return qv::ui::tr(english).toStdString(); }

// Goes through QString because the text is UTF-8: lowering byte by byte would miss letters such as
// Ä.
std::string to_lower(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

std::string trimmed(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

// A whole number written as digits ("2000", "-35").
std::optional<int64_t> whole_number(const std::string& text) {
    const size_t first = (!text.empty() && text[0] == '-') ? 1 : 0;
    // Rejects an empty text and a lone "-". At most 18 digits pass: 999999999999999999 fits in
    // int64_t, so std::stoll below cannot run out of range. A text of 19 digits stays a text and
    // is shown ungrouped.
    if (text.size() <= first || text.size() - first > 18) return std::nullopt;
    for (size_t i = first; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // Leading zeros are lost in the conversion: "007" comes back as 7.
    return std::stoll(text);
}

// The chronicle's arguments as filler arguments: texts stay texts (tr_fill
// translates them), whole numbers and reals keep their kind, and amounts
// the chronicle keeps as digit texts are grouped for the interface language.
TextArgs args_of(const sim::StateJson& args, const std::string& locale) {
    TextArgs out;
    // Anything but a list gives no arguments, and history_line then only translates the text.
    if (!args.is_array()) return out;
    for (const auto& a : args) {
        if (a.is_string()) {
            const std::string text = a.get<std::string>();
            const std::optional<int64_t> n = whole_number(text);
            out.emplace_back(n ? JournalWindow::grouped(*n, locale) : text);
        } else if (a.is_number_integer()) out.emplace_back(a.get<int64_t>());
        else if (a.is_number()) out.emplace_back(a.get<double>());
        else if (a.is_boolean()) out.emplace_back(int64_t(a.get<bool>() ? 1 : 0));
        else out.emplace_back(a.dump());
    }
    return out;
}

// Only feeds the snapshot in refresh: with the amounts in it, a changed reward alone is enough to
// render again.
sim::StateJson reward_json(const sim::RewardRecord& r) { return {{"gold", r.gold}, {"tamahagane", r.tamahagane}}; }

}  // namespace

// sim is held by reference and read at every poll, so it must outlive the window. _build has to
// run before refresh, which uses the combo box, the search field, the label and the text area
// without null checks.
JournalWindow::JournalWindow(view::SimPort& sim, QWidget* parent) : QWidget(parent), sim_(sim) {
    AuxWindow::init(this, "journal", {610, 460});
    setProperty(W2WindowScroll::KIND, KIND);
    _build();
    refresh(true);
    QPointer<JournalWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->_search->setFocus(Qt::OtherFocusReason);
    });
}

// sim only reaches a newly made window; one that is already open keeps the reference it was built
// with. The second function handles that open window and, like the constructor, sets the focus in
// a later pass of the event loop, with a QPointer in case the window is gone by then.
JournalWindow* JournalWindow::oeffnen(QWidget*, view::SimPort& sim) {
    return AuxWindow::open_single<JournalWindow>(
        "journal", [&] { return new JournalWindow(sim); },
        [](JournalWindow* open) {
            QPointer<JournalWindow> self(open);
            QTimer::singleShot(0, open, [self] {
                if (self) self->_search->setFocus(Qt::OtherFocusReason);
            });
        });
}

void JournalWindow::_build() {
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(16, 16, 16, 16);
    main->setSpacing(10);
    MenuStyle::header(main, this, "Journal", qv::ui::tr("JOURNAL / CLAN"),
                      qv::ui::tr("Battle history and current goals from your journey."), true);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    _section = new QComboBox;
    _section->setObjectName("JournalSection");
    _section->setFont(MenuStyle::font(14));
    _section->addItem(qv::ui::tr("Battle history"));
    _section->addItem(qv::ui::tr("Current goals"));
    _section->addItem(qv::ui::tr("Completed goals"));
    _section->setCurrentIndex(0);
    _search = new QLineEdit;
    _search->setObjectName("JournalSearch");
    _search->setFont(MenuStyle::font(14));
    _search->setPlaceholderText(qv::ui::tr("Search journal"));
    _search->setClearButtonEnabled(true);
    row->addWidget(_section);
    row->addWidget(_search, 1);
    main->addLayout(row);

    _count = new QLabel;
    _count->setObjectName("JournalCount");
    _count->setFont(MenuStyle::font(14));
    main->addWidget(_count);

    _entries = new QPlainTextEdit;
    _entries->setObjectName("JournalEntries");
    _entries->setReadOnly(true);
    _entries->setFont(MenuStyle::font(14));
    _entries->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _entries->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    main->addWidget(_entries, 1);

    // Connected after the items and the index are set, so filling the combo box cannot call
    // refresh before _search, _count and _entries exist.
    connect(_section, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { refresh(true); });
    // textEdited reports typing only. Text set from code reaches the list with the next poll at
    // the latest, since the search is part of the snapshot.
    connect(_search, &QLineEdit::textEdited, this, [this](const QString&) { refresh(true); });
    // The clear button changes the text without an edit.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) refresh(true);
    });

    _poll = new QTimer(this);
    _poll->setObjectName("JournalPoll");
    _poll->setInterval(POLL_MS);
    // Each tick still fetches the section; an unchanged snapshot saves the formatting and the
    // layout, not the fetch.
    connect(_poll, &QTimer::timeout, this, [this] { refresh(false); });
    _poll->start();
    W2WindowScroll::install(this);
}

// ---- line texts

std::string JournalWindow::grouped(int64_t n, const std::string& locale) {
    return services::NumberFormat::tausender(n, "", locale);
}

// Each positive amount is filled into the whole pattern, so gold 500 and tamahagane 20 give
// "\nReward: +500 Gold · Reward: +20 Tamahagane" in English. The leading newline lets goal_line
// and completed_line append the result as it is; without a reward no blank line is left behind.
std::string JournalWindow::reward_line(const sim::RewardRecord& r) {
    const std::string& locale = Texts::language();
    std::vector<std::string> parts;
    const std::string pattern = trs("Reward: +%s %s");
    auto part = [&](int64_t amount, std::string_view what) {
        if (amount <= 0) return;
        const TextArgs args{grouped(amount, locale), trs(what)};
        auto filled = Texts::fill(pattern, args);
        // A translated pattern that cannot be filled costs only its wording: the English one takes
        // the same arguments, so the amount still shows.
        if (!filled) filled = Texts::fill("Reward: +%s %s", args);
        parts.push_back(filled.value_or(""));
    };
    part(r.gold, "Gold");
    part(r.tamahagane, "Tamahagane");
    if (parts.empty()) return {};
    std::string out = "\n" + parts[0];
    for (size_t i = 1; i < parts.size(); ++i) out += " · " + parts[i];
    return out;
}

// The journal's count lines in the singular, used when their count is one.
std::string_view JournalWindow::counted_form(std::string_view text, const sim::StateJson& args) {
    static constexpr std::pair<std::string_view, std::string_view> SINGULAR[] = {
        {"Boss dropped %s gems", view::tr_key("Boss dropped %s gem")},
        {"Sold %s equipment pieces for %s gold", view::tr_key("Sold %s equipment piece for %s gold")},
    };
    // Only the first argument decides. The text "1" and the integer 1 count as one, a real 1.0
    // does not. The result views either the static table or the caller's text, which must then
    // outlive it; history_line copies it at once.
    if (!args.is_array() || args.empty()) return text;
    const auto& first = args.front();
    const bool one = (first.is_string() && first.get<std::string>() == "1") ||
                     (first.is_number_integer() && first.get<int64_t>() == 1);
    if (!one) return text;
    // The match is on the English text, so this has to run before the translation.
    for (const auto& [plural, singular] : SINGULAR)
        if (text == plural) return singular;
    return text;
}

std::string JournalWindow::history_line(const sim::ChronicleEntry& e) {
    const TextArgs args = args_of(e.args, Texts::language());
    const std::string form(counted_form(e.text, e.args));
    const std::string text = args.empty() ? trs(form) : Texts::tr_fill(form, args);
    // Fractions are cut off and a negative time counts as 0: 3725.9 becomes 3725 and the stamp
    // 01:02:05. Hours do not wrap at 24, so 360000 seconds read 100:00:00.
    const int64_t secs = std::max<int64_t>(0, int64_t(std::max(0.0, e.t)));
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02lld:%02lld:%02lld", static_cast<long long>(secs / 3600),
                  static_cast<long long>((secs / 60) % 60), static_cast<long long>(secs % 60));
    std::string line = std::string(stamp) + "  ·  " + text;
    // A growing count changes the text of the line, so refresh can no longer recognise it and has
    // to fall back on the next remembered one.
    if (e.n > 1) line += "  ×" + std::to_string(e.n);
    return line;
}

// Tries the translated pattern, then the English one, then the bare key, so an entry is never
// empty. have and target are plain digits, not grouped like the reward.
std::string JournalWindow::goal_line(const sim::GoalEntry& g) {
    const TextArgs args{trs(g.name), trs(g.hint), std::to_string(g.have), std::to_string(g.target)};
    const std::string key = "%s\n%s\nProgress: %s / %s";
    auto out = Texts::fill(trs(key), args);
    if (!out) out = Texts::fill(key, args);
    return out.value_or(key) + reward_line(g.reward);
}

std::string JournalWindow::completed_line(const sim::AchievementEntry& a) {
    const TextArgs args{trs(a.name), trs(a.hint)};
    const std::string key = "%s\n%s\nCompleted";
    auto out = Texts::fill(trs(key), args);
    if (!out) out = Texts::fill(key, args);
    return out.value_or(key) + reward_line(a.reward);
}

// ---- refresh

std::vector<int> JournalWindow::_line_positions() const {
    std::vector<int> out;
    const QTextDocument* doc = _entries->document();
    int block = 0;
    for (const std::string& line : _shown) {
        const QTextBlock b = doc->findBlockByNumber(block);
        // firstLineNumber counts wrapped lines too, which is the unit the scroll bar of a
        // QPlainTextEdit moves in. A missing block gives 0, so the result keeps one value for each
        // entry of _shown.
        out.push_back(b.isValid() ? b.firstLineNumber() : 0);
        // An entry with k newlines fills k + 1 blocks, and the "\n\n" between entries adds an
        // empty one. A goal with 3 newlines fills blocks 0 to 3, block 4 is empty, and the next
        // entry starts at 3 + 2 = 5.
        block += int(std::count(line.begin(), line.end(), '\n')) + 2;
    }
    return out;
}

void JournalWindow::refresh(bool reset) {
    // currentIndex is -1 when nothing is selected; the clamp turns that into the battle history.
    const int section = std::clamp(_section->currentIndex(), 0, 2);
    const std::string search = _search->text().toStdString();
    const std::string& locale = Texts::language();

    std::vector<sim::ChronicleEntry> history;
    std::vector<sim::GoalEntry> goals;
    std::vector<sim::AchievementEntry> done;
    sim::StateJson records = sim::StateJson::array();
    if (section == 0) {
        history = sim_.chronicle();
        for (const auto& e : history) records.push_back({e.t, e.text, e.n, e.args});
    } else if (section == 1) {
        goals = sim_.next_goals(GOAL_COUNT);
        for (const auto& g : goals) records.push_back({g.name, g.hint, g.have, g.target, reward_json(g.reward)});
    } else {
        done = sim_.completed_goals();
        for (const auto& a : done) records.push_back({a.name, a.hint, reward_json(a.reward)});
    }
    // The language is part of the snapshot, so the next poll after a change of language renders
    // the entries again.
    const std::string snapshot = sim::StateJson::array({section, search, locale, records}).dump();
    if (snapshot == _snapshot && !reset) return;
    _snapshot = snapshot;

    // The reader's place: the scroll position and the first three lines with
    // where they stood.
    const int old_scroll = _entries->verticalScrollBar()->value();
    // Must be measured before _shown and the text are replaced below, or these would be the
    // positions of the new entries.
    const std::vector<int> old_positions = _line_positions();
    std::vector<std::string> remembered;
    for (size_t i = 0; i < _shown.size() && i < 3; ++i) remembered.push_back(_shown[i]);

    const std::string query = to_lower(trimmed(search));
    std::vector<std::string> lines;
    size_t total = 0;
    auto consider = [&](std::string line) {
        // Searches the finished line, so time stamps, translated words and grouped numbers are
        // found the way they are shown.
        if (query.empty() || to_lower(line).find(query) != std::string::npos) lines.push_back(std::move(line));
    };
    if (section == 0) {
        total = history.size();
        for (auto it = history.rbegin(); it != history.rend(); ++it) consider(history_line(*it));
    } else if (section == 1) {
        total = goals.size();
        for (const auto& g : goals) consider(goal_line(g));
    } else {
        total = done.size();
        for (const auto& a : done) consider(completed_line(a));
    }

    _count->setText(Texts::qtr_fill(section == 0 ? "%d of %d events" : "%d of %d goals",
                                    {int64_t(lines.size()), int64_t(total)}));
    std::string body;
    if (lines.empty()) {
        if (!query.empty()) body = trs("No matching entries.");
        else if (section == 0) body = trs("No events recorded yet.");
        else if (section == 1) body = trs("No open goals.");
        else body = trs("No completed goals yet.");
    } else {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) body += "\n\n";
            body += lines[i];
        }
    }
    _shown = std::move(lines);
    _entries->setPlainText(QString::fromStdString(body));

    // Where the reader lands, applied once the new text is laid out.
    int target = 0;
    bool follow = false;
    if (!reset) {
        target = old_scroll;
        // A reader at the very top stays there and sees new events arrive. The goal sections do
        // not follow an entry; a poll keeps their old scroll value.
        follow = section == 0 && old_scroll > 0 && !remembered.empty();
    }
    QPointer<JournalWindow> self(this);
    QTimer::singleShot(0, this, [self, target, follow, remembered, old_positions] {
        if (!self) return;
        int pos = target;
        if (follow) {
            const std::vector<int> now = self->_line_positions();
            bool found = false;
            for (size_t r = 0; r < remembered.size() && !found; ++r) {
                for (size_t i = 0; i < self->_shown.size(); ++i) {
                    if (self->_shown[i] != remembered[r]) continue;
                    pos = std::max(0, target + now[i] - old_positions[r]);
                    found = true;
                    break;
                }
            }
        }
        self->_entries->verticalScrollBar()->setValue(pos);
    });
}

}  // namespace qv::ui
