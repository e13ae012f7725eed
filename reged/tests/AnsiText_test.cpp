#include "reged/AnsiText.h"

#include <gtest/gtest.h>

namespace vsk::reged {
namespace {

TEST(AnsiText, MapsUtf8ToWindows1252AndKeepsWhatIsNotUtf8) {
  struct Case {
    const char* utf8;
    const char* ansi;
  } cases[] = {
      {"Schlüssel löschen", "Schl\xFCssel l\xF6schen"},
      {"Über äöü ÄÖÜ ß",
       "\xDC"
       "ber \xE4\xF6\xFC \xC4\xD6\xDC \xDF"},
      {"5 € „Zitat“", "5 \x80 \x84Zitat\x93"},  // the typographic range of the code page
      {"\xC2\x81\xC2\x9D", "\x81\x9D"},         // holes of the code page: their own bytes
      {"Ω 中", "? ?"},                          // not in the code page
      {"\xF0\x9F\x98\x80", "?"},                // beyond the BMP: one '?'
      {"\xE2\x82", "\xE2\x82"},                 // a truncated sequence: bytes kept
      {"\x80x", "\x80x"},                       // a stray continuation byte: kept
      {"\xC0\xAF", "\xC0\xAF"},                 // an overlong form of '/': bytes kept
      {"\xED\xA0\x80", "\xED\xA0\x80"},         // a surrogate: bytes kept
      {"Gr\xF6\xDFte", "Gr\xF6\xDFte"},         // Größte, already in the code page: unchanged
      {"\xC3\xA4\xFC", "\xE4\xFC"},             // an ANSI byte after UTF-8 stays
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Ansi(c.utf8), c.ansi) << c.utf8;
}

}  // namespace
}  // namespace vsk::reged
