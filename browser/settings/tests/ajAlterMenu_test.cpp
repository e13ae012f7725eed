/*
 * Checks the owner-drawn menus by measuring and drawing single items without opening a menu. The
 * fixture builds a bar with popups and a separate context menu, registers both with one
 * TajAlterMenu and sends WM_DRAWITEM to the form, which passes it on. The drawing lands in a
 * memory bitmap, and the tests compare its pixels with the colours of the style. Items are
 * owner-drawn only after SetActive(true), so the tests that draw call it first.
 */
#include "browser/settings/ajAlterMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/settings/tests/MenuFixture.h"
#include "browser/winbase/WinHandles.h"

namespace vsk::settings {
namespace {

enum : UINT { kExit = 100, kRefresh = 101, kDisabled = 102, kChecked = 103, kDefault = 104, kAbout = 105, kPop = 106 };
constexpr COLORREF kPictureRed = RGB(255, 0, 0);
constexpr int kWidth = 200;

// A picture list of one 16x16 picture, solid red.
win::UniqueImageList RedPictures() {
  // Made without a mask, so the picture is opaque on all of its 16 by 16 pixels and can be
  // recognised by its corners.
  win::UniqueImageList list(ImageList_Create(16, 16, ILC_COLOR24, 1, 0));
  win::WindowDc screen(nullptr);
  win::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.Get(), 16, 16));
  {
    // The device context and the selection end with this block, so the bitmap is free again when
    // the image list copies it.
    win::MemoryDc dc(::CreateCompatibleDC(screen.Get()));
    win::SelectGuard select(dc.Get(), bitmap.Get());
    RECT r{0, 0, 16, 16};
    win::UniqueBrush red(::CreateSolidBrush(kPictureRed));
    ::FillRect(dc.Get(), &r, red.Get());
  }
  ImageList_Add(list.Get(), bitmap.Get(), nullptr);
  return list;
}

UINT TypeOf(HMENU menu, UINT pos) {
  MENUITEMINFOW mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_FTYPE;
  ::GetMenuItemInfoW(menu, pos, TRUE, &mii);
  return mii.fType;
}

// While the menus are switched on, the item data identifies the record TajAlterMenu keeps for the
// item; otherwise it is whatever the owner of the menu stored there.
ULONG_PTR DataOf(HMENU menu, UINT pos) {
  MENUITEMINFOW mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_DATA;
  ::GetMenuItemInfoW(menu, pos, TRUE, &mii);
  return mii.dwItemData;
}

std::wstring CaptionOf(HMENU menu, UINT pos) {
  wchar_t text[128]{};
  ::GetMenuStringW(menu, pos, text, 128, MF_BYPOSITION);
  return text;
}

class AlterMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar = ::CreateMenu();
    registry = ::CreatePopupMenu();
    ::AppendMenuW(registry, MF_STRING, kExit, L"&Beenden");
    options = ::CreatePopupMenu();
    ::AppendMenuW(options, MF_STRING, kRefresh, L"&Ansicht aktualisieren\tF5");
    ::AppendMenuW(options, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(options, MF_STRING | MF_GRAYED, kDisabled, L"&Gesperrt");
    ::AppendMenuW(options, MF_STRING | MF_CHECKED, kChecked, L"&Markiert");
    ::AppendMenuW(options, MF_STRING, kDefault, L"&Vorgabe");
    ::SetMenuDefaultItem(options, kDefault, FALSE);
    // A popup inside a popup, two levels below the bar, to show that registering the bar reaches
    // deeper menus as well.
    deeper = ::CreatePopupMenu();
    ::AppendMenuW(deeper, MF_STRING, kPop, L"&Tief");
    ::AppendMenuW(options, MF_POPUP, reinterpret_cast<UINT_PTR>(deeper), L"&Mehr");
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(registry), L"&Registry");
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(options), L"&Optionen");
    ::AppendMenuW(bar, MF_STRING, kAbout, L"&\u00dcber");
    popup = ::CreatePopupMenu();
    ::AppendMenuW(popup, MF_STRING, kExit, L"Kontext");

    ASSERT_NE(form.Make(bar), nullptr);
    alter = std::make_unique<TajAlterMenu>(form.hwnd());
    form.alterMenu = alter.get();
    alter->RegisterMenu(bar, true);
    alter->RegisterMenu(popup, false);
    pictures = RedPictures();
    alter->SetImages(pictures.Get());
    alter->SetItemPicture(kRefresh, 0);
    alter->SetSubMenuPicture(registry, 0);

    win::WindowDc screen(nullptr);
    dc.Reset(::CreateCompatibleDC(screen.Get()));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kWidth;
    // A negative height puts row 0 at the top. The bitmap has 40 rows while items are drawn at
    // most 20 high, so painting below an item can be noticed.
    bi.bmiHeader.biHeight = -40;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap.Reset(::CreateDIBSection(dc.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    // The old bitmap is kept to be selected again in TearDown, because a bitmap cannot be deleted
    // while a device context holds it.
    oldBitmap = ::SelectObject(dc.Get(), bitmap.Get());
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp has failed, and then there is no device
    // context yet.
    if (dc) ::SelectObject(dc.Get(), oldBitmap);
    alter.reset();
    ::DestroyMenu(popup);
  }

  // Draws the item at pos of menu through the form's WM_DRAWITEM into the
  // bitmap (white first), in the rectangle 0,0,kWidth,height.
  bool Draw(HMENU menu, UINT pos, UINT state, int height = 20) {
    RECT all{0, 0, kWidth, 40};
    ::FillRect(dc.Get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    // The id and the item data are taken from the menu itself, as the system would send them, so
    // the record is found in the same way as in a real menu.
    mii.fMask = MIIM_ID | MIIM_DATA;
    ::GetMenuItemInfoW(menu, pos, TRUE, &mii);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = mii.wID;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    // For menus this field carries the menu handle and not a window.
    dis.hwndItem = reinterpret_cast<HWND>(menu);
    dis.hDC = dc.Get();
    dis.rcItem = {0, 0, kWidth, height};
    dis.itemData = mii.dwItemData;
    // The form answers TRUE only when DrawItem has taken the item; otherwise the message goes on
    // to the default handling.
    return ::SendMessageW(form.hwnd(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis)) == TRUE;
  }
  COLORREF At(int x, int y) const { return ::GetPixel(dc.Get(), x, y); }
  // Pixels of a colour inside a rectangle.
  int Count(COLORREF c, RECT r) const {
    // Right and bottom are left out, as usual for a RECT, and a colour must match exactly.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == c;
    return n;
  }

  test::MenuForm form;
  HMENU bar{}, registry{}, options{}, deeper{}, popup{};
  std::unique_ptr<TajAlterMenu> alter;
  win::UniqueImageList pictures;
  win::MemoryDc dc;
  // Declared after dc, so it is deleted first; this works because TearDown has already selected
  // the old bitmap back.
  win::UniqueBitmap bitmap;
  HGDIOBJ oldBitmap{};
};

TEST_F(AlterMenuTest, SwitchingOnDrawsEveryItemAtAnyDepthAndOffGivesItBack) {
  // Foreign item data set before switching on. The drawing needs that field for its own records,
  // so the old number must be kept somewhere and given back afterwards.
  MENUITEMINFOW data{};
  data.cbSize = sizeof data;
  data.fMask = MIIM_DATA;
  data.dwItemData = 0x5150;
  ::SetMenuItemInfoW(options, 0, TRUE, &data);
  struct Where {
    HMENU menu;
    UINT pos;
  };
  std::vector<Where> all = {{bar, 0},     {bar, 1},     {bar, 2},     {registry, 0}, {options, 0}, {options, 1},
                            {options, 2}, {options, 3}, {options, 4}, {options, 5},  {deeper, 0},  {popup, 0}};
  EXPECT_FALSE(alter->Active());
  alter->SetActive(true);
  EXPECT_TRUE(alter->Active());
  // Remembers the records, because switching on a second time must not wrap them again: the
  // original item data would then be lost on switching off.
  std::vector<ULONG_PTR> records;
  for (auto w : all) {
    EXPECT_TRUE(TypeOf(w.menu, w.pos) & MFT_OWNERDRAW) << w.pos;
    records.push_back(DataOf(w.menu, w.pos));
  }
  alter->SetActive(true);  // a second time changes nothing
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(DataOf(all[i].menu, all[i].pos), records[i]);

  alter->SetActive(false);
  for (auto w : all) EXPECT_FALSE(TypeOf(w.menu, w.pos) & MFT_OWNERDRAW) << w.pos;
  EXPECT_EQ(DataOf(options, 0), 0x5150u);
  EXPECT_EQ(CaptionOf(options, 0), L"&Ansicht aktualisieren\tF5");
  EXPECT_EQ(CaptionOf(bar, 2), L"&\u00dcber");
  EXPECT_TRUE(TypeOf(options, 1) & MFT_SEPARATOR);
  // Marks, greyed state and the default item are part of the menu's state and have to survive both
  // changes of type.
  EXPECT_EQ(::GetMenuState(options, kChecked, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(::GetMenuState(options, kDisabled, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(::GetMenuDefaultItem(options, FALSE, 0), static_cast<UINT>(kDefault));
  alter->SetActive(false);
  EXPECT_FALSE(Draw(options, 0, 0)) << "off: the system draws";
}

TEST_F(AlterMenuTest, ItemsAddedLaterAreCoveredWhenAppliedAgain) {
  alter->SetActive(true);
  ::AppendMenuW(options, MF_STRING, 200, L"&0 HKCU\\Software");
  // Switching on covers only the items that exist at that moment. This one is appended behind
  // positions 0 to 5 and stays a normal item until the handlers are applied again.
  EXPECT_FALSE(TypeOf(options, 6) & MFT_OWNERDRAW);
  alter->ApplyDrawHandlers();
  EXPECT_TRUE(TypeOf(options, 6) & MFT_OWNERDRAW);
  EXPECT_TRUE(Draw(options, 6, 0));
}

TEST_F(AlterMenuTest, DrawsTheColoursOfTheStyle) {
  alter->SetActive(true);
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  // The picture column covers x 0 to 19 and the text area starts at 20. A 16 pixel picture at 2,1
  // fills 2 to 17 across and 1 to 16 down, so 18,10 is column again. A separator 7 high has its
  // line at 4, half of 7 rounded to even. The probe at 5,25 lies below the item and must still be
  // white.
  struct Case {
    const char* what;
    HMENU menu;
    UINT pos;
    UINT state;
    int height;
    std::vector<Probe> probes;
  } cases[] = {
      {"plain item",
       registry,
       0,
       0,
       20,
       {{5, 10, kMenuPictureColumnColour},
        {19, 19, kMenuPictureColumnColour},
        {190, 18, kMenuTextAreaColour},
        {20, 1, kMenuTextAreaColour},
        {5, 25, RGB(255, 255, 255)}}},
      {"picture at 2,1 of the column",
       options,
       0,
       0,
       20,
       {{2, 1, kPictureRed},
        {17, 16, kPictureRed},
        {1, 1, kMenuPictureColumnColour},
        {2, 0, kMenuPictureColumnColour},
        {18, 10, kMenuPictureColumnColour}}},
      {"selected: background and navy frame",
       registry,
       0,
       ODS_SELECTED,
       20,
       {{150, 10, kMenuSelectedColour},
        {20, 10, kMenuNavy},
        {199, 10, kMenuNavy},
        {100, 0, kMenuNavy},
        {100, 19, kMenuNavy},
        {5, 10, kMenuPictureColumnColour}}},
      {"checked: grey frame round the column",
       options,
       3,
       0,
       20,
       {{0, 10, kMenuGrey}, {19, 10, kMenuGrey}, {10, 0, kMenuGrey}, {10, 10, kMenuPictureColumnColour}}},
      {"separator: one line at the middle",
       options,
       1,
       0,
       7,
       {{50, 4, kMenuSeparatorColour},
        {50, 3, kMenuTextAreaColour},
        {50, 5, kMenuTextAreaColour},
        {197, 4, kMenuSeparatorColour},
        {198, 4, kMenuTextAreaColour},
        {5, 3, kMenuPictureColumnColour}}},
      {"separator of even height", options, 1, 0, 8, {{50, 4, kMenuSeparatorColour}, {50, 3, kMenuTextAreaColour}}},
      {"menu bar entry without picture: filled whole",
       bar,
       2,
       0,
       19,
       {{3, 17, kMenuPictureColumnColour},
        {30, 17, kMenuPictureColumnColour},
        {190, 17, kMenuPictureColumnColour},
        {100, 1, kMenuPictureColumnColour}}},
      {"menu bar entry hot: the whole entry selected",
       bar,
       1,
       ODS_HOTLIGHT,
       19,
       {{0, 10, kMenuNavy}, {3, 16, kMenuSelectedColour}, {190, 15, kMenuSelectedColour}}},
      {"menu bar entry with picture keeps its column",
       bar,
       0,
       ODS_SELECTED,
       19,
       {{1, 10, kMenuPictureColumnColour}, {10, 10, kPictureRed}, {20, 10, kMenuNavy}, {190, 15, kMenuSelectedColour}}},
  };
  for (const Case& c : cases) {
    // Stops at the first item that is not drawn, as the probes would then only find the white
    // background.
    ASSERT_TRUE(Draw(c.menu, c.pos, c.state, c.height)) << c.what;
    for (const Probe& p : c.probes) EXPECT_EQ(At(p.x, p.y), p.colour) << c.what << " at " << p.x << "," << p.y;
  }
}

TEST_F(AlterMenuTest, TextColoursFollowTheState) {
  alter->SetActive(true);
  const RECT text{20, 0, kWidth, 20};
  // The positions are those in the options menu: 0 is enabled, 2 greyed and 4 the default item.
  // The default item needs two colours at once, because its text is drawn twice.
  struct Case {
    const char* what;
    UINT pos;
    UINT state;
    std::vector<COLORREF> present, absent;
  } cases[] = {
      {"enabled", 0, 0, {kMenuTextColour}, {kMenuNavy, kMenuGrey}},
      {"enabled selected", 0, ODS_SELECTED, {kMenuNavy}, {kMenuTextColour, kMenuGrey}},
      {"disabled", 2, 0, {kMenuGrey}, {kMenuTextColour, kMenuNavy}},
      {"disabled selected stays grey", 2, ODS_SELECTED, {kMenuGrey}, {kMenuTextColour}},
      {"default: grey copy under black", 4, 0, {kMenuGrey, kMenuTextColour}, {kMenuNavy}},
      {"default selected stays black", 4, ODS_SELECTED, {kMenuGrey, kMenuTextColour}, {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Draw(options, c.pos, c.state)) << c.what;
    for (COLORREF colour : c.present) EXPECT_GT(Count(colour, text), 0) << c.what;
    RECT inner{22, 2, kWidth - 2, 18};  // inside the selection frame
    for (COLORREF colour : c.absent) EXPECT_EQ(Count(colour, inner), 0) << c.what;
  }
}

TEST_F(AlterMenuTest, DefaultItemShadowSitsOnePixelUpAndLeftOfTheText) {
  alter->SetActive(true);
  ASSERT_TRUE(Draw(options, 4, 0));
  // The first black pixel of the text has its grey copy at -1,-1.
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < kWidth; ++x)
      if (At(x, y) == kMenuTextColour) {
        // The search goes row by row from the top, so the row above holds no black text yet and
        // the grey copy there cannot be covered by it.
        EXPECT_EQ(At(x - 1, y - 1), kMenuGrey) << x << "," << y;
        return;
      }
  FAIL() << "no text drawn";
}

TEST_F(AlterMenuTest, ShortcutStandsAtTheRightAndRightToLeftMirrorsTheColumn) {
  alter->SetActive(true);
  ASSERT_TRUE(Draw(options, 0, 0));
  // Looks at x 170 to 199 only, the last 30 pixels, where the shortcut stands apart from the
  // caption.
  EXPECT_GT(Count(kMenuTextColour, RECT{kWidth - 30, 0, kWidth, 20}), 0) << "F5 at the right edge";

  MENUITEMINFOW mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_FTYPE;
  ::GetMenuItemInfoW(registry, 0, TRUE, &mii);
  // The flag is added to the type just read. Setting the type replaces all of its flags, so
  // writing this one alone would take away the owner-draw flag.
  mii.fType |= MFT_RIGHTORDER;
  ::SetMenuItemInfoW(registry, 0, TRUE, &mii);
  ASSERT_TRUE(Draw(registry, 0, 0));
  // The column now lies at the right, x 180 to 199, so 195 has its colour and 5 belongs to the
  // text area.
  EXPECT_EQ(At(kWidth - 5, 10), kMenuPictureColumnColour);
  EXPECT_EQ(At(5, 18), kMenuTextAreaColour);
  EXPECT_GT(Count(kMenuTextColour, RECT{kWidth - 90, 0, kWidth - 20, 20}), 0) << "text aligned right";
  EXPECT_EQ(Count(kMenuTextColour, RECT{0, 0, 60, 20}), 0);
}

TEST_F(AlterMenuTest, MeasuresItsOwnItemsOnly) {
  alter->SetActive(true);
  auto measure = [&](HMENU menu, UINT pos, MEASUREITEMSTRUCT& mis) {
    // Cleared first, so the sizes checked below can only come from the handler. The item is
    // recognised by its item data, which is why no id is filled in.
    mis = MEASUREITEMSTRUCT{};
    mis.CtlType = ODT_MENU;
    mis.itemData = DataOf(menu, pos);
    return ::SendMessageW(form.hwnd(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis)) == TRUE;
  };
  MEASUREITEMSTRUCT item, shortcut, separator, entry;
  ASSERT_TRUE(measure(registry, 0, item));
  ASSERT_TRUE(measure(options, 0, shortcut));
  ASSERT_TRUE(measure(options, 1, separator));
  ASSERT_TRUE(measure(bar, 2, entry));
  EXPECT_GE(item.itemHeight, 20u);
  EXPECT_GT(item.itemWidth, static_cast<UINT>(kMenuPictureColumnWidth + 30));
  // This item has a longer caption and a shortcut, and both need room.
  EXPECT_GT(shortcut.itemWidth, item.itemWidth);
  EXPECT_LT(separator.itemHeight, item.itemHeight);
  EXPECT_LT(entry.itemWidth, item.itemWidth);
  // An item of someone else: its data is no record of this object, so it must be refused and not
  // read as one. The method is called directly, which keeps the form's default handling out of the
  // answer.
  MEASUREITEMSTRUCT foreign{};
  foreign.CtlType = ODT_MENU;
  foreign.itemData = 0x5150;
  EXPECT_FALSE(alter->MeasureItem(&foreign));
}

// Halves go to the even neighbour: 7 gives 3.5 and so 4, while 9 gives 4.5 and also 4. Cutting off
// would make 3 of the 7, and rounding up would make 5 of the 9.
TEST(HalfRoundedToEven, RoundsHalvesToTheEvenPixel) {
  struct Case {
    int height, half;
  } cases[] = {{20, 10}, {7, 4}, {9, 4}, {5, 2}, {11, 6}, {0, 0}};
  for (auto c : cases) EXPECT_EQ(HalfRoundedToEven(c.height), c.half) << c.height;
}

}  // namespace
}  // namespace vsk::settings
