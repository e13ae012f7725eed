/*
 * Saves a window's normal rectangle and maximized state as five named values and puts them back
 * later. Saving writes the coordinates just as GetWindowPlacement reports them. Restoring turns
 * them into screen coordinates, has FitOnto move them onto the nearest monitor, turns them back
 * and applies them. The window is not changed before the final SetWindowPlacement, so every
 * earlier failure leaves it as it was.
 */
#include "browser/settings/FormStorage.h"

#include <climits>

#include "browser/settings/Placement.h"

namespace vsk::settings {
namespace {

constexpr const char* kLeft = "Placement.Left";
constexpr const char* kTop = "Placement.Top";
constexpr const char* kRight = "Placement.Right";
constexpr const char* kBottom = "Placement.Bottom";
constexpr const char* kMaximized = "Placement.Maximized";

// The normal position of a placement is in work-area coordinates (relative
// to the primary screen's work area) unless the window is a tool window.
POINT WorkspaceOrigin(HWND window) {
  if (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return {0, 0};
  RECT work{};
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return {0, 0};
  return {work.left, work.top};
}

}  // namespace

FormStorage::FormStorage(std::string formName) : values_(SettingsKeyPath("\\" + formName)) {}

bool FormStorage::SavePlacement(HWND window) const {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!::GetWindowPlacement(window, &wp)) return false;
  const RECT& r = wp.rcNormalPosition;
  // A window minimized from the maximized state counts as maximized, since that is what it would
  // return to.
  bool maximized =
      wp.showCmd == SW_SHOWMAXIMIZED || (wp.showCmd == SW_SHOWMINIMIZED && (wp.flags & WPF_RESTORETOMAXIMIZED));
  bool ok = values_.WriteInt(kLeft, r.left);
  // The write stands before && so that it runs even when an earlier one failed; ok still ends up
  // false.
  ok = values_.WriteInt(kTop, r.top) && ok;
  ok = values_.WriteInt(kRight, r.right) && ok;
  ok = values_.WriteInt(kBottom, r.bottom) && ok;
  ok = values_.WriteBool(kMaximized, maximized) && ok;
  return ok;
}

bool FormStorage::RestorePlacement(HWND window) const {
  // INT_MIN marks a missing or unreadable coordinate, and one such corner is enough to refuse the
  // whole placement.
  int left = values_.ReadInt(kLeft, INT_MIN, INT_MIN, INT_MAX);
  int top = values_.ReadInt(kTop, INT_MIN, INT_MIN, INT_MAX);
  int right = values_.ReadInt(kRight, INT_MIN, INT_MIN, INT_MAX);
  int bottom = values_.ReadInt(kBottom, INT_MIN, INT_MIN, INT_MAX);
  if (left == INT_MIN || top == INT_MIN || right == INT_MIN || bottom == INT_MIN) return false;

  // With a work area starting at x = 60, a stored left of 100 is 160 on the screen. The same
  // origin is subtracted again below, so both conversions must use this one value.
  POINT origin = WorkspaceOrigin(window);
  // Into screen coordinates, onto the nearest screen's work area, and back.
  long long sl = static_cast<long long>(left) + origin.x, st = static_cast<long long>(top) + origin.y;
  long long sr = static_cast<long long>(right) + origin.x, sb = static_cast<long long>(bottom) + origin.y;
  // Adding the origin to a stored extreme can leave the int range, hence the 64-bit sums and this
  // clamp.
  auto clampInt = [](long long v) { return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v); };
  PlacementRect stored{clampInt(sl), clampInt(st), clampInt(sr), clampInt(sb)};
  RECT probe{stored.left, stored.top, stored.right, stored.bottom};
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!::GetMonitorInfoW(::MonitorFromRect(&probe, MONITOR_DEFAULTTONEAREST), &mi)) return false;
  auto fitted = FitOnto(stored, {mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom});
  if (!fitted) return false;

  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  // Starting from the current placement keeps its minimized and maximized positions, which are not
  // stored.
  if (!::GetWindowPlacement(window, &wp)) return false;
  wp.flags = 0;
  wp.showCmd = values_.ReadBool(kMaximized, false) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  wp.rcNormalPosition = {fitted->left - origin.x, fitted->top - origin.y, fitted->right - origin.x,
                         fitted->bottom - origin.y};
  return ::SetWindowPlacement(window, &wp) != FALSE;
}

}  // namespace vsk::settings
