// Writes the seed corpora of the fuzz targets into the folder given (one
// subfolder per target): the settings and record files the tests build, and
// the meter's replies the tests answer with.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/archive.h"
#include "base/settings.h"
#include "files/record_file.h"
#include "files/record_journal_format.h"
#include "logbook/block_codec.h"
#include "logbook/logbook_writer.h"
#include "monitor/value_codes.h"

namespace {

// Set once by main before any generator runs; every seed path is built beneath it.
std::filesystem::path root;

// Creates the target's subfolder if needed and truncates any file already there, so running the
// tool again replaces seeds rather than appending to them.
void put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  const auto dir = root / target;
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the text's bytes as they are, with no terminator; an embedded NUL survives only if the
// string was built with an explicit length.
void put(const std::string& target, const std::string& name, const std::string& text) {
  put(target, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Builds one record whose time is the given day count marked Valid; the unit is 0 unless given.
lmv::_RECORD_DATA sample(int32_t value, int32_t range, double days, int32_t unit = 0) {
  lmv::_RECORD_DATA r;
  r.nValue = value;
  r.nRange = range;
  r.setDtTime({days, lmv::OleDate::Valid});
  r.nUnit = unit;
  return r;
}

void settingsSeeds() {
  // The default-constructed settings go in first, so the corpus holds the plain encoding next to
  // the filled one.
  put("settings", "defaults", lmv::encodeSettings(lmv::AppSettings{}));
  lmv::AppSettings s;
  // Fills the text fields with two scripts and a 300-character memo, so the seed carries non-ASCII
  // and long text.
  s.windowRect = {10, 20, 810, 620};
  s.language = 0;
  s.currentPort = 201;
  s.intervalMode = 1;
  s.fastIntervalIndex = 4;
  s.companyText = "TAVEK";
  s.titleText = "照度測定";
  s.operatorText = "Operator";
  s.memoText = std::string(300, 'm');
  s.memoryFolder = "/home/user/.local/share/Lumetrevisor";
  s.memoryFileName = "memory.csv";
  put("settings", "distinct", lmv::encodeSettings(s));
  // An older version's file: the same layout under another version text.
  std::vector<uint8_t> old = lmv::encodeSettings(s);
  // The header the older file begins with: a version text and a version number.
  lmv::ArchiveWriter head;
  head.writeText("1.00");
  head.writeInt32(10000);
  // The current header is encoded only to learn its byte length. That many leading bytes are cut
  // from the encoded settings and the older header is put in their place, leaving the rest of the
  // layout untouched.
  lmv::ArchiveWriter current;
  current.writeText(lmv::kSettingsFormatVersionText);
  current.writeInt32(lmv::kSettingsFormatVersionNumber);
  old.erase(old.begin(), old.begin() + static_cast<long>(current.bytes().size()));
  old.insert(old.begin(), head.bytes().begin(), head.bytes().end());
  put("settings", "older-version", old);
  // The narrow text form: a counted 8-bit version text.
  put("settings", "narrow-version", std::vector<uint8_t>{0x04, '1', '.', '1', '0', 0xF8, 0x2A, 0, 0});
}

void recordFileSeeds() {
  lmv::RecordFileContents c;
  c.settings.intervalSeconds = 2;
  c.decimalSymbol = 1;
  c.identity = {0, "012345678", "1.00"};
  // The counts match the three records below.
  c.state.recordCount = 3;
  c.state.runCount = 3;
  c.state.baseTime = {41827.25, lmv::OleDate::Valid};
  c.state.runStartTime = {41827.25, lmv::OleDate::Valid};
  c.state.runStopTime = {41828.0, lmv::OleDate::Valid};
  c.state.maxTime = {41827.5, lmv::OleDate::Valid};
  // The minimum time is marked Invalid, so this seed holds an invalid date next to valid ones.
  c.state.minTime = {0.0, lmv::OleDate::Invalid};
  c.state.maxText = "200.0 lx";
  c.state.lastRangeText = "200 lx";
  // An ordinary value, the CodeOver code, and a negative value carrying unit 1.
  c.records = {sample(1234, 2, 41827.25), sample(lmv::CodeOver, 2, 41827.5), sample(-5, 1, 41828.0, 1)};
  c.graph.axisTop = 2400;
  c.graph.maxCount = 1234;
  c.graph.maxScale = 2;
  c.graph.extremeUnitText = "lx";
  c.graph.timeSpan = 20;
  c.graph.graphIntervalSeconds = 2;
  c.graph.runFirstRecord = 1;
  put("record_file", "three-records", lmv::encodeRecordFile(c));

  // Default contents with no records, for the empty-store case.
  lmv::RecordFileContents empty;
  put("record_file", "empty-store", lmv::encodeRecordFile(empty));

  // A copy of the first contents, so only the fields changed here differ: header texts in two
  // scripts, one record for each special code plus a large value, and counts raised to match four
  // records.
  lmv::RecordFileContents codes = c;
  codes.header.companyText = "TAVEK";
  codes.header.memoText = "メモ";
  codes.settings.timeDisplayMode = 1;
  codes.listSeparator = 1;
  codes.records = {sample(lmv::CodeNoValue, 0, 41827.25), sample(lmv::CodeNotConnected, 5, 41827.26, 1),
                   sample(lmv::CodeOverNegative, 4, 41827.27), sample(199999, 5, 41827.28)};
  codes.state.recordCount = 4;
  codes.state.runCount = 2;
  codes.graph.runFirstRecord = 3;
  put("record_file", "value-codes", lmv::encodeRecordFile(codes));
}

void journalSeeds() {
  // A journal as a recording leaves it: the store it began with, a run of
  // three samples that ended, a manual sample, and a run cut off.
  lmv::RecordFileContents base;
  base.records = {sample(1234, 2, 41827.25)};
  base.state.recordCount = 1;
  // The journal starts with the bytes journalStart gives for the base store; frames are then
  // appended in the order a recording would write them.
  std::vector<uint8_t> bytes = lmv::journalStart(base);
  auto add = [&](const std::vector<uint8_t>& frame) { bytes.insert(bytes.end(), frame.begin(), frame.end()); };
  lmv::JournalRunHeader run;
  run.settings.intervalMode = 1;
  run.header.companyText = "TAVEK";
  run.meter = {0, "012345678", "1.00"};
  add(lmv::runStartFrame(run));
  // In these frames the first flag is set only for the manual sample, and the second only for the
  // first sample after each run start.
  add(lmv::sampleFrame({false, true, sample(300, 3, 41827.3), "300", "lx", 0}));
  add(lmv::sampleFrame({false, false, sample(lmv::CodeOver, 3, 41827.3), "OVER", "lx", 0}));
  add(lmv::sampleFrame({false, false, sample(-5, 1, 41827.31), "-0.05", "lx", 0}));
  add(lmv::runEndFrame({41827.31, lmv::OleDate::Valid}, "2014/07/07,07:26:24"));
  add(lmv::sampleFrame({true, false, sample(42, 2, 41827.4), "4.2", "lx", 0}));
  // A second run starts but gets no end frame, so the journal stops mid-run.
  add(lmv::runStartFrame(run));
  add(lmv::sampleFrame({false, true, sample(1999, 5, 41827.5, 1), "19990", "FC", 0}));
  put("journal", "runs-and-manual", bytes);
  // Written from a fresh journalStart call because the bytes vector already holds the frames.
  put("journal", "base-only", lmv::journalStart(base));
  // The same journal with its last five bytes dropped, so the file ends before the journal is
  // complete.
  bytes.resize(bytes.size() - 5);
  put("journal", "torn-tail", bytes);
}

void replySeeds() {
  // Identity replies with differing numbers of comma-separated fields and differing spacing.
  const char* idn[] = {"TAVEK,LX5810,A1234567, VER 1.00", "TAVEK,LX5810,A1234567,VER 0.24",
                       "TAVEK,LX5811,12,FW: 0.23,extra", "TAVEK,LX5810,VER 0.24", "TAVEK", "LX5810", "LX5811"};
  // Files are named by array position from zero; n is reset and reused for the next group.
  int n = 0;
  for (const char* r : idn) put("idn_reply", "reply-" + std::to_string(n++), r);

  // First byte: the block's previous state; then status, measurement, range.
  const char* passes[] = {"000000010000\n1234,1234,2\n2k",   "000000010100\n1234,1234,2\n2k",
                          "000010010000\n5,5,0\n20",         "000000000000\n0,0,0\n20",
                          "000000010000\nCMD ERR\n200",      "000000010000\n1999,99999,4\n20k",
                          "00000001\n1,1,1\n200",            "000000010000\n-1999,-1999,5\n200k",
                          "000000010000\n1234,1234\nXYZ"};
  n = 0;
  // Every pass seed gets the same single leading byte ahead of the reply text.
  for (const char* p : passes) put("measurement_pass", "pass-" + std::to_string(n++), std::string(1, '\x05') + p);

  // Thirteen 0xFF bytes, seeded alone and also as the start of the longer reply.
  std::vector<uint8_t> free(13, 0xFF);
  put("memory_reply", "all-free", free);
  // A copy with its first and last bytes changed, followed by three 16-byte records: 13 + 3 × 16 =
  // 61 bytes in all.
  std::vector<uint8_t> some = free;
  some[0] = 0xF0;
  some[12] = 0xF8;
  const uint8_t records[][16] = {{0, 1, 0xD2, 0x04, 0, 0, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5},
                                 {0, 4, 0x2E, 0xFB, 3, 0, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5},
                                 {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  for (const auto& r : records) some.insert(some.end(), r, r + 16);
  put("memory_reply", "slots-and-records", some);

  // With CRLF, with nothing after the word, with LF, and empty.
  put("language_choice", "japanese", "Japanese\r\n");
  put("language_choice", "japanese-bare", "Japanese");
  put("language_choice", "english", "English\n");
  put("language_choice", "empty", std::vector<uint8_t>{});

  // Each csv_text seed has one byte in front of its text.
  put("csv_text", "ascii", "\x01TAVEK LX5810 memo");
  put("csv_text", "japanese", std::string("\x04") + "照度計 メモ");
  // The explicit length keeps the leading NUL; without it the constructor would stop at that byte
  // and give an empty string.
  put("csv_text", "cp932", std::string("\x00\x8f\xc6\x93\x78", 5));
  put("csv_text", "broken-utf8", "\x03\xe3\x81\xff\xed\xa0\x80 end");
  put("charset", "cp932", std::string("\x8f\xc6\x93\x78\x8c\x76", 6));
  put("charset", "utf8", "照度計 メモ");
  put("charset", "broken", "\x93\xe3\x81\xff\xed\xa0\x80\xf7\x85\xba\xa7");
}

// Reads the whole file; if it cannot be opened the stream iterators compare equal at once and the
// result is empty.
std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Logbooks as the log writes them (made in a scratch folder, each one file
// at rest), and blocks of samples as the writer encodes them.
void logbookSeeds() {
  // The scratch folder is cleared and made again, so nothing left by an earlier run ends up in a
  // logbook.
  const auto scratch = std::filesystem::temp_directory_path() / "lmv-make-seeds-logbook";
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  constexpr int64_t t0 = 1767225600000;
  // Writes one logbook with the real writer, closes it, and copies the finished file into the
  // corpus.
  const auto make = [&](const std::string& name, size_t samples, bool twoMeters) {
    const auto path = scratch / (name + ".lxlg");
    auto writer = lmv::LogbookWriter::open(path.string());
    // A writer that fails to open aborts the whole tool instead of leaving a partial corpus.
    if (!writer) std::abort();
    const int64_t a = *writer.value()->meter({0, "S0000001", "1.00"}, "outdoor");
    // Without a second meter, b stays 0 and is never used.
    const int64_t b = twoMeters ? *writer.value()->meter({1, "S0000002", "1.10"}, "gallery 3") : 0;
    for (size_t i = 0; i < samples; ++i) {
      // One second per sample plus (i × 37) mod 150 ms of jitter; for example, i = 5 gives t0 +
      // 5000 + 35.
      const int64_t t = t0 + static_cast<int64_t>(i) * 1000 + static_cast<int64_t>(i * 37 % 150);
      // Meter a's values run from 800 to 839.
      writer.value()->append(a, {t, static_cast<int32_t>(800 + (i * 13) % 40), 3, 0}, 1000);
      if (twoMeters) {
        // Every 97th sample is CodeOver, else every 89th is CodeNoValue, else 1500 to 1506; i = 0
        // therefore gives CodeOver.
        const int32_t code = i % 97 == 0 ? lmv::CodeOver : i % 89 == 0 ? lmv::CodeNoValue : 1500 + (i % 7);
        // Meter b lags a by 50 ms. The sample at samples / 2 (1500 when there are 3000) is pushed
        // 7,200,000 ms later, so it lies out of order with the samples after it. The third field
        // is 2 for the first 20 of every 500 samples, and the fourth is 1 for the first 10 of
        // every 300.
        writer.value()->append(b, {t + 50 + (i == samples / 2 ? 7200000 : 0), code, i % 500 < 20 ? uint8_t{2} : uint8_t{3},
                                   i % 300 < 10 ? uint8_t{1} : uint8_t{0}},
                               1000);
      }
    }
    writer.value()->addEvent({0, a, "note", t0 + 5000, t0 + 9000, "blinds closed", std::nullopt});
    // A truthy result from close is taken as failure; the writer is released before the file is
    // read back.
    if (writer.value()->close()) std::abort();
    writer.value().reset();
    put("logbook", name, fileBytes(path));
  };
  make("one-meter", 40, false);
  make("two-meters", 3000, true);
  std::filesystem::remove_all(scratch);

  // The samples seed starts with byte 0 and the chunks seed with byte 1, matching the even/odd
  // choice of the block fuzz target. The chunks seed then holds the count and span as 32-bit
  // little-endian numbers. The samples must not be empty, because front and back are read.
  const auto block = [&](const std::string& name, int64_t interval, const std::vector<lmv::LogSample>& samples) {
    lmv::BlockEncoder e(interval);
    for (const lmv::LogSample& s : samples) e.add(s);
    std::vector<uint8_t> bytes{0};
    bytes.insert(bytes.end(), e.bytes().begin(), e.bytes().end());
    put("logbook_block", name, bytes);
    const auto chunks = lmv::chunkExtremes(samples);
    const std::string encoded = lmv::encodeChunks(chunks);
    const uint32_t count = static_cast<uint32_t>(samples.size());
    const uint32_t span = static_cast<uint32_t>(samples.back().utcMilliseconds - samples.front().utcMilliseconds);
    std::vector<uint8_t> chunkSeed{1};
    for (const uint32_t v : {count, span})
      for (int i = 0; i < 4; ++i) chunkSeed.push_back(static_cast<uint8_t>(v >> (8 * i)));
    chunkSeed.insert(chunkSeed.end(), encoded.begin(), encoded.end());
    put("logbook_block", name + "-chunks", chunkSeed);
  };
  std::vector<lmv::LogSample> steady;
  // Three hundred samples 1000 ms apart with i mod 120 ms added, with values 700 to 708; the span
  // is 299 × 1000 + 59 = 299059.
  for (int i = 0; i < 300; ++i) steady.push_back({t0 + i * 1000 + i % 120, 700 + i % 9, 3, 0});
  block("steady", 1000, steady);
  // Two samples share t0 + 300, so equal times are covered.
  block("states", 100,
        {{t0, 19999, 3, 0}, {t0 + 100, 2000, 4, 0}, {t0 + 200, lmv::CodeOver, 4, 0}, {t0 + 300, lmv::CodeOverNegative, 4, 0},
         {t0 + 300, lmv::CodeNoValue, 0, 0}, {t0 + 450, lmv::CodeNotConnected, 0, 1}, {t0 + 500, 1234, 2, 1}});
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output folder; anything else exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  std::setlocale(LC_ALL, "C.UTF-8");
  root = argv[1];
  settingsSeeds();
  recordFileSeeds();
  journalSeeds();
  replySeeds();
  logbookSeeds();
  return 0;
}
