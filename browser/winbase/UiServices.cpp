/*
 * Routes message boxes and shell calls through one replaceable pointer, which starts at the system
 * implementation. The Show functions go through Ui(), so services installed with SetUi receive
 * their boxes as well.
 */
#include "browser/winbase/UiServices.h"

#include <shellapi.h>

#include <stdexcept>

#include "browser/winbase/WinText.h"

namespace vsk::win {
namespace {

class SystemUi final : public UiServices {
 public:
  int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) override {
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), type);
  }
  void ShellOpen(HWND owner, const std::wstring& target) override {
    ::ShellExecuteW(owner, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
};

SystemUi systemUi;
UiServices* current = &systemUi;
std::wstring appTitle = L"vskRegistryBrowser";

}  // namespace

UiServices& Ui() { return *current; }

// Null selects the system services, and null is also returned when those were the ones replaced.
// Passing the result back to SetUi therefore restores the former state.
UiServices* SetUi(UiServices* ui) {
  UiServices* old = current;
  current = ui ? ui : &systemUi;
  return old == &systemUi ? nullptr : old;
}

const std::wstring& AppTitle() { return appTitle; }
void SetAppTitle(std::wstring title) { appTitle = std::move(title); }

int ShowWarning(HWND owner, const std::wstring& text, UINT buttons) {
  return Ui().MessageBox(owner, text, L"Warnung", buttons | MB_ICONWARNING);
}

int ShowError(HWND owner, const std::wstring& text, UINT buttons) {
  return Ui().MessageBox(owner, text, L"Fehler", buttons | MB_ICONERROR);
}

// Converting the text allocates and the installed services may throw; catching here keeps noexcept
// from ending the program.
void ShowException(HWND owner, const std::exception& e) noexcept {
  try {
    Ui().MessageBox(owner, WideFromUtf8(e.what()), AppTitle(), MB_OK | MB_ICONERROR);
  } catch (...) {
    // Nothing more can be shown.
  }
}

}  // namespace vsk::win
