/*
 * Registers the packaged fonts and measures and outlines text with them. Measuring and outlining
 * use one font of 100 pixels and scale the result, so a text keeps its proportions at every size.
 * A successful registration replaces the family list and then raises the generation counter, which
 * makes the reference font and the kept widths rebuild themselves at their next use. Before that,
 * the list already names the two expected families.
 */
#include "view/bundled_font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

namespace qv::view {

namespace {
constexpr int REFERENCE_PX = 100;
bool g_registered = false;

QStringList& families() {
    static QStringList list{"DejaVu Sans", "IPAGothic"};
    return list;
}

// Rebuilt after a registration changes the family list.
int g_generation = 0;
const QFont& reference_font() {
    // Starts at -1, which no generation equals, so the first call builds the font.
    static int built = -1;
    static QFont f;
    if (built != g_generation) {
        f = BundledFont::font(REFERENCE_PX);
        built = g_generation;
    }
    return f;
}
}  // namespace

int BundledFont::register_fonts(const std::filesystem::path& package_root) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // With the error code a missing fonts folder yields an empty range rather than an exception,
    // and the function returns 0.
    for (const auto& e : std::filesystem::directory_iterator(package_root / "fonts", ec)) {
        if (e.path().extension() == ".ttf") files.push_back(e.path());
    }
    // Directory order is unspecified; sorting fixes the order of registration, and with it the
    // order of any further fallback families.
    std::sort(files.begin(), files.end());
    int faces = 0;
    QStringList found;
    for (const auto& f : files) {
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(f.string()));
        if (id < 0) continue;
        // Counts files that loaded, so two files of the same family add two here but one entry to
        // the family list.
        ++faces;
        for (const auto& fam : QFontDatabase::applicationFontFamilies(id)) {
            if (!found.contains(fam)) found << fam;
        }
    }
    if (faces > 0) {
        // Latin face first, the Japanese face as the fallback.
        QStringList ordered;
        for (const auto& want : {QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic")}) {
            if (found.contains(want)) ordered << want;
        }
        // Other families follow in the order found: {"Other", "IPAGothic"} becomes {"IPAGothic",
        // "Other"}.
        for (const auto& fam : found) {
            if (!ordered.contains(fam)) ordered << fam;
        }
        families() = ordered;
        g_registered = true;
        // Raised after the list is replaced, so whatever is rebuilt for the new number sees the
        // new families.
        ++g_generation;
        // The application font can be set only on a GUI application; without one the cast gives
        // null and the step is skipped.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setFont(font(12));
        }
    }
    return faces;
}

bool BundledFont::registered() { return g_registered; }

QFont BundledFont::font(int pixel_size) {
    QFont f;
    f.setFamilies(families());
    // Qt rejects pixel sizes of 0 or less, so small requests end at 1.
    f.setPixelSize(std::max(1, pixel_size));
    // Hinting would fit glyphs to the pixel grid at the reference size, and scaled widths would no
    // longer be true to other sizes.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferAntialias));
    f.setKerning(true);
    return f;
}

int BundledFont::generation() { return g_generation; }

QPainterPath BundledFont::text_path(const QString& text, double size) {
    QPainterPath path;
    path.addText(0, 0, reference_font(), text);
    QTransform t;
    t.scale(size / REFERENCE_PX, size / REFERENCE_PX);
    return t.map(path);
}

double BundledFont::text_width(const QString& text, double size) {
    // The view measures the same few hundred texts every frame; shaping one
    // costs far more than looking it up. Widths are kept per text at the
    // reference size (they scale linearly) and dropped with the font list.
    thread_local QHash<QString, qreal> widths;
    thread_local int widths_generation = -1;
    // Two reasons to start afresh: the faces changed, or more than 4096 texts piled up, which
    // bounds memory when texts keep changing. Clearing comes before the lookup so that the
    // iterator below stays valid.
    if (widths_generation != g_generation || widths.size() > 4096) {
        widths.clear();
        widths_generation = g_generation;
    }
    auto it = widths.constFind(text);
    if (it == widths.constEnd()) it = widths.insert(text, QFontMetricsF(reference_font()).horizontalAdvance(text));
    // A text 250 wide at the reference size is 250 * 12 / 100 = 30 wide at size 12.
    return it.value() * size / REFERENCE_PX;
}

double BundledFont::ascent(double size) {
    return QFontMetricsF(reference_font()).ascent() * size / REFERENCE_PX;
}

double BundledFont::descent(double size) {
    return QFontMetricsF(reference_font()).descent() * size / REFERENCE_PX;
}

}  // namespace qv::view
