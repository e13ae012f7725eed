#include "reged/LetterCase.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "reged/Unicode.h"

namespace vsk::reged {
namespace {

using Table = std::array<char16_t, 65536>;

// The upper case of the scripts most names are written in, as the
// registry's own table has them.
std::unique_ptr<Table> CommonScripts() {
  auto t = std::make_unique<Table>();
  for (std::size_t c = 0; c < t->size(); ++c) (*t)[c] = static_cast<char16_t>(c);
  const auto range = [&](char16_t from, char16_t to, int by) {
    for (char16_t c = from; c <= to; ++c) (*t)[c] = static_cast<char16_t>(c - by);
  };
  // Pairs of upper case (even or odd, as start says) and lower case.
  const auto pairs = [&](char16_t from, char16_t to) {
    for (char16_t c = from; c + 1 <= to; c += 2) (*t)[c + 1] = c;
  };
  range(u'a', u'z', 0x20);
  range(0xE0, 0xFE, 0x20);
  (*t)[0xF7] = 0xF7;  // ÷
  (*t)[0xFF] = 0x178;
  (*t)[0xB5] = 0x39C;  // µ
  pairs(0x100, 0x12F);
  pairs(0x132, 0x137);
  pairs(0x139, 0x148);
  pairs(0x14A, 0x177);
  pairs(0x179, 0x17E);
  pairs(0x1A0, 0x1A5);
  pairs(0x1CD, 0x1DC);
  pairs(0x1DE, 0x1EF);
  pairs(0x1F8, 0x21F);
  pairs(0x222, 0x233);
  // Greek
  range(0x3B1, 0x3C1, 0x20);
  range(0x3C3, 0x3CB, 0x20);
  (*t)[0x3C2] = 0x3A3;  // final sigma
  (*t)[0x3AC] = 0x386;
  range(0x3AD, 0x3AF, 0x25);
  (*t)[0x3CC] = 0x38C;
  range(0x3CD, 0x3CE, 0x3F);
  pairs(0x3D8, 0x3EF);
  // Cyrillic
  range(0x430, 0x44F, 0x20);
  range(0x450, 0x45F, 0x50);
  pairs(0x460, 0x481);
  pairs(0x48A, 0x4BF);
  pairs(0x4C1, 0x4CE);
  (*t)[0x4CF] = 0x4C0;
  pairs(0x4D0, 0x52F);
  // Armenian
  range(0x561, 0x586, 0x30);
  // Latin Extended Additional
  pairs(0x1E00, 0x1E95);
  pairs(0x1EA0, 0x1EFF);
  // Full-width Latin
  range(0xFF41, 0xFF5A, 0x20);
  return t;
}

std::unique_ptr<Table>& Current() {
  static std::unique_ptr<Table> table = CommonScripts();
  return table;
}

std::size_t Utf8Length(std::uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

}  // namespace

void UseUpperCaseTable(std::u16string table) {
  if (table.empty()) {
    Current() = CommonScripts();
    return;
  }
  if (table.size() != 65536) return;
  auto t = std::make_unique<Table>();
  std::memcpy(t->data(), table.data(), table.size() * sizeof(char16_t));
  Current() = std::move(t);
}

char16_t UpperOf(char16_t c) { return (*Current())[c]; }

bool FoldsInPlace(std::uint32_t cp) {
  if (cp >= 0x10000) return true;
  const std::uint32_t up = (*Current())[cp];
  return up == cp || Utf8Length(up) == Utf8Length(cp);
}

std::size_t FoldNonAscii(const char* src, char* dst, std::size_t size) {
  const Table& table = *Current();
  std::size_t i = 0;
  while (i < size) {
    // ASCII is left to the caller, eight bytes at a time.
    if (i + 8 <= size) {
      std::uint64_t x;
      std::memcpy(&x, src + i, 8);
      if ((x & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const auto b = static_cast<unsigned char>(src[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const std::size_t want = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    if (i + want > size) {
      std::memmove(dst + i, src + i, size - i);
      return size - i;
    }
    std::uint32_t cp = 0;
    const std::size_t len = DecodeUtf8(std::string_view(src, size), i, cp);
    if (len == 0) {
      dst[i] = src[i];
      ++i;
      continue;
    }
    const std::uint32_t up = cp < 0x10000 ? table[cp] : cp;
    if (up != cp && Utf8Length(up) == len) {
      std::string folded;
      AppendUtf8(folded, up);
      std::memcpy(dst + i, folded.data(), len);
    } else if (dst != src) {
      std::memcpy(dst + i, src + i, len);
    }
    i += len;
  }
  return 0;
}

}  // namespace vsk::reged
