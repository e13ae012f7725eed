#include "reged/UnicodeExport.h"

#include <gtest/gtest.h>

#include "reged/tests/FakeHost.h"

namespace vsk::reged {
namespace {

// UTF-16LE with byte-order mark; \u escapes are not needed: each byte of the
// Latin-1 text is one code unit, and surrogates come in as given.
// A byte list as the registry editor lays it out, perLine bytes a line.
std::u16string HexLines(const std::u16string& head, const std::string& bytes, std::size_t perLine) {
  static const char* digits = "0123456789abcdef";
  std::u16string out = head;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
    if (i + 1 < bytes.size()) {
      out += u',';
      if ((i + 1) % perLine == 0) out += u"\\\r\n  ";
    }
  }
  return out + u"\r\n";
}

std::string Wide(const std::string& ansi) {
  std::string out;
  for (const char c : ansi) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST(UnicodeExport, ConvertsTextAndReencodesStringByteLists) {
  const std::string fonts =
      "MSGOTHIC.TTC,MS UI Gothic" + std::string(1, '\0') + "SIMSUN.TTC,SimSun" + std::string(2, '\0');  // 41 characters
  const std::u16string input =
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_CURRENT_USER\\Software\\B\u00e4r\\\U0001F30D]\r\n"
      u"\"Gr\u00fc\u00dfe\"=\"\u20ac 5 \u4e2d\"\r\n" +
      HexLines(u"\"Path\"=hex(2):", Wide("%Path%\xE4") + std::string(2, '\0'), 7) +
      HexLines(u"\"Fonts\"=hex(7):", Wide(fonts), 10) + HexLines(u"\"Bin\"=hex:", "\x01\x02\x03", 2) +
      u"\"Odd\"=hex(2):41,00,42\r\n"
      u"\r\n";
  test::StringInput in(test::Utf16(input), 7);  // small reads split code units
  std::string out;
  test::StringOutput file(out);
  SnapshotNotes notes;
  ASSERT_TRUE(ConvertExport(in, file, &notes));
  EXPECT_EQ(out, test::Lines({
                     "REGEDIT4",
                     "",
                     "[HKEY_CURRENT_USER\\Software\\Bär\\🌍]",
                     "\"Grüße\"=\"€ 5 中\"",
                     "\"Path\"=hex(2):25,50,61,74,68,25,c3,a4,00",
                     "\"Fonts\"=hex(7):4d,53,47,4f,54,48,49,43,2e,54,54,43,2c,4d,53,20,55,49,20,47,\\",
                     "  6f,74,68,69,63,00,53,49,4d,53,55,4e,2e,54,54,43,2c,53,69,6d,53,75,6e,00,00",
                     "\"Bin\"=hex:01,02,\\",
                     "  03",
                     "\"Odd\"=hex(2):41,00,42",
                     "",
                 }));
  // Only what no text holds is noted: the list of an odd length.
  EXPECT_EQ(notes.At("HKEY_CURRENT_USER\\Software\\Bär\\🌍"), Unfaithful::LostCharacters);
}

// A lone surrogate, which the registry allows in names and data, is what
// no UTF-8 text holds: it stands as U+FFFD and its section is noted.
TEST(UnicodeExport, ALoneSurrogateIsNotedAndNothingElse) {
  std::u16string input = u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\A";
  input += char16_t(0xD800);
  input += u"]\r\n\r\n[HKEY_USERS\\\u0141\u00f3d\u017a\u043c\u0438\u0440]\r\n\"v\"=\"";
  input += char16_t(0xDC00);
  input += u"x\"\r\n\r\n[HKEY_USERS\\Fine\U0001F600]\r\n\r\n";
  test::StringInput in(test::Utf16(input), 3);
  std::string out;
  test::StringOutput file(out);
  SnapshotNotes notes;
  ASSERT_TRUE(ConvertExport(in, file, &notes));
  EXPECT_EQ(out, test::Lines({"REGEDIT4", "", "[HKEY_USERS\\A\uFFFD]", "", "[HKEY_USERS\\Łódźмир]", "\"v\"=\"\uFFFDx\"",
                              "", "[HKEY_USERS\\Fine😀]", ""}));
  EXPECT_EQ(notes.At("HKEY_USERS\\A\uFFFD"), Unfaithful::LostCharacters);
  EXPECT_EQ(notes.At("HKEY_USERS\\Łódźмир"), Unfaithful::LostCharacters);
  EXPECT_FALSE(notes.At("HKEY_USERS\\Fine😀"));
}

// The registry editor writes a line feed or a carriage return in a key name
// raw, breaking its key line: the pieces become one key line again, each
// line break a U+FFFD, and the key is noted; its values stay with it, and
// the keys around it are what they were.
TEST(UnicodeExport, AKeyNameHoldingALineBreakBecomesOneNotedKeyLine) {
  struct Case {
    const char* name;
    std::u16string key;  // as the registry holds it, below HKEY_USERS\S
    std::string held;    // its key line's name as the snapshot holds it
  };
  const std::vector<Case> cases = {
      {"a line feed", u"m\nzzqq", "m\uFFFDzzqq"},
      {"a carriage return", u"c\rzzqq", "c\uFFFDzzqq"},
      {"both", u"b\r\nzzqq", "b\uFFFD\uFFFDzzqq"},
      {"an empty piece", u"e\r\n\r\nzz", "e\uFFFD\uFFFD\uFFFD\uFFFDzz"},
      {"a piece ending in a bracket", u"x]\r\ny", "x]\uFFFD\uFFFDy"},
      {"a piece like a value line", u"v\r\n\"a\"=\"1\"\r\nw", "v\uFFFD\uFFFD\"a\"=\"1\"\uFFFD\uFFFDw"},
      {"a line break first", u"\r\nzz", "\uFFFD\uFFFDzz"},
      {"a line feed last", u"zz\n", "zz\uFFFD"},
  };
  for (const Case& c : cases) {
    const std::u16string input =
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\S]\r\n\r\n"
        u"[HKEY_USERS\\S\\" +
        c.key + u"]\r\n\"moved\"=\"1\"\r\n\r\n[HKEY_USERS\\S\\k zzqq]\r\n\r\n";
    test::StringInput in(test::Utf16(input), 3);
    std::string out;
    test::StringOutput file(out);
    SnapshotNotes notes;
    ASSERT_TRUE(ConvertExport(in, file, &notes)) << c.name;
    const std::string key = "HKEY_USERS\\S\\" + c.held;
    EXPECT_EQ(out, test::Lines({"REGEDIT4", "", "[HKEY_USERS\\S]", "", "[" + key + "]", "\"moved\"=\"1\"", "",
                                "[HKEY_USERS\\S\\k zzqq]", ""}))
        << c.name;
    EXPECT_EQ(notes.At(key), Unfaithful::LineBreak) << c.name;
    EXPECT_EQ(notes.AtOrBelow("HKEY_USERS\\S"), Unfaithful::LineBreak) << c.name;
    EXPECT_FALSE(notes.At("HKEY_USERS\\S\\k zzqq")) << c.name;
  }
}

