/*
 * Shows the record store as pages of kRowsPerPage rows in a RecordPageModel and keeps the paging
 * state (page count, current page, rows on the last page) in step with the store. A stored sample
 * becomes a row through storedSampleValue and recordRowOf; refreshRecordPage rebuilds a whole page
 * from the store, while addRecordRow only appends. Button handlers change the page at once but
 * refill the list later through the bridge. For a new sample advanceForNewSample must run before
 * its row is added, so the row lands on a fresh page when the last one is full.
 */
#include "record/record_list.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "monitor/format_value.h"
#include "monitor/range_table.h"
#include "monitor/value_codes.h"
#include "record/record_controls.h"
#include "record/time_text.h"

namespace lmv {
namespace {

// At most kMaxCellCharacters characters, cut at a character boundary.
std::string cellText(std::string text) {
  // UTF-8 continuation bytes (10xxxxxx) are not counted, so the cut falls before the lead byte of
  // the 32nd character, never inside a multi-byte character.
  int characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (characters == kMaxCellCharacters) {
      text.resize(i);
      break;
    }
    ++characters;
  }
  return text;
}

// The page number as the edit box's integer check reads it: blanks around
// an optional sign and decimal digits.
bool parsePageNumber(std::string_view text, int32_t& out) {
  // Only space and tab are trimmed. A leading '+' is removed because from_chars does not take it;
  // a '-' stays, so " -3 " reads as -3 and is later clamped to page 1.
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text after the digits, or a number beyond int32_t, rejects the whole entry.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

}  // namespace

std::string recordTimeText(const OleDate& time, const OleDate& baseTime, int32_t timeDisplayMode) {
  return timeDisplayMode != 0 ? relativeTimeText(time, baseTime) : absoluteTimeText(time);
}

MeasuredValue storedSampleValue(const _RECORD_DATA& sample, std::string timeText) {
  MeasuredValue v;
  v.timeText = std::move(timeText);
  v.valueText = formatStoredValue(sample.nValue, sample.nRange, sample.nUnit, ".");
  v.unitText = std::string(rangeUnit[rangeTableIndex(sample.nRange, sample.nUnit)]);
  v.functionText = std::string(kFunctionText);
  // The unit comes from rangeUnit at the slot chosen by the sample's range and unit codes.
  v.overMark = isOverCode(sample.nValue) ? 1 : 0;
  return v;
}

RecordRow recordRowOf(const MeasuredValue& value) {
  return RecordRow{cellText(value.timeText), cellText(value.valueText + " " + value.unitText),
                   value.overMark != 0 ? "OVER" : ""};
}

RecordColumnWidths recordColumnWidths(int clientWidth) {
  // 20 pixels come off first, the time column takes 35% and the other two share the rest: a width
  // of 420 gives 140, 130 and 130.
  const int w = clientWidth - 20;
  const int time = static_cast<int>(0.35 * w);
  const int rest = (w - time) / 2;
  return {time, rest, rest};
}

RecordListPage::RecordListPage(UiHost& host, const RecordStore& store, std::function<int32_t()> timeDisplayMode)
    : host_(host), store_(store), timeDisplayMode_(std::move(timeDisplayMode)), bridge_(host) {}

std::string RecordListPage::timeTextOf(const OleDate& time) const {
  // Without a mode function the times are absolute.
  return recordTimeText(time, store_.state.baseTime, timeDisplayMode_ ? timeDisplayMode_() : 0);
}

void RecordListPage::initialise() {
  showPageNumber();
  updatePageButtons(false);
}

void RecordListPage::addRecordRow(const MeasuredValue& value) { model_.append(recordRowOf(value)); }

void RecordListPage::refreshRecordPage(int32_t page) {
  const int64_t n = static_cast<int64_t>(store_.records.size());
  // Pages from 1 to n / kRowsPerPage + 1 pass: with 2500 records pages 1 to 3. With exactly 2000
  // records page 3 also passes, and its empty range leaves the list empty.
  if (page <= 0 || n / kRowsPerPage + 1 < page) return;
  const int64_t first = (int64_t{page} - 1) * kRowsPerPage;
  // The end is clamped to n, so the last partial page stops at the last stored sample.
  const int64_t last = std::min(n, int64_t{page} * kRowsPerPage);
  std::vector<RecordRow> rows;
  rows.reserve(static_cast<size_t>(std::max<int64_t>(0, last - first)));
  for (int64_t i = first; i < last; ++i) {
    const _RECORD_DATA& sample = store_.records[static_cast<size_t>(i)];
    rows.push_back(recordRowOf(storedSampleValue(sample, timeTextOf(sample.dtTime()))));
  }
  model_.replace(std::move(rows));
}

void RecordListPage::updatePageButtons(bool enable) {
  // Edit box and Jump need more than one page; Previous and Next also need a page on their side.
  const bool on = enable && pageCount_ > 1;
  host_.setEnabled(kRecordListPage, kPageNumberEdit, on);
  host_.setEnabled(kRecordListPage, kJumpButton, on);
  host_.setEnabled(kRecordListPage, kPreviousButton, on && currentPage_ > 1);
  host_.setEnabled(kRecordListPage, kNextButton, on && currentPage_ < pageCount_);
}

void RecordListPage::showPageNumber() {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d/%d", static_cast<int>(currentPage_), static_cast<int>(pageCount_));
  host_.setText(kRecordListPage, kPageText, buf);
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(currentPage_));
  host_.setText(kRecordListPage, kPageNumberEdit, buf);
}

