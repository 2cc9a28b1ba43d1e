// The user's notes in real logbook files: kept at a time or over a span, on
// one meter or on all, byte for byte whatever the text; edited and removed
// by id, never another event; refused with the reason where the text or the
// logbook cannot take them, the file then unchanged; a reader that reads its
// events again sees them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <variant>

#include "logbook/logbook.h"
#include "logbook/logbook_notes.h"
#include "logbook/logbook_writer.h"
#include "test_files.h"
#include "ui/text_table.h"

namespace lmv {
namespace {

constexpr int64_t kT0 = 1767265200000;  // 2026-01-01T11:00:00Z

// Writes and closes a logbook with two meters sampled ten times each at one-second steps, plus a
// start event, the only event that is not a note; the tests check that this event is never
// touched.
std::string writeLogbook(const test::TempDir& dir) {
  const std::string path = dir.file("notes.lxlg");
  auto writer = LogbookWriter::open(path);
  EXPECT_TRUE(writer);
  LogbookWriter& w = *writer.value();
  const int64_t roof = *w.meter({0, "R0000001", "1.00"}, "roof");
  const int64_t gallery = *w.meter({1, "G0000002", "1.00"}, "gallery");
  for (int k = 0; k < 10; ++k) {
    w.append(roof, LogSample{kT0 + k * 1000, 100 + k, 3, 0}, 1000);
    w.append(gallery, LogSample{kT0 + k * 1000, 500, 2, 0}, 1000);
  }
  LogEvent start;
  start.kind = "start";
  start.atMilliseconds = kT0;
  start.text = "interval 1 s";
  w.addEvent(start);
  EXPECT_FALSE(w.close());
  return path;
}

// Opening gives either an error or the notes writer; an error is reported in English and nullptr
// is returned, so the caller's ASSERT_TRUE ends the test.
std::unique_ptr<LogbookNotes> openNotes(const std::string& path) {
  auto opened = LogbookNotes::open(path);
  if (auto* e = std::get_if<NoteError>(&opened)) {
    ADD_FAILURE() << e->message(kLanguageEnglish);
    return nullptr;
  }
  return std::move(std::get<std::unique_ptr<LogbookNotes>>(opened));
}

// Reads the logbook afresh and keeps only the note events, in the order the logbook returns them.
std::vector<LogEvent> notesOf(const std::string& path) {
  auto book = Logbook::open(path);
  EXPECT_TRUE(book) << book.error().message();
  std::vector<LogEvent> out;
  if (!book) return out;
  for (const LogEvent& e : book.value()->events())
    if (isNote(e)) out.push_back(e);
  return out;
}

class Notes : public ::testing::Test {
 protected:
  test::TempDir dir_;
  // Depends on dir_ being declared first, so that it is built before this initialiser runs.
  std::string path_ = writeLogbook(dir_);
};

TEST_F(Notes, AreKeptAtATimeOrOverASpanOnOneMeterOrAllWhateverTheirText) {
  const std::string tenKilobytes = [] {
    std::string s;
    while (s.size() < 10240) s += "lamp 3 replaced; 照度 850 lx — ";
    return s;
  }();
  const struct {
    const char* name;
    const char* meter;  // empty: every meter
    int64_t at;
    std::optional<int64_t> until;
    std::string text;
  } cases[] = {
      {"at a time, all meters", "", kT0 + 2000, std::nullopt, "blinds closed"},
      {"over a span, one meter", "gallery", kT0 + 3000, kT0 + 6000, "ランプ交換"},
      {"by serial number", "R0000001", kT0, kT0, "zero span"},
      {"tabs and line ends", "", kT0 + 1000, std::nullopt, "a\tb\r\nc\n\"quoted\", 'x'; d"},
      {"emoji", "roof", kT0 + 9000, std::nullopt, "🌞 sun on the sensor 👀"},
      {"ten kilobytes", "", kT0 + 5000, kT0 + 8000, tenKilobytes},
      {"outside the samples", "", kT0 - 60000, std::nullopt, "before the log"},
  };
  auto notes = openNotes(path_);
  ASSERT_TRUE(notes);
  // Maps each returned id to its case index, so kept notes can be matched to their cases in
  // whatever order the logbook returns them.
  std::map<int64_t, size_t> ids;
  for (size_t c = 0; c < std::size(cases); ++c) {
    NoteDraft draft;
    draft.atMilliseconds = cases[c].at;
    draft.untilMilliseconds = cases[c].until;
    draft.text = cases[c].text;
    // An empty meter string leaves meterId unset, which makes the note one on every meter.
    if (*cases[c].meter) {
      // findMeter takes a serial number as well as a name, so R0000001 resolves to the roof.
      const auto meter = notes->findMeter(cases[c].meter);
      ASSERT_TRUE(std::holds_alternative<int64_t>(meter)) << cases[c].name;
      draft.meterId = std::get<int64_t>(meter);
    }
    const auto added = notes->add(draft);
    ASSERT_TRUE(std::holds_alternative<int64_t>(added)) << cases[c].name;
    ids[std::get<int64_t>(added)] = c;
  }
  // Releasing the writer first makes sure the reads below come after it has finished with the
  // file.
  notes.reset();
  const auto book = Logbook::open(path_);
  ASSERT_TRUE(book);
  const auto kept = notesOf(path_);
  ASSERT_EQ(kept.size(), std::size(cases));
  for (const LogEvent& e : kept) {
    ASSERT_TRUE(ids.count(e.id));
    const auto& c = cases[ids[e.id]];
    EXPECT_EQ(e.text, c.text) << c.name;
    EXPECT_EQ(e.atMilliseconds, c.at) << c.name;
    EXPECT_EQ(e.untilMilliseconds, c.until) << c.name;
    std::string meter;
    for (size_t m = 0; m < book.value()->meterCount(); ++m)
      if (e.meterId == book.value()->series(m).meter().id) meter = book.value()->series(m).meter().name;
    // A note given by the roof's serial number is stored against the roof, so its name comes back
    // as roof; notes on every meter give the empty name.
    EXPECT_EQ(meter, std::string(c.meter) == "R0000001" ? "roof" : c.meter) << c.name;
  }
  // In time order, and only those that meet a span (a span note by its overlap).
  for (size_t k = 1; k < kept.size(); ++k) EXPECT_LE(kept[k - 1].atMilliseconds, kept[k].atMilliseconds);
  const int64_t gallery = book.value()->series(1).meter().id;
  // Gives, as offsets from the first sample, the start of each note that notesMeeting returns for
  // the window and the gallery: notes on every meter or on the gallery, never those on the roof.
  const auto startsOf = [&](int64_t from, int64_t to) {
    std::vector<int64_t> out;
    for (const LogEvent* e : notesMeeting(*book.value(), from, to, {gallery})) out.push_back(e->atMilliseconds - kT0);
    return out;
  };
  // Example: the ten-kilobyte span runs from +5 s to +8 s and overlaps the window from +6.5 s to
  // +8.5 s, while no point note falls inside that window.
  EXPECT_EQ(startsOf(kT0 + 6500, kT0 + 8500), (std::vector<int64_t>{5000})) << "the gallery's own span ended at +6 s";
  // Example: at +6 s the gallery's span from 3 to 6 s meets the window at its end and the span
  // from 5 to 8 s runs through it, so a span's end point counts as meeting.
  EXPECT_EQ(startsOf(kT0 + 6000, kT0 + 6000), (std::vector<int64_t>{3000, 5000})) << "both spans end or run there";
  EXPECT_EQ(startsOf(kT0 + 9000, kT0 + 9000), (std::vector<int64_t>{})) << "the roof's note is not the gallery's";
}

TEST_F(Notes, AreEditedAndRemovedByIdButNoOtherEventIs) {
  auto notes = openNotes(path_);
  ASSERT_TRUE(notes);
  NoteDraft draft;
  draft.atMilliseconds = kT0 + 4000;
  draft.text = "door open";
  // Adding the same draft twice gives two separate notes, each with its own id.
  const int64_t id = std::get<int64_t>(notes->add(draft));
  const int64_t other = std::get<int64_t>(notes->add(draft));
  int64_t startId = 0;
  {
    auto book = Logbook::open(path_);
    // The start event's id, used to check that note edits and removals cannot reach an event the
    // log itself wrote.
    for (const LogEvent& e : book.value()->events())
      if (e.kind == "start") startId = e.id;
  }
  ASSERT_NE(startId, 0);
  const struct {
    const char* name;
    bool remove;
    int64_t id;
    std::string text;
    std::optional<NoteProblem> refusal;
  } steps[] = {
      {"edit", false, id, "door open\n(by the cleaner)", std::nullopt},
      {"edit to nothing", false, id, " \n\t", NoteProblem::EmptyText},
      {"edit the log's own event", false, startId, "not mine", NoteProblem::NoSuchNote},
      {"remove the log's own event", true, startId, "", NoteProblem::NoSuchNote},
      {"edit a note that never was", false, 99999, "x", NoteProblem::NoSuchNote},
      {"remove", true, other, "", std::nullopt},
      {"remove again", true, other, "", NoteProblem::NoSuchNote},
  };
  // remove and edit return an error only on refusal, and each refusal must also have a Japanese
  // message.
  for (const auto& s : steps) {
    const auto error = s.remove ? notes->remove(s.id) : notes->edit(s.id, s.text);
    EXPECT_EQ(error ? std::optional(error->problem) : std::nullopt, s.refusal) << s.name;
    if (error) {
      EXPECT_FALSE(error->message(kLanguageJapanese).empty()) << s.name;
    }
  }
  const auto kept = notesOf(path_);
  // Of the two notes only the edited one remains, holding the first edit's text; the refused empty
  // edit left it unchanged.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].id, id);
  EXPECT_EQ(kept[0].text, "door open\n(by the cleaner)");
  auto book = Logbook::open(path_);
  // The start event keeps its text, untouched by the refused edit and removal.
  EXPECT_EQ(std::count_if(book.value()->events().begin(), book.value()->events().end(),
                          [](const LogEvent& e) { return e.kind == "start" && e.text == "interval 1 s"; }),
            1);
}

TEST_F(Notes, RefusedTextsAndLogbooksSayWhyAndChangeNothing) {
  const struct {
    const char* name;
    std::string text;
    std::optional<int64_t> until;
    NoteProblem problem;
    const char* english;
  } texts[] = {
      {"empty", "", std::nullopt, NoteProblem::EmptyText, "empty"},
      {"blanks", " \t\r\n", std::nullopt, NoteProblem::EmptyText, "empty"},
      {"broken UTF-8", "caf\xC3", std::nullopt, NoteProblem::TextNotUtf8, "UTF-8"},
      {"overlong UTF-8", "\xC0\xAF", std::nullopt, NoteProblem::TextNotUtf8, "UTF-8"},
      {"NUL", std::string("a\0b", 3), std::nullopt, NoteProblem::TextNotUtf8, "NUL"},
      {"too long", std::string(kLongestNoteBytes + 1, 'x'), std::nullopt, NoteProblem::TextTooLong, "65537 bytes"},
      {"ends before it starts", "x", kT0 - 1, NoteProblem::EndBeforeStart, "before it starts"},
  };
  // The file's bytes before any attempt, compared at the end to show that refused notes wrote
  // nothing.
  const auto before = test::fileBytes(path_);
  {
    auto notes = openNotes(path_);
    ASSERT_TRUE(notes);
    for (const auto& c : texts) {
      // Fields in order: no meter, which means every meter, start at kT0, then the case's end and
      // text.
      NoteDraft draft{std::nullopt, kT0, c.until, c.text};
      const auto added = notes->add(draft);
      ASSERT_TRUE(std::holds_alternative<NoteError>(added)) << c.name;
      EXPECT_EQ(std::get<NoteError>(added).problem, c.problem) << c.name;
      // The too-long text is one byte past kLongestNoteBytes and its message must name 65537
      // bytes, so the test takes the limit to be 65536.
      EXPECT_NE(std::get<NoteError>(added).message(kLanguageEnglish).find(c.english), std::string::npos) << c.name;
    }
    const auto meter = notes->findMeter("nobody");
    ASSERT_TRUE(std::holds_alternative<NoteError>(meter));
    // A meter that does not exist is refused, and the message lists the names the logbook does
    // have.
    EXPECT_NE(std::get<NoteError>(meter).message(kLanguageEnglish).find("(it has: roof, gallery)"), std::string::npos);
  }
  EXPECT_TRUE(notesOf(path_).empty());

  // Logbooks that take no note: read-only, of a newer layout, not a logbook.
  std::vector<uint8_t> newer = before;
  newer[60 + 3] = 9;  // user_version, bytes 60..63 big-endian
  test::writeFileBytes(dir_.file("newer.lxlg"), newer);
  // A copy without write permission, which must be refused as read-only when it is opened.
  test::writeFileBytes(dir_.file("readonly.lxlg"), before);
  ::chmod(dir_.file("readonly.lxlg").c_str(), 0444);
  // Three bytes of plain text, which is no logbook.
  test::writeFileBytes(dir_.file("text.lxlg"), std::vector<uint8_t>{'h', 'i', '\n'});
  const struct {
    const char* file;
    LogbookProblem problem;
    const char* english;
    const char* japanese;
  } books[] = {
      {"readonly.lxlg", LogbookProblem::ReadOnly, "is read-only", "読み取り専用"},
      {"newer.lxlg", LogbookProblem::Newer, "newer version", "新しい版"},
      {"text.lxlg", LogbookProblem::Foreign, "is not a logbook", "ログブックではありません"},
      {"missing.lxlg", LogbookProblem::CannotOpen, "cannot be opened", "開けません"},
  };
  for (const auto& b : books) {
    const std::string path = dir_.file(b.file);
    // The missing file has no bytes to compare; for the others, the bytes are kept to show that
    // opening changed nothing.
    const auto bytes = std::filesystem::exists(path) ? test::fileBytes(path) : std::vector<uint8_t>{};
    auto opened = LogbookNotes::open(path);
    ASSERT_TRUE(std::holds_alternative<NoteError>(opened)) << b.file;
    const NoteError& e = std::get<NoteError>(opened);
    // Each of these refusals comes from the logbook itself, so the error carries a logbook problem
    // as well as the note's.
    ASSERT_TRUE(e.logbook) << b.file;
    EXPECT_EQ(e.logbook->problem, b.problem) << b.file;
    EXPECT_NE(e.message(kLanguageEnglish).find(b.english), std::string::npos) << e.message(kLanguageEnglish);
    EXPECT_NE(e.message(kLanguageJapanese).find(b.japanese), std::string::npos) << e.message(kLanguageJapanese);
    if (!bytes.empty()) {
      EXPECT_EQ(test::fileBytes(path), bytes) << b.file;
    }
    // No sidecar file with any of these suffixes is left beside the file after a refused open.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(std::filesystem::exists(path + suffix)) << b.file << suffix;
  }
  EXPECT_EQ(test::fileBytes(path_), before);
}

TEST_F(Notes, AReaderSeesThemWhenItReadsItsEventsAgain) {
  auto book = Logbook::open(path_);
  ASSERT_TRUE(book);
  // The number of events this reader loaded when it opened.
  const size_t events = book.value()->events().size();
  auto notes = openNotes(path_);
  NoteDraft draft{book.value()->series(0).meter().id, kT0 + 3000, std::nullopt, "seen?"};
  const int64_t id = std::get<int64_t>(notes->add(draft));
  EXPECT_EQ(book.value()->events().size(), events) << "as it stood when it was read";
  // reloadEvents returns an error only on failure; after it the reader holds the new note as its
  // one extra event.
  ASSERT_FALSE(book.value()->reloadEvents());
  ASSERT_EQ(book.value()->events().size(), events + 1);
  // The added note is the only note in the logbook, so it is the first that meets the roof's meter
  // over all time, and none meets the gallery.
  EXPECT_EQ(notesMeeting(*book.value(), INT64_MIN, INT64_MAX, {book.value()->series(0).meter().id}).at(0)->id, id);
  EXPECT_TRUE(notesMeeting(*book.value(), INT64_MIN, INT64_MAX, {book.value()->series(1).meter().id}).empty())
      << "a note on the roof is not the gallery's";
  // The sample count is still ten, so reloading changed only the events.
  EXPECT_EQ(book.value()->series(0).sampleCount(), 10u);
}

}  // namespace
}  // namespace lmv
