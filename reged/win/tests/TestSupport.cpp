/*
 * Gives tests a scratch directory, answers the message boxes they raise, and reads and writes
 * files and window texts. TempWorkDir changes the current directory of the whole process until it
 * is destroyed. BoxWatcher runs a thread that looks for one new box at a time, records it under a
 * lock, asks the decider for a button and posts the answer. Answered boxes stay in a map, so they
 * are not taken for new ones and can be answered again if they stay on screen.
 */
#include "reged/win/tests/TestSupport.h"

#include <chrono>

#include "reged/win/WinHandles.h"
#include "reged/win/WinText.h"

namespace vsk::reged::win::test {
namespace {

// The first call returns the size with the terminator, the second the length without it. For
// C:\Temp these are 8 and 7, so the resize drops the spare character.
std::wstring CurrentDirectory() {
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring dir(size, L'\0');
  dir.resize(::GetCurrentDirectoryW(size, dir.data()));
  return dir;
}

// Empties the directory depth first, because RemoveDirectoryW takes only an empty one.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW data;
  UniqueFindHandle find(::FindFirstFileW((dir + L"\\*").c_str(), &data));
  if (find) {
    do {
      std::wstring name = data.cFileName;
      // Following these two entries would lead back into this directory or up into its parent.
      if (name == L"." || name == L"..") continue;
      std::wstring path = dir + L"\\" + name;
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      // This still tests the attributes the search found. Those on disk have just been reset,
      // because DeleteFileW refuses a read-only file.
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        ::DeleteFileW(path.c_str());
    } while (::FindNextFileW(find.Get(), &data));
    // An open search keeps the directory in use, so it is closed before the directory is removed.
    find.Reset();
  }
  ::RemoveDirectoryW(dir.c_str());
}

}  // namespace

