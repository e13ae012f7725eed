#pragma once
// The small window that stands over the dialog while a long step runs:
// what is being done, and below it the seconds so far. It is shown without
// being activated and never takes the foreground or the keyboard, since
// the text editor or a question may be in front. While it lives, the wait
// cursor stands over it and over the window it is centred on.
//
// Its class is its own, not the dialog class: nothing takes it for one of
// the commands' message boxes.

#include <windows.h>

#include <string>

#include "reged/win/WinHandles.h"

namespace vsk::reged::win {

inline constexpr wchar_t kWaitWindowClass[] = L"vskRegedWait";

enum WaitWindowId : int { kIdWaitWhat = 101, kIdWaitSeconds = 102 };

class WaitWindow {
 public:
  // over is the window it is centred on and owned by; without one it
  // stands in the middle of the screen.
  WaitWindow(HWND over, const std::wstring& what);
  ~WaitWindow();
  WaitWindow(const WaitWindow&) = delete;
  WaitWindow& operator=(const WaitWindow&) = delete;

  HWND Handle() const { return window_.Get(); }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
  void CreateControls(const std::wstring& what);
  void tmrSecondsTimer() noexcept;
  void Destroyed() noexcept;

  HWND over_;
  bool subclassed_ = false;
  UniqueFont font_;
  UniqueWindow window_;
  ULONGLONG started_;
  ULONGLONG shownSeconds_ = 0;
};

}  // namespace vsk::reged::win
