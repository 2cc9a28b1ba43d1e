#pragma once
// How wide a text of the Plain face comes out, without the face at hand:
// the core lays out plans, maps and their legends so that no label covers
// another, and every painter draws the text inside its rectangle.
#include <string_view>

namespace lmv {

// At least the width in pixels of a one-line UTF-8 text in the Plain face
// (DejaVu Sans for Latin letters and digits, Noto Sans CJK JP for the rest)
// at the given pixel size, rounded up a little for hinting.
double plainTextWidth(std::string_view utf8, double pixels);

}  // namespace lmv
