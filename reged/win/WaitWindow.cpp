#include "reged/win/WaitWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

namespace vsk::reged::win {
namespace {

constexpr UINT_PTR kSecondsTimer = 1;
// More often than once a second, so that each new second shows within a
// quarter of it.
constexpr UINT kSecondsTimerMs = 250;
constexpr UINT_PTR kOwnerSubclass = 1;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION;
// Never activated, not even by a click: the keyboard stays where it is.
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_NOACTIVATE;
constexpr DWORD kTextStyle = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
constexpr UINT kTextFormat = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;

HCURSOR WaitCursor() { return ::LoadCursorW(nullptr, IDC_WAIT); }

void FormatSeconds(ULONGLONG seconds, wchar_t (&text)[32]) { std::swprintf(text, 32, L"Bisher %llu s", seconds); }

bool RegisterOnce(HINSTANCE instance, WNDPROC proc) {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  // The class cursor: the wait cursor over the whole window.
  wc.hCursor = WaitCursor();
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWaitWindowClass;
  registered = ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

// The cursor changes on the next mouse move only; this asks the window
// under the cursor for it now, as a move would, when it is one of ours.
void RefreshCursor() noexcept {
  POINT at;
  if (!::GetCursorPos(&at)) return;
  HWND under = ::WindowFromPoint(at);
  if (under == nullptr || ::GetWindowThreadProcessId(under, nullptr) != ::GetCurrentThreadId()) return;
  const LRESULT hit = ::SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
  ::SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
}

// The message boxes' font, so that the window reads like one of them.
UniqueFont MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return UniqueFont();
  return UniqueFont(::CreateFontIndirectW(&metrics.lfMessageFont));
}

RECT WorkAreaNear(const RECT& rect) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoW(::MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

// Directly above its owner, not above whatever stands in front of it (the
// text editor, a question): an owned window cannot go below its owner.
HWND InsertAfter(HWND over, HWND self) {
  if (over == nullptr) return HWND_TOP;
  // The nearest window in front of the owner that can be seen.
  HWND above = ::GetWindow(over, GW_HWNDPREV);
  while (above && (above == self || !::IsWindowVisible(above))) above = ::GetWindow(above, GW_HWNDPREV);
  // Above a topmost window it would turn topmost itself.
  if (above == nullptr || (::GetWindowLongW(above, GWL_EXSTYLE) & WS_EX_TOPMOST)) return HWND_TOP;
  return above;
}

}  // namespace

WaitWindow::WaitWindow(HWND over, const std::wstring& what)
    : over_(over), font_(MessageFont()), started_(::GetTickCount64()) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  if (RegisterOnce(instance, &WaitWindow::WindowProc)) {
    // Placed and sized by CreateControls once the text is measured.
    HWND hwnd = ::CreateWindowExW(kExStyle, kWaitWindowClass, L"vskReged 1.0", kStyle, 0, 0, 0, 0, over_, nullptr,
                                  instance, this);
    window_.Reset(hwnd);
  }
  if (window_) {
    CreateControls(what);
    ::SetTimer(window_.Get(), kSecondsTimer, kSecondsTimerMs, nullptr);
    ::SetWindowPos(window_.Get(), InsertAfter(over_, window_.Get()), 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Painted now: the step may block before the next message is handled.
    ::UpdateWindow(window_.Get());
  }
  if (over_ && ::SetWindowSubclass(over_, &WaitWindow::OwnerProc, kOwnerSubclass, reinterpret_cast<DWORD_PTR>(this)))
    subclassed_ = true;
  RefreshCursor();
}

WaitWindow::~WaitWindow() {
  if (subclassed_) ::RemoveWindowSubclass(over_, &WaitWindow::OwnerProc, kOwnerSubclass);
  window_.Reset();
  RefreshCursor();
}

void WaitWindow::CreateControls(const std::wstring& what) {
  HFONT font = font_ ? font_.Get() : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  RECT whatRect{0, 0, 0, 0};
  SIZE secondsSize{0, 0};
  {
    WindowDc screen(nullptr);
    SelectGuard select(screen.Get(), font);
    ::GetTextMetricsW(screen.Get(), &metrics);
    // Long texts wrap at about seventy characters.
    whatRect.right = 70 * metrics.tmAveCharWidth;
    ::DrawTextW(screen.Get(), what.c_str(), static_cast<int>(what.size()), &whatRect, kTextFormat | DT_CALCRECT);
    wchar_t widest[32];
    FormatSeconds(99999, widest);
    ::GetTextExtentPoint32W(screen.Get(), widest, static_cast<int>(std::wcslen(widest)), &secondsSize);
  }
  const LONG margin = metrics.tmHeight;
  const LONG textWidth = std::max({whatRect.right, secondsSize.cx, 30 * metrics.tmAveCharWidth});
  const LONG whatHeight = std::max(whatRect.bottom, metrics.tmHeight);
  const LONG secondsTop = margin + whatHeight + margin / 2;
  RECT frame{0, 0, textWidth + 2 * margin, secondsTop + metrics.tmHeight + margin};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const LONG width = frame.right - frame.left;
  const LONG height = frame.bottom - frame.top;

  RECT around{0, 0, 0, 0};
  if (over_ == nullptr || !::GetWindowRect(over_, &around)) {
    around.right = ::GetSystemMetrics(SM_CXSCREEN);
    around.bottom = ::GetSystemMetrics(SM_CYSCREEN);
  }
  // Centred on it, but wholly on its screen.
  const RECT work = WorkAreaNear(around);
  const LONG left = std::clamp(around.left + (around.right - around.left - width) / 2, work.left,
                               std::max(work.left, work.right - width));
  const LONG top = std::clamp(around.top + (around.bottom - around.top - height) / 2, work.top,
                              std::max(work.top, work.bottom - height));
  ::SetWindowPos(window_.Get(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const struct {
    int id;
    const wchar_t* text;
    LONG top, height;
  } controls[] = {{kIdWaitWhat, what.c_str(), margin, whatHeight}, {kIdWaitSeconds, L"", secondsTop, metrics.tmHeight}};
  for (const auto& control : controls) {
    HWND child =
        ::CreateWindowExW(0, L"STATIC", control.text, kTextStyle, margin, control.top, textWidth, control.height,
                          window_.Get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance, nullptr);
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  wchar_t seconds[32];
  FormatSeconds(0, seconds);
  ::SetDlgItemTextW(window_.Get(), kIdWaitSeconds, seconds);
}

LRESULT CALLBACK WaitWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<WaitWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_TIMER:
      if (wParam == kSecondsTimer) self->tmrSecondsTimer();
      return 0;
    // Also over the texts, which ask their parent first: the statics' own
    // class cursor is the arrow.
    case WM_SETCURSOR:
      ::SetCursor(WaitCursor());
      return TRUE;
    // Nothing closes it but the end of the step.
    case WM_CLOSE:
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->Destroyed();
      break;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK WaitWindow::OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR self) {
  switch (message) {
    // The controls ask their parent first, so this covers them too.
    case WM_SETCURSOR:
      ::SetCursor(WaitCursor());
      return TRUE;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(hwnd, &WaitWindow::OwnerProc, id);
      reinterpret_cast<WaitWindow*>(self)->subclassed_ = false;
      break;
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

void WaitWindow::tmrSecondsTimer() noexcept {
  const ULONGLONG seconds = (::GetTickCount64() - started_) / 1000;
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  wchar_t text[32];
  FormatSeconds(seconds, text);
  ::SetDlgItemTextW(window_.Get(), kIdWaitSeconds, text);
}

// Its owner went first and took it along.
void WaitWindow::Destroyed() noexcept { window_.Release(); }

}  // namespace vsk::reged::win
