#pragma once
// A test's own time zone: the process's TZ for the test's while, then the
// one before.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace lmv::test {

// The process's time zone for a test's while, then the one before.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    if (const char* before = std::getenv("TZ")) before_ = before;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~LocalZone() {
    if (before_) {
      setenv("TZ", before_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;

 private:
  std::optional<std::string> before_;
};

}  // namespace lmv::test
