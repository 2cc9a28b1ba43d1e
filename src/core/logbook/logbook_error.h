#pragma once
// Why a logbook is refused or could not be written, in a form the caller
// can show in either language.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lmv {

enum class LogbookProblem {
  CannotOpen,   // values: path, the system's reason
  ReadOnly,     // values: path
  InUse,        // values: path
  Foreign,      // values: path
  Newer,        // values: path, its version, this program's version
  Damaged,      // values: path, what is wrong
  WriteFailed,  // values: path, SQLite's reason
  NameTaken,    // values: name, path
  NoSuchMeter,  // values: name, path, the names there are
};

struct LogbookError {
  LogbookProblem problem;
  std::vector<std::string> values;

  std::string message() const;  // English
  std::string message(int language) const;
};

// A value or the reason why there is none.
template <class T>
class LogbookResult {
 public:
  LogbookResult(T value) : value_(std::move(value)) {}
  LogbookResult(LogbookError error) : error_(std::move(error)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  const LogbookError& error() const { return *error_; }

 private:
  std::optional<T> value_;
  std::optional<LogbookError> error_;
};

}  // namespace lmv
