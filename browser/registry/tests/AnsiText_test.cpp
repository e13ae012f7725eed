#include "browser/registry/AnsiText.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* utf8;
  const char* ansi;
};

TEST(AnsiText, MapsUtf8ToWindows1252) {
  const Case cases[] = {
      {"Schlüssel",
       "Schl\xFC"
       "ssel"},
      {"Über äöü ÄÖÜ ß",
       "\xDC"
       "ber \xE4\xF6\xFC \xC4\xD6\xDC \xDF"},
      {"plain ASCII \\ path", "plain ASCII \\ path"},
      {"5 €", "5 \x80"},  // typographic range of the code page
      {"„Zitat“", "\x84Zitat\x93"},
      {"\xE2\x82", "\xE2\x82"},          // truncated sequence: bytes kept
      {"\x80x", "\x80x"},                // a stray continuation byte: kept
      {"\xC0\xAF", "\xC0\xAF"},          // an overlong form of '/': bytes kept
      {"\xED\xA0\x80", "\xED\xA0\x80"},  // a surrogate: bytes kept
      {"Gr\xF6\xDFte", "Gr\xF6\xDFte"},  // Größte as the registry holds it: unchanged
      {"Ω", "?"},                        // not in the code page
      {"\xC2\x81\xC2\x9D", "\x81\x9D"},  // holes of the code page: their own bytes
      {"\xC2\x80", "?"},                 // U+0080 has no byte (0x80 is the euro sign)
      {"\xC3\xA4\xFC", "\xE4\xFC"},      // already-ANSI byte after UTF-8 stays
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(vsk::Ansi(c.utf8), c.ansi) << c.utf8;
}

TEST(AnsiText, RoundTripsThroughUtf8) {
  for (const char* text : {"Lesezeichen hinzufügen", "Ungültige HKEY-Beschreibung", "€ „x“ Œ"})
    EXPECT_EQ(vsk::Utf8FromAnsi(vsk::Ansi(text)), text);
  // Every byte of the code page comes back through UTF-8 as it was.
  for (unsigned b = 1; b < 256; ++b) {
    const std::string ansi(1, static_cast<char>(b));
    EXPECT_EQ(vsk::Ansi(vsk::Utf8FromAnsi(ansi)), ansi) << b;
  }
}

TEST(AnsiText, FoldsLettersOfTheCodePage) {
  struct Fold {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"hkcu\\software", "HKCU\\SOFTWARE", true},
      {"\xFC"
       "ber",
       "\xDC"
       "BER",
       true},                                          // über, ÜBER
      {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", true},  // š œ ž ÿ and their capitals
      {"\xF7", "\xD7", false},                         // division and multiplication signs
      {"[", "{", false},                               // only letters fold
      {"abc", "abcd", false},
  };
  for (const Fold& c : cases) EXPECT_EQ(vsk::SameAnsiText(c.a, c.b), c.same) << c.a << " / " << c.b;
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const unsigned char upper = vsk::UpperAnsi(byte), lower = vsk::LowerAnsi(byte);
    // Each letter maps to its pair and back; a byte without one stays.
    EXPECT_EQ(vsk::LowerAnsi(upper), upper == byte ? lower : byte) << b;
    EXPECT_EQ(vsk::UpperAnsi(lower), lower == byte ? upper : byte) << b;
  }
  EXPECT_EQ(vsk::AnsiCodePoint(0x80), U'\u20AC');
  EXPECT_EQ(vsk::AnsiCodePoint(0x81), char32_t{0x81});  // a hole of the code page
  EXPECT_EQ(vsk::AnsiCodePoint(0xDC), U'\u00DC');
}

TEST(AnsiText, ContainsAnsiTextIgnoresTheLetterCaseOfTheCodePage) {
  struct Find {
    const char* text;
    const char* part;
    bool found;
  } cases[] = {
      {"Schl\xFCssel", "\xDCSS", true},  // Schlüssel, ÜSS
      {"Stra\xDF"
       "e",
       "SS", false},  // ß is a letter of its own
      {"HKCU\\Software", "U\\SOFT", true},
      {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", true},  // š œ ž ÿ and their capitals
      {"abc", "", false},                              // an empty part occurs nowhere
      {"", "", false},
      {"ab", "abc", false},
  };
  for (const Find& c : cases) EXPECT_EQ(vsk::ContainsAnsiText(c.text, c.part), c.found) << c.text << " / " << c.part;
}

TEST(AnsiText, SameAsciiTextFoldsOnlyAsciiLetters) {
  EXPECT_TRUE(vsk::SameAsciiText("hkcu", "HKCU"));
  EXPECT_TRUE(vsk::SameAsciiText("Software", "SOFTWARE"));
  EXPECT_FALSE(vsk::SameAsciiText("\xe4", "\xc4"));  // ä against Ä
  EXPECT_FALSE(vsk::SameAsciiText("ab", "abc"));
  EXPECT_FALSE(vsk::SameAsciiText("[", "{"));  // only letters fold
  EXPECT_EQ(vsk::UpperAscii("hkcu\\Schl\xfcssel [x]"), "HKCU\\SCHL\xfcSSEL [X]");
}

}  // namespace
