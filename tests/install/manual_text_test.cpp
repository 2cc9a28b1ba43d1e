// The PDF manuals read back as they are written: pdftotext gives every line
// of the Markdown text (less its marks) and no character that is not in it,
// such as the Kangxi radical ⼭ for 山 or ‧ for ・, which the CJK face draws
// with the same glyphs.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli_run.h"
#include "install_paths.h"
#include "test_files.h"

namespace lmv::test {
namespace {

std::string withoutSpaces(const std::string& text) {
  std::string out;
  for (const char c : text)
    if (c != ' ' && c != '\n' && c != '\t' && c != '\f') out += c;
  return out;
}

std::set<char32_t> charactersOf(const std::string& utf8) {
  std::set<char32_t> characters;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? lead : lead & (0x3F >> (n - 1));
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    characters.insert(c);
    i += n;
  }
  return characters;
}

// The manual's text as pdftotext gives it, without the page numbers at the
// feet of the pages.
std::string manualText(const std::string& pdf) {
  const ShellRun run = runShell("pdftotext -enc UTF-8 " + shellQuoted(pdf) + " -");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::string text;
  std::istringstream pages(run.out);
  for (std::string page; std::getline(pages, page, '\f');) {
    while (!page.empty() && (page.back() == '\n' || page.back() == ' ')) page.pop_back();
    const size_t foot = page.rfind('\n');
    text += page.substr(0, foot == std::string::npos ? 0 : foot) + "\n";
  }
  return text;
}

TEST(Manuals, ReadBackAsWritten) {
  if (!kHaveDesktopProgram) GTEST_SKIP() << "the desktop program and its manuals are not built";
  for (const char* manual : {"Eng", "Jpn"}) {
    SCOPED_TRACE(manual);
    const std::vector<uint8_t> bytes = fileBytes(std::string(LMV_MANUAL_SOURCE_DIR "/UsersManual_") + manual + ".md");
    const std::string markdown(bytes.begin(), bytes.end());
    const std::string text =
        manualText(std::string(LMV_GUI_BINARY_DIR "/Manuals/LX5810appli_UsersManual_") + manual + ".pdf");

    // Every character read back is one the text has.
    const std::set<char32_t> written = charactersOf(markdown);
    for (const char32_t c : charactersOf(text))
      EXPECT_TRUE(written.count(c) || c == '\n') << "U+" << std::hex << uint32_t(c) << " is not in the manual's text";

    // Every line of a paragraph, heading or list reads back whole, in the
    // text's order of letters (a table's cells are read across its rows).
    const std::string flat = withoutSpaces(text);
    const std::regex marks(R"(^\s*(#+|[-*]|\d+\.)\s+|\*\*|`)");
    std::istringstream lines(markdown);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("![") != std::string::npos || line.rfind("|", 0) == 0) continue;
      const std::string letters = withoutSpaces(std::regex_replace(line, marks, ""));
      EXPECT_NE(flat.find(letters), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace lmv::test
