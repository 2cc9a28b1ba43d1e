#pragma once
// What the user is told when a file cannot be read or written, in the
// program's two languages, naming the file and the system's reason.
#include <string>
#include <string_view>

namespace lmv {

struct CsvCharsetNotes;

enum class FileProblem {
  CannotRead,     // missing, no permission, not a file, read error
  EndsEarly,      // the contents stop before the last field: damaged or cut short
  CannotWrite,    // cannot be created, written or put in place
  WrittenInUtf8,  // not a refusal: a CSV file went out in UTF-8, the locale's set being plain ASCII
  NoSamples,      // a record file without a sample, where one is needed
  NoViewer,       // the desktop found no program that showed the file (a manual)
};

// language: kLanguageJapanese or kLanguageEnglish (anything else: Japanese).
// reason: the system's explanation, may be empty.
std::string fileProblemMessage(FileProblem problem, std::string_view path, std::string_view reason, int language);

// The refusal of a CSV file whose character set has no place for some of its
// text: names the set, and each character noted with the field it is in,
// so that everything can be mended at once.
std::string csvCharsetRefusal(std::string_view path, const CsvCharsetNotes& notes, int language);

// The reason part of an error text of the file layer ("cannot read 'x': No
// such file or directory" gives "No such file or directory").
std::string_view fileErrorReason(std::string_view error);

}  // namespace lmv
