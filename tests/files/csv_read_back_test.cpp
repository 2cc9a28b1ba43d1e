// Every kind of CSV file the program writes, read back by another program
// (Python's csv module): a field that holds the list separator, a double
// quote or a line break comes back as one cell with exactly its text, in
// each character set and with either separator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "cli_run.h"
#include "files/csv_export.h"
#include "files/survey_points_csv.h"
#include "known_records.h"
#include "sim_fixture.h"
#include "survey_sample.h"
#include "ui/language_table.h"

namespace lmv::test {
namespace {

using Row = std::vector<std::string>;

// The rows of a CSV file as Python's csv module reads them (each cell sent
// back in hex, so that any text survives the trip).
std::vector<Row> pythonRows(const std::string& path, const std::string& encoding, char separator) {
  // newline='' lets the csv module handle line breaks inside quoted fields itself, and strict=True
  // turns a malformed quote into an error. An empty cell is printed as "-", since an empty hex
  // string would vanish between the spaces.
  const std::string script =
      "import csv,sys\n"
      "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
      "    for row in csv.reader(f, delimiter=sys.argv[3], strict=True):\n"
      "        print(' '.join(c.encode('utf-8').hex() or '-' for c in row))\n";
  // Each argument is shell-quoted, so the script and any path with spaces or quotes reach Python
  // intact.
  const std::string command = "python3 -c " + shellQuoted(script) + " " + shellQuoted(path) + " " +
                              shellQuoted(encoding) + " " + shellQuoted(std::string(1, separator));
  FILE* pipe = ::popen(command.c_str(), "r");
  std::vector<Row> rows;
  // When the pipe cannot be opened no rows come back, which the test's check for a non-empty
  // result catches.
  if (!pipe) return rows;
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // pclose gives a non-zero status when Python exits with an error, such as a strict-mode parse
  // error or a text the named codec cannot decode.
  EXPECT_EQ(::pclose(pipe), 0) << "python3 could not read " << path;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    Row row;
    std::istringstream cells(line);
    for (std::string hex; cells >> hex;) {
      std::string cell;
      if (hex != "-")
        for (size_t i = 0; i + 1 < hex.size(); i += 2) cell += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      row.push_back(cell);
    }
    rows.push_back(row);
  }
  return rows;
}

// Brackets around each cell make empty cells and leading or trailing spaces visible in a failure
// message.
std::string shown(const Row& row) {
  std::string text;
  for (const std::string& c : row) text += "[" + c + "]";
  return text;
}

// Texts that a naive writer would split or break.
constexpr char kCompany[] = "Smith, Jones; and Partners";
// The title holds double quotes, the memo a line break with a comma and quotes, and the operator
// Japanese text that CP932 can hold.
constexpr char kTitle[] = "He said \"lux\"";
constexpr char kMemo[] = "first line\nsecond, \"quoted\" line";
constexpr char kOperator[] = "山田 太郎";

// The known record file with the four texts above in its header and the given decimal symbol and
// list separator codes stored in the file.
std::string hostileRecordFile(const TempDir& dir, int32_t decimalSymbol, int32_t listSeparator) {
  RecordFileContents contents = knownRecordFile();
  contents.header.companyText = kCompany;
  contents.header.titleText = kTitle;
  contents.header.memoText = kMemo;
  contents.header.operatorText = kOperator;
  contents.decimalSymbol = decimalSymbol;
  contents.listSeparator = listSeparator;
  const std::string path = dir.file("hostile.lxrd");
  writeFileBytes(path, encodeRecordFile(contents));
  return path;
}

struct ReadBackCase {
  const char* name;
  // Writes the file into dir; returns its path, or "" when it failed.
  std::function<std::string(const TempDir& dir)> write;
  const char* pythonEncoding;
  char separator;
  // An expected row matches a file row that begins with the same cells; any further cells are
  // ignored.
  std::vector<Row> expectedRows;  // each begins one of the file's rows
};

// gtest prints the case by its name instead of dumping the struct's bytes, std::function included.
void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.name; }

