#pragma once
// Why a PDF cannot be written, in both languages: a face it is set in is not
// installed. Every PDF the program makes says it in the same words.
#include <string>
#include <string_view>
#include <vector>

namespace lmv {

struct MissingFont {
  std::string_view family;   // "Noto Sans CJK JP"
  std::string_view package;  // the Debian package that installs it
};

// The message naming every missing face with its package, in the language
// (kLanguageJapanese or kLanguageEnglish); empty when none is missing.
std::string missingFontsText(const std::vector<MissingFont>& missing, int language);

}  // namespace lmv
