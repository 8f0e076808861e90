// The font that ships with the game: DejaVu Sans for Latin text and IPA
// Gothic for the Japanese signs, registered at start so that text widths are
// the same on every machine. Text is laid out unhinted at a fixed reference
// size and scaled, so widths grow linearly with the size.
#pragma once

#include <QFont>
#include <QPainterPath>
#include <QString>

#include <filesystem>

namespace qv::view {

class BundledFont {
public:
    // The sign shown for the title "Quor".
    static constexpr const char* TITLE_SIGN = "\xE7\x9A\x87";  // 皇

    // Registers every .ttf of <package root>/fonts and, when a GUI
    // application exists, makes the family list its font. Returns the number
    // of faces registered (0: the toolkit's default font stays in use).
    static int register_fonts(const std::filesystem::path& package_root);
    static bool registered();
    // Counts the registrations that changed the family list: a width kept
    // from an earlier count was measured in other faces.
    static int generation();
    // The font at a pixel size (rounded, at least 1), with the fallback list.
    static QFont font(int pixel_size);
    // Outline of the text with its baseline origin at (0, 0), size in units.
    static QPainterPath text_path(const QString& text, double size);
    static double text_width(const QString& text, double size);
    static double ascent(double size);
    static double descent(double size);
};

}  // namespace qv::view
