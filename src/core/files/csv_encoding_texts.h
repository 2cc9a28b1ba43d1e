#pragma once
// The words of the CSV character-set choice on the Save Settings page, in
// Japanese and English.
#include <string>

#include "files/csv_text.h"

namespace lmv {

// language: kLanguageJapanese or kLanguageEnglish.
std::string csvEncodingCaption(int language);
std::string csvEncodingName(CsvEncoding encoding, int language);

}  // namespace lmv
