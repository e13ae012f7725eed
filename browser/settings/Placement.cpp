/*
 * Fits a rectangle into a work area by first limiting its size and then shifting it.
 */
#include "browser/settings/Placement.h"

#include <algorithm>

namespace vsk::settings {

std::optional<PlacementRect> FitOnto(PlacementRect r, const PlacementRect& work) {
  // Widths are computed in 64 bits: stored corners may be anything.
  long long w = static_cast<long long>(r.right) - r.left;
  long long h = static_cast<long long>(r.bottom) - r.top;
  if (w <= 0 || h <= 0 || work.Width() <= 0 || work.Height() <= 0) return std::nullopt;
  int width = static_cast<int>(std::min<long long>(w, work.Width()));
  int height = static_cast<int>(std::min<long long>(h, work.Height()));
  // The limited width keeps the clamp bounds in order. In a work area from 0 to 1920, a rect from
  // 1800 to 2200 moves to 1520 and ends at 1920.
  int left = std::clamp(r.left, work.left, work.right - width);
  int top = std::clamp(r.top, work.top, work.bottom - height);
  return PlacementRect{left, top, left + width, top + height};
}

}  // namespace vsk::settings
