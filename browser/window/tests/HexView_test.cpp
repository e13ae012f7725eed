/*
 * Two groups of tests check what a user would see. The hex view cases fill the view with SetData,
 * move it by scroll, key and wheel messages, and then compare its row texts, its top row and the
 * position of its scroll bar. The picture case draws entries of an image list onto a white bitmap
 * and counts the pixels of a given colour. The fixture makes a host window with the view inside it
 * before each hex view case and destroys the host afterwards.
 */
#include "browser/window/HexView.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include "browser/window/Pictures.h"

namespace vsk::browser {
namespace {

class HexViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Not shown: without a window manager Wine waits for a shown window to go.
    host_ = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(view_.Create(host_, 1, 0, 0, 380, 100), nullptr);
  }
  void TearDown() override { ::DestroyWindow(host_); }

  int ScrollPos() const {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    ::GetScrollInfo(view_.hwnd(), SB_VERT, &si);
    return si.nPos;
  }

  HWND host_ = nullptr;
  HexView view_;
};

TEST_F(HexViewTest, ShowsTenBytesARowWithOffsetsHexAndCharacters) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 12; ++i) bytes.push_back(static_cast<std::uint8_t>('A' + i));
  bytes[1] = 0x0a;  // not printable: a dot
  view_.SetData(bytes);
  EXPECT_EQ(view_.RowCount(), 2);
  EXPECT_EQ(view_.RowText(0), L"0x0000  41 0a 43 44 45 46 47 48 49 4a  A.CDEFGHIJ");
  // The second row starts at byte 10, hence 0x000a. A short row's hex part is filled with blanks
  // to the 29 characters of a full one, so that the characters of both rows begin in the same
  // column.
  EXPECT_EQ(view_.RowText(1), L"0x000a  4b 4c                          KL");
  // Bytes above 0x7f are characters of Windows-1252, whatever code page the
  // system has.
  view_.SetData({0x80, 0xe4, 0x9c, 0xff});
  EXPECT_EQ(view_.RowText(0), L"0x0000  80 e4 9c ff                    \u20ac\u00e4\u0153\u00ff");
}

TEST_F(HexViewTest, SetDataReplacesTheWholeContentAndScrollsToTheTop) {
  view_.SetData(std::vector<std::uint8_t>(1000, 0xee));
  EXPECT_EQ(view_.RowCount(), 100);
  ::SendMessageW(view_.hwnd(), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(view_.TopRow(), 0);
  EXPECT_EQ(ScrollPos(), view_.TopRow());
  ::SendMessageW(view_.hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
  const int last = view_.TopRow();
  ::SendMessageW(view_.hwnd(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view_.TopRow(), last);  // not past the end

  view_.SetData({0x01, 0x02});
  EXPECT_EQ(view_.Data(), (std::vector<std::uint8_t>{0x01, 0x02}));
  EXPECT_EQ(view_.TopRow(), 0);
  view_.SetData({});
  EXPECT_EQ(view_.RowCount(), 0);
}

TEST_F(HexViewTest, KeysAndWheelScroll) {
  view_.SetData(std::vector<std::uint8_t>(500, 0));
  ::SetFocus(view_.hwnd());
  ::SendMessageW(view_.hwnd(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(view_.TopRow(), 1);
  ::SendMessageW(view_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  // One notch of the wheel towards the user moves three rows, from 1 to 4.
  EXPECT_EQ(view_.TopRow(), 4);
  ::SendMessageW(view_.hwnd(), WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(view_.TopRow(), 0);
}

// The pictures are drawn by code: every index exists and shows its colour.
TEST(Pictures, DrawTheTableOfPictures) {
  win::UniqueImageList tree = MakeTreePictures();
  ASSERT_TRUE(tree);
  EXPECT_EQ(ImageList_GetImageCount(tree.Get()), kTreePictureCount);
  EXPECT_EQ(ImageList_GetImageCount(MakeButtonPictures().Get()), 2);

  win::WindowDc screen(nullptr);
  win::MemoryDc dc(::CreateCompatibleDC(screen.Get()));
  win::UniqueBitmap bmp(::CreateCompatibleBitmap(screen.Get(), 16, 16));
  // Declared after the bitmap and the device context, so its destructor runs before theirs: GDI
  // does not delete a bitmap that is still selected.
  win::SelectGuard select(dc.Get(), bmp.Get());
  // Draws one picture on fresh white and counts the pixels the condition accepts. White itself
  // meets none of the four conditions below, so only pixels the picture painted are counted.
  auto count = [&](int index, auto isColour) {
    RECT rc{0, 0, 16, 16};
    ::FillRect(dc.Get(), &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(tree.Get(), index, dc.Get(), 0, 0, ILD_TRANSPARENT);
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        COLORREF c = ::GetPixel(dc.Get(), x, y);
        if (isColour(GetRValue(c), GetGValue(c), GetBValue(c))) ++n;
      }
    return n;
  };
  auto green = [](int r, int g, int b) { return g > 100 && r < 100 && b < 100; };
  auto blue = [](int r, int, int b) { return b > 150 && r < 150; };
  auto red = [](int r, int g, int b) { return r > 150 && g < 80 && b < 80; };
  auto magenta = [](int r, int g, int b) { return r == 255 && g == 0 && b == 255; };
  EXPECT_GT(count(kPicRegistry, green), 30);
  EXPECT_GT(count(kPicFolder, blue), 60);
  EXPECT_GT(count(kPicFolderOpen, blue), 60);
  EXPECT_GT(count(kPicBookmarkRemove, red), 40);
  EXPECT_GT(count(kPicRefresh, green), 10);
  EXPECT_GT(count(kPicDeleteKey, red), 8);
  EXPECT_GT(count(kPicDeleteValue, blue), 60);
  for (int i = 0; i < kTreePictureCount; ++i) EXPECT_EQ(count(i, magenta), 0) << i;  // background transparent
}

}  // namespace
}  // namespace vsk::browser