TempWorkDir::TempWorkDir() : previous_(CurrentDirectory()) {
  std::wstring temp(::GetTempPathW(0, nullptr), L'\0');
  temp.resize(::GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
  static unsigned counter = 0;
  // Creation fails when the name is already taken; the next round then tries a higher number.
  for (;;) {
    path_ = temp + L"vsk-reged-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(++counter);
    if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
  }
  ::SetCurrentDirectoryW(path_.c_str());
}

// The process must leave the directory first, as Windows does not remove a current directory.
TempWorkDir::~TempWorkDir() {
  ::SetCurrentDirectoryW(previous_.c_str());
  RemoveTree(path_);
}

BoxWatcher::BoxWatcher(std::vector<int> answers, std::vector<HWND> ignore)
    : ignore_(std::move(ignore)), process_(::GetCurrentProcessId()), answers_(std::move(answers)) {
  // Runs on the watcher's thread, the only one that touches next_, so the index needs no lock.
  // With answers {IDYES}, the first box gets Yes and the second No, or OK if it has no No button.
  decider_ = [this](HWND box, const SeenBox&) {
    if (next_ < answers_.size()) return answers_[next_++];
    return ::GetDlgItem(box, IDNO) ? IDNO : IDOK;
  };
  // Started last, since Watch uses the decider and the other members at once.
  thread_ = std::thread([this] { Watch(); });
}

// The decider is called on the watcher's thread, so state it shares with the test needs its own
// protection.
BoxWatcher::BoxWatcher(Decider decider, std::vector<HWND> ignore, DWORD process)
    : decider_(std::move(decider)),
      ignore_(std::move(ignore)),
      process_(process != 0 ? process : ::GetCurrentProcessId()) {
  thread_ = std::thread([this] { Watch(); });
}

// The flag is read once a round, so the join waits for the current round, including a decider
// still running. The thread must end before the members it uses are destroyed.
BoxWatcher::~BoxWatcher() {
  stop_ = true;
  thread_.join();
}

// Returns a copy made under the lock, as the watcher may be adding a box meanwhile.
std::vector<SeenBox> BoxWatcher::Seen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

namespace {

// Carries the search through the single parameter EnumWindows passes on. The pointers are borrowed
// for that call only.
struct BoxSearch {
  DWORD process;
  const std::vector<HWND>* ignore;
  const std::map<HWND, BoxWatcher::Pending>* answered;
  HWND found;
};

// TRUE goes on to the next window; FALSE ends the search at the first box that fits.
BOOL CALLBACK FindBox(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<BoxSearch*>(param);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process != search->process || !::IsWindowVisible(window)) return TRUE;
  // This is the class of ordinary dialogs as well as message boxes, so a dialog the test keeps
  // open belongs in the ignore list.
  if (ClassName(window) != L"#32770") return TRUE;
  for (HWND ignored : *search->ignore)
    if (ignored == window) return TRUE;
  if (search->answered->count(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// What a click on the button would send its box; nothing when the box has
// no such button.
bool PostAnswer(HWND box, int button) {
  HWND control = ::GetDlgItem(box, button);
  if (control == nullptr) return false;
  return ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(control)) != 0;
}

}  // namespace

void BoxWatcher::Watch() {
  // Longer than Wine takes to hide an answered box: without a window
  // manager it waits two seconds for the window to be withdrawn.
  constexpr DWORD kRepostAfterMs = 3000;
  while (!stop_) {
    // A box still on screen a while after its answer did not take it.
    const DWORD now = ::GetTickCount();
    for (auto it = answered_.begin(); it != answered_.end();) {
      // Windows may give a destroyed window's handle to a new one; an old entry would then hide a
      // new box.
      if (!::IsWindow(it->first)) {
        it = answered_.erase(it);
        continue;
      }
      // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
      // 0x00000100 it is 512 ms.
      if (::IsWindowVisible(it->first) && now - it->second.postedAt >= kRepostAfterMs) {
        PostAnswer(it->first, it->second.button);
        it->second.postedAt = now;
      }
      ++it;
    }
    BoxSearch search{process_, &ignore_, &answered_, nullptr};
    ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    HWND box = search.found;
    SeenBox seen{WindowText(box), L""};
    // The box's text is the longest static text in it (an icon is a static without text).
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (ClassName(child) == L"Static") {
        std::wstring text = WindowText(child);
        if (text.size() > seen.text.size()) seen.text = text;
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The lock covers only this step. The decider runs without it and can therefore call Seen(),
      // which already includes the current box.
      seen_.push_back(seen);
    }
    const int button = decider_(box, seen);
    PostAnswer(box, button);
    // Entered whether or not the post succeeded, so the decider is asked once for a box and later
    // posts repeat its choice.
    answered_[box] = {button, ::GetTickCount()};
  }
}

void PumpMessages(HWND dialog) {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // A message the dialog manager handles has already been dispatched and must not be sent again.
    // With a null dialog each message is dispatched directly.
    if (!dialog || !::IsDialogMessageW(dialog, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

// File names are UTF-8 like every name the editor holds: the wide
// functions take them whatever their characters.
std::string ReadAll(const std::string& name) {
  // Sharing for writing lets a test read a file that is still open for writing elsewhere. A file
  // that cannot be opened gives an empty string, just as an empty file does.
  UniqueFileHandle file(::CreateFileW(WideFromUtf8(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string bytes;
  if (!file) return bytes;
  char block[64 * 1024];
  DWORD got = 0;
  while (::ReadFile(file.Get(), block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  return bytes;
}

// Replaces any existing content.
void WriteFileBytes(const std::string& name, const std::string& bytes) {
  UniqueFileHandle file(::CreateFileW(WideFromUtf8(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (file) ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring WindowText(HWND window) {
  int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  // The length asked for beforehand can be larger than the text, so the count actually copied sets
  // the final size.
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

std::wstring ClassName(HWND window) {
  // Zero-filled, so a failed call gives an empty name.
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

std::wstring Wide(const char* utf8) { return WideFromUtf8(utf8); }

}  // namespace vsk::reged::win::test
