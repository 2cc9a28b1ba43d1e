// The preferences file: values come back as they were set, whatever they
// hold, across a restart; a damaged file costs only its damaged lines.
#include <gtest/gtest.h>

#include <fstream>

#include "base/preferences.h"
#include "test_files.h"

namespace lmv {
namespace {

TEST(Preferences, ValuesSurviveARestartWhateverTheyHold) {
  test::TempDir dir;
  const std::string path = preferencesFilePath(dir.path());
  const std::pair<const char*, const char*> values[] = {
      {"recordFolder", "/home/ユーザー/測定 2026"},
      {"odd", "a=b\\c\nd\re"},
      {"empty", ""},
  };
  {
    Preferences p(path);
    for (const auto& [key, value] : values) EXPECT_TRUE(p.setValue(key, value));
  }
  Preferences again(path);
  for (const auto& [key, value] : values) EXPECT_EQ(again.value(key, "none"), value) << key;
  EXPECT_EQ(again.value("missing", "none"), "none");
}

TEST(Preferences, DamagedLinesAreSkipped) {
  const auto values = Preferences::parse("a=1\nno separator\n=nokey\nb=bad\\q escape\nc=3");
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values.at("a"), "1");
  EXPECT_EQ(values.at("c"), "3");
}

TEST(Preferences, AFileThatCannotBeWrittenKeepsTheValueForTheRun) {
  test::TempDir dir;
  Preferences p(dir.path() + "/missing-folder/lumetrevisor.conf");
  EXPECT_FALSE(p.setValue("recordFolder", "/tmp"));
  EXPECT_EQ(p.value("recordFolder"), "/tmp");
}

}  // namespace
}  // namespace lmv
