// Which sections the REGEDIT4 snapshot does not hold as the registry does:
// the conversion of the Unicode export notes where characters were lost,
// and the 0x1A bytes are found in any snapshot.
#include "reged/SnapshotNotes.h"

#include <gtest/gtest.h>

#include <set>

#include "reged/LineReader.h"
#include "reged/Scans.h"
#include "reged/Snapshot.h"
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
  input += u"\"=\"zqn\"\r\n\r\n";  // in a value name
  input += u"[HKEY_USERS\\S\\Data]\r\n\"d\"=\"a";
  input += lone;
  input += u"\"\r\n\r\n";                                             // in string data
  input += u"[HKEY_USERS\\S\\Odd]\r\n\"o\"=hex(2):41,00,42\r\n\r\n";  // no UTF-16 text
  input += u"[HKEY_USERS\\S\\List]\r\n\"";
  input += lone;
  input += u"\"=hex(2):41,00,00,00\r\n\r\n";  // in the name of a string list that is text
  input += u"[HKEY_USERS\\S\\\u0141ukasz]\r\n\"\u4e2d\"=\"\U0001F30D\"\r\n\"h\"=hex(2):41,01,00,00\r\n\r\n";
  test::StringInput in(test::Utf16(input), 5);
  std::string out;
  test::StringOutput file(out);
  SnapshotNotes notes;
  ASSERT_TRUE(ConvertExport(in, file, &notes));
  for (const char* key : {"HKEY_USERS\\S\\Key\uFFFD", "HKEY_USERS\\S\\Name", "HKEY_USERS\\S\\Data",
                          "HKEY_USERS\\S\\Odd", "HKEY_USERS\\S\\List"})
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

// What Clean (replacement empty) or Replace writes for a snapshot with its
// notes: the counts, the clean or replace file's body and the undo file's.
struct Scanned {
  Counts counts;
  std::string first, second;
};
Scanned ScanWithNotes(const std::string& snapshot, std::string_view needle, std::string_view replacement,
                      const SnapshotNotes& notes) {
  Scanned s;
  test::StringInput in(snapshot);
  RegWriter out(std::make_unique<test::StringOutput>(s.first));
  RegWriter undo(std::make_unique<test::StringOutput>(s.second));
  s.counts = replacement.empty() ? ScanClean(in, needle, notes, out, undo)
                                 : ScanReplace(in, needle, replacement, notes, out, undo).counts;
  out.Close();
  undo.Close();
  return s;
}

// The keys of a snapshot some line of whose section the reading rules do
// not hand out whole, learnt from a snapshot reader itself.
std::set<std::string> KeysNotReadWhole(const std::string& snapshot) {
  std::set<std::pair<std::uint64_t, std::size_t>> read;
  {
    test::StringInput in(snapshot);
    LineReader reader(in, LineReader::Mode::Snapshot, 32);
    while (reader.Next()) read.insert({reader.Offset(), reader.Raw().size()});
  }
  std::set<std::string> keys;
  test::StringInput in(snapshot);
  LineReader plain(in, LineReader::Mode::Plain, 32);
  std::string key;
  while (plain.Next()) {
    const std::string_view line = plain.Raw();
    if (line.starts_with("[HK")) key = RegistryFold(line.substr(1, line.size() - 2));
    if (read.count({plain.Offset(), line.size()}) == 0 && !key.empty()) keys.insert(key);
    if (line.empty()) key.clear();
  }
  return keys;
}

