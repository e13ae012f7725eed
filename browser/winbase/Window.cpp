/*
 * Ties window objects to their Win32 windows and adds helpers for controls, fonts, window text and
 * waiting messages. Create hands the object's address to CreateWindowExW; WindowProc stores it at
 * WM_NCCREATE and from then on passes the window's messages to the virtual HandleMessage. The link
 * ends at WM_NCDESTROY, or earlier if the object is destroyed first. RegisterClass has to run
 * before Create can use the class name.
 */
#include "browser/winbase/Window.h"

#include <set>
#include <string>

#include "browser/winbase/UiServices.h"
#include "browser/winbase/WinText.h"

namespace vsk::win {

Window::~Window() {
  if (hwnd_) {
    // The link is cut before DestroyWindow, which sends further messages: the derived part of the
    // object is already gone, so they go to DefWindowProcW and OnDestroyed does not run.
    HWND h = hwnd_;
    ::SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    ::DestroyWindow(h);
  }
}

void Window::RegisterClass(const wchar_t* className, HBRUSH background, HICON icon, UINT style) {
  static std::set<std::wstring> registered;
  if (!registered.insert(className).second) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = &Window::WindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.hIconSm = icon;
  wc.lpszClassName = className;
  ::RegisterClassExW(&wc);
}

HWND Window::Create(const wchar_t* className, DWORD exStyle, const std::wstring& title, DWORD style, int x, int y,
                    int w, int h, HWND parent, HMENU menu) {
  return ::CreateWindowExW(exStyle, className, title.c_str(), style, x, y, w, h, parent, menu,
                           ::GetModuleHandleW(nullptr), this);
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) { return Default(msg, wp, lp); }

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* self = nullptr;
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    self = static_cast<Window*>(cs->lpCreateParams);
    // Set before HandleMessage runs, since Default needs hwnd_ while CreateWindowExW has yet to
    // return.
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  // WM_GETMINMAXINFO, for one, can arrive before WM_NCCREATE, when no object is attached.
  if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);

  LRESULT result = 0;
  try {
    result = self->HandleMessage(msg, wp, lp);
  } catch (const std::exception& e) {
    ShowException(hwnd, e);
  } catch (...) {
    ShowException(hwnd, std::runtime_error("Unbekannter Fehler"));
  }
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    // Cleared before OnDestroyed, so the destructor will not destroy the window a second time.
    self->hwnd_ = nullptr;
    self->OnDestroyed();
  }
  return result;
}

HWND CreateControl(HWND parent, const ControlSpec& s, HFONT font) {
  // For a child window the menu parameter carries the control's id.
  HWND h = ::CreateWindowExW(s.exStyle, s.className, s.text ? s.text : L"", s.style | WS_CHILD, s.x, s.y, s.width,
                             s.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)),
                             ::GetModuleHandleW(nullptr), nullptr);
  if (h && font) ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return h;
}

int PointsToHeight(int points) {
  const WindowDc screen(nullptr);
  const int dpi = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
  // At 96 dpi, 9 points give 9 * 96 / 72 = 12, returned as -12.
  return -::MulDiv(points, dpi, 72);
}

UniqueFont MakeFont(const wchar_t* face, int height, int weight, bool underline, BYTE charset) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfUnderline = underline ? TRUE : FALSE;
  lf.lfCharSet = charset;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  return UniqueFont(::CreateFontIndirectW(&lf));
}

std::wstring WindowText(HWND window) {
  // One character more for the terminating NUL; the resize then cuts the text to the count really
  // copied.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string Utf8WindowText(HWND window) { return Utf8FromWide(WindowText(window)); }

bool PumpMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessageW has taken WM_QUIT off the queue, so it is posted again for the outer loop to
    // end with the same exit code.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return true;
}

}  // namespace vsk::win
