/*
 * Converts between UTF-8 text and the little-endian UTF-16 bytes of registry strings. Both readers
 * share one unit decoder and differ only in what a zero unit does there: it ends the text, or it
 * becomes a blank.
 */
#include "browser/registry/StringData.h"

#include "browser/registry/Text.h"

namespace vsk::reg {
namespace {

// The units of the data, each zero unit replaced by `zero`; with stopAtZero
// the units end before the first zero instead.
std::u16string Units(const std::uint8_t* data, std::size_t length, bool stopAtZero, char16_t zero) {
  std::u16string units;
  units.reserve(length / 2);
  // Asking for i + 1 keeps both bytes of a unit inside the data: 5 bytes give two units, and the
  // fifth is never read.
  for (std::size_t i = 0; i + 1 < length; i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) {
      if (stopAtZero) break;
      units += zero;
    } else {
      units += unit;
    }
  }
  return units;
}

}  // namespace

std::vector<std::uint8_t> StringData(std::string_view text) {
  const std::u16string units = Utf16FromUtf8(text);
  std::vector<std::uint8_t> data;
  data.reserve(2 * units.size() + 2);
  for (char16_t unit : units) {
    data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    data.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  // The terminator is a whole zero unit, so two bytes: "A" becomes 41 00 00 00, and empty text
  // still gives 00 00.
  data.push_back(0);
  data.push_back(0);
  return data;
}

std::string TextOfStringData(const std::uint8_t* data, std::size_t length) {
  if (!data) return {};
  return Utf8FromUtf16(std::u16string_view(Units(data, length, true, 0)));
}

std::string MultiStringLine(const std::uint8_t* data, std::size_t length) {
  if (!data) return {};
  return Utf8FromUtf16(std::u16string_view(Units(data, length, false, u' ')));
}

}  // namespace vsk::reg
