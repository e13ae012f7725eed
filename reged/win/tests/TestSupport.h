#pragma once
// Helpers for the editor's tests under Wine: a working directory of the
// test's own, a watcher that answers message boxes the way a user would,
// and a message pump.

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vsk::reged::win::test {

// The path of the running test program, however deep the build lies.
inline std::wstring ThisProgram() {
  std::wstring path(260, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) return path.substr(0, n);
    path.resize(path.size() * 2);
  }
}

// The folder of the running test program, with its trailing backslash.
inline std::wstring ThisProgramFolder() {
  std::wstring path = ThisProgram();
  return path.substr(0, path.rfind(L'\\') + 1);
}

// Makes a fresh directory under the temp folder the current directory for
// the life of the object, and removes it with everything in it afterwards.
class TempWorkDir {
 public:
  TempWorkDir();
  ~TempWorkDir();
  TempWorkDir(const TempWorkDir&) = delete;
  TempWorkDir& operator=(const TempWorkDir&) = delete;
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring previous_;
  std::wstring path_;
};

struct SeenBox {
  std::wstring title;
  std::wstring text;
};

// Watches for message boxes (top-level "#32770" windows of this process
// other than the ones it is told to ignore) and answers each with the
// command its button would send. The decider sees the box before it is
// answered and returns the id of the button to choose.
//
// A BM_CLICK runs the button's mouse handling in the box's thread: the
// button takes the focus and the mouse capture, and a focus change between
// press and release (another window activated on the same X display) drops
// the click, after which the box would wait for ever. So the answer is
// posted to the box as the WM_COMMAND its button sends, which needs no
// focus, and posted again while the box stays on screen.
class BoxWatcher {
 public:
  using Decider = std::function<int(HWND box, const SeenBox& seen)>;
  // Answers the boxes in turn with the given button ids; once they run out,
  // clicks "No" where there is one, else "OK".
  explicit BoxWatcher(std::vector<int> answers, std::vector<HWND> ignore = {});
  // Watches the boxes of another process when process is its id.
  BoxWatcher(Decider decider, std::vector<HWND> ignore, DWORD process = 0);
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  std::vector<SeenBox> Seen() const;

  // A box answered, and when its answer was last posted.
  struct Pending {
    int button;
    DWORD postedAt;
  };

 private:
  void Watch();
  Decider decider_;
  std::vector<HWND> ignore_;
  DWORD process_;
  std::map<HWND, Pending> answered_;
  mutable std::mutex mutex_;
  std::vector<SeenBox> seen_;
  std::vector<int> answers_;
  std::size_t next_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Hands the thread's queued messages to the dialog manager of dialog, as
// the program's own loop does, until the queue is empty.
void PumpMessages(HWND dialog);

// A file of the working directory, byte for byte.
std::string ReadAll(const std::string& name);
void WriteFileBytes(const std::string& name, const std::string& bytes);

// The text of a window as the W functions see it.
std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);
std::wstring Wide(const char* utf8);

}  // namespace vsk::reged::win::test
