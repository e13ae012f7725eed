// The wait the user sees while the registry editor works, under Wine: the
// wait window over the real dialog while the host waits for a process, the
// dialog answering and painting meanwhile, the wait cursor, and what the
// messages handed on during the wait may and may not do.
//
// A helper process stands in for the registry editor and runs until the
// test lets it go. The checks run on a thread of their own while the main
// thread, which owns every window, is inside the host's wait.

#include "reged/win/WaitWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "reged/RegedHost.h"
#include "reged/win/CommandSink.h"
#include "reged/win/RegedDialog.h"
#include "reged/win/WinHandles.h"
#include "reged/win/WinHost.h"
#include "reged/win/WinText.h"
#include "reged/win/tests/TestSupport.h"

namespace vsk::reged::win {
namespace {

using test::ClassName;
using test::PumpMessages;
using test::TempWorkDir;
using test::Wide;

// How long a condition another thread brings about may take.
constexpr ULONGLONG kPatienceMs = 30000;
constexpr UINT kPatienceSendMs = 30000;

bool WaitUntil(const std::function<bool()>& condition) {
  const ULONGLONG start = ::GetTickCount64();
  while (!condition()) {
    if (::GetTickCount64() - start > kPatienceMs) return false;
    ::Sleep(10);
  }
  return true;
}

// Asked from the checking thread, a window of the main thread answers only
// while the main thread hands messages on.
std::optional<std::wstring> TextOf(HWND window) {
  wchar_t text[512] = {};
  DWORD_PTR got = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                             kPatienceSendMs, &got))
    return std::nullopt;
  return std::wstring(text, got);
}

// The seconds of "Bisher 12 s"; nullopt for any other text.
std::optional<unsigned long> SecondsShown(const std::wstring& text) {
  const std::wstring front = L"Bisher ";
  if (text.size() < front.size() + 3 || text.compare(0, front.size(), front) != 0) return std::nullopt;
  if (text.compare(text.size() - 2, 2, L" s") != 0) return std::nullopt;
  const std::wstring digits = text.substr(front.size(), text.size() - front.size() - 2);
  if (digits.find_first_not_of(L"0123456789") != std::wstring::npos) return std::nullopt;
  return std::wcstoul(digits.c_str(), nullptr, 10);
}

BOOL CALLBACK IsWaitWindow(HWND window, LPARAM found) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process != ::GetCurrentProcessId() || ClassName(window) != kWaitWindowClass) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

