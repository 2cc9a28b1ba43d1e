/*
 * Builds the message that a PDF cannot be made because fonts are missing: each font fills the face
 * pattern, the faces are joined with the language's separator, and the joined list fills the
 * one-font or many-font sentence. Texts are read in the language passed in, not the program
 * setting.
 */
#include "ui/font_texts.h"

#include "ui/text_table.h"

namespace lmv {
namespace {

enum FontText : int { FontTextMissingOne, FontTextMissingMany, FontTextFace, FontTextSeparator };

constexpr std::string_view kJapanese[] = {
    "PDF を作成できません。文字に使うフォント%1がこのコンピューターにインストールされていません。"
    "インストールしてから、もう一度お試しください。",
    "PDF を作成できません。文字に使うフォント%1がこのコンピューターにインストールされていません。"
    "インストールしてから、もう一度お試しください。",
    "「%1」（Debian パッケージ %2）",
    "、",
};

constexpr std::string_view kEnglish[] = {
    "The PDF cannot be made: its text is set in the font %1, which is not installed on this computer. "
    "Install it and try again.",
    "The PDF cannot be made: its text is set in the fonts %1, which are not installed on this computer. "
    "Install them and try again.",
    "\"%1\" (Debian package %2)",
    " and ",
};

const TextTable& fontTexts() {
  static const TextTable table(kJapanese, kEnglish);
  return table;
}

}  // namespace

std::string missingFontsText(const std::vector<MissingFont>& missing, int language) {
  if (missing.empty()) return {};
  const TextTable& t = fontTexts();
  std::string faces;
  for (const MissingFont& font : missing) {
    if (!faces.empty()) faces += t.text(FontTextSeparator, language);
    std::string face = withValue(t.text(FontTextFace, language), font.family);
    const size_t at = face.find("%2");
    // Only the first "%2" takes the package, after withValue has already put the family in place
    // of every "%1".
    if (at != std::string::npos) face.replace(at, 2, font.package);
    faces += face;
  }
  // Example: fonts A and B in English give "A" (Debian package a) and "B" (Debian package b), set
  // into the many-fonts sentence.
  return withValue(t.text(missing.size() == 1 ? FontTextMissingOne : FontTextMissingMany, language), faces);
}

}  // namespace lmv
