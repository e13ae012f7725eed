/*
 * Tests the about box through real windows: its layout and colours, its links and its modal loop.
 * The first two tests create the form without a loop and send messages straight to its controls.
 * The modal test cannot do that, since ShowModal returns only after the box has closed; a timer
 * set beforehand runs inside the loop, notes what it sees in the global probe and closes the box.
 * The test reads the probe once ShowModal is back.
 */
#include "browser/settings/About.h"

#include <gtest/gtest.h>

#include "browser/settings/tests/MenuFixture.h"
#include "browser/winbase/testing/ScriptedUi.h"

namespace vsk::settings {
namespace {

std::wstring TextOf(HWND h) {
  // Zeroed, so a failed call yields an empty string; longer texts are cut at 255 characters.
  wchar_t text[256]{};
  ::GetWindowTextW(h, text, 256);
  return text;
}

// Place and size of a control within its parent's client area.
RECT PlaceOf(HWND h) {
  // MapWindowPoints treats the rectangle as two points, which turns both corners from screen into
  // parent coordinates.
  RECT r;
  ::GetWindowRect(h, &r);
  ::MapWindowPoints(nullptr, ::GetParent(h), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void ExpectPlace(HWND h, int x, int y, int w, int ht, const char* what) {
  // A failed ASSERT leaves just this helper, before the null handle is used; the calling test goes
  // on with the next control.
  ASSERT_NE(h, nullptr) << what;
  RECT r = PlaceOf(h);
  EXPECT_EQ(r.left, x) << what;
  EXPECT_EQ(r.top, y) << what;
  EXPECT_EQ(r.right - r.left, w) << what;
  EXPECT_EQ(r.bottom - r.top, ht) << what;
}

TEST(About, LayoutCaptionsAndLinks) {
  TfrmAbout about;
  HWND h = about.CreateForm();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(TextOf(h), L"frmAbout");
  about.SetCaption(L"vskRegistryBrowser");
  EXPECT_EQ(TextOf(h), L"vskRegistryBrowser");
  EXPECT_EQ(::GetWindow(h, GW_OWNER), nullptr);
  EXPECT_FALSE(::GetWindowLongW(h, GWL_STYLE) & WS_THICKFRAME);
  RECT client;
  ::GetClientRect(h, &client);
  EXPECT_EQ(client.right, 352);
  EXPECT_EQ(client.bottom, 300);
  // The frame keeps the box between 356 x 323 and 358 x 325, centred on the screen.
  RECT outer;
  ::GetWindowRect(h, &outer);
  EXPECT_GE(outer.right - outer.left, 356);
  EXPECT_LE(outer.right - outer.left, 358);
  EXPECT_GE(outer.bottom - outer.top, 323);
  EXPECT_LE(outer.bottom - outer.top, 325);
  // Left plus right is twice the centre and should equal the screen width. An odd box width cannot
  // be centred exactly: 357 on 1920 gives 781 + 1138 = 1919, hence the tolerance of 1.
  EXPECT_NEAR(outer.left + outer.right, ::GetSystemMetrics(SM_CXSCREEN), 1);
  EXPECT_NEAR(outer.top + outer.bottom, ::GetSystemMetrics(SM_CYSCREEN), 1);

  using C = TfrmAbout;
  // Ends at 344 and 292, which leaves 8 pixels to the right and bottom of the 352 x 300 client
  // area.
  ExpectPlace(about.Control(C::kBtnOK), 269, 269, 75, 23, "btnOK");
  ExpectPlace(about.Control(C::kPnlImage), 0, 0, 352, 91, "pnlImage");
  ExpectPlace(about.Control(C::kPnlContact), 0, 91, 352, 166, "pnlContact");
  // Measured from pnlContact, the label's parent, and not from the form.
  ExpectPlace(about.Control(C::kLabelWeb), 136, 22, 200, 13, "LabelWeb");
  ExpectPlace(about.Control(C::kLabelMail), 136, 53, 200, 13, "LabelMail");
  ExpectPlace(about.Control(C::kLblAddress), 136, 87, 105, 78, "lblAddress");
  EXPECT_EQ(::GetParent(about.Control(C::kImLogo)), about.Control(C::kPnlImage));
  EXPECT_EQ(::GetParent(about.Control(C::kLabelWeb)), about.Control(C::kPnlContact));

  EXPECT_EQ(TextOf(about.Control(C::kBtnOK)), L"OK");
  EXPECT_EQ(TextOf(about.Control(C::kLabelWeb)), L"https://www.example.com/vsk");
  EXPECT_EQ(TextOf(about.Control(C::kLabelMail)), L"vsk@example.com");
  EXPECT_NE(TextOf(about.Control(C::kLblAddress)).find(L"Version 1.0"), std::wstring::npos);
  EXPECT_NE(TextOf(about.Control(C::kLblAddress)).find(L"f\u00fcr"), std::wstring::npos);

  // Links: underlined, in the highlight colour; the note navy. Asked the way
  // the labels ask their parent when they paint.
  struct Case {
    C::ControlId id;
    COLORREF colour;
    bool underlined;
  } cases[] = {{C::kLabelWeb, ::GetSysColor(COLOR_HIGHLIGHT), true},
               {C::kLabelMail, ::GetSysColor(COLOR_HIGHLIGHT), true},
               {C::kLblAddress, RGB(0, 0, 128), false}};
  for (const Case& c : cases) {
    HWND label = about.Control(c.id);
    // The parent's answer to WM_CTLCOLORSTATIC sets colour and background mode in this DC, so both
    // are read before it is released.
    HDC dc = ::GetDC(label);
    ::SendMessageW(::GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(label));
    EXPECT_EQ(::GetTextColor(dc), c.colour) << c.id;
    EXPECT_EQ(::GetBkMode(dc), TRANSPARENT) << c.id;
    ::ReleaseDC(label, dc);
    LOGFONTW lf{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    EXPECT_EQ(lf.lfUnderline != 0, c.underlined) << c.id;
  }

  // The hand over the links only.
  ::SendMessageW(about.Control(C::kLabelWeb), WM_SETCURSOR, reinterpret_cast<WPARAM>(about.Control(C::kLabelWeb)),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // System cursors are shared, so loading the hand again gives the same handle and the two can be
  // compared.
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
}

TEST(About, LinkClicksAskTheShell) {
  // Declared before the form, so it outlives it.
  win::test::ScriptedUi ui;
  TfrmAbout about;
  ASSERT_NE(about.CreateForm(), nullptr);
  for (auto id : {TfrmAbout::kLabelWeb, TfrmAbout::kLabelMail}) {
    HWND label = about.Control(id);
    ::SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  }
  // One entry for each link, in the order of the clicks; the mail label's address gains a scheme
  // and a subject.
  EXPECT_EQ(ui.opened, (std::vector<std::wstring>{L"https://www.example.com/vsk",
                                                  L"mailto:vsk@example.com?Subject= Tarnwell Enquiry"}));
  ::SendMessageW(about.Control(TfrmAbout::kLblAddress), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(ui.opened.size(), 2u) << "the note is no link";
}

// What the box's modal loop lets a timer see and do.
struct ModalProbe {
  HWND other = nullptr;
  // This and sawBox start with the values that fail the test, so a timer that never ran cannot let
  // it pass.
  bool otherEnabledWhileShown = true;
  bool sawBox = false;
  UINT action = 0;  // the message sent to the box
} probe;

// A timer callback gets no pointer of the caller's, which is why probe is global. The timer was
// set without a window, so the id passed in is the one to kill; doing so first makes it fire once.
void CALLBACK Act(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  HWND box = ::FindWindowW(L"vskAboutForm", nullptr);
  probe.sawBox = box && ::IsWindowVisible(box);
  probe.otherEnabledWhileShown = ::IsWindowEnabled(probe.other);
  if (!box) return;
  // The click goes to the OK button and is carried out at once. Other messages are posted, so the
  // callback returns before the box handles them.
  if (probe.action == BM_CLICK)
    ::SendMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  else
    ::PostMessageW(box, probe.action, 0, 0);
}

TEST(About, ShowModalDisablesTheOtherWindowsUntilItCloses) {
  test::MenuForm other;
  ASSERT_NE(other.Make(), nullptr);
  ::ShowWindow(other.hwnd(), SW_SHOW);
  struct Case {
    UINT action;
    int result;
  } cases[] = {{BM_CLICK, IDOK}, {WM_CLOSE, IDCANCEL}};
  for (const Case& c : cases) {
    // Filled anew for each case, so nothing seen in the first round counts in the second.
    probe = ModalProbe{other.hwnd(), true, false, c.action};
    TfrmAbout about;
    about.SetCaption(L"vskRegistryBrowser");
    ::SetTimer(nullptr, 0, 50, &Act);
    // Blocks until the timer has closed the box: OK must give IDOK, closing the window IDCANCEL.
    EXPECT_EQ(about.ShowModal(), c.result);
    EXPECT_TRUE(probe.sawBox);
    EXPECT_FALSE(probe.otherEnabledWhileShown);
    EXPECT_TRUE(::IsWindowEnabled(other.hwnd()));
    EXPECT_EQ(about.hwnd(), nullptr) << "the box is gone";
  }
}

}  // namespace
}  // namespace vsk::settings
