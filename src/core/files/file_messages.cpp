/*
 * Formats what the user is told about a file in English or Japanese. A fixed sentence for each
 * FileProblem gets the path in place of its %s, and the system's reason follows after a blank line
 * when there is one. The CSV refusal names the character set and lists each noted character with
 * its field. A reason is cut from a file-layer error text after its last quoted name.
 */
#include "files/file_messages.h"

#include "files/csv_text.h"
#include "ui/language_table.h"

namespace lmv {
namespace {

// The rows of kTexts are indexed by the FileProblem value, so their order must follow the enum's.
struct ProblemTexts {
  std::string_view english;
  std::string_view japanese;
};

// "%s" stands for the path.
constexpr ProblemTexts kTexts[] = {
    {"Can not read the file %s.", "ファイル %s を読み込めません。"},
    {"The file %s is damaged or cut short: it ends before its last record.",
     "ファイル %s は壊れているか、途中で切れています（最後のデータまでありません）。"},
    {"Can not write the file %s.", "ファイル %s に書き込めません。"},
    {"The file %s was written in UTF-8: the system's character set is plain ASCII (the \"C\" locale), which has no "
     "place for its text.",
     "ファイル %s は UTF-8 で書き込みました。システムの文字コードが ASCII だけ（C ロケール）で、その文字を表せないためです。"},
    {"The record file %s holds no samples.", "記録ファイル %s には測定データがありません。"},
    {"The file %s could not be shown: no program to show it was found, or it failed. Open it with a PDF viewer "
     "of your choice.",
     "ファイル %s を表示できませんでした。表示するプログラムが見つからないか、開けませんでした。お使いの PDF "
     "ビューアーで開いてください。"},
};

// Any code that does not normalize to English gets Japanese.
bool english(int language) { return normalizeLanguageCode(language) == kLanguageEnglish; }

std::string withPath(std::string_view pattern, std::string_view path) {
  std::string out;
  // Only the first %s is replaced.
  const size_t at = pattern.find("%s");
  out += pattern.substr(0, at);
  out += path;
  out += pattern.substr(at + 2);
  return out;
}

}  // namespace

std::string fileProblemMessage(FileProblem problem, std::string_view path, std::string_view reason, int language) {
  const ProblemTexts& texts = kTexts[static_cast<int>(problem)];
  std::string out = withPath(english(language) ? texts.english : texts.japanese, path);
  // An empty reason adds nothing, not even the blank line.
  if (!reason.empty()) {
    out += "\n\n";
    out += reason;
  }
  return out;
}

std::string csvCharsetRefusal(std::string_view path, const CsvCharsetNotes& notes, int language) {
  const bool en = english(language);
  // CP932 is named by a fixed label; any other set by its iconv name, inside a phrase for the
  // system's set.
  const bool cp932 = notes.charset == "CP932";
  std::string set = cp932 ? "Shift_JIS (CP932)"
                          : (en ? "the system's character set (" : "システムの文字コード（") + notes.charset + (en ? ")" : "）");
  std::string out = withPath(en ? "Can not write the file %s in " : "ファイル %s を ", path);
  out += set;
  out += en ? ": it has no place for the characters below. Choose UTF-8 or change the text."
            : " で書き込めません。次の文字を表せません。UTF-8 を選ぶか、文字を変えてください。";
  // Together with the newline that starts each entry, this leaves a blank line before the list.
  out += "\n";
  for (const UnheldCharacter& u : notes.unheld) {
    out += "\n";
    if (en) {
      out += "'" + u.character + "'";
      if (!u.field.empty()) out += " in " + u.field;
    } else {
      if (!u.field.empty()) out += "「" + u.field + "」の";
      out += "「" + u.character + "」";
    }
  }
  // For 13 noted pairs with 10 named, this adds "and 3 more".
  if (notes.unheldCount > notes.unheld.size()) {
    const std::string more = std::to_string(notes.unheldCount - notes.unheld.size());
    out += en ? "\nand " + more + " more" : "\nほか " + more + " 個";
  }
  return out;
}

std::string_view fileErrorReason(std::string_view error) {
  // The last "': " is taken, so a path holding that text does not cut the reason short; without it
  // the whole text is the reason.
  const size_t at = error.rfind("': ");
  return at == std::string_view::npos ? error : error.substr(at + 3);
}

}  // namespace lmv
