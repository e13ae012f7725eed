/*
 * Turns mouse messages on a thin child window into positions for its parent. A left press captures
 * the mouse, moves during the drag go to the handler, and a release or lost capture ends it. The
 * bar does not move itself; that is left to the handler.
 */
#include "browser/window/Splitter.h"

#include <windowsx.h>

namespace vsk::browser {

HWND Splitter::Create(HWND parent, int id, Kind kind, MovedHandler onMoved) {
  kind_ = kind;
  onMoved_ = std::move(onMoved);
  const wchar_t* cls = kind == Kind::Vertical ? L"vskSplitterV" : L"vskSplitterH";
  RegisterClass(cls, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, CS_HREDRAW | CS_VREDRAW);
  return win::Window::Create(cls, 0, L"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

int Splitter::ParentPos(LPARAM lp) const {
  // Signed, since a captured pointer left of or above the bar gives negative coordinates.
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  ::MapWindowPoints(hwnd(), ::GetParent(hwnd()), &pt, 1);
  return kind_ == Kind::Vertical ? pt.x : pt.y;
}

LRESULT Splitter::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, kind_ == Kind::Vertical ? IDC_SIZEWE : IDC_SIZENS));
      return TRUE;
    case WM_LBUTTONDOWN:
      dragging_ = true;
      grab_ = kind_ == Kind::Vertical ? GET_X_LPARAM(lp) : GET_Y_LPARAM(lp);
      ::SetCapture(hwnd());
      return 0;
    case WM_MOUSEMOVE:
      // Less the grab offset, so the bar does not jump: gripped at 3, a pointer at 203 in the
      // parent reports 200.
      if (dragging_ && onMoved_) onMoved_(ParentPos(lp) - grab_);
      return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      if (dragging_) {
        // Cleared first, as ReleaseCapture sends WM_CAPTURECHANGED here before it returns.
        dragging_ = false;
        ::ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      dragging_ = false;
      return 0;
    case WM_PAINT: {
      win::PaintDc paint(hwnd());
      RECT rc{};
      ::GetClientRect(hwnd(), &rc);
      ::FillRect(paint.Get(), &rc, ::GetSysColorBrush(COLOR_BTNFACE));
      ::DrawEdge(paint.Get(), &rc, BDR_RAISEDINNER, BF_RECT);
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace vsk::browser
