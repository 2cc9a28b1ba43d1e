// What lumetrevisor-cli makes of a logbook's notes: the CSV's note column
// read back by Python's csv module, the report's table of notes read back
// by pdftotext, and the note command's refusals with the reason.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <map>
#include <sstream>
#include <thread>

#include "cli_run.h"
#include "logbook/logbook.h"
#include "logbook/logbook_notes.h"
#include "logbook/logbook_writer.h"
#include "pdf_text.h"
#include "test_files.h"

namespace lmv {
namespace {

constexpr int64_t kT0 = 1767265200000;  // 2026-01-01T11:00:00Z; TZ=UTC in the runs

// Each test starts from a fresh two-meter logbook written in SetUp: the roof sampled every second
// for six seconds with codes 100 to 150, and the gallery sampled every two seconds, three samples
// of code 500.
class NoteOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    auto writer = LogbookWriter::open(path_);
    ASSERT_TRUE(writer);
    LogbookWriter& w = *writer.value();
    const int64_t roof = *w.meter({0, "R0000001", "1.00"}, "roof");
    const int64_t gallery = *w.meter({1, "G0000002", "1.00"}, "gallery");
    for (int k = 0; k < 6; ++k) w.append(roof, LogSample{kT0 + k * 1000, 100 + k * 10, 3, 0}, 1000);
    for (int k = 0; k < 3; ++k) w.append(gallery, LogSample{kT0 + k * 2000, 500, 2, 0}, 2000);
    ASSERT_FALSE(w.close());
  }
  // Runs the command with the temporary directory as its working directory, so relative output
  // names such as plain.csv land there.
  test::CliRun run(std::vector<std::string> args) { return test::runCli(args, dir_.path()); }
  // Prepends the note command and the logbook path; any non-zero exit fails the test and shows the
  // command's error output.
  void note(std::vector<std::string> args) {
    args.insert(args.begin(), {"note", path_});
    const test::CliRun r = run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  test::TempDir dir_;
  // path_ is initialised from dir_, which is declared first and so already exists.
  std::string path_ = dir_.file("two.lxlg");
};

TEST_F(NoteOutputs, TheCsvHasANoteColumnThatPythonReadsBack) {
  const test::CliRun plain = run({"export", path_, "--csv", "plain.csv"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  // A logbook without notes gets no Note column at all.
  EXPECT_EQ(test::wholeFile(dir_.file("plain.csv")).find("Note"), std::string::npos)
      << "a logbook without notes keeps its columns";
  note({"on the second, \"quoted\"", "--at", "2026/01/01,11:00:01"});
  // 11:00:02.500 falls between the roof's samples at 2 and 3 seconds, so this note gets a row of
  // its own.
  note({"between samples\tand\r\nlines", "--at", "2026-01-01T11:00:02.500Z", "--meter", "roof"});
  note({"span 🌞", "--at", "2026/01/01,11:00:03", "--until", "2026/01/01,11:00:04", "--meter", "gallery"});
  note({"after the log", "--at", "2026/01/01,12:00:00"});
  const test::CliRun r = run({"export", path_, "--csv", "notes.csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Rows: the six seconds, a row of its own for the note between samples
  // and for the one after the log; the span on both its rows.
  const std::string check =
      "cd '" + dir_.path() +
      "' && python3 -c \"import csv\n"
      "rows = list(csv.reader(open('notes.csv', newline='', encoding='utf-8')))\n"
      "assert rows[5] == ['Date', 'Time', 'UTC', 'roof [lx]', 'gallery [lx]', 'Note'], rows[5]\n"
      "body = [(r[1], r[3], r[4], r[5]) for r in rows[6:]]\n"
      "expected = [('11:00:00.000', '100', '50.0', ''),\n"
      "            ('11:00:01.000', '110', '', 'on the second, \\\"quoted\\\"'),\n"
      "            ('11:00:02.000', '120', '50.0', ''),\n"
      "            ('11:00:02.500', '', '', '[roof] between samples\\tand\\r\\nlines'),\n"
      "            ('11:00:03.000', '130', '', '[gallery] span \\U0001F31E'),\n"
      "            ('11:00:04.000', '140', '50.0', '[gallery] span \\U0001F31E'),\n"
      "            ('11:00:05.000', '150', '', ''),\n"
      "            ('12:00:00.000', '', '', 'after the log')]\n"
      "assert body == expected, body\n"
      "\"";
  // The escapes pass through C++ and then the shell's double quotes, so Python compares against
  // real quotes, a tab, CR LF and the emoji; the gallery column is empty on rows without a gallery
  // sample, and its code 500 is printed as 50.0.
  EXPECT_EQ(std::system(check.c_str()), 0) << test::wholeFile(dir_.file("notes.csv"));
  // Only the notes of the meters exported (and of all meters).
  ASSERT_EQ(run({"export", path_, "--csv", "roof.csv", "--meter", "roof"}).exitCode, 0);
  // The gallery's span note is left out of a roof-only export, while the roof's own note stays.
  const std::string roof = test::wholeFile(dir_.file("roof.csv"));
  EXPECT_EQ(roof.find("span"), std::string::npos);
  EXPECT_NE(roof.find("[roof] between samples"), std::string::npos);
  // A character the chosen set cannot hold refuses the file, as for names.
  const test::CliRun cp932 = run({"export", path_, "--csv", "sjis.csv", "--encoding", "cp932"});
  // Exit code 1, the emoji named in the error, and no partial file left behind.
  EXPECT_EQ(cp932.exitCode, 1);
  EXPECT_NE(cp932.err.find("🌞"), std::string::npos) << cp932.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.file("sjis.csv")));
}

TEST_F(NoteOutputs, TheReportListsTheNotesInATableOfTheirOwn) {
  std::string longNote;
  while (longNote.size() < 10240) longNote += "long note ";
  note({"lamp 3 replaced 🌞", "--at", "2026/01/01,11:00:02", "--meter", "roof"});
  note({"ブラインドを閉めた", "--at", "2026/01/01,11:00:01", "--until", "2026/01/01,11:00:04"});
  // "long note " is ten bytes, so the loop stops at exactly 10240 characters; the expected "9440
  // more characters" means the report prints 800 of them and counts the rest.
  note({longNote, "--at", "2026/01/01,11:00:03"});
  for (const char* lang : {"en", "ja"}) {
    const std::string pdf = dir_.file(std::string("report-") + lang + ".pdf");
    const test::CliRun r = run({"report", path_, "--pdf", pdf, "--lang", lang});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = test::pdfText(pdf);
    const bool en = std::string(lang) == "en";
    // The emoji comes out of the extracted text as <U+1F31E>, and the span note shows both its
    // start and its end.
    for (const std::string part : {en ? "Notes" : "メモ", en ? "No." : "番号", "lamp 3 replaced <U+1F31E>", "ブラインドを閉めた",
                                   "2026/01/01 11:00:01 –", "2026/01/01 11:00:04",
                                   en ? "9440 more characters" : "ほか 9440 文字"})
      EXPECT_NE(text.find(part), std::string::npos) << lang << ": " << part << "\n" << text;
    // The SetUp logbook holds no events besides the notes, so with notes in their own table no
    // events heading appears.
    EXPECT_EQ(text.find(en ? "Events" : "記録された出来事"), std::string::npos) << "notes are not repeated among the events";
  }
}

TEST_F(NoteOutputs, RefusalsSayWhyAndLeaveTheLogbookAsItWas) {
  // The original bytes, kept to show that no refusal changes either file.
  const auto bytes = test::fileBytes(path_);
  test::writeFileBytes(dir_.file("readonly.lxlg"), bytes);
  ::chmod(dir_.file("readonly.lxlg").c_str(), 0444);
  // Exit code 2 is for a mistake on the command line and 1 for a logbook that cannot take the
  // request; each case also names a fragment its error must contain.
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* said;
  } cases[] = {
      {{"note", path_, ""}, 2, "The note is empty."},
      {{"note", path_, "x", "--meter", "nobody"}, 2, "no meter named 'nobody' (it has: roof, gallery)"},
      {{"note", path_, "x", "--at", "2026/01/01,11:00:05", "--until", "2026/01/01,11:00:01"}, 2, "before it starts"},
      {{"note", path_, "x", "--at", "yesterday"}, 2, "option '--at' takes"},
      {{"note", path_, "--edit", "1"}, 2, "no text given"},
      {{"note", path_, "--list", "--meter", "roof"}, 2, "are for a new note"},
      {{"note", dir_.file("readonly.lxlg"), "x"}, 1, "is read-only"},
      {{"note", dir_.file("readonly.lxlg"), "x", "--lang", "ja"}, 1, "読み取り専用"},
      {{"note", path_, "--remove", "1"}, 1, "has no note 1"},
  };
  for (const auto& c : cases) {
    const test::CliRun r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << ::testing::PrintToString(c.args) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  // Neither the writable logbook nor the read-only copy changed.
  EXPECT_EQ(test::fileBytes(path_), bytes);
  EXPECT_EQ(test::fileBytes(dir_.file("readonly.lxlg")), bytes);
  // A read-only logbook is still read.
  const test::CliRun list = run({"note", dir_.file("readonly.lxlg"), "--list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  // Only the header line: listing opens the read-only file just for reading, and the logbook has
  // no notes.
  EXPECT_EQ(list.out, "id\tat\tuntil\tmeter\ttext\n");
}

}  // namespace
}  // namespace lmv
