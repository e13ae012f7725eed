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
  static constexpr char16_t kPicks[][2] = {{0x20, 0x7E},     {0x80, 0x7FF},    {0x800, 0xD7FF},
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

// What UTF-8 is, at the edges: a surrogate, a number above U+10FFFF, an
// overlong form, a stray or missing continuation byte are no character; the
// characters next to them are. Text that is not UTF-8 never becomes a
// surrogate on its way to UTF-16.
TEST(Unicode, Utf8IsTheSequencesOfItsDefinitionOnly) {
  struct Case {
    std::string bytes;
    std::uint32_t cp;  // 0: not UTF-8
  };
  const std::vector<Case> cases = {
      {"\xED\xA0\x80", 0},
      {"\xED\xBF\xBF", 0},
      {"\xED\xB0\x80", 0},
      {"\xF4\x90\x80\x80", 0},
      {"\xC0\x80", 0},
      {"\xC1\xBF", 0},
      {"\xE0\x9F\xBF", 0},
      {"\xF0\x8F\xBF\xBF", 0},
      {"\x80", 0},
      {"\xE2\x82", 0},
      {"\xE2\x28\xA1", 0},
      {"\xE2\xC2\xA1", 0},
      {"\xF8\x88\x80\x80\x80", 0},
      {"\xED\x9F\xBF", 0xD7FF},
      {"\xEE\x80\x80", 0xE000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
      {"\xC2\x80", 0x80},
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\x7F", 0x7F},
  };
  for (const Case& c : cases) {
    std::uint32_t cp = 0;
    const std::size_t len = DecodeUtf8(c.bytes, 0, cp);
    EXPECT_EQ(len, c.cp == 0 ? 0u : c.bytes.size()) << testing::PrintToString(c.bytes);
    if (c.cp != 0) {
      EXPECT_EQ(cp, c.cp);
    }
    EXPECT_EQ(IsUtf8("a" + c.bytes + "b"), c.cp != 0) << testing::PrintToString(c.bytes);
    for (const char16_t unit : Utf16FromUtf8(c.bytes)) {
      EXPECT_TRUE(c.cp >= 0x10000 || unit < 0xD800 || unit > 0xDFFF) << testing::PrintToString(c.bytes);
    }
  }
  // A sequence the end of the text cuts, whatever lies behind it.
  std::uint32_t cp = 0;
  EXPECT_EQ(DecodeUtf8(std::string_view("\xE2\x82\xAC", 2), 0, cp), 0u);
  EXPECT_EQ(DecodeUtf8(std::string_view("x\xF0\x9F\x98\x80", 4), 1, cp), 0u);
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

// Every pair of the table the scans fold with, through the function they
// fold with: the lower case folds to the upper case, the upper case stays,
// wherever the letter stands in a block of text. Both pairs of each end of
// every script the table covers are there.
TEST(LetterCase, EveryPairOfTheTableFoldsBothWaysWhereverItStands) {
  for (std::uint32_t c = 0x80; c < 0x10000; ++c) {
    const char16_t upper = UpperOf(static_cast<char16_t>(c));
    if (upper == c || (c >= 0xD800 && c <= 0xDFFF) || !FoldsInPlace(c)) continue;
    std::string lower, up;
    AppendCodePoint(lower, c);
    AppendCodePoint(up, upper);
    for (std::size_t at = 0; at < 18; ++at) {
      const std::string pad(at, 'x'), padUp(at, 'X');
      ASSERT_EQ(Upper(pad + lower + "y"), padUp + up + "Y") << std::hex << c << " at " << at;
      ASSERT_EQ(Upper(pad + up), padUp + up) << std::hex << c;
    }
  }
  const std::vector<std::pair<std::string, std::string>> edges = {
      {"àþ", "ÀÞ"},     {"āį", "ĀĮ"}, {"ĳķ", "ĲĶ"}, {"ĺň", "ĹŇ"},         {"ŋŷ", "ŊŶ"},
      {"źž", "ŹŽ"},     {"ơƥ", "ƠƤ"}, {"ǎǜ", "ǍǛ"}, {"ǟǯ", "ǞǮ"},         {"ǹȟ", "ǸȞ"},
      {"ȣȳ", "ȢȲ"},     {"αρ", "ΑΡ"}, {"σϋ", "ΣΫ"}, {"άέίόύώ", "ΆΈΊΌΎΏ"}, {"ϙϯ", "ϘϮ"},
      {"аяѐџ", "АЯЀЏ"}, {"ѡҁ", "ѠҀ"}, {"ҋҿ", "ҊҾ"}, {"ӂӎӏ", "ӁӍӀ"},       {"ӑԯ", "ӐԮ"},
      {"աֆ", "ԱՖ"},     {"ḁẕ", "ḀẔ"}, {"ạỿ", "ẠỾ"}, {"ａｚ", "ＡＺ"},     {"ÿ", "Ÿ"},
  };
  for (const auto& [lower, upper] : edges) {
    EXPECT_EQ(Upper(lower), upper);
    EXPECT_EQ(Upper(upper), upper);
  }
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
