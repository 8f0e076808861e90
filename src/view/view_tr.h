// The battle view's texts through the translation catalogue the program
// installs (the interface's context), filled with sim::format_translated's
// refusal rules: a catalogue line whose placeholders do not fit falls back
// to the English key.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "services/piece_names.h"
#include "sim/safe_format.h"

namespace qv::view {

// The catalogue's line for an English key (the key when none is installed).
std::string vtr(std::string_view english);
std::string vtrf(std::string_view english, std::initializer_list<sim::FormatArg> args);

// Marks a literal as a catalogue key where the text reaches the catalogue
// later through a variable (tables of labels, events, journal forms), so the
// catalogue check finds it; returns it unchanged.
constexpr std::string_view tr_key(std::string_view english) { return english; }

// The translator's contexts of the catalogue's grammar: a query "stem:WORD"
// or "gender:WORD" in them answers the word's stem or gender, and comes back
// unchanged when the grammar lacks the word (or the language is English).
inline constexpr const char* GRAMMAR_CONTEXT = "qv.grammar";

// A piece's name in the interface language from its English grade and base
// name ("Ancient", "Charm"; an empty grade gives the base alone): the one
// composition of grade and name for every place that shows one.
services::PieceName piece_name(std::string_view grade, std::string_view base,
                               services::PieceCase role = services::PieceCase::Subject);

// The interface language of number texts ("en" or "de"; the interface sets
// it when the language switches), for the digit grouping of the stage.
void set_number_language(std::string_view language);
const std::string& number_language();

}  // namespace qv::view
