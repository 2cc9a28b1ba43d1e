/*
 * Tests that a TextTable takes each entry from a Japanese and an English list by the language of a
 * LanguageSetting, or of a language passed to text(), and reads empty outside its entries or known
 * languages. A table made without a setting follows the program's language, so one
 * FillLanguageTable call switches it together with the menu table and the field names.
 */
#include "ui/text_table.h"

#include <gtest/gtest.h>

#include <string_view>

#include "ui/field_names.h"
#include "ui/language_table.h"

namespace lmv {
namespace {

// Equal lengths give the table entries 0 and 1 only, which is why -1 and 2 read empty below.
constexpr std::string_view kJa[] = {"一", "二"};
constexpr std::string_view kEn[] = {"one", "two"};

TEST(TextTable, ReadsTheLanguageOfItsSettingAndNothingOutsideItsEntries) {
  LanguageSetting setting;
  const TextTable table(kJa, kEn, setting);
  EXPECT_EQ(table.size(), 2);
  EXPECT_EQ(table.text(0), "") << "no language before the first set";
  setting.set(kLanguageEnglish);
  EXPECT_EQ(table.text(1), "two");
  setting.set(kLanguageJapanese);
  EXPECT_EQ(table.text(1), "二");
  setting.set(7);
  EXPECT_EQ(setting.get(), kLanguageJapanese) << "an unknown code becomes Japanese";
  for (int entry : {-1, 2}) EXPECT_EQ(table.text(entry), "") << entry;
  EXPECT_EQ(table.text(0, kLanguageEnglish), "one") << "an explicit language overrides the setting";
  // An explicit code that is neither language reads empty here, whereas fieldName falls back to
  // English for any other code.
  EXPECT_EQ(table.text(0, 5), "");
}

TEST(TextTable, TablesOfUnequalLengthsReadOnlyTheCommonEntries) {
  LanguageSetting setting;
  setting.set(kLanguageEnglish);
  // Only the first Japanese entry is passed, so the size is the shorter length, 1, and entry 1
  // reads empty although English has one.
  const TextTable table(std::span<const std::string_view>(kJa, 1), kEn, setting);
  EXPECT_EQ(table.size(), 1);
  EXPECT_EQ(table.text(1), "");
}

// One switch of the program's language changes every table of the program.
TEST(TextTable, TheProgramsTablesSwitchTogether) {
  // With no setting given, this table reads the program-wide setting that FillLanguageTable
  // changes.
  const TextTable own(kJa, kEn);
  const struct {
    int language;
    std::string_view menu, field, own;
  } cases[] = {
      {kLanguageEnglish, "File(&F)", "Temperature", "one"},
      {kLanguageJapanese, "ファイル(&F)", "温度", "一"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    FillLanguageTable(c.language);
    EXPECT_EQ(programLanguage().get(), c.language);
    EXPECT_EQ(languageTable().language(), c.language);
    EXPECT_EQ(languageTable().text(TextMenuFile), c.menu);
    EXPECT_EQ(fieldNames().text(static_cast<int>(FieldName::Temperature)), c.field);
    EXPECT_EQ(own.text(0), c.own);
  }
}

TEST(TextTable, FieldNamesHaveBothLanguagesForEveryField) {
  ASSERT_EQ(fieldNames().size(), kFieldNameCount);
  for (int n = 0; n < kFieldNameCount; ++n) {
    SCOPED_TRACE(n);
    const auto field = static_cast<FieldName>(n);
    EXPECT_FALSE(fieldName(field, kLanguageJapanese).empty());
    EXPECT_FALSE(fieldName(field, kLanguageEnglish).empty());
    EXPECT_NE(fieldName(field, kLanguageJapanese), fieldName(field, kLanguageEnglish));
    EXPECT_EQ(fieldName(field, 9), fieldName(field, kLanguageEnglish)) << "any other code gives English";
  }
}

}  // namespace
}  // namespace lmv