HWND FindWaitWindow() {
  HWND found = nullptr;
  ::EnumWindows(IsWaitWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Whether upper stands in front of lower.
bool InFrontOf(HWND upper, HWND lower) {
  for (HWND window = ::GetWindow(upper, GW_HWNDNEXT); window; window = ::GetWindow(window, GW_HWNDNEXT))
    if (window == lower) return true;
  return false;
}

// The helper process's command line, and the event that lets it end.
class HeldProcess {
 public:
  HeldProcess()
      : name_(L"vsk-reged-wait-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++counter_)),
        event_(::CreateEventW(nullptr, TRUE, FALSE, name_.c_str())) {}
  ~HeldProcess() { Release(); }

  std::string CommandLine() const {
    return Utf8FromWide(L"\"" + test::ThisProgramFolder() + L"reged_wait_helper.exe\" " + name_);
  }
  void Release() {
    released_ = true;
    ::SetEvent(event_.Get());
  }
  bool Released() const { return released_; }

 private:
  static inline unsigned counter_ = 0;
  std::wstring name_;
  UniqueKernelHandle event_;
  std::atomic<bool> released_{false};
};

// A window of the main thread that answers the checking thread with what
// only the main thread can see: the cursor a window sets for itself.
constexpr UINT kAskCursor = WM_APP + 1;  // wParam: the window under the mouse
constexpr UINT kPostQuit = WM_APP + 2;   // wParam: the exit code

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAskCursor) {
    HWND target = reinterpret_cast<HWND>(wParam);
    // None of the cursors the test looks for.
    ::SetCursor(::LoadCursorW(nullptr, IDC_NO));
    ::SendMessageW(target, WM_SETCURSOR, wParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return reinterpret_cast<LRESULT>(::GetCursor());
  }
  if (message == kPostQuit) {
    ::PostQuitMessage(static_cast<int>(wParam));
    return 1;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeProbe() {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"vskRegedWaitProbe";
    return ::RegisterClassW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  return ::CreateWindowExW(0, L"vskRegedWaitProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           ::GetModuleHandleW(nullptr), nullptr);
}

HCURSOR CursorOver(HWND probe, HWND window) {
  DWORD_PTR cursor = 0;
  ::SendMessageTimeoutW(probe, kAskCursor, reinterpret_cast<WPARAM>(window), 0, SMTO_NORMAL, kPatienceSendMs, &cursor);
  return reinterpret_cast<HCURSOR>(cursor);
}

// InvalidateRect from the checking thread; painted once WM_PAINT has been
// handled, which leaves no update region.
bool Repaints(HWND window) {
  ::InvalidateRect(window, nullptr, TRUE);
  return WaitUntil([&] { return !::GetUpdateRect(window, nullptr, FALSE); });
}

// Export waits for the helper as the editor waits for the registry editor,
// with the wait shown or not; every other button only records its click.
class WaitingSink : public CommandSink {
 public:
  WaitingSink(WinHost& host, HeldProcess& held) : host_(host), held_(held) {}

  void Export(const std::string&) override {
    calls.push_back("Export");
    {
      std::optional<WaitScope> scope;
      if (showWait) scope.emplace(host_, what);
      ran = host_.Run(held_.CommandLine(), WindowState::Normal, true);
      releasedBeforeReturn = held_.Released();
      dialogThereAfter = ::IsWindow(dialog) != 0;
    }
    calls.push_back("Export ended");
  }
  void Jump(const std::string&) override { calls.push_back("Jump"); }
  void Clean(const std::string&) override { calls.push_back("Clean"); }
  void Replace(const std::string&, const std::string&) override { calls.push_back("Replace"); }
  bool Quit() override {
    calls.push_back("Quit");
    return true;
  }

  bool showWait = true;
  std::string what;
  HWND dialog = nullptr;
  std::vector<std::string> calls;
  bool ran = false;
  bool releasedBeforeReturn = false;
  bool dialogThereAfter = false;

 private:
  WinHost& host_;
  HeldProcess& held_;
};

class WaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.Create(::GetModuleHandleW(nullptr)));
    host.SetMainWindow(dialog.Handle());
    sink.dialog = dialog.Handle();
    sink.what = Utf8FromWide(kWhat);
    dialog.Show();
    probe.Reset(MakeProbe());
    ASSERT_TRUE(probe);
    PumpMessages(dialog.Handle());
  }
  void TearDown() override { host.SetMainWindow(nullptr); }

  HWND Item(int id) const { return ::GetDlgItem(dialog.Handle(), id); }
  // What the dialog sends itself for a click on a button.
  void PostClick(int id) {
    ::PostMessageW(dialog.Handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
  }

  // Long enough to wrap, and with a character outside ASCII.
  const std::wstring kWhat = Wide(
      "Der Registry-Editor exportiert die ganze Registry nach !ALL.REG. Auf großen Systemen dauert das eine Minute "
      "oder länger.");
  HeldProcess held;
  WinHost host;
  WaitingSink sink{host, held};
  RegedDialog dialog{sink};
  UniqueWindow probe;
};

// What the checking thread saw while Export waited.
struct Seen {
  HWND wait = nullptr;
  std::wstring title;
  HWND owner = nullptr;
  std::optional<std::wstring> what;
  std::optional<unsigned long> firstSeconds;
  std::optional<unsigned long> laterSeconds;
  bool whatFits = false;
  RECT waitRect{};
  RECT dialogRect{};
  bool waitAboveDialog = false;
  bool otherAboveWait = false;
  HWND foreground = nullptr;
  GUITHREADINFO input{};
  HCURSOR overField = nullptr;
  HCURSOR overButton = nullptr;
  HCURSOR overDialog = nullptr;
  HCURSOR overWaitText = nullptr;
  bool dialogAnswered = false;
  bool dialogRepainted = false;
};

// Whether a text drawn in the control's own font and width needs no more
// room than the control has.
bool TextFits(HWND control, const std::wstring& text) {
  DWORD_PTR font = 0;
  ::SendMessageTimeoutW(control, WM_GETFONT, 0, 0, SMTO_NORMAL, kPatienceSendMs, &font);
  RECT client;
  ::GetClientRect(control, &client);
  WindowDc screen(nullptr);
  SelectGuard select(screen.Get(), reinterpret_cast<HFONT>(font));
  RECT need{0, 0, client.right, 0};
  ::DrawTextW(screen.Get(), text.c_str(), static_cast<int>(text.size()), &need,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  return need.right <= client.right && need.bottom <= client.bottom;
}

TEST_F(WaitTest, WhileTheHostWaitsTheWaitWindowCountsTheSecondsAndTheDialogPaints) {
  // Another window of the program has the foreground and the keyboard, as
  // the text editor or a question may have when the wait begins.
  UniqueWindow other(::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 40, 40, 300, 120,
                                       nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
  ASSERT_TRUE(other);
  ::SetForegroundWindow(other.Get());
  ::SetFocus(other.Get());
  PumpMessages(dialog.Handle());
  ASSERT_EQ(::GetForegroundWindow(), other.Get());
  const DWORD mainThread = ::GetCurrentThreadId();

  Seen seen;
  std::thread checker([&] {
    struct LetGo {
      HeldProcess& held;
      ~LetGo() { held.Release(); }
    } letGo{held};
    if (!WaitUntil([&] { return (seen.wait = FindWaitWindow()) != nullptr && ::IsWindowVisible(seen.wait); })) return;
    // A main thread that hands nothing on answers nothing: no use asking on.
    const std::optional<std::wstring> title = TextOf(seen.wait);
    if (!title) return;
    seen.title = *title;
    seen.owner = ::GetWindow(seen.wait, GW_OWNER);
    HWND whatControl = ::GetDlgItem(seen.wait, kIdWaitWhat);
    HWND secondsControl = ::GetDlgItem(seen.wait, kIdWaitSeconds);
    seen.what = TextOf(whatControl);
    seen.whatFits = seen.what && TextFits(whatControl, *seen.what);
    seen.firstSeconds = SecondsShown(TextOf(secondsControl).value_or(L""));
    if (seen.firstSeconds) {
      WaitUntil([&] {
        seen.laterSeconds = SecondsShown(TextOf(secondsControl).value_or(L""));
        return seen.laterSeconds && *seen.laterSeconds > *seen.firstSeconds;
      });
    }
    ::GetWindowRect(seen.wait, &seen.waitRect);
    ::GetWindowRect(dialog.Handle(), &seen.dialogRect);
    seen.waitAboveDialog = InFrontOf(seen.wait, dialog.Handle());
    seen.otherAboveWait = InFrontOf(other.Get(), seen.wait);
    seen.foreground = ::GetForegroundWindow();
    seen.input.cbSize = sizeof seen.input;
    ::GetGUIThreadInfo(mainThread, &seen.input);
    seen.overField = CursorOver(probe.Get(), Item(kIdExportText));
    seen.overButton = CursorOver(probe.Get(), Item(kIdExport));
    seen.overDialog = CursorOver(probe.Get(), dialog.Handle());
    seen.overWaitText = CursorOver(probe.Get(), whatControl);
    DWORD_PTR ignored = 0;
    seen.dialogAnswered =
        ::SendMessageTimeoutW(dialog.Handle(), WM_NULL, 0, 0, SMTO_NORMAL, kPatienceSendMs, &ignored) != 0;
    seen.dialogRepainted = Repaints(dialog.Handle());
  });
  // The click's notification, without the focus a click on the button
  // would take.
  ::SendMessageW(dialog.Handle(), WM_COMMAND, MAKEWPARAM(kIdExport, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(kIdExport)));
  checker.join();

  ASSERT_NE(seen.wait, nullptr) << "no wait window while the host waited";
  EXPECT_TRUE(sink.ran);
  EXPECT_TRUE(sink.releasedBeforeReturn) << "Run returned before the process ended";
  EXPECT_NE(ClassName(seen.wait), L"#32770");
  EXPECT_EQ(seen.title, L"vskReged 1.0");
  EXPECT_EQ(seen.owner, dialog.Handle());
  EXPECT_EQ(seen.what, kWhat);
  EXPECT_TRUE(seen.whatFits) << "the text is cut off";
  ASSERT_TRUE(seen.firstSeconds) << "no seconds line";
  EXPECT_TRUE(seen.laterSeconds && *seen.laterSeconds > *seen.firstSeconds) << "the seconds do not count up";

  // Centred over the dialog, in front of it, and behind the window that has
  // the foreground, which keeps the foreground and the keyboard.
  EXPECT_NEAR((seen.waitRect.left + seen.waitRect.right) / 2, (seen.dialogRect.left + seen.dialogRect.right) / 2, 1);
  EXPECT_NEAR((seen.waitRect.top + seen.waitRect.bottom) / 2, (seen.dialogRect.top + seen.dialogRect.bottom) / 2, 1);
  EXPECT_TRUE(seen.waitAboveDialog);
  EXPECT_TRUE(seen.otherAboveWait);
  EXPECT_EQ(seen.foreground, other.Get()) << "the wait window took it: " << (seen.foreground == seen.wait);
  EXPECT_EQ(seen.input.hwndActive, other.Get());
  EXPECT_EQ(seen.input.hwndFocus, other.Get());

  const HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
  EXPECT_EQ(seen.overField, wait);
  EXPECT_EQ(seen.overButton, wait);
  EXPECT_EQ(seen.overDialog, wait);
  EXPECT_EQ(seen.overWaitText, wait);
  EXPECT_TRUE(seen.dialogAnswered);
  EXPECT_TRUE(seen.dialogRepainted);

  // Once the wait has ended: no window, the fields' own cursor again.
  EXPECT_FALSE(::IsWindow(seen.wait));
  EXPECT_EQ(FindWaitWindow(), nullptr);
  EXPECT_EQ(CursorOver(probe.Get(), Item(kIdExportText)), ::LoadCursorW(nullptr, IDC_IBEAM));
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"Export", "Export ended"}));
}

TEST_F(WaitTest, WithoutAWaitShownRunStillLetsTheDialogPaint) {
  sink.showWait = false;
  bool answered = false;
  bool repainted = false;
  HWND waitWindow = nullptr;
  HCURSOR overField = nullptr;
  std::thread checker([&] {
    struct LetGo {
      HeldProcess& held;
      ~LetGo() { held.Release(); }
    } letGo{held};
    DWORD_PTR ignored = 0;
    answered = ::SendMessageTimeoutW(dialog.Handle(), WM_NULL, 0, 0, SMTO_NORMAL, kPatienceSendMs, &ignored) != 0;
    if (!answered) return;
    repainted = Repaints(dialog.Handle());
    waitWindow = FindWaitWindow();
    overField = CursorOver(probe.Get(), Item(kIdExportText));
  });
  ::SendMessageW(Item(kIdExport), BM_CLICK, 0, 0);
  checker.join();
  EXPECT_TRUE(sink.ran);
  EXPECT_TRUE(sink.releasedBeforeReturn);
  EXPECT_TRUE(answered);
  EXPECT_TRUE(repainted);
  EXPECT_EQ(waitWindow, nullptr);
  EXPECT_EQ(overField, ::LoadCursorW(nullptr, IDC_IBEAM));
}

// Clicks and Alt+F4 arrive while Export waits: no other command starts, and
// the dialog ends only after Export, which still has its dialog.
TEST_F(WaitTest, ClicksAndCloseDuringTheWaitLeaveTheCommandToFinish) {
  bool closeHandled = false;
  bool waitStillShown = false;
  std::thread checker([&] {
    struct LetGo {
      HeldProcess& held;
      ~LetGo() { held.Release(); }
    } letGo{held};
    HWND wait = nullptr;
    if (!WaitUntil([&] { return (wait = FindWaitWindow()) != nullptr; })) return;
    for (int id : {kIdClean, kIdReplace, kIdJump, kIdExport, kIdQuit}) PostClick(id);
    ::PostMessageW(dialog.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    // Posted messages are handled in order: the clicks came first.
    closeHandled = WaitUntil([&] { return !::IsWindowVisible(dialog.Handle()); });
    waitStillShown = ::IsWindowVisible(wait) != 0;
  });
  PostClick(kIdExport);
  dialog.Run();
  checker.join();
  EXPECT_TRUE(closeHandled);
  EXPECT_TRUE(waitStillShown);
  EXPECT_TRUE(sink.releasedBeforeReturn);
  EXPECT_TRUE(sink.dialogThereAfter);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"Export", "Export ended"}));
  EXPECT_TRUE(dialog.Ended());
  EXPECT_EQ(FindWaitWindow(), nullptr);
}

