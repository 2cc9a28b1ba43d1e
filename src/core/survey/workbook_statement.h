#pragma once
// SQLite statements as the workbook's code uses them: a prepared statement
// with its binds, and the values of a row read back, each checked to be of
// the kind the program writes there. Only the workbook's own code uses
// this.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "survey/survey_workbook.h"

namespace lmv {

// One prepared statement; binds count from 1 and columns from 0 as in SQLite.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  Statement(sqlite3* db, const std::string& sql) : Statement(db, sql.c_str()) {}
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, int64_t v) {
    keep(sqlite3_bind_int64(s_, i, v));
    return *this;
  }
  Statement& bind(int i, double v) {
    keep(sqlite3_bind_double(s_, i, v));
    return *this;
  }
  Statement& bind(int i, const std::string& v) {
    keep(sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(int i, std::string_view v) { return bind(i, std::string(v)); }
  Statement& bind(int i, const char* v) { return bind(i, std::string(v)); }
  Statement& bind(int i, std::optional<double> v) {
    if (v) return bind(i, *v);
    keep(sqlite3_bind_null(s_, i));
    return *this;
  }

  void reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }

  // SQLITE_ROW, SQLITE_DONE or the error.
  int step() {
    if (rc_ != SQLITE_OK) return rc_;
    return sqlite3_step(s_);
  }
  bool run() { return step() == SQLITE_DONE; }

  int type(int c) const { return sqlite3_column_type(s_, c); }
  int64_t integer(int c) const { return sqlite3_column_int64(s_, c); }
  double real(int c) const { return sqlite3_column_double(s_, c); }
  std::string text(int c) const {
    const auto* p = sqlite3_column_text(s_, c);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s_, c)))
             : std::string();
  }

 private:
  void keep(int rc) {
    if (rc_ == SQLITE_OK) rc_ = rc;
  }
  sqlite3_stmt* s_ = nullptr;
  int rc_ = SQLITE_OK;
};

// The values of one row, each read as the kind the program writes in its
// column: the first that is not is kept as "column = value".
class RowValues {
 public:
  explicit RowValues(const Statement& s) : s_(s) {}

  // A finite number (an integer or a real).
  double real(int c, const char* column);
  std::optional<double> optionalReal(int c, const char* column);
  // An integer from low to high.
  int64_t whole(int c, const char* column, int64_t low, int64_t high);
  std::optional<int64_t> optionalWhole(int c, const char* column, int64_t low, int64_t high);
  std::string text(int c, const char* column);
  std::optional<std::string> optionalText(int c, const char* column);
  // A time as the program writes it: "2026-12-13T07:04:22.988Z".
  SurveyTime time(int c, const char* column);

  // Marks the column's value as one the program never writes.
  void fail(const char* column, const std::string& value);
  bool failed() const { return !fault_.empty(); }
  const std::string& fault() const { return fault_; }
  // The value at c as the fault names it: a number, 'text', NULL, a blob.
  std::string shown(int c) const;

 private:
  const Statement& s_;
  std::string fault_;
};

// Times as UTC text with milliseconds: "2026-12-13T05:50:32.123Z"; the
// time of such a text, or nothing for any other text.
std::string workbookTimeText(SurveyTime t);
std::optional<SurveyTime> workbookTime(const std::string& text);

bool exec(sqlite3* db, const char* sql);

// The words stored for point states and reading passes.
inline constexpr const char* kStateNames[] = {"open", "measured", "skipped", "obstructed"};
inline constexpr const char* kPassNames[] = {"lamps_on", "lamps_off"};

// The columns of a reading the program reads back, in readingRow's order.
inline constexpr const char* kReadingColumns =
    "id, pass, value_code, range_index, unit_code, shown_text, lux, taken_at";

}  // namespace lmv
