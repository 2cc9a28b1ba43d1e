#include "draw/text_extent.h"

#include <cstring>

namespace lmv {
namespace {

// Advances in em of DejaVu Sans, each class's widest letter: digits 0.636,
// "m" 0.974, "W" 0.989; a letter outside ASCII is at most a full em (Japanese
// letters are one em in Noto Sans CJK, symbols such as × and ∅ less).
double advance(unsigned char c) {
  if (c >= '0' && c <= '9') return 0.64;
  if (std::strchr(" .,:;'!|ijlIJ", c)) return 0.34;
  if (std::strchr("ftr()[]/-", c)) return 0.42;
  if (std::strchr("mwMW%@", c)) return 1.0;
  if (c >= 'a' && c <= 'z') return 0.64;
  if (c >= 'A' && c <= 'Z') return 0.79;
  return 0.84;
}

}  // namespace

double plainTextWidth(std::string_view utf8, double pixels) {
  double ems = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80)
      ems += advance(c);
    else if ((c & 0xC0) != 0x80)  // the first byte of a letter outside ASCII
      ems += 1.0;
  }
  return ems * pixels * 1.04 + 1;
}

}  // namespace lmv
