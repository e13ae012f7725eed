// The editor folds letter case with the table the registry folds names
// with: RtlUpcaseUnicodeChar, asked here directly.
#include "reged/win/SystemLetterCase.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "reged/LetterCase.h"
#include "reged/LineReader.h"
#include "reged/Text.h"
#include "reged/Unicode.h"
#include "reged/tests/FakeHost.h"

namespace vsk::reged::win {
namespace {

char16_t RegistryUpper(char16_t c) {
  using Upcase = WCHAR(NTAPI*)(WCHAR);
  static const auto upcase = reinterpret_cast<Upcase>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlUpcaseUnicodeChar")));
  return static_cast<char16_t>(upcase(static_cast<WCHAR>(c)));
}

std::string Utf8Of(std::uint32_t cp) {
  std::string out;
  AppendCodePoint(out, cp);
  return out;
}

// Every pair the registry folds folds both ways through the function the
// scans fold with, wherever it stands in a block (a letter whose other case
// has another length in UTF-8 is taken as it stands), and a search finds
// one case by the other: Georgian, Greek with breathings, fullwidth letters
// as much as Latin.
TEST(SystemLetterCase, EveryPairTheRegistryFoldsFoldsBothWaysInTheScans) {
  UseSystemLetterCase();
  for (std::uint32_t c = 0x80; c < 0x10000; ++c) {
    const char16_t upper = RegistryUpper(static_cast<char16_t>(c));
    if (upper == c || (c >= 0xD800 && c <= 0xDFFF) || (upper >= 0xD800 && upper <= 0xDFFF)) continue;
    const std::string lower = Utf8Of(c), up = Utf8Of(upper);
    const bool inPlace = lower.size() == up.size();
    EXPECT_EQ(FoldsInPlace(c), inPlace) << std::hex << c;
    for (std::size_t at = 0; at < 18; at += 17) {
      const std::string pad(at, 'x'), padUp(at, 'X');
      ASSERT_EQ(Upper(pad + lower + "y"), padUp + (inPlace ? up : lower) + "Y") << std::hex << c << " at " << at;
    }
    if (inPlace) {
      ASSERT_EQ(Upper(up), Utf8Of(RegistryUpper(upper))) << std::hex << c;
    }
  }
  const std::string lines = "x Ა y\r\nἈ\r\nＡＢ\r\nႠ\r\n";
  for (const char* typed : {"ა", "ἀ", "ａｂ", "ⴀ"}) {
    test::StringInput in(lines);
    LineReader reader(in, LineReader::Mode::Snapshot, 16);
    reader.SetNeedle(Upper(typed));
    int found = 0;
    while (reader.Next()) found += reader.Matches();
    EXPECT_EQ(found, 1) << typed;
  }
}

// The table the native tests fold with, where the editor has no system
// table, folds as the registry does wherever it folds at all. Wine's table
// leaves the micro sign and the final sigma alone, which other tables fold
// to Greek capitals.
TEST(SystemLetterCase, TheTableOfTheNativeTestsFoldsAsTheRegistryDoes) {
  UseUpperCaseTable({});
  for (std::uint32_t c = 0; c < 0x10000; ++c) {
    const char16_t common = UpperOf(static_cast<char16_t>(c));
    if (common == c || c == 0xB5 || c == 0x3C2) continue;
    EXPECT_EQ(common, RegistryUpper(static_cast<char16_t>(c))) << std::hex << c;
  }
  std::u16string table(65536, u'\0');
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = RegistryUpper(static_cast<char16_t>(c));
  UseUpperCaseTable(std::move(table));
}

}  // namespace
}  // namespace vsk::reged::win
