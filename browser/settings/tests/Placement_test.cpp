/*
 * Checks the arithmetic that moves or shrinks a stored rectangle until it lies on the work area,
 * without a window or registry.
 */
#include "browser/settings/Placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace vsk::settings {
namespace {

TEST(FitOnto, StoredPlacementIsFittedOntoTheWorkArea) {
  const PlacementRect work{0, 0, 1280, 994};
  // A rectangle that fits keeps its size and is only shifted: 5000 to 5701 is 701 wide, so left
  // becomes 1280 - 701 = 579. The width of the extreme corners does not fit into an int.
  struct Case {
    const char* what;
    PlacementRect stored;
    std::optional<PlacementRect> expected;
  } cases[] = {
      {"inside stays", {100, 50, 801, 605}, PlacementRect{100, 50, 801, 605}},
      {"off to the right comes back", {5000, 50, 5701, 605}, PlacementRect{579, 50, 1280, 605}},
      {"above and left comes back", {-900, -700, -199, -145}, PlacementRect{0, 0, 701, 555}},
      {"wider than the screen shrinks", {-10, 0, 10000, 300}, PlacementRect{0, 0, 1280, 300}},
      {"taller than the screen shrinks", {0, 20, 400, 5000}, PlacementRect{0, 0, 400, 994}},
      {"extreme corners", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, PlacementRect{0, 0, 1280, 994}},
      {"negative width", {500, 0, 100, 300}, std::nullopt},
      {"zero height", {0, 300, 400, 300}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FitOnto(c.stored, work), c.expected) << c.what;
  EXPECT_EQ(FitOnto({0, 0, 10, 10}, {0, 0, 0, 0}), std::nullopt);
  // The work area need not start at zero: this one begins at 1280, so the rectangle moves right to
  // its left edge.
  EXPECT_EQ(FitOnto({0, 0, 100, 100}, {1280, 0, 2560, 1024}), (PlacementRect{1280, 0, 1380, 100}));
}

}  // namespace
}  // namespace vsk::settings
