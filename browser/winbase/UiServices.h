#pragma once
// Message boxes and the shell, behind one narrow interface: the program uses
// the system's, tests install their own that answers from a script.

#include <windows.h>

#include <exception>
#include <stdexcept>
#include <string>

namespace vsk::win {

class UiServices {
 public:
  virtual ~UiServices() = default;
  // As MessageBoxW: returns IDOK, IDCANCEL, IDYES, ...
  virtual int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) = 0;
  // As ShellExecuteW with the verb "open", no parameters, no directory, SW_SHOWNORMAL.
  virtual void ShellOpen(HWND owner, const std::wstring& target) = 0;
};

UiServices& Ui();
// Installs other services (tests); returns the ones replaced. Not owned.
UiServices* SetUi(UiServices* ui);

// The title of the application; message boxes carry it.
const std::wstring& AppTitle();
void SetAppTitle(std::wstring title);

// The platform's boxes.
int ShowWarning(HWND owner, const std::wstring& text, UINT buttons = MB_OK);
int ShowError(HWND owner, const std::wstring& text, UINT buttons = MB_OK);

// Shows an exception that escaped an event handler in the error box and
// lets the program go on. Messages of our exceptions are UTF-8.
void ShowException(HWND owner, const std::exception& e) noexcept;

// The boundary every event handler is called through.
template <typename F>
void Guarded(HWND owner, F&& f) noexcept {
  try {
    f();
  } catch (const std::exception& e) {
    ShowException(owner, e);
  } catch (...) {
    ShowException(owner, std::runtime_error("Unbekannter Fehler"));
  }
}

}  // namespace vsk::win
