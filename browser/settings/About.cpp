/*
 * Draws the program's logo and shows the about box as a modal window with its own message loop.
 * ShowModal creates the form, whose WM_CREATE builds the panels and labels and then has FormCreate
 * fill in the web and mail texts. Clicks on the labels pass through their panel to the form, which
 * opens them through the shell. Buttons and the close box only set modalResult_; the loop sees
 * that it is no longer 0, and ShowModal then enables the other windows and destroys the box.
 */
#include "browser/settings/About.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "browser/settings/AboutRes.h"
#include "browser/winbase/UiServices.h"

namespace vsk::settings {
namespace {

constexpr const wchar_t* kFormClass = L"vskAboutForm";
constexpr const wchar_t* kPanelClass = L"vskAboutPanel";
constexpr int kClientWidth = 352;
constexpr int kClientHeight = 300;
constexpr COLORREF kNavy = RGB(0, 0, 128);

std::wstring LoadText(UINT id) {
  const wchar_t* text = nullptr;
  // With a zero length LoadStringW hands out a pointer into the resource.
  int n = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
  // The text in the resource has no terminating null, so the length must go into the string. A
  // missing id gives an empty string.
  return n > 0 && text ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

void FillRectColour(HDC dc, const RECT& r, COLORREF c) {
  win::UniqueBrush brush(::CreateSolidBrush(c));
  ::FillRect(dc, &r, brush.Get());
}

// Passed through EnumThreadWindows: the box itself, which must stay usable, and the windows that
// ShowModal will switch off and later on again.
struct ThreadWindows {
  HWND except;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectEnabled(HWND w, LPARAM lp) {
  auto* walk = reinterpret_cast<ThreadWindows*>(lp);
  // Windows that are already disabled are left out; otherwise closing the box would enable a
  // window that something else had switched off.
  if (w != walk->except && ::IsWindowVisible(w) && ::IsWindowEnabled(w)) walk->windows.push_back(w);
  // TRUE keeps the enumeration going to the last window.
  return TRUE;
}

}  // namespace

// Measures both texts first, then centres tree and text as one block in r. The guard gives the
// caller back the device context's state, so the text colours and background mode set here don't
// leak out.
void DrawLogo(HDC dc, const RECT& r) {
  win::DcStateGuard state(dc);
  // A soft band from white to pale blue behind everything.
  const int h = r.bottom - r.top;
  for (int y = 0; y < h; ++y) {
    // t runs from 0 in the top row to 255 in the bottom one, and a height of 1 avoids a division
    // by zero. At h = 89, row 44 has t = 127 and gets RGB(241, 247, 255); the last row gets
    // RGB(225, 237, 255).
    int t = h > 1 ? y * 255 / (h - 1) : 0;
    RECT line{r.left, r.top + y, r.right, r.top + y + 1};
    FillRectColour(dc, line, RGB(255 - t * 30 / 255, 255 - t * 18 / 255, 255));
  }

  // A negative height asks for the size of the characters themselves, without the leading above
  // them.
  win::UniqueFont big(::CreateFontW(-52, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma"));
  win::UniqueFont small(::CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                      CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma"));
  const std::wstring word = L"vsk";
  const std::wstring line = L"Registry Browser";
  SIZE wordSize{}, lineSize{};
  {
    win::SelectGuard s(dc, big.Get());
    ::GetTextExtentPoint32W(dc, word.c_str(), static_cast<int>(word.size()), &wordSize);
  }
  {
    win::SelectGuard s(dc, small.Get());
    ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &lineSize);
  }
  // The tree: a trunk with three branches, each ending in a folder.
  const int treeWidth = 46, gap = 14;
  const int textWidth = std::max(wordSize.cx, lineSize.cx);
  const int total = treeWidth + gap + textWidth;
  // With r 350 wide and a text width of 180, the block is 46 + 14 + 180 = 240 wide and starts 55
  // pixels from the left.
  const int left = r.left + (r.right - r.left - total) / 2;
  // The block counts as 66 pixels high; in a logo of 89 it starts at 11.
  const int top = r.top + (h - 66) / 2;

  win::UniquePen trunk(::CreatePen(PS_SOLID, 2, RGB(90, 110, 140)));
  {
    win::SelectGuard s(dc, trunk.Get());
    ::MoveToEx(dc, left + 6, top + 8, nullptr);
    ::LineTo(dc, left + 6, top + 58);
    for (int i = 0; i < 3; ++i) {
      // Branches lie at 22, 40 and 58 below top, so the last one meets the lower end of the trunk.
      // The folder loop below uses the same formula and must change with it.
      int y = top + 22 + i * 18;
      ::MoveToEx(dc, left + 6, y, nullptr);
      ::LineTo(dc, left + 22, y);
    }
  }
  // Root: a green node; leaves: blue folders with a tab.
  RECT root{left, top, left + 13, top + 11};
  FillRectColour(dc, root, RGB(40, 150, 60));
  const COLORREF folders[3] = {RGB(40, 90, 200), RGB(60, 120, 220), RGB(230, 160, 30)};
  for (int i = 0; i < 3; ++i) {
    int y = top + 22 + i * 18;
    // The tab overlaps the body by a pixel so that no gap shows. The body starts where the branch
    // ends and reaches to 40, inside the 46 of treeWidth.
    RECT tab{left + 22, y - 7, left + 30, y - 4};
    RECT body{left + 22, y - 5, left + 40, y + 6};
    FillRectColour(dc, tab, folders[i]);
    FillRectColour(dc, body, folders[i]);
  }

  ::SetBkMode(dc, TRANSPARENT);
  const int textLeft = left + treeWidth + gap;
  {
    win::SelectGuard s(dc, big.Get());
    ::SetTextColor(dc, kNavy);
    ::TextOutW(dc, textLeft, top - 8, word.c_str(), static_cast<int>(word.size()));
  }
  {
    win::SelectGuard s(dc, small.Get());
    ::SetTextColor(dc, RGB(90, 110, 140));
    ::TextOutW(dc, textLeft + 2, top + 52, line.c_str(), static_cast<int>(line.size()));
  }
}

// A panel: an optional lowered inner bevel, an optional painting, and the
// notifications of its labels handed on to the form.
class TfrmAbout::Panel final : public win::Window {
 public:
  // paint may be empty; the panel then shows just its background and, if asked for, the bevel.
  Panel(bool bevel, std::function<void(HDC, const RECT&)> paint) : bevel_(bevel), paint_(std::move(paint)) {}
  // The window works through this object, so the object has to outlive it; the form keeps each
  // panel in a member.
  HWND Make(HWND parent, int id, int x, int y, int w, int h) {
    RegisterClass(kPanelClass, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, CS_HREDRAW | CS_VREDRAW);
    return Create(kPanelClass, 0, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, y, w, h, parent,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_PAINT: {
        win::PaintDc dc(hwnd());
        RECT r;
        ::GetClientRect(hwnd(), &r);
        if (paint_) paint_(dc.Get(), r);
        // Drawn after the painting, which would otherwise cover the edge.
        if (bevel_) ::DrawEdge(dc.Get(), &r, BDR_SUNKENINNER, BF_RECT);
        return 0;
      }
      case WM_COMMAND:
      case WM_CTLCOLORSTATIC:
        // The answer is passed back because the colour message returns a brush in it. The labels'
        // colours and clicks are thus decided in one place, the form.
        return ::SendMessageW(::GetParent(hwnd()), msg, wp, lp);
    }
    return Default(msg, wp, lp);
  }

 private:
  bool bevel_;
  std::function<void(HDC, const RECT&)> paint_;
};

TfrmAbout::TfrmAbout() = default;
// Defined here, where Panel is a complete type, since the members that own panels have to delete
// them.
TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::SetCaption(std::wstring caption) {
  // Kept as well as shown: a caption set before the window exists is used by CreateForm.
  caption_ = std::move(caption);
  if (hwnd()) ::SetWindowTextW(hwnd(), caption_.c_str());
}

HWND TfrmAbout::CreateForm() {
  if (hwnd()) return hwnd();
  RegisterClass(kFormClass);
  // No WS_VISIBLE: the box stays hidden until ShowModal has switched off the other windows.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME;
  RECT r{0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Centred on the screen.
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (::GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  Create(kFormClass, exStyle, caption_, style, x, y, w, h, nullptr, nullptr);
  return hwnd();
}

// Gives null for a control that hasn't been created yet.
HWND TfrmAbout::Control(ControlId id) const {
  switch (id) {
    case kBtnOK:
      return btnOK_;
    case kPnlImage:
      return pnlImage_ ? pnlImage_->hwnd() : nullptr;
    case kImLogo:
      return imLogo_ ? imLogo_->hwnd() : nullptr;
    case kPnlContact:
      return pnlContact_ ? pnlContact_->hwnd() : nullptr;
    case kLabelWeb:
      return labelWeb_;
    case kLabelMail:
      return labelMail_;
    case kLblAddress:
      return lblAddress_;
  }
  return nullptr;
}

// Runs at the end of WM_CREATE, as the labels must exist. Both texts are kept because the click
// handlers build their targets from them.
void TfrmAbout::FormCreate() {
  web_ = LoadText(IDS_ABOUT_WEB);
  mail_ = LoadText(IDS_ABOUT_MAIL);
  ::SetWindowTextW(labelWeb_, web_.c_str());
  ::SetWindowTextW(labelMail_, mail_.c_str());
}

void TfrmAbout::LabelWebClick() { win::Ui().ShellOpen(hwnd(), web_); }

void TfrmAbout::LabelMailClick() { win::Ui().ShellOpen(hwnd(), L"mailto:" + mail_ + kMailSubject); }

int TfrmAbout::ShowModal() {
  if (!CreateForm()) return IDCANCEL;
  HWND self = hwnd();
  // Taken before the box is shown and becomes active itself, so that activation can go back at the
  // end.
  HWND previous = ::GetActiveWindow();
  // Modal without owner: every other enabled window of the thread is
  // switched off while the box is up.
  ThreadWindows walk{self, {}};
  ::EnumThreadWindows(::GetCurrentThreadId(), &CollectEnabled, reinterpret_cast<LPARAM>(&walk));
  std::vector<HWND>& disabled = walk.windows;
  for (HWND w : disabled) ::EnableWindow(w, FALSE);

  // 0 means still open. The reset matters on a second call, where the last result would end the
  // loop at once.
  modalResult_ = 0;
  ::ShowWindow(self, SW_SHOW);
  ::SetForegroundWindow(self);
  ::SetFocus(btnOK_);
  MSG msg;
  // The second test ends the loop if the window is destroyed by some other way than its buttons.
  while (modalResult_ == 0 && ::IsWindow(self)) {
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT ends the box and goes on to the program's own loop.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      modalResult_ = IDCANCEL;
      break;
    }
    // A failed GetMessageW leaves msg unusable; the result is then still 0 and becomes IDCANCEL
    // below.
    if (got < 0) break;
    // Gives the plain window a dialog's keys: Tab moves the focus and Esc arrives as a WM_COMMAND
    // with IDCANCEL. Messages it has handled must not be dispatched again.
    if (!::IsDialogMessageW(self, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  int result = modalResult_ ? modalResult_ : IDCANCEL;
  // Enabled again before the box goes, so that activation returns to them.
  for (HWND w : disabled)
    if (::IsWindow(w)) ::EnableWindow(w, TRUE);
  if (::IsWindow(self)) ::DestroyWindow(self);
  if (previous && ::IsWindow(previous)) ::SetActiveWindow(previous);
  return result;
}

LRESULT TfrmAbout::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      font_ = win::MakeFont(L"MS Sans Serif", win::PointsToHeight(8));
      linkFont_ = win::MakeFont(L"MS Sans Serif", win::PointsToHeight(8), FW_NORMAL, true);
      // Returned to the labels for each repaint, so it is a member and lives as long as the form
      // does.
      faceBrush_.Reset(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE)));
      btnOK_ = win::CreateControl(
          hwnd(), {kBtnOK, L"BUTTON", L"OK", 269, 269, 75, 23, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
          font_.Get());
      pnlImage_ = std::make_unique<Panel>(true, nullptr);
      pnlImage_->Make(hwnd(), kPnlImage, 0, 0, 352, 91);
      imLogo_ = std::make_unique<Panel>(false, [](HDC dc, const RECT& r) { DrawLogo(dc, r); });
      // One pixel in from each side of the 352 by 91 panel, which leaves that panel's bevel
      // visible.
      imLogo_->Make(pnlImage_->hwnd(), kImLogo, 1, 1, 350, 89);
      pnlContact_ = std::make_unique<Panel>(true, nullptr);
      pnlContact_->Make(hwnd(), kPnlContact, 0, 91, 352, 166);
      HWND contact = pnlContact_->hwnd();
      // SS_NOTIFY makes the label report clicks and lets the mouse hit it at all, which the hand
      // cursor in WM_SETCURSOR needs too. SS_NOPREFIX shows an ampersand as it is.
      labelWeb_ = win::CreateControl(
          contact, {kLabelWeb, L"STATIC", L"", 136, 22, 200, 13, WS_VISIBLE | SS_NOTIFY | SS_LEFT | SS_NOPREFIX},
          linkFont_.Get());
      labelMail_ = win::CreateControl(
          contact, {kLabelMail, L"STATIC", L"", 136, 53, 200, 13, WS_VISIBLE | SS_NOTIFY | SS_LEFT | SS_NOPREFIX},
          linkFont_.Get());
      lblAddress_ =
          win::CreateControl(contact,
                             {kLblAddress, L"STATIC", L"Version 1.0\r\n\r\nBrowser f\u00fcr die Registry von Windows.",
                              136, 87, 105, 78, WS_VISIBLE | SS_LEFT | SS_NOPREFIX},
                             font_.Get());
      FormCreate();
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          // Only the result is set; the window must still exist when ShowModal enables the others.
          modalResult_ = IDOK;
          return 0;
        case IDCANCEL:
          modalResult_ = IDCANCEL;
          return 0;
        case kLabelWeb:
          if (HIWORD(wp) == STN_CLICKED) LabelWebClick();
          return 0;
        case kLabelMail:
          if (HIWORD(wp) == STN_CLICKED) LabelMailClick();
          return 0;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      HWND control = reinterpret_cast<HWND>(lp);
      ::SetBkMode(dc, TRANSPARENT);
      // The two links get the highlight colour and the address navy; other static controls keep
      // their default text colour.
      if (control == labelWeb_ || control == labelMail_)
        ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
      else if (control == lblAddress_)
        ::SetTextColor(dc, kNavy);
      return reinterpret_cast<LRESULT>(faceBrush_.Get());
    }
    case WM_SETCURSOR: {
      HWND over = reinterpret_cast<HWND>(wp);
      // A child's default handling offers the message to its parent first, so it climbs from the
      // label through the panel to here. TRUE stops it there, or the label would set the arrow
      // again.
      if ((over == labelWeb_ || over == labelMail_) && LOWORD(lp) == HTCLIENT) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    }
    case WM_CLOSE:
      // Not passed to Default, which would destroy the window before the others are enabled.
      modalResult_ = IDCANCEL;
      return 0;
  }
  return Default(msg, wp, lp);
}

}  // namespace vsk::settings
