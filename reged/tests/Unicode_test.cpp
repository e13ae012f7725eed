// The conversions at the editor's edges and the folding of letter case.
#include "reged/Unicode.h"

#include <gtest/gtest.h>

#include "reged/LetterCase.h"
#include "reged/Text.h"

namespace vsk::reged {
namespace {

// A plain decoding, one code unit at a time, to hold the conversion to.
std::u32string CodePointsOf(const std::u16string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out += 0x10000 + ((u - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else {
      out += (u >= 0xD800 && u <= 0xDFFF) ? char32_t(0xFFFD) : u;
    }
  }
  return out;
}

std::u32string CodePointsOf(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = DecodeUtf8(utf8, i, cp);
    EXPECT_NE(len, 0u) << "not UTF-8 at " << i;
    if (len == 0) return out;
    out += static_cast<char32_t>(cp);
    i += len;
  }
  return out;
}

TEST(Unicode, Utf16BecomesUtf8AsAPlainDecodingSaysAndBack) {
  unsigned seed = 5;
  const auto rnd = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  // Units from every range: ASCII, Latin, CJK, private use, surrogates
  // paired and alone.
  static constexpr char16_t kPicks[][2] = {{0x20, 0x7E}, {0x80, 0x7FF}, {0x800, 0xD7FF},
                                           {0xE000, 0xFFFF}, {0xD800, 0xDBFF}, {0xDC00, 0xDFFF}};
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    bool paired = true;
    for (unsigned i = 0, n = rnd(12); i < n; ++i) {
      const auto& pick = kPicks[rnd(6)];
      text += static_cast<char16_t>(pick[0] + rnd(pick[1] - pick[0] + 1));
      if (rnd(4) == 0 && text.back() >= 0xD800 && text.back() <= 0xDBFF)
        text += static_cast<char16_t>(0xDC00 + rnd(0x400));
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
      const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
      if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
      } else if (high || low) {
        paired = false;
      }
    }
    bool exact = true;
    const std::string utf8 = Utf8FromUtf16(text, &exact);
    ASSERT_EQ(exact, paired) << round;
    ASSERT_EQ(CodePointsOf(utf8), CodePointsOf(text)) << round;
    ASSERT_TRUE(IsUtf8(utf8));
    if (paired) {
      ASSERT_EQ(Utf16FromUtf8(utf8), text) << round;
      ASSERT_EQ(Utf16Units(utf8), text.size()) << round;
    }
    ASSERT_EQ(Utf16OfBytes(BytesOfUtf16(text)), text);
  }
}

TEST(Unicode, Windows1252HoldsItsOwnCharactersOnly) {
  struct Case {
    std::string utf8;
    std::optional<std::string> ansi;
  };
  const std::vector<Case> cases = {
      {"Schlüssel löschen", "Schl\xFCssel l\xF6schen"},
      {"5 € „Zitat“ Œ ž Ÿ", "5 \x80 \x84Zitat\x93 \x8C \x9E \x9F"},
      {"\xC2\x81\xC2\x9D", "\x81\x9D"},  // the holes of the code page: their own bytes
      {"Łódź", std::nullopt},
      {"Ω", std::nullopt},
      {"😀", std::nullopt},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiFromUtf8(c.utf8), c.ansi) << c.utf8;
    if (c.ansi) {
      EXPECT_EQ(Utf8FromAnsi(*c.ansi), c.utf8);
    }
  }
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(AnsiFromUtf8(Utf8FromAnsi(one)), one) << b;
  }
  EXPECT_EQ(CodePoints("Łódź 😀"), 6u);
  EXPECT_EQ(Utf16Units("Łódź 😀"), 7u);
}

// The folding of the native tests' table, and what Windows' own table
// agrees with: the common scripts, in copies of the same length.
TEST(LetterCase, FoldsTheLettersTheRegistryFoldsAtTheSameOffsets) {
  struct Case {
    std::string text;
    std::string upper;
  };
  const std::vector<Case> cases = {
      {"abc xyz ÄÖÜ äöü ß", "ABC XYZ ÄÖÜ ÄÖÜ ß"},
      {"łódź Łódź", "ŁÓDŹ ŁÓDŹ"},
      {"привет мир ёж", "ПРИВЕТ МИР ЁЖ"},
      {"αβγ ςσ άέή", "ΑΒΓ ΣΣ ΆΈΉ"},
      {"ÿ œ š ž", "Ÿ Œ Š Ž"},
      {"ı ſ", "ı ſ"},  // upper case of another length: as they stand
      {"中文 😀 ١٢٣ עברית", "中文 😀 ١٢٣ עברית"},
      {"\xC3", "\xC3"},  // a character cut off
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Upper(c.text), c.upper) << c.text;
    EXPECT_EQ(Upper(c.text).size(), c.text.size());
  }
  // A character cut by the end of a block is left for the next one.
  const std::string text = "xм";
  std::string out = text;
  EXPECT_EQ(UpperCopy(text.data(), out.data(), 2), 1u);
  EXPECT_EQ(UpperCopy(text.data() + 1, out.data() + 1, 2), 0u);
  EXPECT_EQ(out, "XМ");
}

TEST(LetterCase, TheSystemsTableIsTheOneUsed) {
  std::u16string table(65536, u'\0');
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = static_cast<char16_t>(c);
  table[0x0431] = 0x0411;  // б Б only, beside a to z (which fold in bulk)
  UseUpperCaseTable(table);
  EXPECT_EQ(Upper("abw бв"), "ABW Бв");
  UseUpperCaseTable({});
  EXPECT_EQ(Upper("abw бв"), "ABW БВ");
}

}  // namespace
}  // namespace vsk::reged
