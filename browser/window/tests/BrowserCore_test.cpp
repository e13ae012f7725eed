#include "browser/window/BrowserCore.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "browser/registry/unitEXRegistry.h"

namespace vsk::browser {
namespace {

using namespace std::string_view_literals;
using Bytes = std::vector<std::uint8_t>;

// The bytes of UTF-16 units, the lowest first, as the registry keeps
// strings; a zero unit is written as \0.
Bytes U16(std::u16string_view units) {
  // The view must come from an sv literal, which counts embedded and closing NULs: u"abc\0"sv has
  // 4 units and gives 8 bytes. A plain literal would be cut at its first NUL, and the cases about
  // NULs would test nothing.
  Bytes bytes;
  for (char16_t u : units) {
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

struct FormatCase {
  std::uint32_t type;
  Bytes data;
  const char* typeName;
  std::string text;
  int picture;
};

// The type alone picks the format. In a multi-string each NUL becomes one blank, so "one", NUL,
// "two", NUL, NUL ends in two blanks. For a short REG_DWORD, bytes 1a 01 read lowest first give
// 0x11a, which is 282. Empty data is passed with size 0 and a pointer that may be null, so the
// function must not read through it.
TEST(FormatValueData, GivesTypeDataAndPictureForEveryType) {
  const FormatCase cases[] = {
      {1, U16(u"abc\0"sv), "REG_SZ", "abc", kPictureText},
      {1, U16(u"ab\0x\0"sv), "REG_SZ", "ab", kPictureText},  // up to the first NUL
      {1, U16(u"ab"sv), "REG_SZ", "ab", kPictureText},       // no NUL at all
      {1, {}, "REG_SZ", "", kPictureText},
      {1, U16(u"\u041f\u0440\u0438\u0432\u0435\u0442 \u4e2d\u6587 \U0001F600\0"sv), "REG_SZ", "Привет 中文 😀",
       kPictureText},
      {2, U16(u"%P%\0"sv), "REG_EXPAND_SZ", "%P%", kPictureText},  // not expanded
      {7, U16(u"one\0two\0\0"sv), "REG_MULTI_SZ", "one two  ", kPictureText},
      {7, U16(u"\u0141ukasz\0e\u0301\0\0"sv), "REG_MULTI_SZ", "Łukasz e\xCC\x81  ", kPictureText},
      {4, {0x1a, 0, 0, 0}, "REG_DWORD", "0x0000001a (26)", kPictureBinary},
      {4, {0xff, 0xff, 0xff, 0xff}, "REG_DWORD", "0xffffffff (4294967295)", kPictureBinary},
      {4, {0x1a, 0x01}, "REG_DWORD", "0x0000011a (282)", kPictureBinary},  // short data: high bytes 0
      {5, {0, 0, 0, 0x1a}, "REG_DWORD_BIG_ENDIAN", "0x1a000000 (436207616)", kPictureBinary},
      {3, {0x0a, 0xff, 0x00}, "REG_BINARY", "0a ff 00", kPictureBinary},
      {3, {}, "REG_BINARY", "(Binärwert der Länge 0)", kPictureBinary},
      {0, {0x01}, "REG_NONE", "01", kPictureBinary},
      {8, {0xab, 0xcd}, "REG_RESOURCE_LIST", "ab cd", kPictureBinary},
      {9, {0x10}, "REG_FULL_RESOURCE_DESCRIPTOR", "10", kPictureBinary},
      {10, {0x20}, "REG_RESOURCE_REQUIREMENTS_LIST", "20", kPictureBinary},
      {11, {1, 2, 3, 4, 5, 6, 7, 8}, "REG_QWORD", "01 02 03 04 05 06 07 08", kPictureBinary},
      {6, {'x', 0}, "REG_LINK", "Fehler: Wert nicht gelesen.", kPictureText},
      {12, {1}, "", "Fehler: Wert nicht gelesen.", kPictureText},
  };
  for (const FormatCase& c : cases) {
    ValueText v = FormatValueData(c.type, c.data.data(), c.data.size());
    EXPECT_EQ(v.typeName, c.typeName) << c.type;
    EXPECT_EQ(v.data, c.text) << c.type;
    EXPECT_EQ(v.picture, c.picture) << c.type;
  }
}

// The buffers hold more than the size passed, so reading past it would show up in the text. In the
// second check 4 bytes are two UTF-16 units, and the text ends there without a NUL.
TEST(FormatValueData, UsesOnlyTheGivenLength) {
  const Bytes buffer = {0x0a, 0xff, 0x00, 0x77, 0x77};
  EXPECT_EQ(FormatValueData(3, buffer.data(), 3).data, "0a ff 00");
  const Bytes text = U16(u"abcd"sv);
  EXPECT_EQ(FormatValueData(1, text.data(), 4).data, "ab");
}

// A round trip: the text written for binary data must parse back to the same bytes. Empty data
// travels as the "(Binärwert der Länge 0)" text, which therefore has to be recognised as no bytes.
// The 300-byte value shows that long data is not shortened on the way.
TEST(HexTextToBytes, ReadsWhatFormatValueDataWrites) {
  for (const Bytes& bytes : {Bytes{0x0a, 0xff, 0x00}, Bytes{0x7f}, Bytes{}, Bytes(300, 0xee)}) {
    std::string text = FormatValueData(3, bytes.data(), bytes.size()).data;
    EXPECT_EQ(HexTextToBytes(text), bytes) << text;
  }
  EXPECT_EQ(HexTextToBytes("0A Ff"), (Bytes{0x0a, 0xff}));
  // 0x1ff & 0xff is 0xff.
  EXPECT_EQ(HexTextToBytes("1ff"), (Bytes{0xff}));  // the low 8 bits of a longer token
}

// Blanks separate tokens one by one, so two in a row enclose an empty token, which is refused like
// "zz". An empty text is refused too; only the placeholder text stands for no bytes.
TEST(HexTextToBytes, RefusesTextThatIsNotHexadecimal) {
  for (const char* text : {"0a zz", "", "0a  ff"}) EXPECT_THROW(HexTextToBytes(text), std::invalid_argument) << text;
}

TEST(FormatTimeOfDay, PadsAndUsesTheSeparator) {
  EXPECT_EQ(FormatTimeOfDay(7, 5, 3, 9, ":"), "07:05:03:009");
  EXPECT_EQ(FormatTimeOfDay(23, 59, 59, 999, "."), "23.59.59.999");
  EXPECT_EQ(FormatTimeOfDay(1, 2, 3, 4, " h "), "01 h 02 h 03 h 004");  // a separator of any length
}

// A path with n backslashes gives n + 1 parts, so even the empty path gives one empty part. A
// trailing or doubled backslash stays visible to the caller as an empty part.
TEST(SplitRegPath, KeepsEmptyParts) {
  struct Case {
    const char* path;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"", {""}},
      {"HKCU", {"HKCU"}},
      {"HKCU\\Software", {"HKCU", "Software"}},
      {"HKCU\\Software\\", {"HKCU", "Software", ""}},
      {"HKCU\\\\x", {"HKCU", "", "x"}},
      {"HKCU\\a:b", {"HKCU", "a:b"}},  // split at backslashes only
  };
  for (const Case& c : cases) EXPECT_EQ(SplitRegPath(c.path), c.parts) << c.path;
}

// Outer white space goes first, then all trailing backslashes, then a long root name is replaced
// by its short one. The root is matched as a whole part with case ignored, so HKEY_CURRENT_USERS
// is left alone although it begins with a known name. Unknown roots pass through unchanged, not as
// an error.
TEST(TypedPathToBrowserPath, TakesEveryFormOfRootAndDropsTrailingBackslashes) {
  struct Case {
    const char* typed;
    const char* path;
  };
  const Case cases[] = {
      {"HKCU\\Software\\Demo", "HKCU\\Software\\Demo"},
      {"hkcu\\software\\", "hkcu\\software"},  // letter case is the walk's business
      {"HKEY_CURRENT_USER\\Software\\Demo", "HKCU\\Software\\Demo"},
      {"hkey_local_machine\\SOFTWARE\\", "HKLM\\SOFTWARE"},
      {"HKEY_CLASSES_ROOT", "HKCR"},
      {"Hkey_Users\\.DEFAULT", "HKU\\.DEFAULT"},
      {"HKEY_CURRENT_CONFIG\\\\", "HKCC"},
      {"  HKEY_CURRENT_USER\\My Key \t\r\n", "HKCU\\My Key"},    // blanks inside a name stay
      {"HKEY_PERFORMANCE_DATA\\x", "HKEY_PERFORMANCE_DATA\\x"},  // not shown by the browser
      {"HKEY_CURRENT_USERS\\x", "HKEY_CURRENT_USERS\\x"},
      {"   ", ""},
      {"\\", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TypedPathToBrowserPath(c.typed), c.path) << c.typed;
}

// The path as typed keeps the blanks around it, which may belong to a key's
// name; the rest is read as for the trimmed path.
TEST(TypedPathToBrowserPath, KeepsTheBlanksAroundAPathAsTyped) {
  struct Case {
    const char* typed;
    const char* path;
  };
  const Case cases[] = {
      {"HKCU\\Scripts\\trail  ", "HKCU\\Scripts\\trail  "},
      {"HKEY_CURRENT_USER\\Scripts\\trail  \\", "HKCU\\Scripts\\trail  "},
      {" HKCU\\x\t\r\n", " HKCU\\x\t\r\n"},
      {"hkey_users\\.DEFAULT", "HKU\\.DEFAULT"},
      {"   ", "   "},
  };
  for (const Case& c : cases) EXPECT_EQ(TypedPathToBrowserPath(c.typed, TypedBlanks::kKept), c.path) << c.typed;
}

// Names as the tree holds them, among them pairs the registry of this
// machine folds alike (Привет and привет stand side by side only where
// a registry folds fewer letters) and pairs it keeps apart.
TEST(FindByName, TakesTheExactSpellingElseTheFirstTheRegistryHoldsForTheSame) {
  const std::vector<std::string> names = {"Lukasz", "Łukasz", "Привет", "привет", "é", "e\xCC\x81", "σ", "trail  "};
  struct Case {
    const char* wanted;
    std::size_t found;  // names.size(): none
  } cases[] = {
      {"привет", 3},    {"Привет", 2}, {"ПРИВЕТ", 2}, {"пРИВЕТ", 2}, {"łukasz", 1},  {"LUKASZ", 0}, {"É", 4},
      {"E\xCC\x81", 5}, {"Σ", 6},      {"ς", 8},      {"trail", 8},  {"TRAIL  ", 7}, {"", 8},
  };
  for (const Case& c : cases) {
    const auto it = FindByName(names, c.wanted, [](const std::string& name) -> const std::string& { return name; });
    EXPECT_EQ(static_cast<std::size_t>(it - names.begin()), c.found) << c.wanted;
  }
}

TEST(KeyNotDeletedText, NamesTheKeyOrValueAndTheSystemsReason) {
  // The system's own text, without its line break; the code alone for a
  // code the system has no text for.
  const std::string system = reg::SystemErrorText(5);
  ASSERT_NE(system.find_last_of("\r\n"), std::string::npos);
  EXPECT_EQ(RegistryFailureText(5), "Fehler 5: " + system.substr(0, system.find_last_not_of("\r\n") + 1));
  EXPECT_EQ(RegistryFailureText(99999), "Fehler 99999");
  EXPECT_EQ(KeyNotDeletedText("HKCU\\Software\\Привет", 99999),
            "Schlüssel konnte nicht gelöscht werden:\r\n\nHKCU\\Software\\Привет\r\n\nFehler 99999");
  EXPECT_EQ(ValueNotDeletedText("Wert", "HKCU\\Software", 99999),
            "Wert konnte nicht gelöscht werden: Wert\r\n\nvon :\r\n\nHKCU\\Software\r\n\nFehler 99999");
}

// The way back from short to long root names, but matched with exact case: "hkcu" is left as it
// is.
TEST(LongRootPath, NamesTheRootByItsLongName) {
  EXPECT_EQ(LongRootPath("HKCU\\Software\\Demo"), "HKEY_CURRENT_USER\\Software\\Demo");
  EXPECT_EQ(LongRootPath("HKCC"), "HKEY_CURRENT_CONFIG");
  EXPECT_EQ(LongRootPath("HKU\\S-1-5-18"), "HKEY_USERS\\S-1-5-18");
  EXPECT_EQ(LongRootPath("hkcu\\x"), "hkcu\\x");  // node texts are exact
}

TEST(SplitParent, SplitsAtTheLastBackslash) {
  auto p = SplitParent("HKCU\\Software\\Test\\B");
  // Stops the test here if there is no result, since the next lines dereference it.
  ASSERT_TRUE(p);
  EXPECT_EQ(p->parent, "HKCU\\Software\\Test");
  EXPECT_EQ(p->name, "B");
  EXPECT_FALSE(SplitParent("HKCU"));
}

// The arguments are the number of siblings and the index of the one going away; the result is an
// index in the list before removal. With 3 entries, index 1 gives 0 and index 0 gives 1. An empty
// result means there is no neighbour to move to.
TEST(NeighbourIndex, TakesTheOneAboveElseBelow) {
  EXPECT_EQ(NeighbourIndex(3, 1), 0u);  // B of A, B, C: A
  EXPECT_EQ(NeighbourIndex(3, 0), 1u);  // A: B
  EXPECT_EQ(NeighbourIndex(3, 2), 1u);  // C: B
  EXPECT_FALSE(NeighbourIndex(1, 0));   // the only child: the parent
  EXPECT_FALSE(NeighbourIndex(3, 3));   // not in the list
}

TEST(SortedRowOrder, KeepsThePinnedRowsOnTopAndEqualRowsInTheOrderTheyWereRead) {
  // Two pinned rows, then keys that tie in pairs, shown in another order
  // than they were read in (an earlier sort).
  const std::vector<int> keys = {9, 0, 2, 1, 2, 1};
  // read[i] is the place at which row i was originally read. Rows 3 and 5 tie on key 1 with read
  // places 4 and 2, so row 5 comes first; rows 4 and 2 tie on key 2 with places 3 and 5, so row 4
  // comes first.
  const std::vector<std::size_t> read = {0, 1, 5, 4, 3, 2};
  // Gets row indices, not keys, and returns negative, zero or positive; zero leaves the decision
  // to the read order.
  auto compare = [&](std::size_t a, std::size_t b) { return keys[a] - keys[b]; };
  using Order = std::vector<std::size_t>;
  EXPECT_EQ(SortedRowOrder(read, 2, compare, false), (Order{0, 1, 5, 3, 4, 2}));
  // Descending turns the key groups round but not the ties: 4, 2 now precede 5, 3, each pair still
  // in read order. The pinned rows 0 and 1 do not move, whatever their keys.
  EXPECT_EQ(SortedRowOrder(read, 2, compare, true), (Order{0, 1, 4, 2, 5, 3}));
  EXPECT_EQ(SortedRowOrder(read, 0, compare, false), (Order{1, 5, 3, 4, 2, 0}));
  EXPECT_EQ(SortedRowOrder({0}, 2, compare, true), (Order{0}));  // fewer rows than pinned ones
  EXPECT_TRUE(SortedRowOrder({}, 2, compare, false).empty());
}

}  // namespace
}  // namespace vsk::browser
