// The REG format as the commands read it: value names with their escapes,
// the lines the registry editor takes, names compared as the registry does.
#include "reged/RegFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace vsk::reged {
namespace {

TEST(ValueName, IsTheQuotedStringWithItsEscapesOrTheDefaultMark) {
  struct Case {
    std::string line;
    std::string name;  // empty: no value line
  };
  const std::vector<Case> cases = {
      {"\"Path\"=\"c:\\\\x\"", "\"Path\""},
      {"@=\"default\"", "@"},
      {"\"Zqe=Old\"=\"1\"", "\"Zqe=Old\""},
      {"\"x=zqe\"=dword:00000001", "\"x=zqe\""},
      {"\"a\\\"b=c\"=\"1\"", "\"a\\\"b=c\""},
      {"\"ends in \\\\\"=\"1\"", "\"ends in \\\\\""},
      {"\"[HKEY]\"=hex:01", "\"[HKEY]\""},
      {"  01,02,03", ""},
      {"REGEDIT4", ""},
      {"\"unclosed=1", ""},
      {"\"name\" = \"1\"", ""},
      {"\"name\"", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueNameOf(c.line), c.name) << c.line;
}

TEST(ValueForm, TakesTheLinesTheRegistryEditorImports) {
  struct Case {
    std::vector<std::string> lines;
    bool wellFormed;
  };
  const std::vector<Case> cases = {
      {{"\"s\"=\"a \\\"quoted\\\" \\\\ text\""}, true},
      {{"@=\"\""}, true},
      {{"\"d\"=dword:0000002a"}, true},
      {{"\"h\"=hex:01,ff,\\", "  02,03"}, true},
      {{"\"e\"=hex(2):25,00,00"}, true},
      {{"\"q\"=hex(b):01,00,00,00,00,00,00,00"}, true},
      {{"\"z\"=hex:"}, true},
      {{"\"s\"=\"a\"b\""}, false},         // a quote the replacement left unescaped
      {{"\"s\"=\"open"}, false},           // cut short
      {{"\"d\"=Dword:0000002a"}, false},   // type tags are taken in small letters only
      {{"\"d\"=dword:0000002a1"}, false},  // nine digits
      {{"\"h\"=hex:01,f"}, false},
      {{"\"h\"=hex:01,\\", "  zz"}, false},
      {{"\"x\"=new:01"}, false},
      {{"  01,02"}, false},
  };
  for (const Case& c : cases) {
    ValueForm form;
    bool ok = form.First(c.lines[0]);
    for (std::size_t i = 1; ok && i < c.lines.size(); ++i) ok = form.Continuation(c.lines[i]);
    EXPECT_EQ(ok && !form.Continues(), c.wellFormed) << c.lines[0];
  }
}

TEST(KeyLine, IsWellFormedWithARootAndNamesThatAreNotEmpty) {
  EXPECT_TRUE(IsWellFormedKeyLine("[HKEY_CURRENT_USER]"));
  EXPECT_TRUE(IsWellFormedKeyLine("[Hkey_Users\\S\\a]b]"));
  EXPECT_TRUE(IsWellFormedKeyLine("[HKEY_LOCAL_MACHINE\\a\"b]"));
  EXPECT_FALSE(IsWellFormedKeyLine("[HKEY_CURRENT_X\\a]"));
  EXPECT_FALSE(IsWellFormedKeyLine("[HKEY_USERS\\a"));
  EXPECT_FALSE(IsWellFormedKeyLine("[HKEY_USERS\\a\\\\b]"));
  EXPECT_FALSE(IsWellFormedKeyLine("[HKEY_USERS\\a\\]"));
  EXPECT_EQ(KeyPath("[HKEY_USERS\\a]b]"), "HKEY_USERS\\a]b");
}

TEST(RegistryFold, FoldsEveryLetterTheCodePageHoldsInBothCases) {
  EXPECT_TRUE(SameRegistryName("äzqv", "ÄZQV"));  // ä Ä
  EXPECT_TRUE(SameRegistryName("šœžÿ", "ŠŒŽŸ"));  // š œ ž ÿ
  EXPECT_TRUE(SameRegistryName("þø", "ÞØ"));      // þ ø
  EXPECT_FALSE(SameRegistryName("÷", "×"));       // ÷ is no letter
  EXPECT_FALSE(SameRegistryName("ß", "SS"));      // ß stays itself
  EXPECT_FALSE(SameRegistryName("a", "ab"));
  EXPECT_TRUE(IsBelow("A\\B", "A"));
  EXPECT_FALSE(IsBelow("AB", "A"));
  EXPECT_FALSE(IsBelow("A", "A"));
  EXPECT_TRUE(IsAtOrBelow("A", "A"));
}

// The exact lines of a value import as exactly its bytes; where no lines
// can (string data of an odd length, without its closing NUL, or with a
// lone surrogate), there are none.
TEST(ExactValueLines, ImportAsTheBytesOrAreNone) {
  const std::string nul(2, '\0');
  struct Case {
    ValueBytes value;
    bool exact;
  };
  const std::vector<Case> cases = {
      {{kRegSz, std::string("a\0b\0", 4) + nul}, true},
      {{kRegSz, std::string("a\0\0\0b\0", 6) + nul}, true},  // a NUL inside
      {{kRegMultiSz, std::string("a\0\0\0", 4) + nul}, true},
      {{kRegExpandSz, ""}, true},
      {{kRegSz, std::string("a\0\0", 3)}, false},         // odd, though it ends in NUL bytes
      {{kRegSz, std::string("a\0b\0\0", 5)}, false},      // odd
      {{kRegSz, std::string("a\0b\0", 4)}, false},        // no closing NUL
      {{kRegSz, std::string("\x00\xD8\0\0", 4)}, false},  // a lone surrogate
      {{kRegBinary, std::string("\x01\x02\x03", 3)}, true},
      {{kRegDword, std::string("\x01\x02", 2)}, true},
      {{0x12345, std::string("\xFF", 1)}, true},
  };
  for (const Case& c : cases) {
    const std::optional<std::vector<std::string>> lines = ExactValueLines("\"v\"", c.value);
    EXPECT_EQ(lines.has_value(), c.exact) << testing::PrintToString(c.value.data);
    if (!lines) continue;
    const std::vector<std::string_view> views(lines->begin(), lines->end());
    EXPECT_EQ(ImportedValue(views), c.value) << testing::PrintToString(c.value.data);
  }
}

TEST(EscapeRegString, EscapesBackslashesAndQuotes) { EXPECT_EQ(EscapeRegString("a\"b\\c"), "a\\\"b\\\\c"); }

}  // namespace
}  // namespace vsk::reged