// Runs the export in English on the hostile record file, with any extra options appended after the
// fixed ones.
std::string exportCli(const TempDir& dir, const std::vector<std::string>& options, int32_t decimal, int32_t separator) {
  const std::string record = hostileRecordFile(dir, decimal, separator);
  std::vector<std::string> args = {"export", record, "--csv", dir.file("out.csv"), "--lang", "en",
                                   "--settings", dir.file("none.ini")};
  args.insert(args.end(), options.begin(), options.end());
  const CliRun run = runCli(args, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // An empty path tells the test the export failed; the exit code and error text are already
  // reported above.
  return run.exitCode == 0 ? dir.file("out.csv") : "";
}

// The first point of the sample survey as its CSV row begins, in decimal
// commas: number, row, column, x, y, state, reading, unit, lux.
std::string commaNumber(double v, int decimals) {
  // Fixed decimals by printf, then each dot swapped for a comma; 1.5 with 3 decimals gives
  // "1,500".
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string text = buf;
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}
// The cells come from the sample outcome itself rather than literals, so they follow whatever the
// sample survey holds.
Row firstPointCells() {
  const SurveyOutcome outcome = sampleOutcome({});
  const StoredPoint& p = outcome.points.front();
  return {std::to_string(p.place.number), std::to_string(p.place.row), std::to_string(p.place.column),
          commaNumber(p.place.x, 3), commaNumber(p.place.y, 3), "measured", p.latestLampsOn->shownText, "lx",
          commaNumber(p.latestLampsOn->lux, 2)};
}

const Row kCompanyRow = {"Company:", kCompany};
const Row kTitleRow = {"Title:", kTitle};
const Row kMemoRow = {"Memo:", kMemo};
const Row kOperatorRow = {"Operator:", kOperator};

class CsvReadBack : public ::testing::TestWithParam<ReadBackCase> {};

// Each expected row must begin some row of the file, in any order; a failure lists every row that
// was read.
TEST_P(CsvReadBack, EveryFieldIsOneCellWithItsText) {
  const ReadBackCase& c = GetParam();
  TempDir dir;
  const std::string path = c.write(dir);
  ASSERT_FALSE(path.empty());
  const std::vector<Row> rows = pythonRows(path, c.pythonEncoding, c.separator);
  ASSERT_FALSE(rows.empty());
  for (const Row& expected : c.expectedRows) {
    bool found = false;
    for (const Row& row : rows)
      found = found || (row.size() >= expected.size() && std::equal(expected.begin(), expected.end(), row.begin()));
    std::string all;
    for (const Row& row : rows) all += shown(row) + "\n";
    EXPECT_TRUE(found) << "no row " << shown(expected) << " in\n" << all;
  }
}

// Symbols 0 and 0 give a dot between commas; 1 and 1 a decimal comma between semicolons, as "10,0"
// under ';' shows. Python's "utf-8-sig" codec drops the byte order mark that utf-8-bom writes. The
// CP932 case leaves out the data row and checks only the header texts.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, CsvReadBack,
    ::testing::Values(
        ReadBackCase{"RecordExportCommas",
                     [](const TempDir& d) { return exportCli(d, {}, 0, 0); },
                     "utf-8",
                     ',',
                     {kCompanyRow, kTitleRow, kMemoRow, kOperatorRow,
                      {"1", "2026/1/2", "10:00:00", "2000", "100", "lx", ""}}},
        ReadBackCase{"RecordExportSemicolonsAndDecimalComma",
                     [](const TempDir& d) { return exportCli(d, {"--encoding", "utf-8-bom"}, 1, 1); },
                     "utf-8-sig",
                     ';',
                     {kCompanyRow, kTitleRow, kMemoRow, kOperatorRow,
                      {"6", "2026/1/2", "10:00:14", "200", "10,0", "FC", ""}}},
        ReadBackCase{"RecordExportInCp932",
                     [](const TempDir& d) { return exportCli(d, {"--encoding", "cp932"}, 0, 0); },
                     "cp932",
                     ',',
                     {kCompanyRow, kTitleRow, kMemoRow, kOperatorRow}},
        ReadBackCase{"RecordExportDecimalCommaBetweenCommas",
                     [](const TempDir& d) { return exportCli(d, {"--decimal", "comma", "--separator", "comma"}, 0, 0); },
                     "utf-8",
                     ',',
                     {kCompanyRow, kMemoRow, {"6", "2026/1/2", "10:00:14", "200", "10,0", "FC", ""}}},
        ReadBackCase{"AnalysisSelection",
                     [](const TempDir& d) {
                       // The selection of the analysis window: records 2 to 3.
                       AppSettings settings;
                       // A decimal comma between commas, so the value fields that hold a comma
                       // must come out quoted.
                       settings.companyText = kCompany;
                       settings.memoText = kMemo;
                       settings.decimalSymbol = 1;
                       settings.listSeparator = 0;
                       LanguageTable texts;
                       texts.fill(kLanguageEnglish);
                       CsvExportHeader header;
                       header.settings = &settings;
                       // The span {1, 3} holds the records at indices 1 and 2, two in all; the
                       // first is written as position 2, as the expected row shows.
                       header.recordCount = 2;
                       header.encoding = CsvEncoding::Utf8Bom;
                       const std::string text =
                           csvExportText(header, knownRecordFile().records, texts, CsvRecordSpan{1, 3});
                       const std::string path = d.file("selection.csv");
                       writeFileBytes(path, {text.begin(), text.end()});
                       return path;
                     },
                     "utf-8-sig",
                     ',',
                     {kCompanyRow, kMemoRow, {"2", "2026/1/2", "10:00:01", "2000", "300", "lx", ""}}},
        ReadBackCase{"SurveyPoints",
                     [](const TempDir& d) {
                       AppSettings settings;
                       // Decimal comma and comma separator together force the x, y and lux numbers
                       // into quotes.
                       settings.decimalSymbol = 1;  // comma in the numbers, comma between them
                       settings.listSeparator = 0;
                       // Written in CP932 and read back with Python's cp932 codec.
                       const std::string text = surveyPointsCsv(sampleOutcome({}).points, settings, CsvEncoding::Cp932);
                       const std::string path = d.file("points.csv");
                       writeFileBytes(path, {text.begin(), text.end()});
                       return path;
                     },
                     "cp932",
                     ',',
                     {{"No", "Row", "Column", "X (m)", "Y (m)", "State", "Reading", "Unit", "lx", "Time"},
                      firstPointCells()}},
        ReadBackCase{"SurveyPointsWithTheLampsOffPass",
                     [](const TempDir& d) {
                       AppSettings settings;
                       settings.decimalSymbol = 1;
                       settings.listSeparator = 0;
                       SampleSurvey sample;
                       sample.lampsOffPoints = 1;
                       // No encoding is passed here, and the file is read back as plain UTF-8.
                       const std::string text = surveyPointsCsv(sampleOutcome(sample).points, settings);
                       const std::string path = d.file("points.csv");
                       writeFileBytes(path, {text.begin(), text.end()});
                       return path;
                     },
                     "utf-8",
                     ',',
                     // Point 1 reads 450 lx with the lamps on and 45 lx with them off.
                     {{"No", "Row", "Column", "X (m)", "Y (m)", "State", "Reading", "Unit", "lx", "Time",
                       "Lamps-off reading", "Lamps-off unit", "Lamps-off lx", "Lamps-off time", "Artificial lx"},
                      [] {
                        Row row = firstPointCells();
                        // After the lamps-on time come the lamps-off reading 45, its unit, its lux
                        // 45,00, its time, and the artificial light 450 - 45 = 405,00.
                        for (const char* cell : {"2026/12/09 08:00:10", "45", "lx", "45,00", "2026/12/09 08:00:10",
                                                 "405,00"})
                          row.push_back(cell);
                        return row;
                      }(),
                      // A point without a lamps-off reading leaves those cells empty.
                      [] {
                        // The point at index 1 has no lamps-off reading, so its five lamps-off and
                        // artificial cells are empty.
                        const StoredPoint p = sampleOutcome({}).points.at(1);
                        return Row{std::to_string(p.place.number), std::to_string(p.place.row),
                                   std::to_string(p.place.column), commaNumber(p.place.x, 3),
                                   commaNumber(p.place.y, 3), "measured", p.latestLampsOn->shownText, "lx",
                                   commaNumber(p.latestLampsOn->lux, 2), "2026/12/09 08:00:20", "", "", "", "", ""};
                      }()}},
        ReadBackCase{"MemoryDownload",
                     [](const TempDir& d) {
                       SimulatedMeter meter;
                       // After the memory is cleared only slot 3 holds a record, so the file's one
                       // data row is No 3, and 123 reads back as "12,3" under the decimal comma.
                       meter.simulator().withMeter([](sim::MeterModel& m) {
                         m.clearMemory();
                         m.setSlot(3, sim::MemoryRecord{0, 1, 123, 0});  // 12.3 lx
                       });
                       AppSettings settings;
                       settings.decimalSymbol = 1;
                       settings.listSeparator = 0;
                       // The CLI reads its symbols from the settings file, so the comma settings
                       // are written to comma.ini for it.
                       writeFileBytes(d.file("comma.ini"), encodeSettings(settings));
                       const CliRun run = runCli({"memory", "--port", meter.path(), "--csv", "m.csv", "--lang", "ja",
                                                  "--settings", d.file("comma.ini")},
                                                 d.path());
                       EXPECT_EQ(run.exitCode, 0) << run.err;
                       return run.exitCode == 0 ? d.file("m.csv") : "";
                     },
                     "utf-8",
                     ',',
                     {{"No", "レンジ", "測定値", "単位", "オーバー"}, {"3", "200", "12,3", "lx", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Points whose numbers hold the separator are quoted; the others keep the
// bytes they always had.
TEST(CsvReadBackBytes, OnlyTheFieldsThatNeedItAreQuoted) {
  // With semicolons between the fields no number holds the separator, so the file has no quote at
  // all. With commas, the x and y cells carry decimal commas and are quoted, while the number,
  // row, column and state around them stay bare.
  AppSettings settings;
  settings.decimalSymbol = 1;
  settings.listSeparator = 1;
  const std::string semicolons = surveyPointsCsv(sampleOutcome({}).points, settings, CsvEncoding::Utf8Bom);
  EXPECT_EQ(semicolons.find('"'), std::string::npos) << semicolons;
  settings.listSeparator = 0;
  const std::string commas = surveyPointsCsv(sampleOutcome({}).points, settings, CsvEncoding::Utf8Bom);
  const Row first = firstPointCells();
  EXPECT_NE(commas.find("\r\n" + first[0] + "," + first[1] + "," + first[2] + ",\"" + first[3] + "\",\"" + first[4] +
                        "\",measured,"),
            std::string::npos)
      << commas;
}

}  // namespace
}  // namespace lmv::test
