#include "draw/text_extent.h"

#include <array>

namespace lmv {
namespace {

// The advances of DejaVu Sans from the space to the tilde, in thousandths
// of an em, rounded up.
constexpr std::array<short, 95> kAdvance = {
    318, 401, 460, 838, 637, 951, 780, 275, 391, 391, 500, 838, 318, 361, 318, 337, 637, 637, 637,
    637, 637, 637, 637, 637, 637, 637, 337, 337, 838, 838, 838, 531, 1000, 685, 687, 699, 771, 632,
    576, 775, 752, 295, 295, 656, 558, 863, 749, 788, 604, 788, 695, 635, 611, 732, 685, 989, 686,
    611, 686, 391, 337, 391, 838, 500, 500, 613, 635, 550, 635, 616, 353, 635, 634, 278, 278, 580,
    278, 975, 634, 612, 635, 635, 412, 521, 393, 634, 592, 818, 592, 592, 525, 637, 337, 637, 838};

}  // namespace

double plainTextWidth(std::string_view utf8, double pixels) {
  double ems = 0;
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F)
      ems += kAdvance[c - 0x20] / 1000.0;
    else if (c < 0x80 || (c & 0xC0) != 0x80)  // a control, or the first byte of a letter outside ASCII:
      ems += 1.0;                             // at most an em (Japanese letters are one em in Noto Sans CJK)
  }
  return ems * pixels * 1.03 + 1;
}

}  // namespace lmv
