/*
 * Draws small pictures with GDI at run time and returns them as image lists and a program icon.
 * Each painter function draws one picture in 16 x 16 coordinates; MakeList gives it a bitmap
 * filled with the key colour and adds the result to the list with that colour masked out. A
 * painter's position in its list is the image's index, so inserting or moving one shifts the
 * indices that users of the list rely on. The icon reuses the folder painter through a scaled
 * mapping, and DrawMenuPicture draws a listed image into a menu item.
 */
#include "browser/window/Pictures.h"

#include "browser/winbase/Window.h"

#include <functional>

namespace vsk::browser {
namespace {

// Pictures are drawn with GDI on this colour, which becomes transparent.
constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr int kSize = 16;

using Painter = std::function<void(HDC)>;

// A small GDI pen-and-brush helper for 16 x 16 drawings.
class Draw {
 public:
  // The device context is borrowed: it must stay valid while the helper is used, and the helper
  // does not free it.
  explicit Draw(HDC dc) : dc_(dc) {}
  void Fill(int l, int t, int r, int b, COLORREF c) const {
    // Right and bottom are exclusive: Fill(7, 10, 9, 16, c) covers columns 7 to 8 and rows 10 to
    // 15.
    RECT rc{l, t, r, b};
    win::UniqueBrush brush(::CreateSolidBrush(c));
    ::FillRect(dc_, &rc, brush.Get());
  }
  // A filled rectangle with a one-pixel outline; r and b are exclusive.
  void Box(int l, int t, int r, int b, COLORREF fill, COLORREF line) const {
    Fill(l, t, r, b, line);
    // One pixel smaller on each side, so the first fill remains visible as the outline.
    Fill(l + 1, t + 1, r - 1, b - 1, fill);
  }
  // LineTo leaves out the end point, so SetPixel adds it and both ends belong to the line.
  void Line(int x0, int y0, int x1, int y1, COLORREF c, int width = 1) const {
    win::UniquePen pen(::CreatePen(PS_SOLID, width, c));
    win::SelectGuard select(dc_, pen.Get());
    ::MoveToEx(dc_, x0, y0, nullptr);
    ::LineTo(dc_, x1, y1);
    ::SetPixel(dc_, x1, y1, c);
  }
  // Polygon joins the last point to the first, so the start need not be repeated. The guards are
  // declared after the pen and brush and are therefore destroyed before them.
  void Poly(std::initializer_list<POINT> pts, COLORREF fill, COLORREF line) const {
    win::UniquePen pen(::CreatePen(PS_SOLID, 1, line));
    win::UniqueBrush brush(::CreateSolidBrush(fill));
    win::SelectGuard sp(dc_, pen.Get());
    win::SelectGuard sb(dc_, brush.Get());
    ::Polygon(dc_, pts.begin(), static_cast<int>(pts.size()));
  }
  void Ellipse(int l, int t, int r, int b, COLORREF fill, COLORREF line, bool filled = true) const {
    win::UniquePen pen(::CreatePen(PS_SOLID, 1, line));
    win::UniqueBrush brush(::CreateSolidBrush(fill));
    win::SelectGuard sp(dc_, pen.Get());
    // The null brush leaves the inside as it was, and the fill colour then has no effect.
    win::SelectGuard sb(dc_, filled ? static_cast<HGDIOBJ>(brush.Get()) : ::GetStockObject(NULL_BRUSH));
    ::Ellipse(dc_, l, t, r, b);
  }
  // The arc runs counterclockwise, the default direction of a device context. The two points need
  // not lie on the ellipse: the lines from its centre through them set where it begins and ends.
  void Arc(int l, int t, int r, int b, POINT from, POINT to, COLORREF c, int width) const {
    win::UniquePen pen(::CreatePen(PS_SOLID, width, c));
    win::SelectGuard sp(dc_, pen.Get());
    ::Arc(dc_, l, t, r, b, from.x, from.y, to.x, to.y);
  }
  void Text(int x, int y, const wchar_t* text, COLORREF c, int height, int weight = FW_BOLD,
            const wchar_t* face = L"Arial") const {
    win::UniqueFont font = win::MakeFont(face, -height, weight);
    win::SelectGuard sf(dc_, font.Get());
    ::SetBkMode(dc_, TRANSPARENT);
    ::SetTextColor(dc_, c);
    ::TextOutW(dc_, x, y, text, lstrlenW(text));
  }
  void Px(int x, int y, COLORREF c) const { ::SetPixel(dc_, x, y, c); }

