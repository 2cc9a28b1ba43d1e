/*
 * Wraps one sqlite3_stmt: the constructor prepares it, each bind keeps only the first failing
 * result code, and step returns that code instead of running a statement that failed to prepare or
 * bind. A chain of binds therefore needs one check, at run or step. The destructor finalises the
 * statement, and copying is deleted so two owners never finalise the same statement.
 */
#pragma once
// One prepared SQLite statement for the logbook's code: binds count from 1
// and columns from 0, as in SQLite; every failure is kept for the caller.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lmv {

class SqlStatement {
 public:
  SqlStatement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~SqlStatement() { sqlite3_finalize(s_); }
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  bool prepared() const { return s_ != nullptr && rc_ == SQLITE_OK; }

  SqlStatement& bind(int i, int64_t v) { return keep(sqlite3_bind_int64(s_, i, v)); }
  SqlStatement& bind(int i, double v) { return keep(sqlite3_bind_double(s_, i, v)); }
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string_view's storage may end after the
  // call.
  SqlStatement& bind(int i, std::string_view v) {
    return keep(sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  SqlStatement& bindBlob(int i, std::string_view v) {
    return keep(sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  SqlStatement& bindNull(int i) { return keep(sqlite3_bind_null(s_, i)); }
  template <class T>
  SqlStatement& bind(int i, const std::optional<T>& v) {
    // An empty optional binds NULL; a set one goes to the overload for its value type.
    return v ? bind(i, *v) : bindNull(i);
  }

  void reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
    // Clears a kept bind error so the statement can be bound again. A failed prepare, which leaves
    // s_ null, keeps its code.
    if (rc_ != SQLITE_OK && s_) rc_ = SQLITE_OK;
  }
  // SQLITE_ROW, SQLITE_DONE or the error.
  int step() { return rc_ != SQLITE_OK ? rc_ : sqlite3_step(s_); }
  bool run() { return step() == SQLITE_DONE; }

  bool isNull(int c) const { return sqlite3_column_type(s_, c) == SQLITE_NULL; }
  int type(int c) const { return sqlite3_column_type(s_, c); }
  int64_t integer(int c) const { return sqlite3_column_int64(s_, c); }
  double real(int c) const { return sqlite3_column_double(s_, c); }
  // The length comes from sqlite3_column_bytes, so embedded NUL bytes are kept; a NULL column
  // gives an empty string.
  std::string text(int c) const {
    const auto* p = sqlite3_column_text(s_, c);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s_, c)))
             : std::string();
  }
  std::span<const uint8_t> blob(int c) const {
    const void* p = sqlite3_column_blob(s_, c);
    const int n = sqlite3_column_bytes(s_, c);
    // A NULL or empty blob gives an empty span. The span points into SQLite's memory and lasts
    // only until the next step, reset or finalize.
    return p ? std::span<const uint8_t>(static_cast<const uint8_t*>(p), static_cast<size_t>(n))
             : std::span<const uint8_t>();
  }

 private:
  SqlStatement& keep(int rc) {
    // The first error wins, and later results are ignored.
    if (rc_ == SQLITE_OK) rc_ = rc;
    return *this;
  }
  sqlite3_stmt* s_ = nullptr;
  int rc_ = SQLITE_OK;
};

inline bool sqlExec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace lmv
