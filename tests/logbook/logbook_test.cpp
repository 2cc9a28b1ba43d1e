// Writing and reading real logbook files: what was committed comes back
// exactly, a span's statistics from the summaries equal those worked out
// sample by sample, a killed log's open block is read and closed, and files
// that are no logbook, of a newer layout, damaged, read-only or written by
// another log are refused and left unchanged.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <random>

#include "logbook/logbook.h"
#include "logbook/logbook_writer.h"
#include "test_files.h"

namespace lmv {
namespace {

constexpr int64_t kT0 = 1767225600000;  // 2026-01-01T00:00:00Z

const MeterIdentity kOutdoor{0, "A0000001", "1.00"};
const MeterIdentity kIndoor{1, "B0000002", "1.10"};

// A day of a meter: readings about a second apart, a light that wanders,
// the odd over-range and no-value sample, and an hour missing (a gap).
std::vector<LogSample> dayOf(uint32_t seed, size_t n, int64_t start = kT0) {
  // The fixed seed makes each call with the same arguments give the same day, and the two meters
  // different ones, since they are drawn with seeds 1 and 2.
  std::mt19937 rng(seed);
  std::vector<LogSample> out;
  int64_t t = start;
  int32_t v = 800;
  for (size_t i = 0; i < n; ++i) {
    // Each step is 1000 to 1119 ms, so the times always rise, which the exact comparison of what
    // comes back relies on.
    t += 1000 + static_cast<int64_t>(rng() % 120);
    // A single jump of 3600000 ms, one hour, a third of the way in, makes the gap the spans are
    // meant to straddle.
    if (i == n / 3) t += 3600000;
    // Each step moves the value by -20 to +20 and clamps it to 0..19999, so an over-range code is
    // only ever set by the draws below.
    v = std::clamp<int32_t>(v + static_cast<int32_t>(rng() % 41) - 20, 0, 19999);
    LogSample s{t, v, 3, 0};
    // Both draws run for every sample, so the random sequence stays the same whatever they pick;
    // when both hit, the second code wins.
    if (rng() % 500 == 0) s.valueCode = 1000000;
    if (rng() % 700 == 0) s.valueCode = 2000000;
    // This replaces the whole sample, codes included, for the 39 samples from n/2 + 1 to n/2 + 39,
    // with range 2, flag 1 and ten times the value.
    if (i > n / 2 && i < n / 2 + 40) s = {t, v * 10, 2, 1};  // foot-candles for a while
    out.push_back(s);
  }
  return out;
}

// Counts, extremes and first and last times must match exactly; mean, deviation, lux hours and
// hours get a relative tolerance plus a tiny absolute one, so empty spans whose sums are zero
// still pass.
void expectSameSummary(const LogSummary& a, const LogSummary& b, const std::string& where) {
  EXPECT_EQ(a.samples, b.samples) << where;
  EXPECT_EQ(a.valid, b.valid) << where;
  EXPECT_EQ(a.over, b.over) << where;
  EXPECT_EQ(a.noValue, b.noValue) << where;
  EXPECT_EQ(a.minimum, b.minimum) << where;
  EXPECT_EQ(a.maximum, b.maximum) << where;
  EXPECT_EQ(a.firstMilliseconds, b.firstMilliseconds) << where;
  EXPECT_EQ(a.lastMilliseconds, b.lastMilliseconds) << where;
  // Mean and standard deviation are dereferenced, so they are only compared when the span holds a
  // valid reading.
  if (a.valid > 0) {
    EXPECT_NEAR(*a.mean(), *b.mean(), 1e-9 * std::abs(*b.mean()) + 1e-9) << where;
    EXPECT_NEAR(*a.standardDeviation(), *b.standardDeviation(), 1e-7 * *b.standardDeviation() + 1e-9) << where;
  }
  EXPECT_NEAR(a.luxHours, b.luxHours, 1e-9 * b.luxHours + 1e-9) << where;
  EXPECT_NEAR(a.hours, b.hours, 1e-12 + 1e-12 * b.hours) << where;
}

// The outdoor and indoor days are returned through the references, so callers can compare them
// with what the file gives back.
std::string writeTwoMeters(test::TempDir& dir, std::vector<LogSample>& outdoor, std::vector<LogSample>& indoor) {
  const std::string path = dir.file("site.lxlg");
  outdoor = dayOf(1, 5000);
  indoor = dayOf(2, 3000, kT0 + 500);
  auto writer = LogbookWriter::open(path);
  EXPECT_TRUE(writer) << writer.error().message();
  const int64_t a = *writer.value()->meter(kOutdoor, "outdoor");
  // An empty name here comes back as the serial number, as the first test checks.
  const int64_t b = *writer.value()->meter(kIndoor, "");
  // Appends alternate between the two meters, and a commit runs at i = 0, 997, 1994 and so on up
  // to 4985: six commits, most of them in the middle of a block.
  for (size_t i = 0; i < std::max(outdoor.size(), indoor.size()); ++i) {
    if (i < outdoor.size()) writer.value()->append(a, outdoor[i], 1000);
    if (i < indoor.size()) writer.value()->append(b, indoor[i], 1000);
    if (i % 997 == 0) {
      EXPECT_FALSE(writer.value()->commit());
    }
  }
  EXPECT_FALSE(writer.value()->close());
  return path;
}

TEST(Logbook, WhatWasWrittenComesBackAndSpansSumUpAsSampleBySample) {
  test::TempDir dir;
  std::vector<LogSample> outdoor, indoor;
  const std::string path = writeTwoMeters(dir, outdoor, indoor);
  auto book = Logbook::open(path);
  ASSERT_TRUE(book) << book.error().message();
  const Logbook& lb = *book.value();
  ASSERT_EQ(lb.meterCount(), 2u);
  EXPECT_EQ(lb.series(0).meter().name, "outdoor");
  EXPECT_EQ(lb.series(1).meter().name, "B0000002") << "the serial number names a meter without a name";
  EXPECT_EQ(lb.series(1).meter().model, "LX5811");
  EXPECT_EQ(lb.findMeter("A0000001"), 0u);
  EXPECT_EQ(lb.findMeter("B0000002"), 1u);
  EXPECT_FALSE(lb.findMeter("nobody"));

  // Pointers let one loop walk both meters by index, in the order they were added.
  const std::vector<LogSample>* written[] = {&outdoor, &indoor};
  std::mt19937 rng(3);
  for (size_t m = 0; m < 2; ++m) {
    const LogSeries& series = lb.series(m);
    const std::vector<LogSample>& all = *written[m];
    EXPECT_EQ(series.sampleCount(), all.size());
    std::vector<LogSample> back;
    // INT64_MIN to INT64_MAX takes in every sample; the callback's second argument is not used.
    ASSERT_TRUE(series.forEachSample(INT64_MIN, INT64_MAX, [&](const LogSample& s, int64_t) { back.push_back(s); }));
    EXPECT_EQ(back, all);
    // Spans of every kind: whole, inside one block, across many, at the
    // gap, before and after everything.
    std::vector<std::pair<int64_t, int64_t>> spans = {{INT64_MIN, INT64_MAX},
                                                      {all[10].utcMilliseconds, all[20].utcMilliseconds},
                                                      {all[0].utcMilliseconds - 5000, all[0].utcMilliseconds - 1},
                                                      {all.back().utcMilliseconds + 1, all.back().utcMilliseconds + 9}};
    // Sixty random spans from one sample's time to another's, each end moved 0 to 2 ms outward, so
    // an end falls on a sample or just beside one.
    for (int k = 0; k < 60; ++k) {
      const size_t i = rng() % all.size(), j = rng() % all.size();
      spans.push_back({all[std::min(i, j)].utcMilliseconds - static_cast<int64_t>(rng() % 3),
                       all[std::max(i, j)].utcMilliseconds + static_cast<int64_t>(rng() % 3)});
    }
    for (const auto& [from, to] : spans) {
      std::vector<LogSample> inside;
      // The reference keeps samples with from <= time <= to, so the test holds summary(from, to)
      // to both ends inclusive.
      for (const LogSample& s : all)
        if (s.utcMilliseconds >= from && s.utcMilliseconds <= to) inside.push_back(s);
      // The reference summary is given the same 1000 ms interval the samples were appended with.
      expectSameSummary(series.summary(from, to), summariseSamples(inside, 1000),
                        "meter " + std::to_string(m) + " " + std::to_string(from) + ".." + std::to_string(to));
    }
  }
}

TEST(Logbook, AReaderSeesWhatIsCommittedWhileALogGoesOnAndAKilledLogsOpenBlockIsClosed) {
  test::TempDir dir;
  const std::string path = dir.file("live.lxlg");
  const auto samples = dayOf(4, 1500);
  // The log runs in a child process that ends without closing anything, as
  // a killed one does; the pipes say when it has committed and when it may go.
  int committed[2], mayGo[2];
  // committed carries the child's word that it has committed; mayGo carries the parent's word that
  // it may exit.
  ASSERT_EQ(::pipe(committed), 0);
  ASSERT_EQ(::pipe(mayGo), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit in the child skips destructors and exit handlers, so the writer is never closed, and the
  // codes 2, 3 and 4 show in the exit status which step failed.
  if (child == 0) {
    auto writer = LogbookWriter::open(path);
    if (!writer) ::_exit(2);
    const int64_t id = *writer.value()->meter(kOutdoor, "");
    for (size_t i = 0; i < 1200; ++i) writer.value()->append(id, samples[i], 1000);
    // commit() returns something true on failure, as the EXPECT_FALSE calls elsewhere show.
    if (writer.value()->commit()) ::_exit(3);
    for (size_t i = 1200; i < 1500; ++i) writer.value()->append(id, samples[i], 1000);  // never committed
    char c = 1;
    // After its one commit the child blocks on mayGo, so its writer stays open while the parent
    // checks the file.
    if (::write(committed[1], &c, 1) != 1 || ::read(mayGo[0], &c, 1) != 1) ::_exit(4);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(committed[0], &c, 1), 1);
  {
    // This runs while the child still holds its writer, so a second writer must be refused with
    // InUse.
    auto second = LogbookWriter::open(path);
    ASSERT_FALSE(second) << "a second log of the same logbook is refused while the first runs";
    EXPECT_EQ(second.error().problem, LogbookProblem::InUse);
    auto book = Logbook::open(path);
    ASSERT_TRUE(book) << book.error().message();
    // Exactly 1200: the 300 appended after the commit are not visible to a reader.
    EXPECT_EQ(book.value()->series(0).sampleCount(), 1200u) << "the committed samples, the open block among them";
    expectSameSummary(book.value()->series(0).summary(INT64_MIN, INT64_MAX),
                      summariseSamples(std::span(samples).first(1200), 1000), "live");
  }
  // Releasing the child only after the checks ensures the reader saw a live log; the child must
  // then exit with status 0.
  ASSERT_EQ(::write(mayGo[1], &c, 1), 1);
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int fd : {committed[0], committed[1], mayGo[0], mayGo[1]}) ::close(fd);

  // Reopening after the killed log, the same identity gives back the same meter id, and its last
  // sample is the last one committed.
  auto writer = LogbookWriter::open(path);
  ASSERT_TRUE(writer) << writer.error().message();
  const int64_t id = *writer.value()->meter(kOutdoor, "");
  EXPECT_EQ(writer.value()->lastSample(id), samples[1199]);
  for (size_t i = 1200; i < 1500; ++i) writer.value()->append(id, samples[i], 1000);
  ASSERT_FALSE(writer.value()->close());
  auto book = Logbook::open(path);
  ASSERT_TRUE(book);
  const LogSeries& series = book.value()->series(0);
  EXPECT_EQ(series.sampleCount(), 1500u);
  // The killed log's open block was closed as it stood; the next begun anew.
  const auto& blocks = series.blocks();
  // The killed block is found by its last time being samples[1199]; the next block starting at
  // samples[1200] shows it was closed as it stood, not extended.
  const auto killed = std::find_if(blocks.begin(), blocks.end(), [&](const LogBlockEntry& b) {
    return b.lastMilliseconds == samples[1199].utcMilliseconds;
  });
  ASSERT_NE(killed, blocks.end());
  ASSERT_NE(killed + 1, blocks.end());
  EXPECT_EQ((killed + 1)->firstMilliseconds, samples[1200].utcMilliseconds);
  for (const LogBlockEntry& b : blocks) EXPECT_LE(b.samples, kBlockSamples);
  expectSameSummary(series.summary(INT64_MIN, INT64_MAX), summariseSamples(samples, 1000), "continued");
  // After close() no "-wal" file is left beside the logbook.
  EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << "a closed log leaves one file";
}

TEST(Logbook, TheClockSetBackNeverSendsSamplesBackInTime) {
  test::TempDir dir;
  const std::string path = dir.file("clock.lxlg");
  {
    auto writer = LogbookWriter::open(path);
    ASSERT_TRUE(writer);
    const int64_t id = *writer.value()->meter(kOutdoor, "");
    // The clock steps back from kT0 + 2000 to kT0 - 3000; those samples and kT0 - 2000 are stored
    // at kT0 + 2000, so time never falls.
    for (const int64_t t : {kT0, kT0 + 1000, kT0 + 2000, kT0 - 3000, kT0 - 2000, kT0 + 2500, kT0 + 3000})
      writer.value()->append(id, {t, 100, 2, 0}, 1000);
    ASSERT_FALSE(writer.value()->close());
  }
  auto book = Logbook::open(path);
  ASSERT_TRUE(book);
  std::vector<int64_t> times;
  book.value()->series(0).forEachSample(INT64_MIN, INT64_MAX,
                                         [&](const LogSample& s, int64_t) { times.push_back(s.utcMilliseconds); });
  // The event's value is the size of the step back: (kT0 + 2000) - (kT0 - 3000) = 5000 ms; the
  // second late sample adds no event of its own.
  EXPECT_EQ(times, (std::vector<int64_t>{kT0, kT0 + 1000, kT0 + 2000, kT0 + 2000, kT0 + 2000, kT0 + 2500, kT0 + 3000}));
  ASSERT_EQ(book.value()->events().size(), 1u) << "one event for the step back";
  EXPECT_EQ(book.value()->events()[0].kind, "clock");
  EXPECT_EQ(book.value()->events()[0].value, 5000.0);
}

TEST(Logbook, MetersAreKnownByModelAndSerialNumberAndNamesAreUnique) {
  test::TempDir dir;
  auto writer = LogbookWriter::open(dir.file("names.lxlg"));
  ASSERT_TRUE(writer);
  LogbookWriter& w = *writer.value();
  // A meter is found again by its identity: an empty name keeps the old one, a new name renames
  // it, and a name held by another meter is refused with NameTaken.
  const int64_t a = *w.meter(kOutdoor, "roof");
  EXPECT_EQ(*w.meter(kOutdoor, ""), a) << "the same meter again keeps its name";
  EXPECT_EQ(*w.meter(kOutdoor, "roof west"), a) << "renamed";
  const auto clash = w.meter(kIndoor, "roof west");
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error().problem, LogbookProblem::NameTaken);
  const int64_t b = *w.meter(kIndoor, "gallery 3 🖼");
  EXPECT_NE(a, b);
  // meters() lists the meters in the order they were added, with any name, emoji included, kept as
  // given.
  const auto meters = w.meters();
  ASSERT_EQ(meters.size(), 2u);
  EXPECT_EQ(meters[0].name, "roof west");
  EXPECT_EQ(meters[1].name, "gallery 3 🖼");
  EXPECT_EQ(meters[1].firmware, "1.10");
}

// Every refusal leaves the file exactly as it was.
struct RefusalCase {
  // name becomes the test's name; problem is what both the reader and the writer must report after
  // spoil has changed the file.
  const char* name;
  LogbookProblem problem;
  std::function<void(const std::string& path)> spoil;
};

void sqlOn(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class LogbookRefusal : public testing::TestWithParam<RefusalCase> {};

// Each case writes a good two-meter logbook, spoils it, and then requires both open calls to fail
// with the same problem.
TEST_P(LogbookRefusal, IsRefusedByReaderAndWriterAndLeftUnchanged) {
  test::TempDir dir;
  std::vector<LogSample> outdoor, indoor;
  const std::string path = writeTwoMeters(dir, outdoor, indoor);
  GetParam().spoil(path);
  // The bytes are taken after spoiling, so the comparison covers only what the two failed opens
  // might have changed.
  const auto before = test::fileBytes(path);
  auto book = Logbook::open(path);
  ASSERT_FALSE(book) << "read";
  EXPECT_EQ(book.error().problem, GetParam().problem) << book.error().message();
  auto writer = LogbookWriter::open(path);
  ASSERT_FALSE(writer) << "written";
  EXPECT_EQ(writer.error().problem, GetParam().problem) << writer.error().message();
  EXPECT_EQ(test::fileBytes(path), before);
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

// The cases change the version, the application id, the whole contents, the length, a summary, the
// block order, a block's data, or add a trigger.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogbookRefusal,
    testing::Values(
        RefusalCase{"NewerLayout", LogbookProblem::Newer, [](const std::string& p) { sqlOn(p, "PRAGMA user_version=2"); }},
        RefusalCase{"AnotherDatabase", LogbookProblem::Foreign,
                    [](const std::string& p) { sqlOn(p, "PRAGMA application_id=1347243859"); }},
        RefusalCase{"TextFile", LogbookProblem::Foreign,
                    [](const std::string& p) {
                      // 3000 bytes of 'x' lack a database header, so the file counts as Foreign
                      // rather than Damaged.
                      test::writeFileBytes(p, std::vector<uint8_t>(3000, 'x'));
                    }},
        RefusalCase{"EmptyFile", LogbookProblem::Foreign, [](const std::string& p) { test::writeFileBytes(p, {}); }},
        RefusalCase{"CutShort", LogbookProblem::Damaged,
                    [](const std::string& p) { std::filesystem::resize_file(p, 3 * 4096 + 100); }},
        RefusalCase{"ASummaryThatContradictsItsBlock", LogbookProblem::Damaged,
                    [](const std::string& p) { sqlOn(p, "UPDATE block SET valid = valid + 1 WHERE id = 2"); }},
        RefusalCase{"BlocksOutOfOrder", LogbookProblem::Damaged,
                    [](const std::string& p) { sqlOn(p, "UPDATE block SET first_ms = 0 WHERE id = 3"); }},
        RefusalCase{"SamplesThatAreNoBlock", LogbookProblem::Damaged,
                    [](const std::string& p) { sqlOn(p, "UPDATE block SET closed = 0 WHERE id = 3; "
                                                        "UPDATE block_data SET data = x'0102' WHERE block_id = 3"); }},
        RefusalCase{"ATrigger", LogbookProblem::Foreign,
                    [](const std::string& p) {
                      // Here the stored data is left alone and only the schema gets something
                      // extra, and that alone makes the file Foreign.
                      sqlOn(p, "CREATE TRIGGER t AFTER INSERT ON event BEGIN DELETE FROM block; END");
                    }}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// With mode 0444 the writer is refused with ReadOnly, while the reader still opens the file, reads
// every outdoor sample and leaves its bytes unchanged.
TEST(LogbookRefusal, AReadOnlyLogbookIsReadButNotWritten) {
  test::TempDir dir;
  std::vector<LogSample> outdoor, indoor;
  const std::string path = writeTwoMeters(dir, outdoor, indoor);
  ::chmod(path.c_str(), 0444);
  const auto before = test::fileBytes(path);
  auto writer = LogbookWriter::open(path);
  ASSERT_FALSE(writer);
  EXPECT_EQ(writer.error().problem, LogbookProblem::ReadOnly);
  auto book = Logbook::open(path);
  ASSERT_TRUE(book) << book.error().message();
  EXPECT_EQ(book.value()->series(0).sampleCount(), outdoor.size());
  EXPECT_EQ(test::fileBytes(path), before);
}

}  // namespace
}  // namespace lmv
