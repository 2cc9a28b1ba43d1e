/*
 * Reads a log configuration file for its alarm, port and logbook settings, and writes a new set of
 * alarms back while keeping other lines as written. readLogConfigAlarms keeps the file's full
 * text, and writeLogConfigAlarms compares it with the file on disk to refuse a file changed in
 * between. textWithAlarms matches lines whose alarm parses against the new alarms and leaves lines
 * that fail to parse alone. The new text goes to a temporary file in the same folder, is synced
 * and is renamed over the target.
 */
#include "alarms/log_config_alarms.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "alarms/alarm_text.h"

namespace lmv {
namespace {

std::string trimmed(const std::string& s) {
  // Carriage returns are trimmed too, so CRLF files parse like LF ones.
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The key and value of a "key = value" line; nothing for blank lines,
// comments and other lines.
std::optional<std::pair<std::string, std::string>> setting(const std::string& line) {
  const std::string t = trimmed(line);
  if (t.empty() || t[0] == '#') return std::nullopt;
  // Splits at the first '=', so "alarm = above=5,name=x" gives key "alarm" and value
  // "above=5,name=x".
  const size_t eq = t.find('=');
  if (eq == std::string::npos) return std::nullopt;
  return std::make_pair(trimmed(t.substr(0, eq)), trimmed(t.substr(eq + 1)));
}

// An alarm line that parses: only those are the window's to change.
bool isAlarmLine(const std::string& line) {
  const auto kv = setting(line);
  std::string error;
  // A line with key alarm that fails to parse is not an alarm line, so textWithAlarms keeps it
  // unchanged.
  return kv && kv->first == "alarm" && parseAlarmSpec(kv->second, error);
}

// A last line without '\n' is kept, a trailing '\n' gives no empty last line, and empty text gives
// no lines.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find('\n', from);
    if (end == std::string::npos) {
      lines.push_back(text.substr(from));
      break;
    }
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

std::optional<std::string> readAll(const std::string& path, std::string& error) {
  // Binary mode keeps every byte, so the text compares exactly with a later read.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  return s.str();
}

// The text form of an alarm for a line, without the name it would have
// anyway.
std::string lineText(const AlarmSpec& spec) {
  std::string text = alarmSpecText(spec);
  // alarmSpecText always puts name= last, so the last ",name=" is the setting. It is dropped only
  // when parsing without it gives the same default name: "gallery:above=5,name=gallery above 5 lx"
  // becomes "gallery:above=5".
  const size_t at = text.rfind(",name=");
  std::string error;
  if (at != std::string::npos) {
    const auto unnamed = parseAlarmSpec(text.substr(0, at), error);
    if (unnamed && unnamed->name == spec.name) text.erase(at);
  }
  return text;
}

}  // namespace

std::optional<LogConfigAlarms> readLogConfigAlarms(const std::string& path, std::string& error) {
  struct stat st {};
  // Directories, devices and missing paths are refused before reading.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + ": not a file";
    return std::nullopt;
  }
  auto text = readAll(path, error);
  if (!text) return std::nullopt;
  LogConfigAlarms config;
  config.path = path;
  config.text = std::move(*text);
  for (const std::string& line : splitLines(config.text)) {
    const auto kv = setting(line);
    if (!kv) continue;
    const auto& [key, value] = *kv;
    if (key == "alarm") {
      std::string why;
      // Bad alarm lines become problems with the parser's message; good ones keep file order.
      if (auto spec = parseAlarmSpec(value, why)) config.alarms.push_back(std::move(*spec));
      else config.problems.push_back(why);
    } else if (key == "port") {
      // DEVICE or DEVICE=NAME; a device path may hold '=' before its last '/'.
      const size_t slash = value.rfind('/');
      // "/dev/ttyUSB0=gallery" gives "gallery"; a '=' before the last '/' belongs to the path, and
      // a value without a name gives the whole device path.
      const size_t eq = value.find('=', slash == std::string::npos ? 0 : slash);
      config.meters.push_back(eq == std::string::npos ? value : value.substr(eq + 1));
    } else if (key == "logbook") {
      // With several logbook lines, the last one wins.
      config.logbook = value;
    }
  }
  return config;
}

std::string textWithAlarms(const std::string& text, const std::vector<AlarmSpec>& alarms) {
  const std::vector<std::string> lines = splitLines(text);
  // An alarm line whose alarm stays is kept as it was written; the others
  // take, in order, the alarms that are new or changed; those left over go.
  std::vector<bool> used(alarms.size(), false);
  // For each line, the alarm it keeps unchanged, if any.
  std::vector<std::optional<size_t>> lineAlarm(lines.size());
  std::vector<size_t> unmatched;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (!isAlarmLine(lines[k])) continue;
    std::string error;
    const auto spec = parseAlarmSpec(setting(lines[k])->second, error);
    // Each alarm line takes the first unused equal alarm, so two identical lines stay only if the
    // list holds that alarm twice.
    for (size_t a = 0; a < alarms.size() && !lineAlarm[k]; ++a)
      if (!used[a] && alarms[a] == *spec) {
        used[a] = true;
        lineAlarm[k] = a;
      }
    if (!lineAlarm[k]) unmatched.push_back(k);
  }
  // Alarms that no line holds, in list order.
  std::vector<size_t> fresh;
  for (size_t a = 0; a < alarms.size(); ++a)
    if (!used[a]) fresh.push_back(a);
  std::vector<std::string> out;
  std::optional<size_t> lastAlarm;
  size_t nextFresh = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    // Other lines and matched alarm lines are copied as written; lastAlarm marks the position just
    // after the latest alarm line written.
    if (!isAlarmLine(line) || lineAlarm[k]) {
      out.push_back(line);
      if (lineAlarm[k]) lastAlarm = out.size();
      continue;
    }
    // Alarm lines that lost their alarm take fresh alarms in order; once fresh alarms run out, the
    // rest are dropped.
    if (nextFresh < fresh.size()) {
      // The line's own indentation and line end are kept.
      const size_t indent = line.find_first_not_of(" \t");
      const std::string end = !line.empty() && line.back() == '\r' ? "\r" : "";
      out.push_back(line.substr(0, indent) + "alarm = " + lineText(alarms[fresh[nextFresh++]]) + end);
      lastAlarm = out.size();
    }
  }
  std::vector<std::string> added;
  // Leftover fresh alarms go right after the last alarm line written, or at the end when there is
  // none.
  for (; nextFresh < fresh.size(); ++nextFresh) added.push_back("alarm = " + lineText(alarms[fresh[nextFresh]]));
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(lastAlarm.value_or(out.size())), added.begin(), added.end());
  std::string result;
  for (size_t k = 0; k < out.size(); ++k) {
    result += out[k];
    // Every line but the last ends in '\n', and the last gets one only if the original ended with
    // one or was empty. So "port=x" with one added alarm becomes "port=x\nalarm = above=5".
    if (k + 1 < out.size() || (!text.empty() && text.back() == '\n') || text.empty()) result += '\n';
  }
  return result;
}

