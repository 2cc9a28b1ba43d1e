// The PDF manuals show the windows they explain: every picture the manual's
// text names is in the PDF, as grabbed, and grabbed in the manual's language;
// every page carries its number.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "install_paths.h"
#include "test_files.h"

namespace lmv::test {
namespace {

struct Size {
  int width = 0;
  int height = 0;
  auto operator<=>(const Size&) const = default;
};

// Width and height from a PNG file's header.
Size pngSize(const std::string& path) {
  const std::vector<uint8_t> bytes = fileBytes(path);
  if (bytes.size() < 24) return {};
  const auto be32 = [&](size_t at) {
    return int(bytes[at]) << 24 | int(bytes[at + 1]) << 16 | int(bytes[at + 2]) << 8 | int(bytes[at + 3]);
  };
  return {be32(16), be32(20)};
}

// The names of the pictures a Markdown text shows, in their order.
std::vector<std::string> picturesNamed(const std::string& markdown) {
  std::vector<std::string> names;
  const std::regex picture(R"(!\[[^\]]*\]\(([^)]+)\))");
  for (auto it = std::sregex_iterator(markdown.begin(), markdown.end(), picture); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

// The sizes of the images in a PDF, in page order, as pdfimages lists them.
std::vector<Size> imagesIn(const std::string& pdf) {
  const ShellRun run = runShell("pdfimages -list " + shellQuoted(pdf));
  std::vector<Size> sizes;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int page = 0, number = 0;
    std::string type;
    Size size;
    if (fields >> page >> number >> type >> size.width >> size.height && type == "image") sizes.push_back(size);
  }
  return sizes;
}

// The last line of each page's text, as pdftotext gives it.
std::vector<std::string> pageFeet(const std::string& pdf) {
  const ShellRun run = runShell("pdftotext " + shellQuoted(pdf) + " -");
  std::vector<std::string> feet;
  std::istringstream pages(run.out);
  for (std::string page; std::getline(pages, page, '\f');) {
    while (!page.empty() && (page.back() == '\n' || page.back() == ' ')) page.pop_back();
    if (page.empty()) continue;
    feet.push_back(page.substr(page.rfind('\n') == std::string::npos ? 0 : page.rfind('\n') + 1));
  }
  return feet;
}

TEST(Manuals, ShowEveryWindowTheyNameAsGrabbedInTheirLanguage) {
  if (!kHaveDesktopProgram) GTEST_SKIP() << "the desktop program and its manuals are not built";
  const struct {
    const char* manual;
    const char* language;  // the pictures' suffix
    const char* other;
  } manuals[] = {{"Eng", "-en.png", "-ja.png"}, {"Jpn", "-ja.png", "-en.png"}};
  std::set<std::string> windows[2];
  for (size_t m = 0; m < 2; ++m) {
    const auto& c = manuals[m];
    SCOPED_TRACE(c.manual);
    const std::vector<uint8_t> text = fileBytes(std::string(LMV_MANUAL_SOURCE_DIR "/UsersManual_") + c.manual + ".md");
    const std::vector<std::string> names = picturesNamed(std::string(text.begin(), text.end()));
    ASSERT_GE(names.size(), 10u) << "the manual shows the windows it explains";
    std::vector<Size> grabbed;
    for (const std::string& name : names) {
      ASSERT_TRUE(name.ends_with(c.language)) << name << " in a manual of another language";
      const std::string path = LMV_GUI_BINARY_DIR "/ManualPictures/" + name;
      grabbed.push_back(pngSize(path));
      EXPECT_GT(grabbed.back().width, 300) << path;
      // The same window, grabbed in the other language, is another picture.
      const std::string twin = path.substr(0, path.size() - std::string(c.language).size()) + c.other;
      EXPECT_NE(fileBytes(path), fileBytes(twin)) << name << " is not in its own language";
      windows[m].insert(name.substr(0, name.size() - std::string(c.language).size()));
    }
    const std::string pdf = std::string(LMV_GUI_BINARY_DIR "/Manuals/LX5810appli_UsersManual_") + c.manual + ".pdf";
    EXPECT_EQ(imagesIn(pdf), grabbed) << pdf << " has not every picture, or not as it was grabbed";
    const std::vector<std::string> feet = pageFeet(pdf);
    ASSERT_GE(feet.size(), 2u);
    for (size_t page = 0; page < feet.size(); ++page)
      EXPECT_EQ(feet[page], std::to_string(page + 1)) << "the foot of page " << page + 1;
  }
  EXPECT_EQ(windows[0], windows[1]) << "both manuals show the same windows";
}

}  // namespace
}  // namespace lmv::test
