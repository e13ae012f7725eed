// The main dialog under Wine: its controls as the user sees them, the
// dispatch of clicks to the commands, Tab order, Enter and Esc, the busy
// guard and the two ways the dialog ends.

#include "reged/win/RegedDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "reged/win/WinText.h"
#include "reged/win/tests/TestSupport.h"

namespace vsk::reged::win {
namespace {

using test::BoxWatcher;
using test::ClassName;
using test::PumpMessages;
using test::Wide;
using test::WindowText;

struct Call {
  std::string command;
  std::string first;
  std::string second;
  bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Call& call) {
  return out << call.command << "(" << call.first << ", " << call.second << ")";
}

// Records every command it receives. A hook runs inside a command, for the
// tests that need something to happen while a command is running.
class RecordingSink : public CommandSink {
 public:
  void Jump(const std::string& path) override { Record({"Jump", path, ""}); }
  void Export(const std::string& text) override { Record({"Export", text, ""}); }
  void Clean(const std::string& text) override { Record({"Clean", text, ""}); }
  void Replace(const std::string& search, const std::string& replacement) override {
    Record({"Replace", search, replacement});
  }
  bool Quit() override {
    Record({"Quit", "", ""});
    return quitEnds;
  }

  std::vector<Call> calls;
  std::function<void(const Call&)> during;
  bool quitEnds = true;

 private:
  void Record(const Call& call) {
    calls.push_back(call);
    if (during) during(call);
  }
};

class RegedDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.Create(::GetModuleHandleW(nullptr)));
    dialog.Show();
    PumpMessages(dialog.Handle());
  }

  HWND Item(int id) const { return ::GetDlgItem(dialog.Handle(), id); }
  void Click(int id) { ::SendMessageW(Item(id), BM_CLICK, 0, 0); }
  void SetText(int id, const char* text) { ::SetDlgItemTextW(dialog.Handle(), id, WideFromUtf8(text).c_str()); }

  // Place and size in pixels; right and bottom hold the width and height.
  RECT DialogUnits(int left, int top, int width, int height) const {
    RECT rect{left, top, width, height};
    ::MapDialogRect(dialog.Handle(), &rect);
    return rect;
  }
  RECT ClientRectOf(HWND control) const {
    RECT rect;
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(HWND_DESKTOP, dialog.Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  RecordingSink sink;
  RegedDialog dialog{sink};
};

enum class Kind { Edit, Button, Label };

struct ExpectedControl {
  int id;
  Kind kind;
  const char* caption;
  int left, top, width, height;
};

// In the order of creation.
const ExpectedControl kLayout[] = {
    {1014, Kind::Edit, "", 10, 30, 210, 15},
    {1025, Kind::Button, "Jump", 235, 30, 50, 15},
    {1013, Kind::Edit, "", 10, 65, 210, 15},
    {1024, Kind::Button, "Export", 235, 65, 50, 15},
    {1012, Kind::Edit, "", 10, 100, 210, 15},
    {1023, Kind::Button, "Clean", 235, 100, 50, 15},
    {1002, Kind::Edit, "", 10, 135, 90, 15},
    {1004, Kind::Edit, "", 140, 135, 80, 15},
    {1006, Kind::Button, "Replace", 235, 135, 50, 15},
    {1009, Kind::Button, "Quit", 10, 165, 275, 20},
    {1026, Kind::Label, "Ersetze aktuellen String: ", 10, 120, 95, 10},
    {1027, Kind::Label, "Jump in Regedit (ME/2000/XP)", 10, 15, 130, 10},
    {1028, Kind::Label, "Export aller Schlüssel und Werte mit folgendem String:", 10, 50, 190, 10},
    {1029, Kind::Label, "Registry säubern von:allen Einträgen mit folgendem String:", 10, 85, 265, 10},
    {1030, Kind::Label, "durch", 110, 120, 25, 10},
    {1031, Kind::Label, "diesen String:", 145, 120, 55, 10},
};

TEST_F(RegedDialogTest, ControlsHaveTheirIdsCaptionsPlacesAndStyles) {
  HWND child = ::GetWindow(dialog.Handle(), GW_CHILD);
  for (const ExpectedControl& expected : kLayout) {
    SCOPED_TRACE(expected.id);
    ASSERT_NE(child, nullptr);
    // Window order among siblings is the order of creation.
    EXPECT_EQ(::GetDlgCtrlID(child), expected.id);
    HWND control = Item(expected.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(WindowText(control), Wide(expected.caption));

    // The dialog manager converts place and size each on its own.
    RECT want = DialogUnits(expected.left, expected.top, expected.width, expected.height);
    RECT got = ClientRectOf(control);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right - got.left, want.right);
    EXPECT_EQ(got.bottom - got.top, want.bottom);

    LONG style = ::GetWindowLongW(control, GWL_STYLE);
    LONG exStyle = ::GetWindowLongW(control, GWL_EXSTYLE);
    EXPECT_TRUE(::IsWindowVisible(control));
    EXPECT_TRUE(::IsWindowEnabled(control));
    switch (expected.kind) {
      case Kind::Edit:
        EXPECT_EQ(ClassName(control), L"Edit");
        EXPECT_TRUE(style & WS_TABSTOP);
        EXPECT_TRUE(style & ES_AUTOHSCROLL);
        EXPECT_FALSE(style & (ES_MULTILINE | ES_CENTER | ES_RIGHT | ES_READONLY));
        EXPECT_TRUE(exStyle & WS_EX_CLIENTEDGE);
        // No length limit beyond the control's own maximum.
        EXPECT_GE(::SendMessageW(control, EM_GETLIMITTEXT, 0, 0), 30000);
        break;
      case Kind::Button:
        EXPECT_EQ(ClassName(control), L"Button");
        EXPECT_TRUE(style & WS_TABSTOP);
        EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);
        break;
      case Kind::Label:
        EXPECT_EQ(ClassName(control), L"Static");
        EXPECT_FALSE(style & WS_TABSTOP);
        EXPECT_EQ(style & SS_TYPEMASK, SS_LEFT);
        break;
    }
    child = ::GetWindow(child, GW_HWNDNEXT);
  }
  EXPECT_EQ(child, nullptr) << "no controls beyond the table";
}

