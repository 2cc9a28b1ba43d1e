// Notes typed with lumetrevisor-cli note while lumetrevisor-cli log writes
// the same logbook from a simulated meter: every note kept, the log going
// on and losing no sample; then listed, edited and removed by id.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <sstream>
#include <thread>

#include "cli_process.h"
#include "eventually.h"
#include "logbook/logbook.h"
#include "logbook/logbook_notes.h"
#include "sim_fixture.h"
#include "test_files.h"

namespace lmv {
namespace {

using namespace std::chrono_literals;

using test::eventually;

// Exit code, standard output and standard error of one finished command.
struct Ran {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Reads standard output to its end before waiting, so the child cannot block on a full pipe; an
// empty wait result counts as exit code -1.
Ran runNote(const std::vector<std::string>& args) {
  test::CliProcess cli(args);
  Ran ran;
  while (auto line = cli.readLine()) ran.out += *line + "\n";
  ran.exitCode = cli.wait().value_or(-1);
  ran.err = cli.errorText();
  return ran;
}

// Splits text at newlines; a trailing newline adds no empty last line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(NoteCli, NotesTypedWhileALogRunsAreKeptAndTheLogLosesNoSample) {
  test::TempDir dir;
  const std::string path = dir.file("gallery.lxlg");
  sim::MeterConfig config;
  config.serialNumber = "N0000001";
  config.source = sim::IlluminanceSource::constant(420);
  config.range = 3;
  test::SimulatedMeter meter(config);
  // A separate reader's count of committed samples, zero until the logbook holds its one meter.
  const auto committed = [&]() -> uint64_t {
    auto book = Logbook::open(path);
    return book && book.value()->meterCount() == 1 ? book.value()->series(0).sampleCount() : 0;
  };
  // At least 10240 bytes mixing Japanese, commas, double quotes and tabs, all of which must come
  // back byte for byte.
  const std::string tenKilobytes = [] {
    std::string s;
    while (s.size() < 10240) s += "ランプ 3 を交換, \"lamp 3\"\t";
    return s;
  }();
  // Each case gives one note's options and text, and whether it should be a span and whether it
  // should belong to the meter; the meter is named once by its port name west and once by its
  // serial number.
  const struct {
    std::vector<std::string> options;
    std::string text;
    bool span;
    bool onMeter;
  } cases[] = {
      {{}, "blinds closed", false, false},
      {{"--meter", "west"}, "sensor cap on\nfor a minute", false, true},
      {{"--at", "2026/01/01,11:00:00", "--until", "now"}, "🌞 sun on the sensor", true, false},
      {{"--meter", "N0000001", "--at", "2026-01-01T11:00:00Z"}, tenKilobytes, false, true},
  };
  uint64_t before = 0;
  uint64_t afterNotes = 0;
  std::string logSaid;
  {
    test::CliProcess log({"log", path, "--port", meter.path() + "=west", "--fast", "2"});
    ASSERT_TRUE(log.readLine().value_or("(no line)").starts_with("Logging into the new logbook")) << log.errorText();
    // Notes are added only after ten samples are committed, so they go into a log that is already
    // running.
    ASSERT_TRUE(eventually([&] { return (before = committed()) >= 10; }));
    for (const auto& c : cases) {
      std::vector<std::string> args = {"note", path, c.text};
      args.insert(args.end(), c.options.begin(), c.options.end());
      // Each note is written by its own process while the log process writes the same logbook.
      const Ran r = runNote(args);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(r.out.starts_with("Note ")) << r.out;
    }
    // The log goes on after the notes: ten more samples committed.
    afterNotes = committed();
    ASSERT_TRUE(eventually([&] { return committed() >= afterNotes + 10; }));
    log.signal(SIGINT);
    ASSERT_EQ(log.wait(), 0) << log.errorText();
    logSaid = log.errorText();
  }
  // The log reported no failed write, so the notes never cost it a commit.
  EXPECT_EQ(logSaid.find("could not be written"), std::string::npos) << logSaid;
  auto book = Logbook::open(path);
  ASSERT_TRUE(book) << book.error().message();
  const Logbook& b = *book.value();
  // Every sample of the log is there, one per interval, without a gap.
  std::vector<LogSample> samples;
  b.series(0).forEachSample(INT64_MIN, INT64_MAX, [&](const LogSample& s, int64_t) { samples.push_back(s); });
  EXPECT_GE(samples.size(), afterNotes + 10);
  EXPECT_GE(afterNotes, before);
  for (size_t k = 1; k < samples.size(); ++k) ASSERT_GE(samples[k].utcMilliseconds, samples[k - 1].utcMilliseconds);
  std::map<std::string, int> kinds;
  for (const LogEvent& e : b.events()) ++kinds[e.kind];
  // No gap event, so the note writers never made the log miss a reading.
  EXPECT_EQ(kinds["gap"], 0);
  EXPECT_EQ(kinds["start"], 1);
  EXPECT_EQ(kinds["stop"], 1);
  ASSERT_EQ(kinds["note"], 4);
  for (const auto& c : cases) {
    const auto it = std::find_if(b.events().begin(), b.events().end(),
                                 [&](const LogEvent& e) { return isNote(e) && e.text == c.text; });
    ASSERT_NE(it, b.events().end()) << c.text.substr(0, 20);
    EXPECT_EQ(it->untilMilliseconds.has_value(), c.span);
    // Notes given a meter carry that meter's id; the others do not match it.
    EXPECT_EQ(it->meterId == b.series(0).meter().id, c.onMeter);
    if (c.span) {
      // "now" as the end resolves to a time after the given start.
      EXPECT_GT(*it->untilMilliseconds, it->atMilliseconds);
    }
  }
  // Listed one note a line, the text escaped; edited and removed by id.
  Ran list = runNote({"note", path, "--list"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  auto lines = linesOf(list.out);
  // The header line plus the four notes.
  ASSERT_EQ(lines.size(), 5u) << list.out;
  EXPECT_EQ(lines[0], "id\tat\tuntil\tmeter\ttext");
  // In the listing the note's newline is escaped as backslash n, so each note stays on one line;
  // the id is the first tab-separated field.
  const auto sensorCap = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.ends_with("\twest\tsensor cap on\\nfor a minute"); });
  ASSERT_NE(sensorCap, lines.end()) << list.out;
  const std::string id = sensorCap->substr(0, sensorCap->find('\t'));
  // Editing keeps the note's meter, as the later listing shows west before the new text.
  EXPECT_EQ(runNote({"note", path, "--edit", id, "cap off again"}).exitCode, 0);
  const auto blindsLine =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with("\tblinds closed"); });
  ASSERT_NE(blindsLine, lines.end()) << list.out;
  const std::string blinds = blindsLine->substr(0, blindsLine->find('\t'));
  EXPECT_EQ(runNote({"note", path, "--remove", blinds}).exitCode, 0);
  // Removing the same id a second time is a runtime refusal, exit 1, and the error names the id.
  const Ran again = runNote({"note", path, "--remove", blinds});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("has no note " + blinds), std::string::npos) << again.err;
  list = runNote({"note", path, "--list"});
  lines = linesOf(list.out);
  // The header plus three notes left after one removal.
  ASSERT_EQ(lines.size(), 4u) << list.out;
  EXPECT_NE(list.out.find("\twest\tcap off again\n"), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find("blinds closed"), std::string::npos);
}

}  // namespace
}  // namespace lmv
