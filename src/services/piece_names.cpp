/*
 * Builds a piece's name in two steps: composing may replace the grade with stem plus ending, then
 * text() joins the parts with one space.
 */
#include "services/piece_names.h"

namespace qv::services {

std::string PieceName::text() const {
    // Two empty parts give an empty text, without a stray space.
    if (grade.empty()) return base;
    if (base.empty()) return grade;
    return grade + " " + base;
}

PieceName compose_piece_name(std::string_view grade, std::string_view base, std::string_view stem,
                             std::string_view gender, PieceCase role) {
    PieceName out{std::string(grade), std::string(base), false};
    // Without a grade, a given stem is ignored.
    if (grade.empty() || stem.empty()) return out;
    const char* masculine = role == PieceCase::Object ? "en" : "er";
    const char* ending = role == PieceCase::Plural ? "e"
                         : gender == "m"           ? masculine
                         : gender == "f"           ? "e"
                         : gender == "n"           ? "es"
                                                   : nullptr;
    // Outside the plural, an unknown gender keeps the grade uninflected.
    if (ending == nullptr) return out;
    out.grade = std::string(stem) + ending;
    out.inflected = true;
    return out;
}

}  // namespace qv::services