TEST_F(RegedDialogTest, FrameHasTitleFontPlaceAndNoSystemMenu) {
  HWND hwnd = dialog.Handle();
  EXPECT_EQ(WindowText(hwnd), L"vskRegistry-Editor 1.0");
  LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & DS_MODALFRAME);
  EXPECT_TRUE(style & DS_3DLOOK);
  EXPECT_TRUE(style & DS_SETFONT);
  EXPECT_FALSE(style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_EQ(::GetWindow(hwnd, GW_OWNER), nullptr);

  LOGFONTW font{};
  ASSERT_TRUE(::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font));
  EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");

  RECT client;
  ::GetClientRect(hwnd, &client);
  RECT size = DialogUnits(0, 0, 303, 192);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);
  // The template's place is that of the client area on the screen; the
  // frame and title bar lie outside it.
  POINT origin{0, 0};
  ::ClientToScreen(hwnd, &origin);
  RECT place = DialogUnits(156, 130, 0, 0);
  EXPECT_EQ(origin.x, place.left);
  EXPECT_EQ(origin.y, place.top);
}

TEST_F(RegedDialogTest, TabMovesThroughFieldsAndButtonsInOrder) {
  const int order[] = {1014, 1025, 1013, 1024, 1012, 1023, 1002, 1004, 1006, 1009, 1014};
  ::SetForegroundWindow(dialog.Handle());
  ::SetFocus(Item(order[0]));
  for (std::size_t i = 1; i < std::size(order); ++i) {
    // Tab as the keyboard delivers it, through the dialog manager.
    ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    PumpMessages(dialog.Handle());
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), order[i]) << "after Tab number " << i;
  }
}

TEST_F(RegedDialogTest, EachButtonHandsItsFieldsToItsCommand) {
  // "ä" is a small a umlaut in Windows-1252: the fields are read as ANSI.
  SetText(1014, " hkcu\\Software ");
  SetText(1013,
          "Grä"
          "fin");
  SetText(1012, "  ");
  SetText(1002, "old");
  SetText(1004, "New\\Thing");
  struct {
    int button;
    Call expected;
  } cases[] = {
      {1025, {"Jump", " hkcu\\Software ", ""}},
      {1024,
       {"Export",
        "Grä"
        "fin",
        ""}},
      {1023, {"Clean", "  ", ""}},
      {1006, {"Replace", "old", "New\\Thing"}},
  };
  for (const auto& c : cases) {
    sink.calls.clear();
    Click(c.button);
    EXPECT_EQ(sink.calls, std::vector<Call>{c.expected});
  }
  // The program never writes into the fields.
  wchar_t text[64];
  ::GetDlgItemTextW(dialog.Handle(), 1013, text, 64);
  EXPECT_EQ(Utf8FromWide(text), "Gräfin");
}

TEST_F(RegedDialogTest, OnlyTheFiveButtonIdsAreDispatchedWhateverTheNotification) {
  SetText(1013, "abc");
  struct {
    WPARAM wParam;
    std::vector<Call> expected;
  } cases[] = {
      {MAKEWPARAM(IDOK, BN_CLICKED), {}},
      {MAKEWPARAM(IDCANCEL, BN_CLICKED), {}},
      {MAKEWPARAM(1013, EN_CHANGE), {}},
      {MAKEWPARAM(1014, EN_SETFOCUS), {}},
      {MAKEWPARAM(1026, 0), {}},
      // The high word is not looked at.
      {MAKEWPARAM(1024, EN_CHANGE), {{"Export", "abc", ""}}},
  };
  for (const auto& c : cases) {
    sink.calls.clear();
    ::SendMessageW(dialog.Handle(), WM_COMMAND, c.wParam, 0);
    EXPECT_EQ(sink.calls, c.expected) << "wParam " << std::hex << c.wParam;
  }
}

