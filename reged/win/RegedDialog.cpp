#include "reged/win/RegedDialog.h"

#include <exception>
#include <vector>

#include "reged/win/DialogTemplate.h"
#include "reged/win/WinText.h"

namespace vsk::reged::win {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kChild | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kLabel = kChild | SS_LEFT;

// In creation order, which is also the Tab order.
const std::vector<DialogControl>& Controls() {
  static const std::vector<DialogControl> controls = {
      {kIdJumpPath, ControlClass::Edit, "", 10, 30, 210, 15, kEdit, WS_EX_CLIENTEDGE},
      {kIdJump, ControlClass::Button, "Jump", 235, 30, 50, 15, kButton, 0},
      {kIdExportText, ControlClass::Edit, "", 10, 65, 210, 15, kEdit, WS_EX_CLIENTEDGE},
      {kIdExport, ControlClass::Button, "Export", 235, 65, 50, 15, kButton, 0},
      {kIdCleanText, ControlClass::Edit, "", 10, 100, 210, 15, kEdit, WS_EX_CLIENTEDGE},
      {kIdClean, ControlClass::Button, "Clean", 235, 100, 50, 15, kButton, 0},
      {kIdReplaceSearch, ControlClass::Edit, "", 10, 135, 90, 15, kEdit, WS_EX_CLIENTEDGE},
      {kIdReplaceWith, ControlClass::Edit, "", 140, 135, 80, 15, kEdit, WS_EX_CLIENTEDGE},
      {kIdReplace, ControlClass::Button, "Replace", 235, 135, 50, 15, kButton, 0},
      {kIdQuit, ControlClass::Button, "Quit", 10, 165, 275, 20, kButton, 0},
      {kIdLabelReplace, ControlClass::Static, "Ersetze aktuellen String: ", 10, 120, 95, 10, kLabel, 0},
      {kIdLabelJump, ControlClass::Static, "Jump in Regedit (ME/2000/XP)", 10, 15, 130, 10, kLabel, 0},
      {kIdLabelExport, ControlClass::Static, "Export aller Schlüssel und Werte mit folgendem String:", 10, 50, 190, 10,
       kLabel, 0},
      {kIdLabelClean, ControlClass::Static, "Registry säubern von:allen Einträgen mit folgendem String:", 10, 85, 265,
       10, kLabel, 0},
      {kIdLabelBy, ControlClass::Static, "durch", 110, 120, 25, 10, kLabel, 0},
      {kIdLabelThis, ControlClass::Static, "diesen String:", 145, 120, 55, 10, kLabel, 0},
  };
  return controls;
}

// No WS_SYSMENU: no close, minimise or maximise box; DS_MODALFRAME without
// WS_THICKFRAME: not resizable.
const DialogFrame kFrame = {
    "vskRegistry-Editor 1.0", 156, 130, 303, 192, DS_MODALFRAME | DS_3DLOOK | WS_POPUP | WS_CAPTION, 8,
    "MS Sans Serif"};

}  // namespace

RegedDialog::RegedDialog(CommandSink& sink) : sink_(sink) {}

bool RegedDialog::Create(HINSTANCE instance) {
  DialogTemplate dialogTemplate(kFrame, Controls());
  HWND hwnd = ::CreateDialogIndirectParamW(instance, dialogTemplate.Get(), nullptr, &RegedDialog::DialogProc,
                                           reinterpret_cast<LPARAM>(this));
  window_.Reset(hwnd);
  return hwnd != nullptr;
}

void RegedDialog::Show() { ::ShowWindow(window_.Get(), SW_SHOWNORMAL); }

void RegedDialog::Run() {
  MSG message;
  while (!ended_) {
    BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (!::IsDialogMessageW(window_.Get(), &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  window_.Reset();
}

INT_PTR CALLBACK RegedDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    return TRUE;
  }
  auto* self = reinterpret_cast<RegedDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
  if (self == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      self->Dispatch(LOWORD(wParam));
      return FALSE;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        self->End();
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void RegedDialog::Dispatch(WORD id) {
  // The order of the tests is the order in which the ids are compared.
  if (id == kIdQuit)
    btnQuitClick();
  else if (id == kIdJump)
    btnJumpClick();
  else if (id == kIdExport)
    btnExportClick();
  else if (id == kIdClean)
    btnCleanClick();
  else if (id == kIdReplace)
    btnReplaceClick();
}

void RegedDialog::btnQuitClick() {
  RunCommand([this] {
    if (sink_.Quit()) End();
  });
}

void RegedDialog::btnJumpClick() {
  RunCommand([this] { sink_.Jump(FieldText(kIdJumpPath)); });
}

void RegedDialog::btnExportClick() {
  RunCommand([this] { sink_.Export(FieldText(kIdExportText)); });
}

void RegedDialog::btnCleanClick() {
  RunCommand([this] { sink_.Clean(FieldText(kIdCleanText)); });
}

void RegedDialog::btnReplaceClick() {
  RunCommand([this] { sink_.Replace(FieldText(kIdReplaceSearch), FieldText(kIdReplaceWith)); });
}

// The commands' message boxes have no owner, so the dialog stays enabled
// while one is open and a click can arrive from the box's own message loop;
// it is refused until the running command has ended.
template <typename Command>
void RegedDialog::RunCommand(Command&& command) {
  if (busy_ || ended_) return;
  busy_ = true;
  struct Idle {
    bool& busy;
    ~Idle() { busy = false; }
  } idle{busy_};
  // Nothing may unwind through the system's dialog code.
  try {
    command();
  } catch (const std::exception& error) {
    std::wstring text = WideFromUtf8(std::string("Der Befehl wurde abgebrochen: ") + error.what());
    ::MessageBoxW(nullptr, text.c_str(), WideFromUtf8("vskReged 1.0").c_str(), MB_OK | MB_ICONERROR);
  } catch (...) {
    ::MessageBoxW(nullptr, WideFromUtf8("Der Befehl wurde abgebrochen.").c_str(), WideFromUtf8("vskReged 1.0").c_str(),
                  MB_OK | MB_ICONERROR);
  }
}

// Ends the loop of Run. The window is hidden at once but destroyed only
// when Run returns, so a command still inside a message box keeps its
// dialog to read from.
void RegedDialog::End() {
  ended_ = true;
  ::ShowWindow(window_.Get(), SW_HIDE);
  ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
}

std::string RegedDialog::FieldText(int id) const {
  HWND field = ::GetDlgItem(window_.Get(), id);
  const int length = ::GetWindowTextLengthW(field);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = ::GetWindowTextW(field, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return Utf8FromWide(text);
}

}  // namespace vsk::reged::win
