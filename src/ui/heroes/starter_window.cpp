/*
 * Builds the first-run window in one pass from its constructor and then only reacts to a timer,
 * the Deploy buttons and close requests. build() asks the port for the starter heroes and makes a
 * card for each, and the cards fill two lists on the way: the buttons, and the portraits that have
 * more than one frame. One timer moves a single frame index that these portraits share, each
 * taking it modulo its own frame count. A press goes to _deploy(), which changes nothing unless
 * the port accepts the choice. ElidedLabel breaks and cuts its text itself and repeats that at
 * each resize.
 */
#include "ui/heroes/starter_window.h"

#include <QCloseEvent>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "services/save_game.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "view/assets.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace fs = std::filesystem;

namespace {

const QColor PAPER("#1c1412");
const QColor PAPER_LIGHT("#2e1a15");
const QColor INK("#f1e8d7");
const QColor GREY("#a8998a");
const QColor EDGE("#b08a4a");
const QColor EDGE_HOT("#f0c060");

// A card's box: paper with a gold edge, lighter with a brighter edge under the pointer.
class StarterCard : public QFrame {
public:
    explicit StarterCard(QWidget* parent) : QFrame(parent) { setAttribute(Qt::WA_Hover); }
    // Painting reads this flag afresh, so entering and leaving only flip it and ask for a repaint.
    bool hot = false;

protected:
    void enterEvent(QEnterEvent* e) override {
        hot = true;
        update();
        QFrame::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        hot = false;
        update();
        QFrame::leaveEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        StyleBox b = MenuStyle::box(hot ? PAPER_LIGHT : PAPER, hot ? EDGE_HOT : EDGE);
        b.border = 1;
        b.radius = 4;
        b.paint(p, QRectF(rect()));
    }
};

QLabel* text_label(const QString& text, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(MenuStyle::font(14));
    l->setAlignment(Qt::AlignCenter);
    MenuStyle::set_text_colour(l, colour);
    return l;
}

}  // namespace

// ---- ElidedLabel ----------------------------------------------------------------

ElidedLabel::ElidedLabel(QString text, int max_lines, QWidget* parent)
    : QLabel(parent), full_(std::move(text)), max_lines_(std::max(1, max_lines)) {
    // relayout() puts its own line breaks into the text. Wrapping by QLabel on top of them could
    // break a line again and exceed max_lines_.
    setWordWrap(false);
    relayout();
}

void ElidedLabel::set_full_text(const QString& text) {
    full_ = text;
    relayout();
}

// With max_lines 3, the first two lines are taken as the layout breaks them; once out holds two,
// the third takes all the remaining text and is elided if too wide. max_lines must be at least 1,
// which the constructor ensures: with 0 the test for the last line never matches and the text is
// not limited. Empty text or a width of 0 or less gives no lines.
QStringList ElidedLabel::wrap_elided(const QString& text, const QFont& font, int width, int max_lines) {
    QStringList out;
    if (text.isEmpty() || width <= 0) return out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int consumed = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (int(out.size()) == max_lines - 1) {
            // The last line allowed: the rest of the text, elided to the width.
            const QString rest = text.mid(line.textStart()).simplified();
            // simplified() has turned line breaks in the rest into spaces, so this entry stays a
            // single line. elidedText() returns it unchanged when it fits.
            out << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            consumed = int(text.size());
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    (void)consumed;
    return out;
}

// Without wrapping, a QLabel asks for the full width of its text as its minimum. Four average
// characters and one line let the layout make the label narrower than its text, which relayout()
// then cuts to fit.
QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics fm(font());
    return {fm.averageCharWidth() * 4, fm.lineSpacing()};
}

void ElidedLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    relayout();
}

// Fits full_ to the current width. The text shown is derived from it and is never read back as the
// source, so widening the label brings cut words back.
void ElidedLabel::relayout() {
    const int width = std::max(1, contentsRect().width());
    const QStringList lines = wrap_elided(full_, font(), width, max_lines_);
    const QString shown = lines.join('\n');
    // Setting a text makes the layout look at the label again, which may resize it and lead back
    // here. Skipping an unchanged text lets that settle.
    if (shown != text()) setText(shown);
    // A cut text shows whole in its tooltip.
    const bool cut = !lines.isEmpty() && lines.back().endsWith(QChar(0x2026)) && !full_.simplified().endsWith(lines.back());
    // A last line ending in "…" counts as cut only if the full text does not end in that same
    // line, so a text with an ellipsis of its own gets no tooltip.
    const QString tip = cut ? full_ : QString();
    if (tip != toolTip()) setToolTip(tip);
}

// ---- StarterWindow --------------------------------------------------------------