void RecordListPage::setMaxLine(std::string_view timeText, std::string_view maxText) {
  host_.setText(kRecordListPage, kMaxLine, std::string(timeText) + std::string(kExtremeLineGap) + std::string(maxText));
}

void RecordListPage::setMinLine(std::string_view timeText, std::string_view minText) {
  host_.setText(kRecordListPage, kMinLine, std::string(timeText) + std::string(kExtremeLineGap) + std::string(minText));
}

void RecordListPage::refreshMaxPanel() {
  const RecordState& s = store_.state;
  // An empty text means the run has no maximum yet, so the line is blanked instead of showing a
  // time.
  if (s.maxText.empty()) {
    host_.setText(kRecordListPage, kMaxLine, "");
  } else {
    setMaxLine(timeTextOf(s.maxTime), s.maxText);
  }
}

void RecordListPage::refreshMinPanel() {
  const RecordState& s = store_.state;
  if (s.minText.empty()) {
    host_.setText(kRecordListPage, kMinLine, "");
  } else {
    setMinLine(timeTextOf(s.minTime), s.minText);
  }
}

void RecordListPage::clearExtremeLines() {
  host_.setText(kRecordListPage, kMaxLine, "");
  host_.setText(kRecordListPage, kMinLine, "");
}

void RecordListPage::afterPageChange() {
  updatePageButtons(true);
  showPageNumber();
  const int32_t page = currentPage_;
  // The page is captured by value, so each queued refill loads the page chosen at that click even
  // when more clicks come before the queue runs.
  bridge_.post([this, page] { refreshRecordPage(page); });
}

void RecordListPage::onPrevious() {
  if (currentPage_ > 1) --currentPage_;
  afterPageChange();
}

void RecordListPage::onNext() {
  if (currentPage_ < pageCount_) ++currentPage_;
  afterPageChange();
}

void RecordListPage::onJump(std::string_view pageNumberText) {
  int32_t n = 0;
  if (parsePageNumber(pageNumberText, n)) {
    // A valid number is remembered; after a bad entry and its warning, the last valid number is
    // used instead, 0 at first and so page 1 after the clamp.
    lastJumpNumber_ = n;
  } else {
    MessageRequest box;
    box.text = std::string(kIntegerRequiredText);
    box.icon = MessageIcon::Warning;
    host_.showMessage(box);
    n = lastJumpNumber_;
  }
  currentPage_ = std::clamp(n, int32_t{1}, pageCount_);
  afterPageChange();
}

void RecordListPage::advanceForNewSample(bool manual) {
  // A user on an earlier page is taken to the last page, reloaded from the store before the new
  // row arrives; the buttons come back only for a manual sample.
  if (currentPage_ != pageCount_) {
    currentPage_ = pageCount_;
    showPageNumber();
    refreshRecordPage(currentPage_);
    if (manual) updatePageButtons(true);
  }
  // The count includes the new sample: the 1001st sample of a full last page makes it 1001, so the
  // list is emptied, a page is added and the count restarts at 1 for that row.
  if (++lastPageRows_ > kRowsPerPage) {
    model_.clear();
    lastPageRows_ = 1;
    ++pageCount_;
    currentPage_ = pageCount_;
    showPageNumber();
    if (manual) updatePageButtons(true);
  }
}

void RecordListPage::disablePaging() { updatePageButtons(false); }

void RecordListPage::resetPaging() {
  model_.clear();
  lastPageRows_ = 0;
  pageCount_ = 1;
  currentPage_ = 1;
  updatePageButtons(false);
  showPageNumber();
}

void RecordListPage::removeLastRecord() {
  // Only the last page's count shrinks; when it reaches 0 with earlier pages left, the previous
  // page is shown, full with kRowsPerPage rows and reloaded from the already shrunken store.
  if (lastPageRows_ > 0) {
    --lastPageRows_;
    model_.removeLast();
    if (lastPageRows_ == 0 && pageCount_ > 1) {
      --pageCount_;
      currentPage_ = pageCount_;
      lastPageRows_ = kRowsPerPage;
      showPageNumber();
      updatePageButtons(true);
      refreshRecordPage(currentPage_);
    }
  }
  // The user was looking at an earlier page: its last row went above.
  if (currentPage_ != pageCount_) {
    currentPage_ = pageCount_;
    showPageNumber();
    updatePageButtons(true);
    refreshRecordPage(currentPage_);
  }
}

void RecordListPage::showLastPage() {
  const int64_t n = static_cast<int64_t>(store_.records.size());
  if (n == 0) {
    // An empty store is one empty page, not page 0 of 0.
    resetPaging();
    updatePageButtons(true);
    return;
  }
  const int64_t q = n / kRowsPerPage;
  const int64_t r = n % kRowsPerPage;
  // 2500 records give 3 pages with 500 on the last; 2000 give 2 pages, the last one full.
  pageCount_ = static_cast<int32_t>(r != 0 ? q + 1 : q);
  lastPageRows_ = static_cast<int32_t>(r != 0 ? r : kRowsPerPage);
  currentPage_ = pageCount_;
  showPageNumber();
  updatePageButtons(true);
  refreshRecordPage(currentPage_);
}

}  // namespace lmv
