/*
 * Shows a byte sequence as rows of offset, hexadecimal and characters in a scrolling child window.
 * The bytes and the first visible row are the state behind the display: scroll bar, wheel and keys
 * ask for a row, ScrollTo clamps it, and the repaint builds the text of the visible rows afresh.
 * Row height and character width are measured from the font at creation, and page size and paint
 * positions follow from them. Data may be set before the window exists, as the window calls are
 * then skipped.
 */
#include "browser/window/HexView.h"

#include <windowsx.h>

#include <algorithm>
#include <string>

namespace vsk::browser {
namespace {

constexpr wchar_t kClassName[] = L"vskHexView";
constexpr int kMargin = 4;
constexpr int kGap = 2;  // characters between the columns

// Windows-1252 characters of the bytes 0x80..0x9F; 0 where the code page
// has a hole, which stands for the C1 control of its number.
constexpr wchar_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// A byte as a character of Windows-1252, the code page of the systems the
// program is made for, whatever the code page of the one it runs on; the
// controls below the blank show as dots.
wchar_t ShownChar(std::uint8_t b) {
  if (b < 0x20 || b == 0x7f) return L'.';
  // 0x80 gives U+20AC from the table, while 0x81 finds a 0 there and falls through to the cast.
  // From 0xA0 up the code page agrees with Unicode, so the cast serves those too.
  if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80]) return kCp1252High[b - 0x80];
  return static_cast<wchar_t>(b);
}

}  // namespace

HWND HexView::Create(HWND parent, int id, int x, int y, int width, int height) {
  RegisterClass(kClassName, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr, CS_DBLCLKS);
  font_ = win::MakeFont(L"Courier New", -15);
  HWND h = win::Window::Create(kClassName, 0, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, x, y, width, height,
                               parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
  if (h) {
    win::WindowDc dc(h);
    win::SelectGuard select(dc.Get(), font_.Get());
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc.Get(), &tm);
    // At least 1, because VisibleRows divides by it. The scroll bar is set after the measuring,
    // since its page size depends on the row height.
    rowHeight_ = std::max<int>(1, tm.tmHeight);
    charWidth_ = std::max<int>(1, tm.tmAveCharWidth);
    UpdateScrollBar();
  }
  return h;
}

void HexView::SetData(std::vector<std::uint8_t> bytes) {
  data_ = std::move(bytes);
  // Reset directly, since ScrollTo returns early when the row is already 0 and would leave the old
  // range and text in place.
  topRow_ = 0;
  UpdateScrollBar();
  if (hwnd()) ::InvalidateRect(hwnd(), nullptr, TRUE);
}

// Rounds up so that a partial last row counts: 25 bytes give (25 + 9) / 10 = 3 rows, no bytes give
// 0.
int HexView::RowCount() const { return static_cast<int>((data_.size() + kBytesPerRow - 1) / kBytesPerRow); }

// Sizes below 0x10000 get four digits, and each further hexadecimal digit of the size adds one:
// 70000 bytes are 0x11170, so 5. Using the total size, not the row's offset, keeps the columns
// aligned.
int HexView::OffsetDigits() const {
  int digits = 4;
  for (std::size_t n = data_.size() >> 16; n; n >>= 4) ++digits;
  return digits;
}

std::wstring HexView::RowText(int row) const {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text = L"0x";
  std::size_t offset = static_cast<std::size_t>(row) * kBytesPerRow;
  for (int d = OffsetDigits() - 1; d >= 0; --d) text.push_back(kDigits[(offset >> (4 * d)) & 15]);
  text.append(kGap, L' ');
  std::wstring chars;
  for (int i = 0; i < kBytesPerRow; ++i) {
    std::size_t at = offset + static_cast<std::size_t>(i);
    if (at < data_.size()) {
      text.push_back(kDigits[data_[at] >> 4]);
      text.push_back(kDigits[data_[at] & 15]);
      chars.push_back(ShownChar(data_[at]));
    } else {
      // Blank cells in a short last row keep its characters in line with those of the full rows.
      text.append(L"  ");
    }
    text.push_back(L' ');
  }
  // One less than the gap, as the last byte cell already ended in a blank.
  text.append(kGap - 1, L' ');
  return text + chars;
}

int HexView::VisibleRows() const {
  RECT rc{};
  ::GetClientRect(hwnd(), &rc);
  // Counts whole rows only: a height of 154 with rows of 15 gives 150 / 15 = 10.
  return std::max<int>(1, (rc.bottom - rc.top - kMargin) / rowHeight_);
}

void HexView::UpdateScrollBar() {
  if (!hwnd()) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  // The range is inclusive: with 100 rows and a page of 10 the thumb stops at 99 - 10 + 1 = 90,
  // the same last row that ScrollTo allows.
  si.nMax = std::max(0, RowCount() - 1);
  si.nPage = static_cast<UINT>(VisibleRows());
  si.nPos = topRow_;
  ::SetScrollInfo(hwnd(), SB_VERT, &si, TRUE);
}