// A value holding a 0x1A, a filler section, then the key ZqProbe, whose key
// line the skip lands before, in, on its carriage return, on its line feed
// and behind it: the notes name exactly the keys the reader does not read
// whole, the conversion of a Unicode export notes the same, and a Clean or
// Replace of zqprobe either acts on the whole key or leaves it out and says
// so, never neither.
TEST(SnapshotNotes, TheNotesAndTheReaderAgreeWhereverASkipEnds) {
  const std::string head =
      "REGEDIT4\r\n\r\n[HKEY_USERS\\A]\r\n\"v\"=\"a\x1A"
      "b\"\r\n\r\n";
  const std::size_t z = head.find('\x1A');
  std::set<std::size_t> landings;
  for (std::size_t filler = 20; filler < 110; ++filler) {
    std::string snapshot = head + "[HKEY_USERS\\Filler]\r\n\"f\"=\"" + std::string(filler, 'f') + "\"\r\n\r\n";
    const std::size_t probe = snapshot.size();
    snapshot += "[HKEY_USERS\\ZqProbe]\r\n\"p\"=\"1\"\r\n\r\n[HKEY_USERS\\After]\r\n\"q\"=\"2\"\r\n\r\n";
    // Where the skip lands, from the start of ZqProbe's key line.
    const auto landing =
        static_cast<std::ptrdiff_t>(z + LineReader::kRecoverySkip) - static_cast<std::ptrdiff_t>(probe);
    if (landing >= -3 && landing <= 24) landings.insert(static_cast<std::size_t>(landing + 3));

    const std::set<std::string> expected = KeysNotReadWhole(snapshot);
    test::StringInput in(snapshot);
    const SnapshotNotes notes = CheckSnapshot(in);
    for (const char* key : {"HKEY_USERS\\A", "HKEY_USERS\\Filler", "HKEY_USERS\\ZqProbe", "HKEY_USERS\\After"}) {
      EXPECT_EQ(notes.At(key).has_value(), expected.count(RegistryFold(key)) != 0) << key << " at " << landing;
    }
    const std::string unicode = test::Utf16(std::u16string(u"Windows Registry Editor Version 5.00") +
                                            std::u16string(snapshot.begin() + 8, snapshot.end()));
    test::StringInput export_(unicode);
    std::string held;
    test::StringOutput file(held);
    SnapshotNotes converted;
    ASSERT_TRUE(ConvertExport(export_, file, &converted));
    EXPECT_EQ(held, snapshot);
    EXPECT_EQ(converted.Serialize(0), notes.Serialize(0)) << landing;

    const bool probeRead = expected.count("HKEY_USERS\\ZQPROBE") == 0;
    for (const char* replacement : {"", "ZqTest"}) {
      const Scanned w = ScanWithNotes(snapshot, "ZQPROBE", replacement, notes);
      EXPECT_EQ(w.counts.keys, probeRead ? 1u : 0u) << landing << " " << replacement;
      EXPECT_EQ(w.counts.KeysLeftOut(Unfaithful::EndOfFileByte), probeRead ? 0u : 1u) << landing;
      if (probeRead) {
        EXPECT_NE(w.second.find("[HKEY_USERS\\ZqProbe]\r\n\"p\"=\"1\"\r\n"), std::string::npos) << landing;
      }
    }
  }
  EXPECT_EQ(landings.size(), 28u) << "every landing around the key line is tried";
}

// A key name holding a 0x1A: the reading rules end its key line there, so
// the scans read a key of the shorter name, which the registry may not hold
// at all. That name is noted too, and nothing acts on it.
TEST(SnapshotNotes, AKeyLineCutByACtrlZNamesAKeyThatIsLeftOut) {
  const std::string snapshot =
      test::Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\Zq\x1Ax]", "\"v\"=\"1\"", "\"w\"=\"" + std::string(120, 'w') + "\"",
                   "", "[HKEY_USERS\\T\\ZqOk]", "\"v\"=\"1\"", ""});
  test::StringInput in(snapshot);
  const SnapshotNotes notes = CheckSnapshot(in);
  EXPECT_EQ(notes.At("HKEY_USERS\\T\\Zq\x1Ax"), Unfaithful::EndOfFileByte);
  EXPECT_EQ(notes.At("HKEY_USERS\\T\\Zq"), Unfaithful::EndOfFileByte) << "the name the scans read";
  for (const char* replacement : {"", "Zp"}) {
    const Scanned w = ScanWithNotes(snapshot, "ZQ", replacement, notes);
    EXPECT_EQ(w.counts.keys, 1u) << "ZqOk";
    EXPECT_EQ(w.counts.KeysLeftOut(Unfaithful::EndOfFileByte), 1u) << replacement;
    EXPECT_EQ(w.first.find("Zq]"), std::string::npos) << w.first;
    EXPECT_EQ(w.second.find("Zq]"), std::string::npos) << w.second;
  }
}

