#pragma once
// The names a screen reader speaks for the controls whose caption is not one
// label beside them (value displays, edits, gauges, pictures), in both
// languages. A control is given its English name; in Japanese it is called
// by the name this table pairs with it.
#include <string_view>

namespace lmv {

// The name in the language (kLanguageJapanese or kLanguageEnglish); an
// English name the table does not hold is its own name in both.
std::string_view spokenName(std::string_view english, int language);

}  // namespace lmv