std::optional<std::string> writeLogConfigAlarms(const LogConfigAlarms& config, const std::vector<AlarmSpec>& alarms) {
  const std::string& path = config.path;
  struct stat st {};
  // stat follows links, so the mode is that of the file named.
  if (::stat(path.c_str(), &st) != 0) return path + ": " + std::strerror(errno);
  // A file without any write bit is read-only here even for root.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
    return path + ": the file is read-only";
  std::string error;
  const auto now = readAll(path, error);
  if (!now) return error;
  // The comparison is with the text read by readLogConfigAlarms, so edits made elsewhere since
  // then are not overwritten.
  if (*now != config.text) return path + ": the file was changed meanwhile; read it again";
  const std::string text = textWithAlarms(config.text, alarms);
  // A link to the file stays a link: the file it names is replaced.
  std::error_code ec;
  // Resolves links; if that fails, the path is used as given.
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (ec) target = path;
  // A hidden name in the target's own folder keeps the rename within one filesystem, where POSIX
  // rename replaces the file in one step.
  std::string temporary = (target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path()) /
                          ("." + target.filename().string() + ".XXXXXX");
  // mkstemp fills in the X's and creates the file; fchmod then gives it the original's permission
  // bits.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return path + ": its folder cannot be written (" + std::strerror(errno) + ")";
  ::fchmod(fd, st.st_mode & 07777);
  size_t done = 0;
  bool ok = true;
  // Retries partial writes and EINTR; a write of 0 bytes ends the loop as a failure instead of
  // spinning.
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  const std::string reason = std::strerror(errno);
  // fsync puts the content on disk before the rename replaces the old file; close runs even after
  // a failure so the descriptor is released.
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(temporary.c_str());
    return path + ": cannot be written (" + reason + ")";
  }
  // On failure the temporary is removed and the original stays as it was.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temporary.c_str());
    return path + ": cannot be replaced (" + why + ")";
  }
  // nullopt is success; otherwise the return value is the message.
  return std::nullopt;
}

}  // namespace lmv
