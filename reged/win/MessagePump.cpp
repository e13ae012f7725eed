#include "reged/win/MessagePump.h"

namespace vsk::reged::win {
namespace {

// Often enough for painting and the seconds to look alive, seldom enough
// that a 300 MB conversion spends nothing measurable here.
constexpr ULONGLONG kLongWorkPumpMs = 50;
// A window that never validates what it paints would otherwise keep the
// loop from looking at the process again.
constexpr int kMessagesPerPass = 100;

}  // namespace

void MessagePump::WaitFor(HANDLE object) {
  for (;;) {
    // MWMO_INPUTAVAILABLE: input already seen by an earlier peek but left
    // in the queue (a capped pass) wakes the wait as well.
    const DWORD woken = ::MsgWaitForMultipleObjectsEx(1, &object, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0 + 1) {
      PumpQueued();
      continue;
    }
    // Signalled, or a handle that cannot be waited on: nothing more to wait for.
    break;
  }
  RepostQuit();
}

void MessagePump::BeginLongWork() {
  longWork_ = true;
  lastPumped_ = ::GetTickCount64();
}

void MessagePump::EndLongWork() noexcept {
  longWork_ = false;
  RepostQuit();
}

void MessagePump::DuringLongWork() {
  if (!longWork_) return;
  const ULONGLONG now = ::GetTickCount64();
  if (now - lastPumped_ < kLongWorkPumpMs) return;
  lastPumped_ = now;
  PumpQueued();
}

void MessagePump::PumpQueued() {
  MSG message;
  for (int i = 0; i < kMessagesPerPass && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (message.message == WM_QUIT) {
      quitCode_ = static_cast<int>(message.wParam);
      continue;
    }
    if (dialog_ && ::IsDialogMessageW(dialog_, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void MessagePump::RepostQuit() noexcept {
  if (!quitCode_) return;
  ::PostQuitMessage(*quitCode_);
  quitCode_.reset();
}

}  // namespace vsk::reged::win