void HexView::ScrollTo(int row) {
  int last = std::max(0, RowCount() - VisibleRows());
  // Clamping here lets callers pass rows out of range, such as -1 or RowCount().
  row = std::clamp(row, 0, last);
  if (row == topRow_) return;
  topRow_ = row;
  UpdateScrollBar();
  ::InvalidateRect(hwnd(), nullptr, TRUE);
}

void HexView::Paint() {
  win::PaintDc paint(hwnd());
  RECT rc{};
  ::GetClientRect(hwnd(), &rc);
  // Drawn off screen first so that scrolling does not flicker.
  win::MemoryDc mem(::CreateCompatibleDC(paint.Get()));
  win::UniqueBitmap bmp(
      ::CreateCompatibleBitmap(paint.Get(), std::max<LONG>(1, rc.right), std::max<LONG>(1, rc.bottom)));
  win::SelectGuard selectBmp(mem.Get(), bmp.Get());
  win::SelectGuard selectFont(mem.Get(), font_.Get());
  ::FillRect(mem.Get(), &rc, ::GetSysColorBrush(COLOR_WINDOW));
  ::SetBkMode(mem.Get(), TRANSPARENT);

  const int offsetChars = 2 + OffsetDigits();
  const int hexStart = offsetChars + kGap;
  // One more than fits whole, for the row cut off at the bottom edge.
  const int rows = VisibleRows() + 1;
  for (int i = 0; i < rows && topRow_ + i < RowCount(); ++i) {
    std::wstring text = RowText(topRow_ + i);
    int y = kMargin / 2 + i * rowHeight_;
    ::SetTextColor(mem.Get(), RGB(0, 0, 128));
    ::TextOutW(mem.Get(), kMargin, y, text.c_str(), offsetChars);
    ::SetTextColor(mem.Get(), ::GetSysColor(COLOR_WINDOWTEXT));
    ::TextOutW(mem.Get(), kMargin + hexStart * charWidth_, y, text.c_str() + hexStart,
               static_cast<int>(text.size()) - hexStart);
  }
  if (::GetFocus() == hwnd()) {
    RECT frame = rc;
    ::InflateRect(&frame, -1, -1);
    ::DrawFocusRect(mem.Get(), &frame);
  }
  ::BitBlt(paint.Get(), 0, 0, rc.right, rc.bottom, mem.Get(), 0, 0, SRCCOPY);
}

LRESULT HexView::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      // A taller window can leave the top row past the new last one, so it is clamped again.
      // ScrollTo does nothing when the row stays, hence the separate update for the changed page
      // size.
      ScrollTo(topRow_);
      UpdateScrollBar();
      ::InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      ::InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      ::SetFocus(hwnd());
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_VSCROLL: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      // The position in the message itself has only 16 bits; the tracked one read here has 32.
      si.fMask = SIF_TRACKPOS;
      ::GetScrollInfo(hwnd(), SB_VERT, &si);
      switch (LOWORD(wp)) {
        case SB_LINEUP:
          ScrollTo(topRow_ - 1);
          break;
        case SB_LINEDOWN:
          ScrollTo(topRow_ + 1);
          break;
        case SB_PAGEUP:
          ScrollTo(topRow_ - VisibleRows());
          break;
        case SB_PAGEDOWN:
          ScrollTo(topRow_ + VisibleRows());
          break;
        case SB_TOP:
          ScrollTo(0);
          break;
        case SB_BOTTOM:
          ScrollTo(RowCount());
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          ScrollTo(si.nTrackPos);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // Fine wheels send parts of WHEEL_DELTA (120), so the remainder is kept with its sign: three
      // deltas of 40 make one step, which moves three rows up.
      wheelRest_ += GET_WHEEL_DELTA_WPARAM(wp);
      int lines = wheelRest_ / WHEEL_DELTA;
      wheelRest_ %= WHEEL_DELTA;
      ScrollTo(topRow_ - 3 * lines);
      return 0;
    }
    case WM_KEYDOWN:
      switch (wp) {
        case VK_UP:
          ScrollTo(topRow_ - 1);
          return 0;
        case VK_DOWN:
          ScrollTo(topRow_ + 1);
          return 0;
        case VK_PRIOR:
          ScrollTo(topRow_ - VisibleRows());
          return 0;
        case VK_NEXT:
          ScrollTo(topRow_ + VisibleRows());
          return 0;
        case VK_HOME:
          ScrollTo(0);
          return 0;
        case VK_END:
          ScrollTo(RowCount());
          return 0;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return Default(msg, wp, lp);
}

}  // namespace vsk::browser
