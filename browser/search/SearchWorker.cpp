/*
 * Runs one job at a time on its own thread while a small cancel dialog stands over the search
 * window. Execute starts the thread, then opens the dialog; the thread stores an escaped
 * exception, sets the event and posts the finish message, in that order. Finish joins the thread,
 * closes the dialog and shows the error, after which Execute can start again. Cancelling only
 * calls the owner's callback, which has to stop the job.
 */
#include "browser/search/SearchWorker.h"

#include <stdexcept>

#include "browser/winbase/UiServices.h"

namespace vsk::search {
namespace {
constexpr wchar_t kWaitClass[] = L"vskSearchWait";
constexpr int kDialogWidth = 170;
constexpr int kDialogHeight = 100;
}  // namespace

TWaitDialog::TWaitDialog(std::function<void()> onCancel) : onCancel_(std::move(onCancel)) {}

TWaitDialog::~TWaitDialog() = default;

void TWaitDialog::Open(HWND owner, HFONT font) {
  if (hwnd()) return;
  RegisterClass(kWaitClass);
  // Over the empty right part of the search window's top, where it hides
  // neither the controls nor the list filling up beneath.
  RECT r{};
  ::GetWindowRect(owner, &r);
  // Screen coordinates: an owner whose right edge is at 1000 puts the dialog at x = 814.
  const int x = r.right - kDialogWidth - 16;
  const int y = r.top + 90;
  Create(kWaitClass, WS_EX_DLGMODALFRAME, L"Suche", WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, kDialogWidth,
         kDialogHeight, owner, nullptr);
  if (!hwnd()) return;
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const int w = client.right - client.left;
  win::CreateControl(hwnd(), {0, L"STATIC", L"Bitte warten...", 10, 12, w - 20, 16, WS_VISIBLE | SS_CENTER}, font);
  cancel_ = win::CreateControl(
      hwnd(), {kCancelId, L"BUTTON", L"Cancel", (w - 75) / 2, client.bottom - 35, 75, 25, WS_VISIBLE | WS_TABSTOP},
      font);
  // Shown without taking the focus, so the search window's own keys still work.
  ::ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
}

void TWaitDialog::Close() {
  if (hwnd()) ::DestroyWindow(hwnd());
  cancel_ = nullptr;
}

void TWaitDialog::btnCancelClick() {
  Close();
  if (onCancel_) onCancel_();
}

LRESULT TWaitDialog::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == kCancelId && HIWORD(wp) == BN_CLICKED) btnCancelClick();
      return 0;
    case WM_CLOSE:
      btnCancelClick();
      return 0;
    default:
      return Default(msg, wp, lp);
  }
}

TSearchWorker::TSearchWorker(HWND window, UINT finishMessage, HFONT font, std::function<void()> onCancel)
    : window_(window),
      finishMessage_(finishMessage),
      font_(font),
      ended_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      dialog_(std::move(onCancel)) {
  if (!ended_) throw std::runtime_error("CreateEvent failed");
}

TSearchWorker::~TSearchWorker() {
  // The owner waits before it goes; this only guards against a thread left running.
  terminated_.store(true);
  // The flag does not interrupt the job, so this blocks until the job returns.
  if (thread_.joinable()) thread_.join();
}

bool TSearchWorker::Execute(std::function<void()> job) {
  // A job that has returned still counts until Finish joins its thread, so a new start is refused
  // until then.
  if (Exists()) return false;
  terminated_.store(false);
  error_ = nullptr;
  ::ResetEvent(ended_.Get());
  // The thread keeps its own copy: once run 2 has started, a late message numbered 1 is turned
  // down by Finish.
  const WPARAM number = ++number_;
  thread_ = std::thread([this, number, job = std::move(job)] {
    try {
      job();
    } catch (...) {
      // An exception leaving the thread function would end the whole program.
      error_ = std::current_exception();
    }
    ::SetEvent(ended_.Get());
    ::PostMessageW(window_, finishMessage_, number, 0);
  });
  dialog_.Open(window_, font_);
  return true;
}

bool TSearchWorker::Ended() const { return ::WaitForSingleObject(ended_.Get(), 0) == WAIT_OBJECT_0; }

bool TSearchWorker::Finish(WPARAM number) {
  if (!Exists() || number != number_) return false;
  // Joining first makes the worker's write to error_ complete before it is read below.
  thread_.join();
  dialog_.Close();
  if (std::exception_ptr error = std::exchange(error_, nullptr)) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      win::ShowException(window_, e);
    } catch (...) {
      win::ShowException(window_, std::runtime_error("Unbekannter Fehler"));
    }
  }
  return true;
}

void TSearchWorker::WaitWhilePumping() {
  HANDLE ended = ended_.Get();
  // Pumping may run Finish, which joins the thread, so both conditions are tested again each
  // round.
  while (Exists() && !Ended()) {
    ::MsgWaitForMultipleObjects(1, &ended, FALSE, 100, QS_ALLINPUT);
    win::PumpMessages();
  }
}

}  // namespace vsk::search