TEST_F(RegedDialogTest, EnterAndEscInAFieldDoNothing) {
  SetText(1013, "abc");
  ::SetForegroundWindow(dialog.Handle());
  ::SetFocus(Item(1013));
  for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
    ::PostMessageW(Item(1013), WM_KEYDOWN, key, 0);
    ::PostMessageW(Item(1013), WM_CHAR, key == VK_RETURN ? L'\r' : 0x1B, 0);
    ::PostMessageW(Item(1013), WM_KEYUP, key, 0);
    PumpMessages(dialog.Handle());
  }
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_FALSE(dialog.Ended());
  EXPECT_TRUE(::IsWindowVisible(dialog.Handle()));
  EXPECT_EQ(WindowText(Item(1013)), L"abc");
}

TEST_F(RegedDialogTest, QuitEndsTheLoopOnlyWhenTheCommandSaysSo) {
  sink.quitEnds = false;
  Click(1009);
  EXPECT_FALSE(dialog.Ended());
  EXPECT_TRUE(::IsWindowVisible(dialog.Handle()));

  sink.quitEnds = true;
  ::PostMessageW(Item(1009), BM_CLICK, 0, 0);
  dialog.Run();  // returns once Quit has ended the dialog
  EXPECT_TRUE(dialog.Ended());
  EXPECT_EQ(dialog.Handle(), nullptr);
  EXPECT_EQ(sink.calls.size(), 2u);
}

TEST_F(RegedDialogTest, SystemCloseEndsAtOnceWithoutQuit) {
  ::PostMessageW(dialog.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  dialog.Run();
  EXPECT_TRUE(dialog.Ended());
  EXPECT_TRUE(sink.calls.empty());
}

// A command's message box has no owner, so the dialog stays enabled behind
// it: clicks on other buttons arrive while the command runs and are refused.
TEST_F(RegedDialogTest, ClicksWhileACommandShowsABoxAreRefused) {
  sink.during = [](const Call& call) {
    if (call.command == "Export") ::MessageBoxW(nullptr, L"busy", L"vskReged 1.0: Export", MB_OK);
  };
  HWND hwnd = dialog.Handle();
  bool enabledBehindBox = false;
  BoxWatcher watcher(
      [&](HWND, const test::SeenBox&) {
        enabledBehindBox = ::IsWindowEnabled(hwnd);
        for (int id : {1023, 1006, 1025, 1024, 1009}) ::SendMessageW(::GetDlgItem(hwnd, id), BM_CLICK, 0, 0);
        return IDOK;
      },
      {hwnd});
  SetText(1013, "abc");
  SetText(1012, "def");
  Click(1024);
  EXPECT_TRUE(enabledBehindBox);
  EXPECT_EQ(sink.calls, (std::vector<Call>{{"Export", "abc", ""}}));
  EXPECT_FALSE(dialog.Ended());

  // Once the command has ended, the next click runs.
  sink.during = nullptr;
  Click(1023);
  EXPECT_EQ(sink.calls.back(), (Call{"Clean", "def", ""}));
}

// Alt+F4 while a command's box is open: the command still runs to its end
// with its dialog in place, then the dialog is gone.
TEST_F(RegedDialogTest, SystemCloseDuringACommandLetsItFinishFirst) {
  std::string readAfterClose;
  sink.during = [&](const Call& call) {
    if (call.command != "Export") return;
    ::MessageBoxW(nullptr, L"busy", L"vskReged 1.0: Export", MB_OK);
    wchar_t text[16] = {};
    ::GetDlgItemTextW(dialog.Handle(), 1013, text, 16);
    readAfterClose = Utf8FromWide(text);
  };
  HWND hwnd = dialog.Handle();
  BoxWatcher watcher(
      [&](HWND, const test::SeenBox&) {
        ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return IDOK;
      },
      {hwnd});
  SetText(1013, "abc");
  ::PostMessageW(Item(1024), BM_CLICK, 0, 0);
  dialog.Run();
  EXPECT_TRUE(dialog.Ended());
  EXPECT_EQ(readAfterClose, "abc");
  EXPECT_EQ(sink.calls, (std::vector<Call>{{"Export", "abc", ""}}));
  EXPECT_FALSE(::IsWindow(hwnd));
}

// Whatever a command throws stops at the dialog: nothing unwinds through
// the system's dialog code.
TEST_F(RegedDialogTest, ACommandThatFailsIsReportedAndFreesTheDialog) {
  struct Case {
    std::function<void()> fail;
    const wchar_t* shown;
  } cases[] = {
      {[] { throw std::runtime_error("kaputt"); }, L"Der Befehl wurde abgebrochen: kaputt"},
      {[] { throw 42; }, L"Der Befehl wurde abgebrochen."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    sink.during = [&](const Call& call) {
      if (call.command == "Export") c.fail();
    };
    BoxWatcher watcher(std::vector<int>{IDOK}, {dialog.Handle()});
    Click(1024);
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].text, c.shown);
    sink.during = nullptr;
    Click(1023);
    EXPECT_EQ(sink.calls.back().command, "Clean");
  }
}

}  // namespace
}  // namespace vsk::reged::win
