#pragma once
// Hands the thread's messages on while a command waits for an outside
// program or works through a long file, so that the dialog and the wait
// window keep painting and the seconds count up.
//
// Whatever arrives meanwhile is dispatched as the dialog's own loop would:
// a click reaches the dialog, which refuses a second command while one
// runs, and a close only hides it until the command has ended. A WM_QUIT
// taken from the queue here is posted again once the wait or the work is
// over, so the program's loop still sees it, after the command.

#include <windows.h>

#include <optional>

namespace vsk::reged::win {

class MessagePump {
 public:
  // The dialog whose keyboard input goes through the dialog manager (Tab).
  void SetDialog(HWND dialog) { dialog_ = dialog; }

  // Returns when object is signalled; messages are dispatched meanwhile.
  void WaitFor(HANDLE object);

  // Between the two, DuringLongWork hands queued messages on every so
  // often; elsewhere it does nothing. File reads and writes call it.
  void BeginLongWork();
  void EndLongWork() noexcept;
  void DuringLongWork();

  // Dispatches what is queued now.
  void PumpQueued();

 private:
  void RepostQuit() noexcept;

  HWND dialog_ = nullptr;
  bool longWork_ = false;
  ULONGLONG lastPumped_ = 0;
  std::optional<int> quitCode_;
};

}  // namespace vsk::reged::win
