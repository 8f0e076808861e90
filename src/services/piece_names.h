// A piece's name composed from its grade word and its base name ("Ancient
// Charm"). German puts the grade adjective before the noun with the strong
// ending of the noun's gender ("Uralter Talisman", "Feine Klinge", "Uraltes
// Ki"); the stems and genders come from the catalogue's grammar file.
#pragma once

#include <string>
#include <string_view>

namespace qv::services {

// The piece's role in its sentence: the subject or a label (nominative) or
// the object of a verb ("Sell …", "Replaces …": accusative, which in German
// gives a masculine noun's grade "-en"); Plural names several pieces ("3 ×
// Ancient Blades": German's grade takes "-e" whatever the noun's gender).
enum class PieceCase { Subject, Object, Plural };

struct PieceName {
    std::string grade;  // the grade word as it stands before the base name
    std::string base;
    bool inflected = false;  // the grade took an ending from the grammar
    // "grade base", or the base alone without a grade.
    std::string text() const;
};

// Composes words already in the interface language. `stem` is the grade
// adjective's stem as it starts a name ("Uralt", "Meisterlich"), `gender`
// the base name's ("m", "f" or "n"); with both the grade becomes stem +
// "er", "e" or "es" ("en", "e", "es" as an object; "e" in the plural, where
// the gender is not needed), otherwise (English, a word the grammar lacks)
// both words stand as given.
PieceName compose_piece_name(std::string_view grade, std::string_view base, std::string_view stem,
                             std::string_view gender, PieceCase role = PieceCase::Subject);

}  // namespace qv::services