// A lone surrogate is noted wherever it stands in a line, also as the
// first unit of one (here behind a carriage return in a key name, the only
// place a line of an export can begin with one); what no text holds is
// named before the line break.
TEST(UnicodeExport, ALoneSurrogateAtTheStartOfALineIsNoted) {
  for (const char16_t lone : {char16_t(0xD800), char16_t(0xDC01)}) {
    std::u16string input = u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\S\\c\r";
    input += lone;
    input += u"x]\r\n\r\n";
    test::StringInput in(test::Utf16(input));
    std::string out;
    test::StringOutput file(out);
    SnapshotNotes notes;
    ASSERT_TRUE(ConvertExport(in, file, &notes));
    EXPECT_EQ(out, test::Lines({"REGEDIT4", "", "[HKEY_USERS\\S\\c\uFFFD\uFFFDx]", ""}));
    EXPECT_EQ(notes.At("HKEY_USERS\\S\\c\uFFFD\uFFFDx"), Unfaithful::LostCharacters) << int(lone);
  }
}

// An export in the REGEDIT4 form (older systems write it) is read in the
// code page, its string lists with it.
TEST(UnicodeExport, AnExportInTheCodePageBecomesUtf8) {
  test::StringInput in("REGEDIT4\r\n\r\n[HKEY_USERS\\B\xE4r]\r\n\"\x80\"=hex(2):e4,00\r\n\r\n");
  std::string out;
  test::StringOutput file(out);
  ASSERT_TRUE(ConvertExport(in, file));
  EXPECT_EQ(out, test::Lines({"REGEDIT4", "", "[HKEY_USERS\\Bär]", "\"€\"=hex(2):c3,a4,00", ""}));
}

TEST(UnicodeExport, RecognisesTheByteOrderMark) {
  test::StringInput unicode(test::Utf16(u"W"));
  test::StringInput ansi("REGEDIT4\r\n");
  test::StringInput tiny("\xFF");
  EXPECT_TRUE(IsUnicodeExport(unicode));
  EXPECT_FALSE(IsUnicodeExport(ansi));
  EXPECT_FALSE(IsUnicodeExport(tiny));
}

}  // namespace
}  // namespace vsk::reged
