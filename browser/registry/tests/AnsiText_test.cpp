#include "browser/registry/AnsiText.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* utf8;
  const char* ansi;
};

TEST(AnsiText, MapsUtf8ToWindows1252) {
  const Case cases[] = {
      {"Schlüssel", "Schl\xFC" "ssel"},
      {"Über äöü ÄÖÜ ß", "\xDC" "ber \xE4\xF6\xFC \xC4\xD6\xDC \xDF"},
      {"plain ASCII \\ path", "plain ASCII \\ path"},
      {"5 €", "5 \x80"},               // typographic range of the code page
      {"„Zitat“", "\x84Zitat\x93"},
      {"\xE2\x82", "\xE2\x82"},        // truncated sequence: bytes kept
      {"Ω", "?"},                      // not in the code page
      {"\xC3\xA4\xFC", "\xE4\xFC"},    // already-ANSI byte after UTF-8 stays
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(vsk::Ansi(c.utf8), c.ansi) << c.utf8;
}

TEST(AnsiText, RoundTripsThroughUtf8) {
  for (const char* text : {"Lesezeichen hinzufügen", "Ungültige HKEY-Beschreibung", "€ „x“ Œ"})
    EXPECT_EQ(vsk::Utf8FromAnsi(vsk::Ansi(text)), text);
}

}  // namespace
