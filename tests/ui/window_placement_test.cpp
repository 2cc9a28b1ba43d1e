// A window opens wholly on the screen, its size kept: a stored position
// from a larger screen, one that crept above the top, or a first-start
// offset that pushes its lower edge below the screen.
#include <gtest/gtest.h>

#include "ui/window_placement.h"

namespace lmv {
namespace {

struct PlacementCase {
  const char* what;
  IntRect client;
  IntRect expected;
};

// Screen 1600 x 1200 with a 30-pixel panel at the top; frame: 4-pixel
// borders and a 24-pixel title bar.
constexpr IntRect kAvailable{0, 30, 1600, 1200};
constexpr FrameMargins kFrame{4, 24, 4, 4};

class KeepInside : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(KeepInside, MovesTheWindowOnScreenSizeKept) {
  const PlacementCase& c = GetParam();
  const IntRect placed = keepInside(c.client, kFrame, kAvailable);
  EXPECT_EQ(placed, c.expected);
  EXPECT_EQ(placed.right - placed.left, c.client.right - c.client.left);
  EXPECT_EQ(placed.bottom - placed.top, c.client.bottom - c.client.top);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepInside,
    ::testing::Values(PlacementCase{"inside stays", {100, 100, 800, 700}, {100, 100, 800, 700}},
                      PlacementCase{"title bar above the screen", {75, -20, 775, 580}, {75, 54, 775, 654}},
                      PlacementCase{"lower edge below the screen", {120, 900, 1320, 1400}, {120, 696, 1320, 1196}},
                      PlacementCase{"right of the screen", {1500, 100, 2200, 700}, {896, 100, 1596, 700}},
                      PlacementCase{"left of the screen", {-300, 100, 400, 700}, {4, 100, 704, 700}},
                      PlacementCase{"taller than the screen shows its top", {80, 80, 880, 1480}, {80, 54, 880, 1454}},
                      PlacementCase{"wider than the screen shows its left", {50, 100, 1750, 700}, {4, 100, 1704, 700}}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

}  // namespace
}  // namespace lmv