StarterWindow::StarterWindow(view::SimPort& sim) : QWidget(nullptr), sim_(sim) {
    setObjectName("starter_window");
    build();
}

// The ids are compared exactly; any other id gets the grey that the flavour text uses.
QColor StarterWindow::class_colour(const std::string& id) {
    if (id == "klinge") return QColor("#ff6a55");
    if (id == "bogen") return QColor("#7fc47a");
    if (id == "waechter") return QColor("#6ea8e8");
    if (id == "speer") return QColor("#f0c060");
    return GREY;
}

// A name from the data is translated, while the fallback built from the id is not. For example
// "iron_guard" becomes "Iron Guard": each underscore turns into a space and marks the next letter
// for a capital.
QString StarterWindow::_klassenname(const std::string& class_id, const std::string& data_name) {
    if (!data_name.empty()) return qv::ui::tr(data_name);
    QString out;
    bool start = true;
    for (QChar c : QString::fromStdString(class_id)) {
        if (c == '_') {
            out += ' ';
            start = true;
            continue;
        }
        out += start ? c.toUpper() : c;
        start = false;
    }
    return out;
}

std::vector<QImage> StarterWindow::_portrait_frames(const fs::path& root, const std::string& hero_id,
                                                    const std::string& action) {
    const fs::path file = root / "assets" / "fighters" / (hero_id + "_" + action + ".png");
    QImage strip(QString::fromStdString(file.string()));
    // A 384 x 64 strip passes and holds 6 frames of side 64; a 400 x 64 one leaves a remainder of
    // 16 and is refused. The height is tested before the modulo, which would otherwise divide by
    // zero.
    if (strip.isNull() || strip.height() <= 0 || strip.width() % strip.height() != 0) return {};
    // The scan below reads each line as QRgb values, which needs this 32-bit format.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    const int side = strip.height();
    const int count = strip.width() / side;
    // The union of the used rectangles, in frame coordinates.
    int left = side, top = side, right = -1, bottom = -1;
    for (int y = 0; y < side; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
        for (int x = 0; x < strip.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            // Folds all frames onto one: with side 64, x = 130 is column 2 of the third frame.
            const int fx = x % side;
            left = std::min(left, fx);
            right = std::max(right, fx);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // right keeps its start value of -1 only when no pixel had any alpha.
    if (right < 0) return {};
    // One crop for all frames keeps the figure in place. Cropping each frame to its own pixels
    // would change its scale and position from frame to frame.
    const QRect crop(left, top, right - left + 1, bottom - top + 1);
    std::vector<QImage> frames;
    frames.reserve(size_t(count));
    // With side 64 and a crop starting at x = 10, frame 2 is copied from x = 138.
    for (int i = 0; i < count; ++i) frames.push_back(strip.copy(crop.translated(i * side, 0)));
    return frames;
}

void StarterWindow::build() {
    setWindowTitle(qv::ui::tr(TITLE));
    // Exclusive in the mobile flavour; on the desktop the window service
    // clears the flag on every auxiliary window, so the main window stays usable.
    if (AuxWindowLayout::mobil(this)) setWindowModality(Qt::ApplicationModal);
    resize(BREITE, HOEHE);
    setMinimumSize(BREITE, HOEHE);
    MenuStyle::apply_to(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 5, 8, 5);
    column->setSpacing(3);
    auto* heading = text_label(qv::ui::tr(TITLE), QColor("#f0d6a2"), this);
    heading->setObjectName("StarterHeading");
    column->addWidget(heading);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    column->addLayout(row, 1);
    // The cards fill deploy_ and animated_, so this loop has to run before the timer and focus
    // steps below test those lists. Equal stretch gives the cards equal shares of spare width.
    for (const sim::StarterHero& hero : sim_.starter_heroes()) row->addWidget(_karte(hero), 1);
    // One line, cut with "…" where a language runs longer than the window
    // (the whole line in its tooltip), never clipped at both ends.
    auto* footer = new ElidedLabel(qv::ui::tr(FOOTER), 1, this);
    footer->setFont(MenuStyle::font(14));
    footer->setAlignment(Qt::AlignCenter);
    MenuStyle::set_text_colour(footer, QColor::fromRgbF(0.62f, 0.6f, 0.56f));
    footer->setToolTip(footer->full_text());
    footer->setObjectName("StarterFooter");
    column->addWidget(footer);
    timer_ = new QTimer(this);
    timer_->setObjectName("StarterFrames");
    timer_->setInterval(FRAME_MS);
    connect(timer_, &QTimer::timeout, this, &StarterWindow::_advance_portraits);
    if (!animated_.empty()) timer_->start();
    if (!deploy_.empty()) {
        // The focus is set on the next turn of the event loop, after the constructor has returned.
        // The guarded pointer covers a button deleted by then.
        QPointer<QPushButton> first(deploy_.front());
        QTimer::singleShot(0, this, [first] {
            if (first) first->setFocus();
        });
    }
}

QWidget* StarterWindow::_karte(const sim::StarterHero& hero) {
    const std::string& id = hero.id;
    const std::string name = hero.name.empty() ? std::string("?") : hero.name;
    auto* card = new StarterCard(this);
    card->setObjectName(QString::fromStdString("StarterCard_" + id));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    // 1. The portrait: idle frames, else walk frames when the idle strip is still.
    const fs::path root = view::Assets::root();
    std::vector<QImage> frames = _portrait_frames(root, id, "idle");
    // One frame or none sends the search to the walk strip, which replaces the idle frames only if
    // it really moves. A single idle frame is therefore kept, and a hero left with no frames gets
    // a card without a portrait.
    if (frames.size() <= 1) {
        std::vector<QImage> walk = _portrait_frames(root, id, "walk");
        if (walk.size() > 1) frames = std::move(walk);
    }
    if (!frames.empty()) {
        auto* portrait = new QLabel(card);
        portrait->setObjectName("StarterPortrait");
        portrait->setMinimumSize(PORTRAIT);
        portrait->setAlignment(Qt::AlignCenter);
        portrait->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        column->addWidget(portrait, 1);
        Portrait p{portrait, std::move(frames)};
        show_frame(p, 0);
        // The first frame has to be drawn before this move, which leaves p without its frames. A
        // still portrait is not stored, so it keeps the picture drawn here.
        if (p.frames.size() > 1) animated_.push_back(std::move(p));
    }
    // 2.-3. Name and class.
    auto* name_label = text_label(qv::ui::tr(name), INK, card);
    name_label->setObjectName("StarterName");
    column->addWidget(name_label);
    auto* cls = text_label(_klassenname(hero.class_id, hero.class_name), class_colour(hero.class_id), card);
    cls->setObjectName("StarterClass");
    column->addWidget(cls);
    // 4. Three lines of flavour at most.
    auto* flav = new ElidedLabel(qv::ui::tr(hero.flavour), 3, card);
    flav->setObjectName("StarterFlavor");
    flav->setFont(MenuStyle::font(14));
    flav->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MenuStyle::set_text_colour(flav, GREY);
    // Ignoring the width hint keeps a long flavour text from widening its card at the cost of the
    // others.
    flav->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    column->addWidget(flav, 1);
    // 5. Deploy, in the shared lacquer look.
    auto* deploy = new QPushButton(qv::ui::tr("Deploy"), card);
    deploy->setObjectName("Deploy");
    deploy->setProperty(MenuStyle::VARIATION, QStringLiteral("Deploy"));
    deploy->setMinimumHeight(24);
    deploy->setCursor(Qt::PointingHandCursor);
    // The id is captured by value because the button lives on after the hero record passed to this
    // method.
    connect(deploy, &QPushButton::clicked, this, [this, id] { _deploy(id); });
    column->addWidget(deploy);
    deploy_.push_back(deploy);
    return card;
}

// The index may run past the strip: with 6 frames, index 9 shows frame 3. The room is at least
// PORTRAIT in both directions, which also covers the first call, made before the layout has sized
// the label.
void StarterWindow::show_frame(Portrait& p, int index) {
    if (!p.label || p.frames.empty()) return;
    const QImage& f = p.frames[size_t(index) % p.frames.size()];
    const QSize room = p.label->size().expandedTo(PORTRAIT);
    p.label->setPixmap(QPixmap::fromImage(f.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool StarterWindow::animating() const { return timer_ && timer_->isActive(); }

void StarterWindow::_advance_portraits() {
    // Counts up before drawing, since _karte() has already shown frame 0.
    ++frame_;
    for (Portrait& p : animated_) show_frame(p, frame_);
}

std::vector<QPushButton*> StarterWindow::deploy_buttons() const { return deploy_; }

// The order matters: the port decides first, and a refusal leaves pause, save and window as they
// were. The save comes after the choice so that it can contain it. Deletion is deferred because
// this usually runs inside the click signal of a button that the window owns.
bool StarterWindow::_deploy(const std::string& hero_id) {
    // A second quick press finds the choice made and the game refuses it.
    if (!sim_.choose_starter(hero_id)) return false;
    sim_.set_paused(false);
    if (services::SaveGame* save = WindowContext::get().save) save->write_now();
    // Freed at the end of the frame; leaving the tree ends the first run.
    deleteLater();
    return true;
}

void StarterWindow::closeEvent(QCloseEvent* event) {
    // No close of its own: the choice has to be made.
    event->ignore();
}

void StarterWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor("#140e0c"));
}

}  // namespace qv::ui
