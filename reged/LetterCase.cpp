/*
 * Folds UTF-8 letters to upper case through two tables held in one Folding: the upper case of each
 * UTF-16 character, and the same packed as UTF-8 bytes, so that FoldNonAscii needs one lookup per
 * letter and keeps every byte offset. UseUpperCaseTable replaces the object the other functions
 * read, without locking, so it must not overlap with folding on another thread. Text folded
 * earlier keeps its old form.
 */
#include "reged/LetterCase.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // The first of each pair is the upper case: from 0x139, 0x13A becomes 0x139 and 0x139 stays.
    for (char16_t c = from; c + 1 <= to; c += 2) (*t)[c + 1] = c;
  };
  range(u'a', u'z', 0x20);
  // This span takes in 0xF7, which would become 0xD7 until the next line restores it.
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
  // 0x3C2 is left out because minus 0x20 would give 0x3A2; the next line sends it to 0x3A3, where
  // 0x3C3 goes too.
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

std::size_t Utf8Length(std::uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// The table, and for the two- and three-byte sequences the upper case as
// its UTF-8 bytes where it has the same length (0 where it stays).
struct Folding {
  std::unique_ptr<Table> table;
  std::unique_ptr<std::array<std::uint32_t, 65536>> utf8;

  explicit Folding(std::unique_ptr<Table> t) : table(std::move(t)), utf8(std::make_unique<std::array<std::uint32_t, 65536>>()) {
    for (std::uint32_t cp = 0x80; cp < 0x10000; ++cp) {
      const std::uint32_t up = (*table)[cp];
      std::uint32_t bytes = 0;
      // A zero entry leaves the letter as it stands: an upper case of another length would shift
      // every later offset, and a surrogate has no UTF-8 form.
      if (up != cp && Utf8Length(up) == Utf8Length(cp) && !(up >= 0xD800 && up <= 0xDFFF)) {
        if (cp < 0x800) {
          // The first byte goes lowest: 0xE4 has upper case 0xC4, bytes C3 84, stored as 0x84C3.
          bytes = (0xC0 | (up >> 6)) | ((0x80 | (up & 0x3F)) << 8);
        } else {
          bytes = (0xE0 | (up >> 12)) | ((0x80 | ((up >> 6) & 0x3F)) << 8) | ((0x80 | (up & 0x3F)) << 16);
        }
      }
      (*utf8)[cp] = bytes;
    }
  }
};

std::unique_ptr<Folding>& Current() {
  static std::unique_ptr<Folding> folding = std::make_unique<Folding>(CommonScripts());
  return folding;
}

}  // namespace

void UseUpperCaseTable(std::u16string table) {
  if (table.empty()) {
    Current() = std::make_unique<Folding>(CommonScripts());
    return;
  }
  // A table of any other size is ignored and the current one stays in use.
  if (table.size() != 65536) return;
  auto t = std::make_unique<Table>();
  std::memcpy(t->data(), table.data(), table.size() * sizeof(char16_t));
  Current() = std::make_unique<Folding>(std::move(t));
}

char16_t UpperOf(char16_t c) { return (*Current()->table)[c]; }

bool FoldsInPlace(std::uint32_t cp) {
  if (cp >= 0x10000) return true;
  const std::uint32_t up = (*Current()->table)[cp];
  return up == cp || Utf8Length(up) == Utf8Length(cp);
}

std::size_t FoldNonAscii(const char* src, char* dst, std::size_t size) {
  const std::array<std::uint32_t, 65536>& utf8 = *Current()->utf8;
  std::size_t i = 0;
  while (i < size) {
    // ASCII is left to the caller: whole runs of it are passed over.
#if defined(__SSE2__)
    while (i + 16 <= size &&
           _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))) == 0)
      i += 16;
#endif
    // The block loop can stop exactly at size, where src[i] would lie past the text.
    if (i >= size) break;
    const auto b = static_cast<unsigned char>(src[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0F;
    } else {
      // Four bytes (beyond the registry's folding) or none at all.
      const std::size_t want = (b & 0xF8) == 0xF0 ? 4 : 1;
      if (i + want > size) {
        if (dst != src) std::memmove(dst + i, src + i, size - i);
        return size - i;
      }
      if (dst != src) std::memcpy(dst + i, src + i, want);
      i += want;
      continue;
    }
    // With size 10 and a three-byte lead at 8, two bytes are copied unfolded and 2 is returned, so
    // the caller can start again from that lead.
    if (i + len > size) {
      if (dst != src) std::memmove(dst + i, src + i, size - i);
      return size - i;
    }
    bool valid = true;
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(src[i + k]);
      valid = valid && (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms must not reach the table: E0 83 A4 decodes to 0xE4, whose entry holds two
    // bytes, so the third would be written as zero.
    const std::uint32_t folded = valid && cp >= (len == 2 ? 0x80u : 0x800u) ? utf8[cp] : 0;
    if (folded != 0) {
      for (std::size_t k = 0; k < len; ++k) dst[i + k] = static_cast<char>((folded >> (8 * k)) & 0xFF);
    } else if (dst != src) {
      std::memcpy(dst + i, src + i, valid ? len : 1);
    }
    // After a bad sequence only the lead byte is passed, so the byte that broke it is examined as
    // a start of its own.
    i += valid ? len : 1;
  }
  return 0;
}

}  // namespace vsk::reged
