/*
 * Checks a path the user chose to write against the files the program holds, and words the refusal
 * naming the first match and what it is.
 */
#include "files/held_files.h"

#include <algorithm>

#include "base/file_io.h"
#include "ui/text_table.h"

namespace lmv {
namespace {

// The rows of kWhat follow HeldFileKind's order, since heldFileRefusal indexes them by the kind's
// value.
struct KindTexts {
  std::string_view english;
  std::string_view japanese;
};

// By HeldFileKind.
constexpr KindTexts kWhat[] = {
    {"the program's settings file", "このプログラムの設定ファイル"},
    {"the file of the program's preferences", "このプログラムの環境設定ファイル"},
    {"the recording journal, which keeps the records not yet saved", "まだ保存していない記録を守る記録ジャーナル"},
    {"the record file open in the main window", "メイン画面で開いている記録ファイル"},
    {"the workbook open in the lighting survey window", "照度分布測定の画面で開いているワークブック"},
    {"the record file open in the analysis window", "レコードデータ解析の画面で開いている記録ファイル"},
    {"the record file of the emergency lighting test", "非常用照明試験の記録ファイル"},
    {"a logbook open in a logbook window", "照度ログの画面で開いているログブック"},
};

}  // namespace

std::optional<std::string> heldFileRefusal(const std::string& path, const std::vector<HeldFile>& held, int language,
                                           std::initializer_list<HeldFileKind> allowed) {
  for (const HeldFile& h : held) {
    // An empty path means none of that kind is held, and allowed kinds are skipped before the file
    // comparison.
    if (h.path.empty() || std::find(allowed.begin(), allowed.end(), h.kind) != allowed.end()) continue;
    // sameFile decides, not string equality of the two paths.
    if (!sameFile(path, h.path)) continue;
    // The first held file that matches decides the text; later ones are not named.
    const KindTexts& what = kWhat[static_cast<int>(h.kind)];
    // Any language other than English gets the Japanese text.
    if (normalizeLanguageCode(language) == kLanguageEnglish)
      return "Can not write the file " + path + ": it is " + std::string(what.english) +
             ". Choose another file; nothing was written.";
    return "ファイル " + path + " には書き込めません。" + std::string(what.japanese) +
           "です。別のファイルを選んでください（何も書き込んでいません）。";
  }
  return std::nullopt;
}

}  // namespace lmv
