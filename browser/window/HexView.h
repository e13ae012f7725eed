#pragma once
// A read-only hex view: a byte sequence shown 10 bytes a row, with an
// offset column ("0x" and hexadecimal digits), the bytes in hexadecimal
// and their characters, in Courier New 15 pixels high. It scrolls
// vertically and draws a focus frame while it has the focus. SetData
// replaces the whole content; nothing else changes it.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "browser/winbase/Window.h"

namespace vsk::browser {

class HexView final : public win::Window {
 public:
  static constexpr int kBytesPerRow = 10;

  HexView() = default;
  HWND Create(HWND parent, int id, int x, int y, int width, int height);

  void SetData(std::vector<std::uint8_t> bytes);
  const std::vector<std::uint8_t>& Data() const { return data_; }
  int TopRow() const { return topRow_; }
  int RowCount() const;
  // The text of one row as it is drawn (offset, bytes, characters).
  std::wstring RowText(int row) const;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Paint();
  void ScrollTo(int row);
  void UpdateScrollBar();
  int VisibleRows() const;
  int OffsetDigits() const;

  std::vector<std::uint8_t> data_;
  win::UniqueFont font_;
  int rowHeight_ = 15;
  int charWidth_ = 9;
  int topRow_ = 0;
  int wheelRest_ = 0;
};

}  // namespace vsk::browser
