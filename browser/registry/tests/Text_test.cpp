#include "browser/registry/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/registry/StringData.h"

namespace vsk {
namespace {

// Hex bytes of a text, for messages.
std::string Hex(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) (out += kDigits[c >> 4]) += kDigits[c & 15];
  return out;
}

std::u16string Repeat(std::u16string_view unit, std::size_t times) {
  std::u16string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// What the registry may hold, as UTF-16, with the UTF-8 the core keeps of
// it; each comes back to the same units.
TEST(Text, NamesOfEveryKindGoToUtf8AndBackExactly) {
  struct Case {
    const char* what;
    std::u16string units;
    std::string utf8;
  } cases[] = {
      {"ASCII", u"Software\\Classes", "Software\\Classes"},
      {"Polish", u"\u0141ukasz", "\xC5\x81ukasz"},
      {"Cyrillic", u"\u041f\u0440\u0438\u0432\u0435\u0442", "Привет"},
      {"Chinese", u"\u4e2d\u6587", "中文"},
      {"a surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"combining accent", u"e\u0301", "e\xCC\x81"},
      {"right to left", u"\u05e9\u05dc\u05d5\u05dd", "שלום"},
      {"a lone high surrogate at the end", u"x\xD83D", "x\xED\xA0\xBD"},
      {"a lone low surrogate", u"\xDE00y", "\xED\xB8\x80y"},
      {"a high surrogate before a letter", u"\xD800z", "\xED\xA0\x80z"},
      {"the pair the wrong way round", u"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD"},
      {"the last characters of the plane", u"\uFFFD\uFFFF", "\xEF\xBF\xBD\xEF\xBF\xBF"},
      // At the edges of the low surrogates: only D800..DBFF before DC00..DFFF
      // make a pair; anything else stays two units of its own.
      {"a high surrogate before the unit after the low ones", u"\xD800\xE000", "\xED\xA0\x80\xEE\x80\x80"},
      {"a high surrogate before the unit before the low ones", u"\xDBFF\xDBFF", "\xED\xAF\xBF\xED\xAF\xBF"},
      {"the unit before the high ones before a low one", u"\xD7FF\xDC00", "\xED\x9F\xBF\xED\xB0\x80"},
      {"two low surrogates", u"\xDC00\xDC00", "\xED\xB0\x80\xED\xB0\x80"},
      {"the first pair", u"\xD800\xDC00", "\xF0\x90\x80\x80"},
      {"the last characters of one and two bytes", u"\u007F\u07FF", "\x7F\xDF\xBF"},
      {"the first characters of two and three bytes", u"\u0080\u0800", "\xC2\x80\xE0\xA0\x80"},
      {"the last pair", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
      {"nothing", u"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string utf8 = Utf8FromUtf16(std::u16string_view(c.units));
    EXPECT_EQ(Hex(utf8), Hex(c.utf8));
    EXPECT_EQ(Utf16FromUtf8(utf8), c.units);
    EXPECT_EQ(Utf16Length(utf8), c.units.size());
  }
}

// The longest key name (255 characters) and value name (16,383) in scripts
// of one, two and three bytes a character and of surrogate pairs: each fits
// the buffer sized three bytes a character, and its length is counted as
// the registry counts it.
TEST(Text, NamesAtTheLengthLimitsFitTheirBuffers) {
  for (std::size_t limit : {std::size_t{255}, std::size_t{16383}}) {
    for (std::u16string_view unit : {std::u16string_view(u"a"), std::u16string_view(u"\u00e4"),
                                     std::u16string_view(u"\u4e2d"), std::u16string_view(u"\U0001F600")}) {
      std::u16string name = Repeat(unit, limit / unit.size());
      if (name.size() < limit) name += u"\xD800";  // an odd place left: a lone surrogate fills it
      ASSERT_EQ(name.size(), limit);
      const std::string utf8 = Utf8FromUtf16(std::u16string_view(name));
      EXPECT_LE(utf8.size() + 1, (limit + 1) * kUtf8BytesPerUnit);
      EXPECT_EQ(Utf16Length(utf8), limit);
      EXPECT_EQ(Utf16FromUtf8(utf8), name);
    }
  }
}

TEST(Text, BytesThatAreNoUtf8BecomeReplacementCharacters) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string units;
  } cases[] = {
      {"a stray continuation byte", "\x80x", u"\uFFFDx"},
      {"a truncated sequence", "a\xE2\x82", u"a\uFFFD\uFFFD"},
      {"an overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"an overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond the last code point", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a lead byte of no sequence", "\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a sequence cut short by the end", "\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
      {"lead bytes before letters", "\xC3x\xE2\x82y", u"\uFFFDx\uFFFD\uFFFDy"},
      {"a Windows-1252 umlaut", "Schl\xFCssel", u"Schl\uFFFDssel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.units);
  }
}

// Letter pairs the registry folds, in several scripts, and letters it
// leaves alone because their capital has another small letter (or none).
TEST(Text, TheFoldingTableHoldsTheRegistrysLetterPairsOnly) {
  struct Pair {
    char16_t small, capital;
  } pairs[] = {
      {u'a', u'A'},           {u'\u00e4', u'\u00c4'}, {u'\u00ff', u'\u0178'}, {u'\u0142', u'\u0141'},
      {u'\u017e', u'\u017d'}, {u'\u043f', u'\u041f'}, {u'\u0451', u'\u0401'}, {u'\u03c9', u'\u03a9'},
      {u'\u0561', u'\u0531'}, {u'\u01c6', u'\u01c4'}, {u'\u2c65', u'\u023a'}, {u'\u1f80', u'\u1f88'},
      {u'\uff41', u'\uff21'}, {u'\u10d0', u'\u1c90'},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(UpperUnit(p.small), p.capital) << std::hex << static_cast<unsigned>(p.small);
    EXPECT_EQ(LowerUnit(p.capital), p.small) << std::hex << static_cast<unsigned>(p.capital);
    EXPECT_EQ(UpperUnit(p.capital), p.capital);
    EXPECT_EQ(LowerUnit(p.small), p.small);
  }
  // ß, long s, final sigma, dotless i, capital I with dot, micro sign,
  // Kelvin sign, the title-case Dž, digits, signs and surrogates.
  for (char16_t alone : {u'\u00df', u'\u017f', u'\u03c2', u'\u0131', u'\u0130', u'\u00b5', u'\u212a', u'\u01c5', u'1',
                         u'_', u'\u00d7', u'\u00f7', u'\xD83D', u'\xDE00'}) {
    EXPECT_EQ(UpperUnit(alone), alone) << std::hex << static_cast<unsigned>(alone);
    EXPECT_EQ(LowerUnit(alone), alone) << std::hex << static_cast<unsigned>(alone);
  }
  // Every unit with a capital is that capital's small letter, and the other
  // way round: the table is made of pairs.
  for (std::uint32_t u = 0; u < 0x10000; ++u) {
    const auto unit = static_cast<char16_t>(u);
    if (UpperUnit(unit) != unit) {
      ASSERT_EQ(LowerUnit(UpperUnit(unit)), unit) << std::hex << u;
    }
    if (LowerUnit(unit) != unit) {
      ASSERT_EQ(UpperUnit(LowerUnit(unit)), unit) << std::hex << u;
    }
  }
}

std::string Utf8Of(char16_t unit) { return Utf8FromUtf16(std::u16string_view(&unit, 1)); }

// Every letter pair the registry folds, through the functions names are
// compared with (the search's part and whole match, the path field, the
// bookmarks): each letter finds its partner, alone and inside a name, both
// ways round. The pairs at the edges of the scripts' ranges are named here
// as well, so that one the table loses is missed.
TEST(Text, EveryLetterPairFoldsBothWaysWhereverNamesAreCompared) {
  struct Edge {
    const char* script;
    char16_t small, capital;
  } edges[] = {
      {"Latin-1", u'\u00e0', u'\u00c0'},
      {"Latin-1", u'\u00fe', u'\u00de'},
      {"Latin-1", u'\u00ff', u'\u0178'},
      {"Greek", u'\u03ac', u'\u0386'},
      {"Greek", u'\u03b1', u'\u0391'},
      {"Greek", u'\u03ce', u'\u038f'},
      {"Cyrillic", u'\u0430', u'\u0410'},
      {"Cyrillic", u'\u044f', u'\u042f'},
      {"Cyrillic", u'\u0450', u'\u0400'},
      {"Cyrillic", u'\u045f', u'\u040f'},
      {"Armenian", u'\u0561', u'\u0531'},
      {"Armenian", u'\u0586', u'\u0556'},
      {"Georgian", u'\u10d0', u'\u1c90'},
      {"Georgian", u'\u10fa', u'\u1cba'},
      {"Georgian", u'\u10fd', u'\u1cbd'},
      {"Georgian", u'\u10ff', u'\u1cbf'},
      {"Greek with breathings", u'\u1f00', u'\u1f08'},
      {"Greek with breathings", u'\u1f07', u'\u1f0f'},
      {"Greek with breathings", u'\u1f57', u'\u1f5f'},
      {"Greek with breathings", u'\u1fa7', u'\u1faf'},
      {"Greek with breathings", u'\u1fe5', u'\u1fec'},
      {"Greek with breathings", u'\u1ff3', u'\u1ffc'},
      {"Glagolitic", u'\u2c30', u'\u2c00'},
      {"Glagolitic", u'\u2c5f', u'\u2c2f'},
      {"Cherokee", u'\uab70', u'\u13a0'},
      {"Cherokee", u'\uabbf', u'\u13ef'},
      {"fullwidth", u'\uff41', u'\uff21'},
      {"fullwidth", u'\uff5a', u'\uff3a'},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(std::string(e.script) + " " + Hex(Utf8Of(e.small)));
    EXPECT_TRUE(SameFolded(Utf8Of(e.small), Utf8Of(e.capital)));
    EXPECT_TRUE(ContainsFolded("x" + Utf8Of(e.capital) + "y", Utf8Of(e.small)));
  }
  for (std::uint32_t u = 0; u < 0x10000; ++u) {
    const auto small = static_cast<char16_t>(u);
    const char16_t capital = UpperUnit(small);
    if (capital == small) continue;
    const std::string s = Utf8Of(small), c = Utf8Of(capital);
    SCOPED_TRACE(Hex(s) + " / " + Hex(c));
    ASSERT_TRUE(SameFolded(s, c));
    ASSERT_TRUE(SameFolded("Name " + c, "NAME " + s));
    ASSERT_EQ(FoldCase("<" + s + ">"), "<" + c + ">");
    ASSERT_TRUE(ContainsFolded("<" + s + ">", c));
    ASSERT_TRUE(ContainsFolded("<" + c + ">", s));
  }
}

TEST(Text, NamesCompareAsTheRegistryComparesThem) {
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {"hkcu\\software", "HKCU\\SOFTWARE", true},
      {"Привет", "ПРИВЕТ", true},
      {"über", "ÜBER", true},
      {"ÿ", "Ÿ", true},
      {"Łukasz", "łUKASZ", true},
      {"Łukasz", "Lukasz", false},
      {"\xC3\xA9", "e\xCC\x81", false},  // é, and e with a combining accent
      {"Straße", "STRASSE", false},
      {"Σ", "σ", true},
      {"Σ", "ς", false},  // the final sigma has no capital of its own
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
      {"\xED\xA0\xBD", "\xED\xA0\xBE", false},  // two lone surrogates
      {"abc", "abcd", false},
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(SameFolded(c.a, c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(FoldCase("Привет, Łukasz! ß"), "ПРИВЕТ, ŁUKASZ! ß");
}

TEST(Text, APartIsFoundWhateverItsLettersCase) {
  struct Find {
    std::string text, part;
    bool found;
  } cases[] = {
      {"Привет мир", "ПРИВЕТ", true},
      {"Schlüssel", "ÜSS", true},
      {"Łukasz", "ŁUK", true},
      {"Łukasz", "LUK", false},
      {"Straße", "SS", false},  // ß is a letter of its own
      {"中文软件", "文软", true},
      {"HKCU\\Software", "U\\SOFT", true},
      {"abc", "", false},  // an empty part occurs nowhere
      {"", "", false},
      {"ab", "abc", false},
  };
  for (const Find& c : cases) EXPECT_EQ(ContainsFolded(c.text, c.part), c.found) << c.text << " / " << c.part;
}

TEST(Text, AsciiFoldingLeavesEveryOtherLetterAlone) {
  EXPECT_TRUE(SameAsciiText("hkcu", "HKCU"));
  EXPECT_TRUE(SameAsciiText("Software", "SOFTWARE"));
  EXPECT_FALSE(SameAsciiText("ä", "Ä"));
  EXPECT_FALSE(SameAsciiText("привет", "ПРИВЕТ"));
  EXPECT_FALSE(SameAsciiText("ab", "abc"));
  EXPECT_FALSE(SameAsciiText("[", "{"));  // only letters fold
}

// String data as the registry keeps them: UTF-16 units, the lowest byte
// first.
TEST(StringData, TextGoesToUtf16DataAndBack) {
  using Bytes = std::vector<std::uint8_t>;
  EXPECT_EQ(reg::StringData("Aä"), (Bytes{'A', 0, 0xE4, 0, 0, 0}));
  EXPECT_EQ(reg::StringData("\xF0\x9F\x98\x80"), (Bytes{0x3D, 0xD8, 0x00, 0xDE, 0, 0}));
  EXPECT_EQ(reg::StringData(""), (Bytes{0, 0}));
  struct Case {
    const char* what;
    Bytes data;
    std::string text, line;
  } cases[] = {
      {"a string", {'a', 0, 'b', 0, 0, 0}, "ab", "ab "},
      {"up to the first zero", {'a', 0, 0, 0, 'x', 0, 0, 0}, "a", "a x "},
      {"no zero at all", {0x1F, 0x04, 0x40, 0x04}, "Пр", "Пр"},
      {"an odd last byte", {'a', 0, 'b'}, "a", "a"},
      {"nothing", {}, "", ""},
      {"two strings", {'o', 0, 'n', 0, 0, 0, 't', 0, 0, 0, 0, 0}, "on", "on t  "},
      {"a lone surrogate", {0x3D, 0xD8, 'x', 0}, "\xED\xA0\xBDx", "\xED\xA0\xBDx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(reg::TextOfStringData(c.data.data(), c.data.size()), c.text);
    EXPECT_EQ(reg::MultiStringLine(c.data.data(), c.data.size()), c.line);
  }
  for (const char* text : {"Łukasz", "中文", "\xF0\x9F\x98\x80 e\xCC\x81", "\xED\xB8\x80"}) {
    const Bytes data = reg::StringData(text);
    EXPECT_EQ(reg::TextOfStringData(data.data(), data.size()), text);
  }
}

}  // namespace
}  // namespace vsk
