#pragma once
// A stored window position is never trusted: it is fitted onto the work
// area of a screen before it is used.

#include <optional>

namespace vsk::settings {

struct PlacementRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const PlacementRect&) const = default;
};

// Shrinks r to fit work and moves it inside. An empty or inverted rect, or
// an empty work area, is garbage and gives nothing.
std::optional<PlacementRect> FitOnto(PlacementRect r, const PlacementRect& work);

}  // namespace vsk::settings