// A WM_QUIT taken from the queue while waiting neither ends the wait early
// nor gets lost: it is there for the program's loop after the wait.
TEST_F(WaitTest, AQuitDuringTheWaitComesAfterIt) {
  bool repaintedAfterQuit = false;
  std::thread checker([&] {
    struct LetGo {
      HeldProcess& held;
      ~LetGo() { held.Release(); }
    } letGo{held};
    if (!WaitUntil([] { return FindWaitWindow() != nullptr; })) return;
    DWORD_PTR ignored = 0;
    if (!::SendMessageTimeoutW(probe.Get(), kPostQuit, 7, 0, SMTO_NORMAL, kPatienceSendMs, &ignored)) return;
    // WM_PAINT comes only once no quit is pending: the wait has taken it.
    repaintedAfterQuit = Repaints(dialog.Handle());
  });
  bool ran = false;
  bool released = false;
  {
    WaitScope scope(host, "Warten");
    ran = host.Run(held.CommandLine(), WindowState::Normal, true);
    released = held.Released();
  }
  checker.join();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(released) << "the wait ended before the process";
  EXPECT_TRUE(repaintedAfterQuit);
  MSG message;
  ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// A long conversion between the start and the end of a wait reads and
// writes files without waiting for a process: those keep the dialog painting.
TEST_F(WaitTest, LongReadsAndWritesDuringAWaitKeepTheDialogPainting) {
  TempWorkDir dir;
  test::WriteFileBytes("block.bin", std::string(64 * 1024, 'x'));
  const std::string block(64 * 1024, 'y');
  enum class Work { Read, Write };
  for (Work work : {Work::Read, Work::Write}) {
    SCOPED_TRACE(work == Work::Read ? "read" : "write");
    PumpMessages(dialog.Handle());
    std::unique_ptr<InputFile> in = host.OpenRead("block.bin");
    // The device swallows what is written: the file does not grow however
    // long the loop runs.
    std::unique_ptr<OutputFile> out = host.Create("NUL");
    ASSERT_TRUE(in);
    ASSERT_TRUE(out);
    std::atomic<bool> done{false};
    bool repainted = false;
    WaitScope scope(host, "Umwandeln");
    std::thread checker([&] {
      repainted = Repaints(dialog.Handle());
      done = true;
    });
    char buffer[4096];
    while (!done) {
      if (work == Work::Read) {
        if (in->Read(buffer, sizeof buffer) == 0) in->Seek(0);
      } else {
        out->Write(block.data(), 100);
      }
    }
    checker.join();
    EXPECT_TRUE(repainted);
  }
}

}  // namespace
}  // namespace vsk::reged::win
