// Which sections the REGEDIT4 snapshot does not hold as the registry does:
// the conversion of the Unicode export notes where characters were lost,
// and the 0x1A bytes are found in any snapshot.
#include "reged/SnapshotNotes.h"

#include <gtest/gtest.h>

#include "reged/UnicodeExport.h"
#include "reged/tests/FakeHost.h"

namespace vsk::reged {
namespace {

// Held as UTF-8, the snapshot loses nothing but what no text holds: a lone
// surrogate (which the registry allows in names and data) and a string
// list that is no UTF-16 text.
TEST(SnapshotNotes, TheConversionNotesOnlyWhatNoTextHolds) {
  const char16_t lone = 0xD83D;
  std::u16string input = u"Windows Registry Editor Version 5.00\r\n\r\n";
  input += u"[HKEY_USERS\\S\\Key";
  input += lone;
  input += u"]\r\n\"v\"=\"1\"\r\n\r\n";  // in the key name
  input += u"[HKEY_USERS\\S\\Name]\r\n\"";
  input += lone;
  input += u"\"=\"zqn\"\r\n\r\n";                                     // in a value name
  input += u"[HKEY_USERS\\S\\Data]\r\n\"d\"=\"a";
  input += lone;
  input += u"\"\r\n\r\n";                                                  // in string data
  input += u"[HKEY_USERS\\S\\Odd]\r\n\"o\"=hex(2):41,00,42\r\n\r\n";       // no UTF-16 text
  input += u"[HKEY_USERS\\S\\\u0141ukasz]\r\n\"\u4e2d\"=\"\U0001F30D\"\r\n\"h\"=hex(2):41,01,00,00\r\n\r\n";
  test::StringInput in(test::Utf16(input), 5);
  std::string out;
  test::StringOutput file(out);
  SnapshotNotes notes;
  ASSERT_TRUE(ConvertExport(in, file, &notes));
  for (const char* key : {"HKEY_USERS\\S\\Key\uFFFD", "HKEY_USERS\\S\\Name", "HKEY_USERS\\S\\Data", "HKEY_USERS\\S\\Odd"})
    EXPECT_EQ(notes.At(key), Unfaithful::LostCharacters) << key;
  EXPECT_FALSE(notes.At("HKEY_USERS\\S\\Łukasz")) << "every script, emoji and byte list of text are held";
  EXPECT_EQ(notes.AtOrBelow("HKEY_USERS\\S"), Unfaithful::LostCharacters);
  EXPECT_FALSE(notes.AtOrBelow("HKEY_USERS\\S\\Ł"));
}

TEST(SnapshotNotes, AStrayCtrlZReachesItsSectionAndTheKeysItsSkipPassesOver) {
  // The reading rules skip 100 bytes from the 0x1A on and the rest of the
  // line they land in: the key line of "Skipped" lies in that stretch,
  // "After" begins behind it.
  std::string snapshot = "REGEDIT4\r\n\r\n[HKEY_USERS\\Cut]\r\n\"v\"=\"a\x1A\"\r\n\r\n";
  const std::size_t z = snapshot.find('\x1A');
  snapshot += "[HKEY_USERS\\Skipped]\r\n\"w\"=\"" + std::string(z + 100 - snapshot.size(), 'x') + "\"\r\n\r\n";
  snapshot += "[HKEY_USERS\\After]\r\n\r\n";
  test::StringInput in(snapshot);
  const SnapshotNotes notes = CheckSnapshot(in);
  EXPECT_EQ(notes.At("HKEY_USERS\\Cut"), Unfaithful::EndOfFileByte);
  EXPECT_EQ(notes.At("hkey_users\\skipped"), Unfaithful::EndOfFileByte) << "compared as the registry does";
  EXPECT_FALSE(notes.At("HKEY_USERS\\After"));
}

TEST(SnapshotNotes, TheNotesFileBelongsToOneSnapshotSize) {
  SnapshotNotes notes;
  notes.Add(Unfaithful::LostCharacters, "HKEY_USERS\\a?b");
  notes.Add(Unfaithful::EndOfFileByte, "HKEY_USERS\\z");
  notes.Add(Unfaithful::LostCharacters, "HKEY_USERS\\root!");
  const std::string text = notes.Serialize(1234);
  test::StringInput same(text);
  const std::optional<SnapshotNotes> read = SnapshotNotes::Parse(same, 1234);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->At("HKEY_USERS\\A?B"), Unfaithful::LostCharacters);
  EXPECT_EQ(read->At("HKEY_USERS\\z"), Unfaithful::EndOfFileByte);
  // "root!" sorts before "root\..." and is no key below "root".
  EXPECT_FALSE(read->AtOrBelow("HKEY_USERS\\root"));
  test::StringInput other(text);
  EXPECT_FALSE(SnapshotNotes::Parse(other, 1235));
  test::StringInput junk("1234\r\nQ what\r\n");
  EXPECT_FALSE(SnapshotNotes::Parse(junk, 1234));
}

}  // namespace
}  // namespace vsk::reged