// A skip that ends inside the section it began in: the values behind it
// are the cut key's, which is left out, and a match among them is counted
// with it; they never go under another key.
TEST(SnapshotNotes, AValueBehindASkipIsCountedWithTheCutKey) {
  const std::string snapshot =
      test::Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\Other]", "\"o\"=\"1\"", "", "[HKEY_USERS\\T\\K]",
                   "\"a\"=\"x\x1A" + std::string(120, 'x') + "\"", "\"zqv\"=\"1\"", "\"b\"=\"zqv\"", ""});
  test::StringInput in(snapshot);
  const SnapshotNotes notes = CheckSnapshot(in);
  for (const char* replacement : {"", "zqw"}) {
    const Scanned w = ScanWithNotes(snapshot, "ZQV", replacement, notes);
    EXPECT_FALSE(w.counts.Found()) << replacement;
    EXPECT_EQ(w.counts.KeysLeftOut(Unfaithful::EndOfFileByte), 1u) << replacement;
    EXPECT_EQ(w.first, "") << replacement;
  }
}

TEST(SnapshotNotes, TheNotesFileBelongsToOneSnapshotSize) {
  SnapshotNotes notes;
  notes.Add(Unfaithful::LostCharacters, "HKEY_USERS\\a?b");
  notes.Add(Unfaithful::EndOfFileByte, "HKEY_USERS\\z");
  notes.Add(Unfaithful::LostCharacters, "HKEY_USERS\\root!");
  notes.Add(Unfaithful::LineBreak, "HKEY_USERS\\m\uFFFDzz");
  notes.AddSwallowed(2, "HKEY_USERS\\Sw");
  notes.AddSwallowed(2, "HKEY_USERS\\Sw\\b");
  const std::string text = notes.Serialize(1234);
  test::StringInput same(text);
  const std::optional<SnapshotNotes> read = SnapshotNotes::Parse(same, 1234);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->At("HKEY_USERS\\A?B"), Unfaithful::LostCharacters);
  EXPECT_EQ(read->At("HKEY_USERS\\z"), Unfaithful::EndOfFileByte);
  EXPECT_EQ(read->At("HKEY_USERS\\M\uFFFDZZ"), Unfaithful::LineBreak);
  EXPECT_EQ(read->At("HKEY_USERS\\sw\\B"), Unfaithful::EndOfFileByte);
  EXPECT_EQ(read->Swallowed(2), (std::vector<std::string>{"HKEY_USERS\\SW", "HKEY_USERS\\SW\\B"}));
  EXPECT_TRUE(read->Swallowed(1).empty());
  // "root!" sorts before "root\..." and is no key below "root".
  EXPECT_FALSE(read->AtOrBelow("HKEY_USERS\\root"));
  test::StringInput other(text);
  EXPECT_FALSE(SnapshotNotes::Parse(other, 1235));
  for (const char* junk :
       {"1234\r\nQ what\r\n", "1234\r\nS 1 HKEY_USERS\\NOTCUT\r\n", "1234\r\nS x HKEY_USERS\\SW\r\n"}) {
    test::StringInput in(junk);
    EXPECT_FALSE(SnapshotNotes::Parse(in, 1234)) << junk;
  }
}

// The look-up below a key finds a note below it whatever sorts between the
// key and the keys below it ("root2" and "root!" sort before "root\...").
TEST(SnapshotNotes, TheLookUpBelowAKeyPassesOverItsSiblings) {
  for (const char* sibling : {"HKEY_USERS\\root2", "HKEY_USERS\\root!", "HKEY_USERS\\root "}) {
    SnapshotNotes notes;
    notes.Add(Unfaithful::LostCharacters, sibling);
    notes.Add(Unfaithful::EndOfFileByte, "HKEY_USERS\\root\\below");
    EXPECT_EQ(notes.AtOrBelow("HKEY_USERS\\root"), Unfaithful::EndOfFileByte) << sibling;
    EXPECT_EQ(notes.AtOrBelow("HKEY_USERS\\ROOT\\below"), Unfaithful::EndOfFileByte);
    EXPECT_FALSE(notes.AtOrBelow("HKEY_USERS\\root\\bel")) << "a part of a name is no key";
    EXPECT_FALSE(notes.AtOrBelow("HKEY_USERS\\roo"));
  }
}

}  // namespace
}  // namespace vsk::reged
