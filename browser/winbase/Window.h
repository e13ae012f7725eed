#pragma once
// The base of every window of the browser. A window object is attached to
// its HWND once, at WM_NCCREATE, through lpCreateParams and GWLP_USERDATA;
// its HandleMessage only unpacks the message and calls a named handler.
// Exceptions never cross the window procedure: they end in the error box.

#include <windows.h>

#include <string>

#include "browser/winbase/WinHandles.h"

namespace vsk::win {

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND hwnd() const { return hwnd_; }

  // Registers a window class of this program once; later calls do nothing.
  static void RegisterClass(const wchar_t* className, HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                            HICON icon = nullptr, UINT style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);

 protected:
  // Creates the window with this object attached.
  HWND Create(const wchar_t* className, DWORD exStyle, const std::wstring& title, DWORD style, int x, int y, int w,
              int h, HWND parent, HMENU menu);

  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Default(UINT msg, WPARAM wp, LPARAM lp) { return ::DefWindowProcW(hwnd_, msg, wp, lp); }
  // Called once the window is gone (after WM_NCDESTROY); the object stays.
  virtual void OnDestroyed() {}

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
};

// One control, described as a row of a layout table.
struct ControlSpec {
  int id;
  const wchar_t* className;
  const wchar_t* text;
  int x, y, width, height;
  DWORD style;
  DWORD exStyle = 0;
};

// Creates a child control from its description and gives it the font.
HWND CreateControl(HWND parent, const ControlSpec& spec, HFONT font);

// A font by face name and pixel height (negative: character height).
UniqueFont MakeFont(const wchar_t* face, int height, int weight = FW_NORMAL, bool underline = false,
                    BYTE charset = DEFAULT_CHARSET);
// The pixel height of a font of the given point size on the screen.
int PointsToHeight(int points);

// The whole text of a window or control.
std::wstring WindowText(HWND window);
// The same as UTF-8, the form the core takes: what the user typed into an
// edit field.
std::string Utf8WindowText(HWND window);

// Handles every waiting message of this thread; returns false on WM_QUIT.
bool PumpMessages();

}  // namespace vsk::win