 private:
  HDC dc_;
};

// None of these may equal kKey, or the parts drawn in that colour would become transparent.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kLightGrey = RGB(200, 200, 200);
constexpr COLORREF kGreen = RGB(34, 139, 34);
constexpr COLORREF kDarkGreen = RGB(0, 90, 0);
constexpr COLORREF kBrown = RGB(130, 80, 30);
constexpr COLORREF kBlue = RGB(60, 110, 200);
constexpr COLORREF kDarkBlue = RGB(20, 50, 140);
constexpr COLORREF kLightBlue = RGB(130, 175, 240);
constexpr COLORREF kRed = RGB(210, 30, 30);
constexpr COLORREF kDarkRed = RGB(130, 0, 0);
constexpr COLORREF kGold = RGB(220, 170, 30);
constexpr COLORREF kDarkGold = RGB(140, 100, 0);

void Tree(HDC dc) {
  Draw d(dc);
  d.Fill(7, 10, 9, 16, kBrown);
  // Drawn after the trunk, so the crown covers its upper end.
  d.Poly({{8, 0}, {2, 7}, {5, 7}, {1, 12}, {15, 12}, {11, 7}, {14, 7}}, kGreen, kDarkGreen);
  d.Px(6, 6, RGB(120, 200, 120));
  d.Px(9, 9, RGB(120, 200, 120));
}

void Page(HDC dc) {
  Draw d(dc);
  d.Poly({{2, 0}, {10, 0}, {13, 3}, {13, 15}, {2, 15}}, kWhite, kGrey);
  d.Poly({{10, 0}, {10, 3}, {13, 3}}, kLightGrey, kGrey);
}

void PageMagnifier(HDC dc) {
  Page(dc);
  Draw d(dc);
  d.Line(4, 4, 8, 4, kLightGrey);
  d.Line(4, 6, 10, 6, kLightGrey);
  // The filled glass goes over the text lines and hides the parts beneath it.
  d.Ellipse(3, 6, 11, 14, RGB(220, 240, 255), kBlack);
  d.Line(10, 12, 14, 15, kBlack, 2);
}

void Folder(HDC dc) {
  Draw d(dc);
  d.Poly({{0, 3}, {5, 3}, {7, 5}, {15, 5}, {15, 14}, {0, 14}}, kBlue, kDarkBlue);
  d.Line(1, 6, 14, 6, kLightBlue);
}

void FolderOpen(HDC dc) {
  Draw d(dc);
  d.Poly({{0, 3}, {5, 3}, {7, 5}, {13, 5}, {13, 14}, {0, 14}}, kBlue, kDarkBlue);
  // The front flap overlaps the back of the folder and so has to come second.
  d.Poly({{3, 8}, {15, 8}, {12, 14}, {0, 14}}, kLightBlue, kDarkBlue);
}

void Calendar(HDC dc) {
  Draw d(dc);
  d.Box(1, 2, 15, 15, kWhite, kGrey);
  d.Fill(1, 2, 15, 6, kRed);
  d.Px(4, 1, kBlack);
  d.Px(11, 1, kBlack);
  // Three rows of five dots, at y 8, 10, 12 and x 3 to 11. The red block that follows covers the
  // four at the lower right.
  for (int y = 8; y < 14; y += 2)
    for (int x = 3; x < 13; x += 2) d.Px(x, y, kGrey);
  d.Fill(9, 10, 12, 13, kRed);
}

void LettersAb(HDC dc) {
  Draw d(dc);
  d.Text(0, 1, L"ab", RGB(180, 0, 0), 13, FW_BOLD, L"Arial");
}

void Digits(HDC dc) {
  Draw d(dc);
  d.Text(1, -1, L"01", kDarkBlue, 9, FW_BOLD, L"Courier New");
  d.Text(1, 7, L"10", kDarkBlue, 9, FW_BOLD, L"Courier New");
  d.Text(7, 3, L"1", kBlue, 9, FW_BOLD, L"Courier New");
}

void Door(HDC dc) {
  Draw d(dc);
  d.Box(3, 0, 13, 16, RGB(90, 90, 90), kBlack);  // the frame and the dark opening
  d.Poly({{4, 1}, {10, 3}, {10, 15}, {4, 15}}, kBrown, RGB(80, 40, 10));
  d.Px(9, 9, kGold);
}

void Magnifier(HDC dc) {
  Draw d(dc);
  d.Ellipse(1, 1, 11, 11, RGB(220, 240, 255), kBlack);
  d.Line(9, 9, 14, 14, kBrown, 3);
}

void Bookmark(HDC dc, COLORREF fill, COLORREF line) {
  Draw d(dc);
  d.Poly({{3, 0}, {11, 0}, {11, 15}, {7, 11}, {3, 15}}, fill, line);
}

void BookmarkPen(HDC dc) {
  Bookmark(dc, kWhite, kGrey);
  Draw d(dc);
  d.Line(15, 3, 8, 10, kDarkBlue, 2);
  d.Px(7, 11, kBlack);
}

void BookmarkRed(HDC dc) { Bookmark(dc, kRed, kDarkRed); }

void Refresh(HDC dc) {
  Page(dc);
  Draw d(dc);
  // From the right over the top to the upper left; the second arc runs from the lower left through
  // the bottom to the lower right. The arrowheads go on last, over the ends.
  d.Arc(3, 4, 13, 14, {13, 7}, {5, 5}, kGreen, 2);
  d.Arc(3, 4, 13, 14, {3, 11}, {11, 13}, kGreen, 2);
  d.Poly({{11, 2}, {14, 7}, {9, 7}}, kGreen, kDarkGreen);
  d.Poly({{5, 16}, {2, 11}, {7, 11}}, kGreen, kDarkGreen);
}

void Information(HDC dc) {
  Draw d(dc);
  d.Ellipse(0, 0, 16, 16, kBlue, kDarkBlue);
  d.Fill(7, 3, 9, 5, kWhite);
  d.Fill(7, 6, 9, 13, kWhite);
}

void KeyWithCross(HDC dc) {
  Draw d(dc);
  d.Ellipse(0, 3, 7, 10, kGold, kDarkGold);
  // Painting in the key colour punches a transparent hole into the head of the key.
  d.Px(3, 6, kKey);
  d.Fill(6, 5, 14, 8, kGold);
  d.Fill(10, 8, 12, 10, kGold);
  d.Fill(12, 8, 14, 11, kGold);
  d.Line(8, 8, 15, 15, kRed, 2);
  d.Line(15, 8, 8, 15, kRed, 2);
}

void Button(HDC dc, bool plus) {
  Draw d(dc);
  d.Ellipse(1, 1, 15, 15, kBlue, kDarkBlue);
  d.Fill(4, 7, 12, 9, kWhite);
  // Both bars are 8 by 2 pixels and cross in the middle; without the upright one the sign is a
  // minus.
  if (plus) d.Fill(7, 4, 9, 12, kWhite);
}

// Leaves the cell in the key colour, which gives a fully transparent image that still takes up an
// index.
void Nothing(HDC) {}

win::UniqueImageList MakeList(std::initializer_list<Painter> painters) {
  win::UniqueImageList list(
      ::ImageList_Create(kSize, kSize, ILC_COLOR24 | ILC_MASK, static_cast<int>(painters.size()), 4));
  win::WindowDc screen(nullptr);
  for (const Painter& paint : painters) {
    win::MemoryDc mem(::CreateCompatibleDC(screen.Get()));
    // Made from the screen's context: a new memory context holds a monochrome bitmap, and one
    // compatible with it would have no colours.
    win::UniqueBitmap bmp(::CreateCompatibleBitmap(screen.Get(), kSize, kSize));
    {
      // The inner scope ends the selection before ImageList_AddMasked, which needs a bitmap that
      // is not selected into a device context.
      win::SelectGuard select(mem.Get(), bmp.Get());
      Draw(mem.Get()).Fill(0, 0, kSize, kSize, kKey);
      paint(mem.Get());
    }
    ::ImageList_AddMasked(list.Get(), bmp.Get(), kKey);
  }
  return list;
}

}  // namespace

win::UniqueImageList MakeTreePictures() {
  // Indices count from 0: Tree is 0, Folder 3, FolderOpen 4, Nothing 15, and the plus and minus
  // buttons are 16 and 17.
  return MakeList({Tree, Page, PageMagnifier, Folder, FolderOpen, Calendar, LettersAb, Digits, Door, Magnifier,
                   BookmarkPen, BookmarkRed, Refresh, Information, KeyWithCross, Nothing,
                   [](HDC dc) { Button(dc, true); }, [](HDC dc) { Button(dc, false); }});
}

win::UniqueImageList MakeButtonPictures() { return MakeList({BookmarkPen, BookmarkRed}); }

// The first two agree with the button pictures, so indices 0 and 1 mean the same in both lists.
win::UniqueImageList MakeToolbarPictures() { return MakeList({BookmarkPen, BookmarkRed, Refresh, Magnifier}); }

win::UniqueIcon MakeProgramIcon(int size) {
  win::WindowDc screen(nullptr);
  win::MemoryDc mem(::CreateCompatibleDC(screen.Get()));
  win::UniqueBitmap color(::CreateCompatibleBitmap(screen.Get(), size, size));
  win::UniqueBitmap mask(::CreateBitmap(size, size, 1, 1, nullptr));
  {
    win::SelectGuard select(mem.Get(), color.Get());
    // Filled before the mapping is scaled, so these coordinates are pixels and reach the whole
    // bitmap.
    Draw(mem.Get()).Fill(0, 0, size, size, kKey);
    ::SetMapMode(mem.Get(), MM_ANISOTROPIC);
    ::SetWindowExtEx(mem.Get(), kSize, kSize, nullptr);
    ::SetViewportExtEx(mem.Get(), size, size, nullptr);
    // The mapping stretches 16 logical units over the icon: at size 32 each unit is two pixels
    // wide. MM_TEXT afterwards makes the blits count in pixels again.
    Folder(mem.Get());
    ::SetMapMode(mem.Get(), MM_TEXT);
    win::MemoryDc maskDc(::CreateCompatibleDC(screen.Get()));
    win::SelectGuard selectMask(maskDc.Get(), mask.Get());
    // Mask: 1 where the key colour is; the colour image black there.
    ::SetBkColor(mem.Get(), kKey);
    ::BitBlt(maskDc.Get(), 0, 0, size, size, mem.Get(), 0, 0, SRCCOPY);
    ::SetBkColor(mem.Get(), kBlack);
    ::SetTextColor(mem.Get(), kWhite);
    ::BitBlt(mem.Get(), 0, 0, size, size, maskDc.Get(), 0, 0, 0x00220326);  // DSna
  }
  ICONINFO ii{};
  ii.fIcon = TRUE;
  // CreateIconIndirect copies both bitmaps, so the local ones can be freed on return. They are no
  // longer selected at this point.
  ii.hbmColor = color.Get();
  ii.hbmMask = mask.Get();
  return win::UniqueIcon(::CreateIconIndirect(&ii));
}

void DrawMenuPicture(HIMAGELIST list, int index, const DRAWITEMSTRUCT& dis) {
  const int x = dis.rcItem.left;
  // Centres the picture vertically: an item from 100 to 122 gives 100 + (22 - 16) / 2 = 103.
  const int y = dis.rcItem.top + (dis.rcItem.bottom - dis.rcItem.top - kSize) / 2;
  if (dis.itemState & (ODS_DISABLED | ODS_GRAYED)) {
    // DrawStateW greys an icon, not an image list entry, so a temporary icon is extracted. If that
    // fails, nothing is drawn.
    win::UniqueIcon icon(::ImageList_GetIcon(list, index, ILD_TRANSPARENT));
    if (icon)
      ::DrawStateW(dis.hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(icon.Get()), 0, x, y, kSize, kSize,
                   DST_ICON | DSS_DISABLED);
    return;
  }
  ::ImageList_Draw(list, index, dis.hDC, x, y, ILD_TRANSPARENT);
}

}  // namespace vsk::browser
