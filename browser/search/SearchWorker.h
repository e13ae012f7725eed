#pragma once
// The search window's worker: one thread at a time, a terminate request, the
// end reported to the window thread (where an exception that escaped the job
// is shown in the error box), and the wait dialog "Suche" shown while it runs.
// Everything but the job itself runs on the window thread.

#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "browser/winbase/WinHandles.h"
#include "browser/winbase/Window.h"

namespace vsk::search {

// "Suche" with its one button "Cancel": a normal window owned by the search
// window, never topmost.
class TWaitDialog final : public win::Window {
 public:
  explicit TWaitDialog(std::function<void()> onCancel);
  ~TWaitDialog() override;
  void Open(HWND owner, HFONT font);
  void Close();
  HWND CancelButton() const { return cancel_; }

  static constexpr int kCancelId = 1;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void btnCancelClick();
  std::function<void()> onCancel_;
  HWND cancel_ = nullptr;
};

class TSearchWorker {
 public:
  // The window thread's window, which gets finishMessage posted once the
  // job has returned or thrown.
  TSearchWorker(HWND window, UINT finishMessage, HFONT font, std::function<void()> onCancel);
  ~TSearchWorker();
  TSearchWorker(const TSearchWorker&) = delete;
  TSearchWorker& operator=(const TSearchWorker&) = delete;

  // Starts the job on a new thread and opens the wait dialog; does nothing
  // and returns false while a worker exists.
  bool Execute(std::function<void()> job);
  void Terminate() { terminated_.store(true); }
  // Asked to terminate, or no worker exists.
  bool Terminated() const { return !Exists() || terminated_.load(); }
  // From Execute until Finish has taken the worker's end.
  bool Exists() const { return thread_.joinable(); }
  // The job has returned (the thread is about to end).
  bool Ended() const;

  // For the finish message (its wParam is the worker's number, so a late
  // message of an earlier worker is told apart): joins the thread, closes
  // the wait dialog and shows an exception the job let escape. False when
  // no worker exists or the message is not this worker's.
  bool Finish(WPARAM number);
  bool Finish() { return Finish(number_); }
  // Waits for the job while handling this thread's messages, sleeping at
  // most 100 ms between rounds; the finish message may run meanwhile.
  void WaitWhilePumping();

  HWND WaitDialog() const { return dialog_.hwnd(); }
  // The number of the worker started last.
  WPARAM Number() const { return number_; }

 private:
  HWND window_;
  UINT finishMessage_;
  HFONT font_;
  std::thread thread_;
  win::UniqueKernelHandle ended_;  // manual-reset event, set when the job has returned
  std::atomic<bool> terminated_{false};
  WPARAM number_ = 0;
  std::exception_ptr error_;  // written by the worker before ended_ is set
  TWaitDialog dialog_;
};

}  // namespace vsk::search
