// The scans of Export, Clean and Replace on small snapshots: what each
// writes for the lines that matter.
#include <gtest/gtest.h>

#include "reged/LineReader.h"
#include "reged/RegFormat.h"
#include "reged/Scans.h"
#include "reged/Snapshot.h"
#include "reged/tests/FakeHost.h"

namespace vsk::reged {
namespace {

using test::Lines;
using test::StringInput;
using test::StringOutput;

// What one scan left behind. The writers fill first and second while the scan runs, counts comes
// from its return value. Export writes nothing to second, and the two fronts stay empty unless the
// scan is Replace.
struct Written {
  std::string first;
  std::string second;
  Counts counts;
  std::string firstFront;  // deletions put in front of the replace file
  // The same for the undo file. It is kept apart from second because its text has to be imported
  // before second, so a test joins the two as secondFront + second.
  std::string secondFront;
};

enum class Scan { Export, Clean, Replace };

// Runs one scan on a snapshot held in memory and collects its output. The replacement matters to
// Replace alone, the notes to Clean and Replace. typed is the text as a user enters it, so a test
// going through here also covers PrepareSearchString, unlike those that pass an upper-case needle
// straight to a scan.
Written RunScan(Scan scan, const std::string& snapshot, const std::string& typed, const std::string& replacement = "",
                const SnapshotNotes& notes = {}) {
  Written w;
  StringInput in(snapshot);
  // Both writers put their text into the strings of w, so w has to be declared before them and
  // outlive them.
  RegWriter first(std::make_unique<StringOutput>(w.first));
  RegWriter second(std::make_unique<StringOutput>(w.second));
  // The result is dereferenced unchecked: typed must be a string PrepareSearchString accepts. The
  // needle comes back ready to be compared with the upper-case form of a line, so "old" and "OLD"
  // give the same hits.
  const std::string needle = *PrepareSearchString(typed);
  switch (scan) {
    case Scan::Export:
      w.counts = ScanExport(in, needle, first);
      break;
    case Scan::Clean:
      w.counts = ScanClean(in, needle, notes, first, second);
      break;
    case Scan::Replace: {
      // The replacement goes in as typed. The scan itself escapes it for value lines and leaves it
      // as it is in key lines: New\Sub becomes New\\Sub in a value, but stays New\Sub in a key.
      ReplaceResult r = ScanReplace(in, needle, replacement, notes, first, second);
      w.counts = r.counts;
      w.firstFront = r.replaceFront;
      w.secondFront = r.undoFront;
      break;
    }
  }
  // Closing comes before the return, so that the strings hold the complete output when the caller
  // compares them.
  first.Close();
  second.Close();
  return w;
}

// One row of the tables below, filled by position: a new field goes to the end with a default, or
// the rows no longer fit. A row that leaves out the last two fields still checks something, namely
// that no deletion had to go to the front.
struct ScanCase {
  const char* name;
  Scan scan;
  std::string snapshot;
  std::string typed;
  std::string replacement;
  std::string first;   // export, clean or replace file (without the header)
  std::string second;  // undo file of Clean and Replace
  // What counts as one differs by scan. Export counts each matching line outside a copied key
  // section, even REGEDIT4; Clean counts each deleted value; Replace counts a key with changed
  // values once, however many of them change. A hit inside the section of a matching key adds
  // nothing to values.
  unsigned long keys;
  unsigned long values;
  std::string firstFront = {};   // deletions put in front of the replace file
  std::string secondFront = {};  // and of the undo file
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class Scans : public ::testing::TestWithParam<ScanCase> {};

// Runs one row and compares both files, the counts and the fronts byte for byte. For Export second
// is not compared, whereas the fronts are compared for each scan and have to be empty for Export
// and Clean.
TEST_P(Scans, WriteWhatTheCommandPromises) {
  const ScanCase& c = GetParam();
  const Written w = RunScan(c.scan, c.snapshot, c.typed, c.replacement);
  EXPECT_EQ(w.first, c.first);
  if (c.scan != Scan::Export) {
    EXPECT_EQ(w.second, c.second);
  }
  EXPECT_EQ(w.counts.keys, c.keys);
  EXPECT_EQ(w.counts.values, c.values);
  EXPECT_EQ(w.firstFront, c.firstFront);
  EXPECT_EQ(w.secondFront, c.secondFront);
}

// One key with two values that run over several lines. "old" hits the first line of a continued
// value, "4f,4c" hits nothing but the last continuation line of Bin, and "edit" hits the line
// above the first key. The empty string at the end closes the section with an empty line, which
// Replace needs to process it.
const std::string kHex = Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\A]", "\"Old\"=hex:01,02,\\", "  03,04,\\", "  05",
                                "\"Other\"=\"x\"", "\"Bin\"=hex:4f,\\", "  4f,4c,44", ""});
// A matching key, a sub key that matches through its path, and a key that does not match but holds
// matching values. With "old" this gives 2 keys (Old, Old\Sub) and 3 values (v, w, y). OldValue is
// not counted, since it stands in the section of a matching key, and x has no hit.
const std::string kTree = Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\Old]", "\"OldValue\"=\"1\"", "",
                                 "[HKEY_CURRENT_USER\\Old\\Sub]", "", "[HKEY_CURRENT_USER\\Other]",
                                 "\"v\"=\"c:\\\\old\"", "\"w\"=\"OLD\"", "\"x\"=\"none\"", "\"y\"=\"old\"", ""});

// Expected export files. A matching key line is copied as it stands with its section up to the
// empty line. For a matching value line Export first writes an empty line and the key line, in
// upper case, once for all hits in a row under that key; hence OTHER where the snapshot has Other.
std::vector<ScanCase> ExportCases() {
  // A hit on the first line of a continued value takes the rest along, a hit further down gives
  // that one line. REGEDIT4 comes before any key, so there is no key line to write above it. A key
  // section cut by the end of the snapshot gets an empty line added, so that the file ends like a
  // whole section.
  return {
      {"export a continued value with its continuation lines", Scan::Export, kHex, "old", "",
       Lines({"", "[HKEY_CURRENT_USER\\A]", "\"Old\"=hex:01,02,\\", "  03,04,\\", "  05"}), "", 0, 1},
      {"export a matching continuation line alone", Scan::Export, kHex, "4f,4c", "",
       Lines({"", "[HKEY_CURRENT_USER\\A]", "  4f,4c,44"}), "", 0, 1},
      {"export REGEDIT4 again without header", Scan::Export, kHex, "edit", "", Lines({"REGEDIT4"}), "", 0, 1},
      {"export a last section cut by the end", Scan::Export, "REGEDIT4\r\n\r\n[HKEY_USERS\\old]\r\n\"A\"=\"1\"", "OLD",
       "", Lines({"[HKEY_USERS\\old]", "\"A\"=\"1\"", ""}), "", 1, 0},
      {"export: a typed backslash meets value lines only", Scan::Export, kTree, "other\\", "", "", "", 0, 0},
      {"export: key sections copied unexamined, sub keys on their own", Scan::Export, kTree, "old", "",
       Lines({"[HKEY_CURRENT_USER\\Old]", "\"OldValue\"=\"1\"", "", "[HKEY_CURRENT_USER\\Old\\Sub]", "", "",
              "[HKEY_CURRENT_USER\\OTHER]", "\"v\"=\"c:\\\\old\"", "\"w\"=\"OLD\"", "\"y\"=\"old\""}),
       "", 2, 3},
      {"export: every letter matches in either case", Scan::Export,
       Lines({"[HKEY_USERS\\x]", "\"a\"=\"änderung\"", "\"b\"=\"Änderung\"", "\"c\"=\"łódź\"", ""}), "Änder", "",
       Lines({"", "[HKEY_USERS\\X]", "\"a\"=\"änderung\"", "\"b\"=\"Änderung\""}), "", 0, 2},
  };
}

// Expected clean and undo files. For a matching key the clean file holds its section with "[-" in
// front of the path, for a matching value the line and then its deletion, as in "v"=-. The undo
// file holds the same lines without the deletions, so importing it puts back what the clean file
// removed.
std::vector<ScanCase> CleanCases() {
  return {
      {"clean a continued value: deletion after its last line", Scan::Clean, kHex, "old", "",
       Lines({"[HKEY_CURRENT_USER\\A]", "\"Old\"=hex:01,02,\\", "  03,04,\\", "  05", "\"Old\"=-", ""}),
       Lines({"[HKEY_CURRENT_USER\\A]", "\"Old\"=hex:01,02,\\", "  03,04,\\", "  05", ""}), 0, 1},
      // A match in a continuation line or in a line that is no value line
      // leaves it alone: a deletion line for it would be garbage.
      {"clean leaves a matching continuation line alone", Scan::Clean, kHex, "4f,4c", "", "", "", 0, 0},
      {"clean leaves REGEDIT4 alone", Scan::Clean, kHex, "edit", "", "", "", 0, 0},
      {"clean a key, its sub key and values elsewhere", Scan::Clean, kTree, "old", "",
       Lines({"[-HKEY_CURRENT_USER\\Old]", "\"OldValue\"=\"1\"", "", "[-HKEY_CURRENT_USER\\Old\\Sub]", "",
              "[HKEY_CURRENT_USER\\OTHER]", "\"v\"=\"c:\\\\old\"", "\"v\"=-", "", "\"w\"=\"OLD\"", "\"w\"=-", "",
              "\"y\"=\"old\"", "\"y\"=-", ""}),
       Lines({"[HKEY_CURRENT_USER\\Old]", "\"OldValue\"=\"1\"", "", "[HKEY_CURRENT_USER\\Old\\Sub]", "",
              "[HKEY_CURRENT_USER\\OTHER]", "\"v\"=\"c:\\\\old\"", "", "\"w\"=\"OLD\"", "", "\"y\"=\"old\"", ""}),
       2, 3},
      {"clean the default value", Scan::Clean, Lines({"[HKEY_USERS\\k]", "@=\"old\"", ""}), "old", "",
       Lines({"[HKEY_USERS\\K]", "@=\"old\"", "@=-", ""}), Lines({"[HKEY_USERS\\K]", "@=\"old\"", ""}), 0, 1},
  };
}

// A section of one key line and 1200 values, more than 999 lines, closed by an empty line. The key
// line matches "old", and so does one value far down.
std::string BigSection() {
  std::string s = "[HKEY_USERS\\Old]\r\n";
  // The only matching value is at i == 1100, behind the 999th line. Were the section handled just
  // up to there, the value would be lost or left unreplaced and the comparison would fail.
  for (int i = 0; i < 1200; ++i) s += i == 1100 ? "\"v\"=\"old\"\r\n" : "\"n" + std::to_string(i) + "\"=\"-\"\r\n";
  return s + "\r\n";
}

// Expected replace and undo files. Each changed section starts with an empty line and its key line
// in the snapshot's own letters. Under a key that keeps its name only the changed values follow; a
// renamed key is written whole below the deletion of its old path. A renamed value gives two
// lines, the deletion of the old name and the new value, and the undo file swaps the two names.
std::vector<ScanCase> ReplaceCases() {
  // Data has no hit and must not show up in either file. Its mixed letters, like those of
  // OldValue, would show at once if a line were built from the upper-case copy used for matching.
  const std::string demo = Lines({"[HKEY_CURRENT_USER\\Demo]", "\"Name\"=\"OldValue\"", "\"Data\"=\"AbCdEf\"", ""});
  // Traced for the value rename: "OldName"="old" with "old" to "new" gives "OldName"=- and
  // "newName"="new"; undo gives "newName"=- and "OldName"="old". z and a stay out of both files.
  // OldName and oldx both change, yet values is 1, since they share a key. Where a new name is
  // already taken in the snapshot, the undo file ends with what was there before.
  return {
      {"replace keeps the letters of snapshot and replacement", Scan::Replace, demo, "old", "NewThing",
       Lines({"", "[HKEY_CURRENT_USER\\Demo]", "\"Name\"=\"NewThingValue\""}),
       Lines({"", "[HKEY_CURRENT_USER\\Demo]", "\"Name\"=\"OldValue\""}), 0, 1},
      {"replace a value name: old deleted, new deleted again on undo", Scan::Replace,
       Lines({"[HKEY_USERS\\k]", "\"OldName\"=\"old\"", "\"z\"=\"1\"", "\"a\"=\"b\"", "\"oldx\"=\"2\"", ""}), "old",
       "new", Lines({"", "[HKEY_USERS\\k]", "\"OldName\"=-", "\"newName\"=\"new\"", "\"oldx\"=-", "\"newx\"=\"2\""}),
       Lines({"", "[HKEY_USERS\\k]", "\"newName\"=-", "\"OldName\"=\"old\"", "\"newx\"=-", "\"oldx\"=\"2\""}), 0, 1},
      {"replacement holding the search string: undo restores the snapshot", Scan::Replace,
       Lines({"[HKEY_USERS\\Old]", "\"p\"=\"c:\\\\old\"", ""}), "old", "older",
       Lines({"", "[-HKEY_USERS\\Old]", "[HKEY_USERS\\older]", "\"p\"=\"c:\\\\older\""}),
       Lines({"", "[-HKEY_USERS\\older]", "[HKEY_USERS\\Old]", "\"p\"=\"c:\\\\old\""}), 1, 0},
      {"replace a continued value with its continuation lines", Scan::Replace, kHex, "old", "new",
       Lines({"", "[HKEY_CURRENT_USER\\A]", "\"Old\"=-", "\"new\"=hex:01,02,\\", "  03,04,\\", "  05"}),
       Lines({"", "[HKEY_CURRENT_USER\\A]", "\"new\"=-", "\"Old\"=hex:01,02,\\", "  03,04,\\", "  05"}), 0, 1},
      {"a key losing its root name is left out", Scan::Replace, Lines({"[HKEY_USERS\\S]", "\"a\"=\"users\"", ""}),
       "users", "x", "", "", 0, 0},
      {"REGEDIT4 matching is left out", Scan::Replace, kHex, "edit", "x", "", "", 0, 0},
      // The undo file deletes the topmost key the import makes.
      {"a key line takes the replacement's backslash single", Scan::Replace,
       Lines({"[HKEY_USERS\\OldApp]", "\"p\"=\"c:\\\\oldapp\"", ""}), "oldapp", "New\\Sub",
       Lines({"", "[-HKEY_USERS\\OldApp]", "[HKEY_USERS\\New\\Sub]", "\"p\"=\"c:\\\\New\\\\Sub\""}),
       Lines({"", "[HKEY_USERS\\OldApp]", "\"p\"=\"c:\\\\oldapp\""}), 1, 0, "", Lines({"", "[-HKEY_USERS\\New]"})},
      {"a section over 999 lines is kept whole", Scan::Replace, BigSection(), "old", "new",
       [] {
         // The expected text starts with the empty line Replace puts in front of a section; it
         // puts none behind the last one.
         std::string s = "\r\n[-HKEY_USERS\\Old]\r\n[HKEY_USERS\\new]\r\n";
         // The same loop as in BigSection, with the one matching value replaced. The two have to
         // stay in step, or the case compares different sections.
         for (int i = 0; i < 1200; ++i)
           s += i == 1100 ? "\"v\"=\"new\"\r\n" : "\"n" + std::to_string(i) + "\"=\"-\"\r\n";
         // The undo text that follows is BigSection without its last two characters, the closing
         // \r\n, because here too the empty line stands in front of the section and not behind it.
         return s;
       }(),
       "\r\n[-HKEY_USERS\\new]\r\n" + BigSection().substr(0, BigSection().size() - 2), 1, 0},
      {"the last section without an empty line is not processed", Scan::Replace,
       "[HKEY_USERS\\a]\r\n\"v\"=\"old\"\r\n\r\n[HKEY_USERS\\b]\r\n\"v\"=\"old\"", "old", "new",
       Lines({"", "[HKEY_USERS\\a]", "\"v\"=\"new\""}), Lines({"", "[HKEY_USERS\\a]", "\"v\"=\"old\""}), 0, 1},
      {"a stray ctrl-z drops its section and the headless rest", Scan::Replace,
       "[HKEY_USERS\\a]\r\n\"v\"=\"old\"\x1A" + std::string(100, 'x') +
           "\r\n\"w\"=\"old\"\r\n\r\n[HKEY_USERS\\c]\r\n"
           "\"v\"=\"old\"\r\n\r\n",
       "old", "new", Lines({"", "[HKEY_USERS\\c]", "\"v\"=\"new\""}), Lines({"", "[HKEY_USERS\\c]", "\"v\"=\"old\""}),
       0, 1},
      {"a key renamed onto keys the snapshot holds: undo ends with their sections", Scan::Replace,
       Lines({"[HKEY_USERS\\S\\New]", "\"Had\"=\"1\"", "", "[HKEY_USERS\\S\\New\\Kid]", "\"K\"=hex:01,\\", "  02", "",
              "[HKEY_USERS\\S\\Newer]", "\"n\"=\"New\"", "", "[HKEY_USERS\\S\\Old]", "\"A\"=\"x\"", "",
              "[HKEY_USERS\\S\\Old\\Sub]", "", "[HKEY_USERS\\S\\NEW\\Zed]", "\"z\"=\"3\"", ""}),
       "old", "New",
       Lines({"", "[-HKEY_USERS\\S\\Old]", "[HKEY_USERS\\S\\New]", "\"A\"=\"x\"", "", "[-HKEY_USERS\\S\\Old\\Sub]",
              "[HKEY_USERS\\S\\New\\Sub]"}),
       Lines({"", "[-HKEY_USERS\\S\\New]", "[HKEY_USERS\\S\\Old]", "\"A\"=\"x\"", "", "[-HKEY_USERS\\S\\New\\Sub]",
              "[HKEY_USERS\\S\\Old\\Sub]", "", "[HKEY_USERS\\S\\New]", "\"Had\"=\"1\"", "", "[HKEY_USERS\\S\\New\\Kid]",
              "\"K\"=hex:01,\\", "  02", "", "[HKEY_USERS\\S\\NEW\\Zed]", "\"z\"=\"3\""}),
       2, 0},
      {"a value renamed onto a value the key holds: undo ends with the held one", Scan::Replace,
       Lines({"[HKEY_USERS\\k]", "\"Old\"=\"1\"", "\"New\"=hex:02,\\", "  03", ""}), "old", "new",
       Lines({"", "[HKEY_USERS\\k]", "\"Old\"=-", "\"new\"=\"1\""}),
       Lines({"", "[HKEY_USERS\\k]", "\"new\"=-", "\"Old\"=\"1\"", "\"New\"=hex:02,\\", "  03"}), 0, 1},
      // The deletion of "Older" would take away the "older" written before
      // it: it runs first, from the front of the file.
      {"a value renamed onto one renamed in turn is not deleted after it was written", Scan::Replace,
       Lines({"[HKEY_USERS\\k]", "\"Old\"=\"1\"", "\"Older\"=\"2\"", ""}), "old", "older",
       Lines({"", "[HKEY_USERS\\k]", "\"Old\"=-", "\"older\"=\"1\"", "\"olderer\"=\"2\""}),
       Lines({"", "[HKEY_USERS\\k]", "\"older\"=-", "\"Old\"=\"1\"", "\"olderer\"=-", "\"Older\"=\"2\"",
              "\"Older\"=\"2\""}),
       0, 1, Lines({"", "[HKEY_USERS\\k]", "\"Older\"=-"})},
      {"the same in the other order: the undo file's late deletion runs first", Scan::Replace,
       Lines({"[HKEY_USERS\\k]", "\"Older\"=\"2\"", "\"Old\"=\"1\"", ""}), "old", "older",
       Lines({"", "[HKEY_USERS\\k]", "\"Older\"=-", "\"olderer\"=\"2\"", "\"Old\"=-", "\"older\"=\"1\""}),
       Lines({"", "[HKEY_USERS\\k]", "\"olderer\"=-", "\"Older\"=\"2\"", "\"Old\"=\"1\"", "\"Older\"=\"2\""}), 0, 1, "",
       Lines({"", "[HKEY_USERS\\k]", "\"older\"=-"})},
      {"a value whose name changes letter case only keeps its deletion", Scan::Replace,
       Lines({"[HKEY_USERS\\k]", "\"OLDx\"=\"1\"", ""}), "old", "old",
       Lines({"", "[HKEY_USERS\\k]", "\"OLDx\"=-", "\"oldx\"=\"1\""}),
       Lines({"", "[HKEY_USERS\\k]", "\"oldx\"=-", "\"OLDx\"=\"1\"", "\"OLDx\"=\"1\""}), 0, 1},
      {"three matching values count once", Scan::Replace,
       Lines({"[HKEY_USERS\\k]", "\"a\"=\"old\"", "\"b\"=\"old\"", "\"c\"=\"old\"", ""}), "old", "new",
       Lines({"", "[HKEY_USERS\\k]", "\"a\"=\"new\"", "\"b\"=\"new\"", "\"c\"=\"new\""}),
       Lines({"", "[HKEY_USERS\\k]", "\"a\"=\"old\"", "\"b\"=\"old\"", "\"c\"=\"old\""}), 0, 1},
  };
}

// Turns the description of a row into a test name, for which GoogleTest takes letters, digits and
// underscores only. Names must also be unique within an instantiation, so two descriptions that
// differ just in punctuation would collide.
std::string CaseName(const ::testing::TestParamInfo<ScanCase>& info) {
  std::string n = info.param.name;
  // The cast matters for bytes above 127: where char is signed they are negative, and isalnum is
  // undefined for such values.
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

// Whatever the names, the files give back what they take: key trees, value
// names holding "=", quotes and backslashes, renames onto names that exist
// or are renamed in turn, names the registry holds as one.
std::vector<ScanCase> UndoCases() {
  // In the first row "app]" hits the line of MyApp, but not that of MyApp\Sub. The clean file
  // therefore names MyApp alone, yet its import takes Sub and Deep along, so the undo file has to
  // hold all three. The result is 1 key and 1 value: x in Other counts, w in Sub does not. Replace
  // with the same needle moves the sub key explicitly and counts 2 keys, while MyAppX stays.
  return {
      {"clean: the undo file of a deleted key holds every section below it", Scan::Clean,
       Lines({"[HKEY_USERS\\T\\MyApp]", "\"v\"=\"1\"", "", "[HKEY_USERS\\T\\MyApp\\Sub]", "\"w\"=\"app]\"", "",
              "[HKEY_USERS\\T\\MyApp\\Sub\\Deep]", "", "[HKEY_USERS\\T\\Other]", "\"x\"=\"app]\"", ""}),
       "app]", "",
       Lines({"[-HKEY_USERS\\T\\MyApp]", "\"v\"=\"1\"", "", "[HKEY_USERS\\T\\OTHER]", "\"x\"=\"app]\"", "\"x\"=-", ""}),
       Lines({"[HKEY_USERS\\T\\MyApp]", "\"v\"=\"1\"", "", "[HKEY_USERS\\T\\MyApp\\Sub]", "\"w\"=\"app]\"", "",
              "[HKEY_USERS\\T\\MyApp\\Sub\\Deep]", "", "[HKEY_USERS\\T\\OTHER]", "\"x\"=\"app]\"", ""}),
       1, 1},
      {"clean: value names are read whole", Scan::Clean,
       Lines({"[HKEY_USERS\\T\\k]", "\"Zqe=Old\"=\"1\"", "\"x=zqe\"=\"2\"", "\"a\\\"zqe\"=\"3\"", "\"b\\\\zqe=\"=\"4\"",
              "\"keep\"=\"5\"", ""}),
       "zqe", "",
       Lines({"[HKEY_USERS\\T\\K]", "\"Zqe=Old\"=\"1\"", "\"Zqe=Old\"=-", "", "\"x=zqe\"=\"2\"", "\"x=zqe\"=-", "",
              "\"a\\\"zqe\"=\"3\"", "\"a\\\"zqe\"=-", "", "\"b\\\\zqe=\"=\"4\"", "\"b\\\\zqe=\"=-", ""}),
       Lines({"[HKEY_USERS\\T\\K]", "\"Zqe=Old\"=\"1\"", "", "\"x=zqe\"=\"2\"", "", "\"a\\\"zqe\"=\"3\"", "",
              "\"b\\\\zqe=\"=\"4\"", ""}),
       0, 4},
      {"replace: value names are read whole", Scan::Replace,
       Lines({"[HKEY_USERS\\T\\k]", "\"Zqe=Old\"=\"1\"", "\"x=zqe\"=\"2\"", ""}), "zqe", "New",
       Lines({"", "[HKEY_USERS\\T\\k]", "\"Zqe=Old\"=-", "\"New=Old\"=\"1\"", "\"x=zqe\"=-", "\"x=New\"=\"2\""}),
       Lines({"", "[HKEY_USERS\\T\\k]", "\"New=Old\"=-", "\"Zqe=Old\"=\"1\"", "\"x=New\"=-", "\"x=zqe\"=\"2\""}), 0, 1},
      {"replace: the replacement is escaped in value lines and typed in key lines", Scan::Replace,
       Lines({"[HKEY_USERS\\T\\k]", "\"zqq\"=\"x\"", "", "[HKEY_USERS\\T\\zqq]", "\"V\"=\"zqq one\"", ""}), "zqq",
       "a\"b",
       Lines({"", "[HKEY_USERS\\T\\k]", "\"zqq\"=-", "\"a\\\"b\"=\"x\"", "", "[-HKEY_USERS\\T\\zqq]",
              "[HKEY_USERS\\T\\a\"b]", "\"V\"=\"a\\\"b one\""}),
       Lines({"", "[HKEY_USERS\\T\\k]", "\"a\\\"b\"=-", "\"zqq\"=\"x\"", "", "[-HKEY_USERS\\T\\a\"b]",
              "[HKEY_USERS\\T\\zqq]", "\"V\"=\"zqq one\""}),
       1, 1},
      {"replace: a key renamed onto one renamed in turn: that deletion runs first", Scan::Replace,
       Lines({"[HKEY_USERS\\T\\ZqoOld]", "\"a\"=\"1\"", "", "[HKEY_USERS\\T\\ZqoOlder]", "\"b\"=\"2\"", ""}), "zqoold",
       "ZqoOlder",
       Lines({"", "[-HKEY_USERS\\T\\ZqoOld]", "[HKEY_USERS\\T\\ZqoOlder]", "\"a\"=\"1\"", "",
              "[HKEY_USERS\\T\\ZqoOlderer]", "\"b\"=\"2\""}),
       Lines({"", "[-HKEY_USERS\\T\\ZqoOlder]", "[HKEY_USERS\\T\\ZqoOld]", "\"a\"=\"1\"", "",
              "[-HKEY_USERS\\T\\ZqoOlderer]", "[HKEY_USERS\\T\\ZqoOlder]", "\"b\"=\"2\""}),
       2, 0, Lines({"", "[-HKEY_USERS\\T\\ZqoOlder]"})},
      {"replace: a value renamed onto one written before, below a key renamed onto its key", Scan::Replace,
       Lines({"[HKEY_USERS\\T\\ab]", "\"abcc\"=\"1\"", "", "[HKEY_USERS\\T\\ABC]", "\"ABc\"=\"2\"", ""}), "abc", "ab",
       Lines({"", "[HKEY_USERS\\T\\ab]", "\"abcc\"=-", "\"abc\"=\"1\"", "", "[-HKEY_USERS\\T\\ABC]",
              "[HKEY_USERS\\T\\ab]", "\"ab\"=\"2\""}),
       Lines({"", "[HKEY_USERS\\T\\ab]", "\"abc\"=-", "\"abcc\"=\"1\"", "", "[HKEY_USERS\\T\\ABC]", "\"ABc\"=\"2\"", "",
              "[HKEY_USERS\\T\\ab]", "\"abcc\"=\"1\""}),
       1, 1, Lines({"", "[HKEY_USERS\\T\\ab]", "\"ABc\"=-"}), Lines({"", "[-HKEY_USERS\\T\\ab]"})},
      {"replace: keys the registry holds as one are one (umlaut case)", Scan::Replace,
       Lines({"[HKEY_USERS\\T\\äzqu]", "\"a\"=\"1\"", "", "[HKEY_USERS\\T\\ÄZQV]", "\"b\"=\"2\"", ""}), "zqu", "zqv",
       Lines({"", "[-HKEY_USERS\\T\\äzqu]", "[HKEY_USERS\\T\\äzqv]", "\"a\"=\"1\""}),
       Lines({"", "[-HKEY_USERS\\T\\äzqv]", "[HKEY_USERS\\T\\äzqu]", "\"a\"=\"1\"", "", "[HKEY_USERS\\T\\ÄZQV]",
              "\"b\"=\"2\""}),
       1, 0},
      {"replace: values the registry holds as one are one (umlaut case)", Scan::Replace,
       Lines({"[HKEY_USERS\\T\\k]", "\"äzqu\"=\"1\"", "\"ÄZQV\"=\"2\"", ""}), "zqu", "zqv",
       Lines({"", "[HKEY_USERS\\T\\k]", "\"äzqu\"=-", "\"äzqv\"=\"1\""}),
       Lines({"", "[HKEY_USERS\\T\\k]", "\"äzqv\"=-", "\"äzqu\"=\"1\"", "\"ÄZQV\"=\"2\""}), 0, 1},
      {"replace: a backslash in the replacement below a key that exists", Scan::Replace,
       Lines({"[HKEY_USERS\\T\\ZqdNew]", "\"n\"=\"1\"", "", "[HKEY_USERS\\T\\ZqdOld]", "\"v\"=\"2\"", ""}), "zqdold",
       "ZqdNew\\Sub", Lines({"", "[-HKEY_USERS\\T\\ZqdOld]", "[HKEY_USERS\\T\\ZqdNew\\Sub]", "\"v\"=\"2\""}),
       Lines({"", "[HKEY_USERS\\T\\ZqdOld]", "\"v\"=\"2\""}), 1, 0, "", Lines({"", "[-HKEY_USERS\\T\\ZqdNew\\Sub]"})},
      {"replace: a match in a continuation line only leaves the value alone", Scan::Replace, kHex, "4f,4c", "4e,4c", "",
       "", 0, 0},
      {"replace: a key renamed where its line ends takes its sub keys along", Scan::Replace,
       Lines({"[HKEY_USERS\\T\\MyApp]", "\"v\"=\"1\"", "", "[HKEY_USERS\\T\\MyApp\\Sub]", "\"w\"=\"2\"", "",
              "[HKEY_USERS\\T\\MyAppX]", ""}),
       "app]", "Zz]",
       Lines({"", "[-HKEY_USERS\\T\\MyApp]", "[HKEY_USERS\\T\\MyZz]", "\"v\"=\"1\"", "", "[-HKEY_USERS\\T\\MyApp\\Sub]",
              "[HKEY_USERS\\T\\MyZz\\Sub]", "\"w\"=\"2\""}),
       Lines({"", "[-HKEY_USERS\\T\\MyZz]", "[HKEY_USERS\\T\\MyApp]", "\"v\"=\"1\"", "", "[-HKEY_USERS\\T\\MyZz\\Sub]",
              "[HKEY_USERS\\T\\MyApp\\Sub]", "\"w\"=\"2\""}),
       2, 0},
      // "dword:" would become "x:", which the registry editor refuses: the
      // value moves along with its key as it is.
      {"replace: a value the replacement would spoil moves unchanged with its key", Scan::Replace,
       Lines({"[HKEY_USERS\\T\\Dword]", "\"n\"=dword:00000001", "\"s\"=\"dword\"", ""}), "dword", "x",
       Lines({"", "[-HKEY_USERS\\T\\Dword]", "[HKEY_USERS\\T\\x]", "\"n\"=dword:00000001", "\"s\"=\"x\""}),
       Lines({"", "[-HKEY_USERS\\T\\x]", "[HKEY_USERS\\T\\Dword]", "\"n\"=dword:00000001", "\"s\"=\"dword\""}), 1, 0},
  };
}

// Each table becomes a suite of its own, and the first argument is the front part of the test
// names, so one command can be run alone with a filter. The tables use kHex and kTree, which have
// to stay defined above these lines.
INSTANTIATE_TEST_SUITE_P(Export, Scans, ::testing::ValuesIn(ExportCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Undo, Scans, ::testing::ValuesIn(UndoCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Clean, Scans, ::testing::ValuesIn(CleanCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Replace, Scans, ::testing::ValuesIn(ReplaceCases()), CaseName);

// Sections the snapshot does not hold as the registry does are left out of
// Clean and Replace, and so is every key that would be deleted whole with
// one below it; the counts say how many.
TEST(UnfaithfulSections, AreLeftOutOfCleanAndReplaceWithTheKeysAboveThem) {
  // Five keys that match by themselves or through a value, plus two below ZqnTree. A "?" stands
  // where a character of the name was lost. ZqnOk is the only one that has nothing to do with a
  // lost character.
  const std::string snapshot =
      Lines({"[HKEY_USERS\\T\\Zqn?ukasz]", "\"v\"=\"1\"", "", "[HKEY_USERS\\T\\ZqnPlain]", "\"?\"=\"zqn\"", "",
             "[HKEY_USERS\\T\\ZqnTree]", "\"a\"=\"1\"", "", "[HKEY_USERS\\T\\ZqnTree\\?x]", "",
             "[HKEY_USERS\\T\\ZqnTree\\Ok]", "", "[HKEY_USERS\\T\\k]", "\"?\"=\"zqn\"", "", "[HKEY_USERS\\T\\ZqnOk]",
             "\"b\"=\"zqn\"", ""});
  // The notes are filled by hand, so this test depends on how the scans use them and not on how
  // CheckSnapshot finds them.
  SnapshotNotes notes;
  // ZQNPLAIN is noted in other letters than the snapshot has, so the lookup has to ignore case.
  // ZqnTree itself is not noted, only ?x below it: deleting the tree would take ?x along, and the
  // undo file could not give it back under its true name.
  for (const char* key :
       {"HKEY_USERS\\T\\Zqn?ukasz", "HKEY_USERS\\T\\ZQNPLAIN", "HKEY_USERS\\T\\ZqnTree\\?x", "HKEY_USERS\\T\\k"})
    notes.Add(Unfaithful::LostCharacters, key);

  const Written clean = RunScan(Scan::Clean, snapshot, "zqn", "", notes);
  EXPECT_EQ(clean.first, Lines({"[-HKEY_USERS\\T\\ZqnOk]", "\"b\"=\"zqn\"", ""}));
  EXPECT_EQ(clean.second, Lines({"[HKEY_USERS\\T\\ZqnOk]", "\"b\"=\"zqn\"", ""}));
  EXPECT_EQ(clean.counts.keys, 1u);
  EXPECT_EQ(clean.counts.values, 0u);
  // ZqnTree, ?x and Ok together count as one key left out, since they would have gone with a
  // single deletion. k counts because its one hit is in a value of a noted section.
  EXPECT_EQ(clean.counts.KeysLeftOut(Unfaithful::LostCharacters), 4u)
      << "Zqn?ukasz, ZqnPlain, ZqnTree with all below it, k";

  // Renaming deletes the old path whole as well, so Replace has to leave out the same keys as
  // Clean and report the same number.
  const Written replace = RunScan(Scan::Replace, snapshot, "zqn", "Zqm", notes);
  EXPECT_EQ(replace.first, Lines({"", "[-HKEY_USERS\\T\\ZqnOk]", "[HKEY_USERS\\T\\ZqmOk]", "\"b\"=\"Zqm\""}));
  EXPECT_EQ(replace.second, Lines({"", "[-HKEY_USERS\\T\\ZqmOk]", "[HKEY_USERS\\T\\ZqnOk]", "\"b\"=\"zqn\""}));
  EXPECT_EQ(replace.counts.keys, 1u);
  EXPECT_EQ(replace.counts.values, 0u);
  EXPECT_EQ(replace.counts.KeysLeftOut(Unfaithful::LostCharacters), 4u);
}

// A stray 0x1A in a matching key's section: the reading rules end the line
// there and skip ahead, into the next key's section. The notes of the
// snapshot name both sections, and Clean leaves the key alone; without
// notes the copy still ends where the line ends, and the lines behind the
// skip (another key's values) are never put under the deleted key.
TEST(UnfaithfulSections, AStrayCtrlZEndsTheCopyAndTheNotesLeaveTheKeyOut) {
  // Everything up to the point where the stray byte cuts the line. Its length serves below to
  // measure how far the text behind the cut already reaches.
  const std::string head = "[HKEY_USERS\\T\\Zqz]\r\n\"v\"=\"a";
  std::string snapshot = head + "\x1A" + std::string(40, 'x') + "\"\r\n\"w\"=\"2\"\r\n\r\n[HKEY_USERS\\T\\Other]\r\n";
  // Pads the line so that the y's cover offset 100 counted from the 0x1A. Up to here 77 bytes
  // stand behind head, so there are 100 - 77 + 4 = 27 y's, at offsets 82 to 108, well behind the
  // key line of Other. Text added above must keep that length at 104 or less, or the unsigned
  // subtraction gives a huge count.
  snapshot += "\"x\"=\"" + std::string(100 - (snapshot.size() - head.size()) + 4, 'y') + "\"\r\n";
  // A matching value behind the skip, whose key line is never read, and then an intact key. The
  // first must not be put under Zqz, the second must still be found.
  snapshot += "\"zqz\"=\"headless\"\r\n\r\n[HKEY_USERS\\T\\ZqzOk]\r\n\"c\"=\"3\"\r\n\r\n";

  const Written unnoted = RunScan(Scan::Clean, snapshot, "zqz");
  // The line cut at the stray byte is the last one copied for Zqz, and an empty line is added to
  // close the section. Neither "w" nor "headless" may appear.
  EXPECT_EQ(unnoted.first,
            Lines({"[-HKEY_USERS\\T\\Zqz]", "\"v\"=\"a", "", "[-HKEY_USERS\\T\\ZqzOk]", "\"c\"=\"3\"", ""}));
  // The undo file breaks off at the same place, so on its own it could not bring back the whole of
  // Zqz. This is why the notes have to keep such a key out of Clean.
  EXPECT_EQ(unnoted.second,
            Lines({"[HKEY_USERS\\T\\Zqz]", "\"v\"=\"a", "", "[HKEY_USERS\\T\\ZqzOk]", "\"c\"=\"3\"", ""}));
  // Replace drops the cut section and the lines behind the skip.
  const Written unnotedReplace = RunScan(Scan::Replace, snapshot, "zqz", "zqy");
  EXPECT_EQ(unnotedReplace.first, Lines({"", "[-HKEY_USERS\\T\\ZqzOk]", "[HKEY_USERS\\T\\zqyOk]", "\"c\"=\"3\""}));

  // Here the notes come from the real check of the same text, so both halves are tested together:
  // what CheckSnapshot reports and what the scans do with it.
  StringInput in(snapshot);
  const SnapshotNotes notes = CheckSnapshot(in);
  EXPECT_EQ(notes.At("HKEY_USERS\\T\\Zqz"), Unfaithful::EndOfFileByte);
  EXPECT_EQ(notes.At("HKEY_USERS\\T\\Other"), Unfaithful::EndOfFileByte) << "its key line is skipped";
  // At gives an empty result for a key without a note. ZqzOk starts a new section after the skip,
  // so its lines can be relied on again.
  EXPECT_FALSE(notes.At("HKEY_USERS\\T\\ZqzOk"));
  // One loop serves both scans; Clean simply has no use for the replacement.
  for (const Scan scan : {Scan::Clean, Scan::Replace}) {
    const Written w = RunScan(scan, snapshot, "zqz", "zqy", notes);
    EXPECT_EQ(w.counts.keys, 1u) << "ZqzOk only";
    EXPECT_EQ(w.counts.values, 0u);
    // Zqz, and Other, whose key line the skip passes over and whose value
    // behind the skip holds the search string.
    EXPECT_EQ(w.counts.KeysLeftOut(Unfaithful::EndOfFileByte), 2u);
    // The bracket belongs to the search: ZqzOk is expected in the undo file, and a search for
    // "Zqz" alone would find it.
    EXPECT_EQ(w.second.find("Zqz]"), std::string::npos) << w.second;
  }
}

// The sections of a key that a renamed key lands on are found by a second
// pass; a snapshot that cannot be read again leaves the undo file
// incomplete, and it says so.
TEST(ReplaceScan, AnUndoFileWithoutTheTargetSectionsReportsItselfIncomplete) {
  // An input that can be read once from start to end and refuses to go back. Reads and the size
  // are passed on to a StringInput.
  struct NoRewind final : InputFile {
    explicit NoRewind(std::string data) : in(std::move(data)) {}
    std::size_t Read(void* buffer, std::size_t size) override { return in.Read(buffer, size); }
    bool Seek(std::uint64_t) override { return false; }
    std::uint64_t Size() override { return in.Size(); }
    StringInput in;
  };
  // The same snapshot with and without a key rename, to show that the failed Seek matters only
  // where a second pass is needed.
  for (const bool rename : {false, true}) {
    // Old becomes new, and the snapshot already holds a key of that name, so the undo file needs
    // the section of new. In the other round the needle starts with a quote, which the key lines
    // do not contain, so no key is renamed.
    NoRewind snapshot(Lines({"[HKEY_USERS\\new]", "", "[HKEY_USERS\\Old]", "\"v\"=\"old\"", ""}));
    std::string replaced, undone;
    RegWriter out(std::make_unique<StringOutput>(replaced));
    RegWriter undo(std::make_unique<StringOutput>(undone));
    // Without a renamed key there is no second pass.
    ScanReplace(snapshot, rename ? "OLD" : "\"OLD", "new", SnapshotNotes(), out, undo);
    // The replace file does not depend on the second pass and has to close without an error in
    // both rounds.
    EXPECT_TRUE(out.Close());
    // Close is where the caller learns of it: false means that the undo file must not be taken for
    // complete.
    EXPECT_EQ(undo.Close(), !rename);
  }
}

// Export and Clean skip lines without a hit in bulk. Against a plain model
// that looks at every line the reader hands out, on snapshots made of odd
// pieces (lone carriage returns and line feeds, stray 0x1A bytes, brackets
// inside lines, continued values), at block sizes that cut lines anywhere.
struct ModelOutput {
  // What the model expects of Export and Clean for one snapshot: the files as plain text, and the
  // counts next to them.
  std::string exportFile, cleanFile, undoFile;
  Counts exportCounts, cleanCounts;
};

// Reads all lines into memory first and then walks them once for Export and once for Clean,
// testing each line with a plain find. It shares LineReader and the name helpers with the scans,
// so it checks their skipping and their output, not how lines are split. needle has to be in upper
// case already.
ModelOutput Model(const std::string& snapshot, const std::string& needle) {
  // A line as read, its upper-case form for matching, and whether the reader skipped text in front
  // of it. Behind a skip nothing is known of the key the line belongs to.
  struct L {
    std::string raw, upper;
    bool skipped;
  };
  std::vector<L> lines;
  {
    StringInput in(snapshot);
    // The lines are copied into strings, because both walks look at the line before and the lines
    // after the current one.
    LineReader reader(in, LineReader::Mode::Snapshot, 64);
    while (reader.Next()) lines.push_back({std::string(reader.Raw()), std::string(reader.Upper()), reader.Skipped()});
  }
  ModelOutput m;
  // Ends each line with \r\n, whatever ended it in the snapshot.
  auto line = [](std::string& f, const std::string& l) { f += l + "\r\n"; };
  // rfind with position 0 looks at the very start only, so "x[HKold" is no key line. It is given
  // the upper-case form, so "[hk" is one.
  auto isKey = [](const std::string& u) { return u.rfind("[HK", 0) == 0; };
  // A backslash at the end means that the value goes on in the next line.
  auto ends = [](const std::string& r) { return !r.empty() && r.back() == '\\'; };
  // Export
  std::string key, last;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The key is remembered before the test for a hit, because a value further down may match
    // although its key line does not.
    if (isKey(lines[i].upper)) key = lines[i].upper;
    if (lines[i].upper.find(needle) == std::string::npos) continue;
    // A matching key line copies all that follows up to the empty line without looking at it. A
    // second key line in between is neither counted nor remembered as the current key.
    if (isKey(lines[i].upper)) {
      ++m.exportCounts.keys;
      line(m.exportFile, lines[i].raw);
      std::size_t j = i + 1;
      for (; j < lines.size(); ++j) {
        line(m.exportFile, lines[j].raw);
        if (lines[j].raw.empty()) break;
      }
      // No empty line was found before the end, so one is added.
      if (j == lines.size()) line(m.exportFile, "");
      // The loop's own step then passes the empty line, or ends the walk if j has reached the end.
      i = j;
      continue;
    }
    ++m.exportCounts.values;
    // Both strings start empty, so a hit above the first key line, such as one in REGEDIT4, gets
    // no key line.
    if (key != last) {
      line(m.exportFile, "");
      line(m.exportFile, key);
      last = key;
    }
    line(m.exportFile, lines[i].raw);
    // Tells the first line of a value from a continuation line: it is the first of all, comes
    // after a skip, or follows a line without a backslash at its end. Only such a line takes its
    // continuation lines along.
    const bool head = i == 0 || lines[i].skipped || !ends(lines[i - 1].raw);
    if (head && ends(lines[i].raw)) {
      while (i + 1 < lines.size() && !lines[i + 1].skipped && !isKey(lines[i + 1].upper) && ends(lines[i].raw)) {
        line(m.exportFile, lines[++i].raw);
      }
    }
  }
  // Clean: below a deleted key every section goes to the undo file; a match
  // in a continuation line, in a line that is no value line or behind a
  // skip, before the next key line, is left alone.
  key.clear();
  last.clear();
  // False from a skip up to the next key line. A value found in between may belong to another key
  // than the one remembered.
  bool keyKnown = false;
  // The folded path of the topmost deleted key whose tree the walk is in, empty outside of one.
  // While it is set, all sections below it go to the undo file, matching or not.
  std::string deletedRoot;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // This has to come before the test for a key line: a key line right behind a skip is itself
    // known and sets the flag again.
    if (lines[i].skipped) keyKnown = false;
    const bool match = lines[i].upper.find(needle) != std::string::npos;
    if (isKey(lines[i].upper)) {
      key = lines[i].upper;
      keyKnown = true;
      const std::string path = FoldedKeyPath(lines[i].upper);
      // Has to run before the hit is looked at, or the first key behind a deleted tree would still
      // be treated as part of it.
      if (!deletedRoot.empty() && !IsBelow(path, deletedRoot)) deletedRoot.clear();
      if (!match && deletedRoot.empty()) continue;
      // A matching sub key does not take over as the root. With old and old\sub both matching, the
      // root stays old, so the sections that follow are still compared with the whole tree. Both
      // keys count.
      if (deletedRoot.empty()) deletedRoot = path;
      if (match) {
        ++m.cleanCounts.keys;
        // Puts "[-" in place of the opening bracket and keeps the rest as read: [HKEY_USERS\old]
        // becomes [-HKEY_USERS\old].
        line(m.cleanFile, "[-" + lines[i].raw.substr(1));
      }
      line(m.undoFile, lines[i].raw);
      std::size_t j = i + 1;
      // Unlike in Export, the copy also ends at a skip, because the lines behind it may belong to
      // another key.
      for (; j < lines.size() && !lines[j].skipped; ++j) {
        if (match) line(m.cleanFile, lines[j].raw);
        line(m.undoFile, lines[j].raw);
        if (lines[j].raw.empty()) break;
      }
      // The end of the lines is tested first, as lines[j] does not exist there.
      if (j == lines.size() || lines[j].skipped) {
        if (match) line(m.cleanFile, "");
        line(m.undoFile, "");
        // The line behind the skip has not been handled yet. With i at j - 1 the next round starts
        // with it and sees its skipped flag; the other branch steps over the empty line instead.
        i = j - 1;
      } else {
        i = j;
      }
      continue;
    }
    // Inside a deleted tree a value needs no deletion of its own: it goes with its key.
    if (!match || !keyKnown || !deletedRoot.empty()) continue;
    const bool head = i == 0 || lines[i].skipped || !ends(lines[i - 1].raw);
    const std::size_t eq = ValueNameEnd(lines[i].raw);
    // A deletion needs a value name to stand in front of "=-". A continuation line has none, nor
    // has a line such as OLD.
    if (!head || eq == std::string::npos) continue;
    if (key != last) {
      line(m.cleanFile, key);
      line(m.undoFile, key);
    }
    ++m.cleanCounts.values;
    // Built from the first line, before i moves on through the continuation lines. eq is the place
    // of the "=" behind the name, so "a=old"="1" gives "a=old"=-, with the "=" inside the quotes
    // kept.
    const std::string deletion = lines[i].raw.substr(0, eq + 1) + "-";
    line(m.cleanFile, lines[i].raw);
    line(m.undoFile, lines[i].raw);
    last = key;
    if (ends(lines[i].raw)) {
      while (i + 1 < lines.size() && !lines[i + 1].skipped && !isKey(lines[i + 1].upper) && ends(lines[i].raw)) {
        ++i;
        line(m.cleanFile, lines[i].raw);
        line(m.undoFile, lines[i].raw);
      }
    }
    // The deletion follows the last continuation line; any earlier it would stand in the middle of
    // the value. Only the clean file gets it.
    line(m.cleanFile, deletion);
    line(m.cleanFile, "");
    line(m.undoFile, "");
  }
  return m;
}

TEST(ScanSkipping, GivesWhatALineByLineScanGives) {
  // The pieces are joined without line ends between them, so lines run into each other except
  // where a piece brings a break. \r\n stands there several times to make whole lines likelier.
  // "ol" and "d" can join to a hit that no single piece holds, and the long run of p gives a skip
  // or a block something to end in.
  const std::vector<std::string> pieces = {"[HKEY_USERS\\old]",
                                           "[HKEY_USERS\\old\\sub]",
                                           "[HKEY_USERS\\old]x]",
                                           "\"a=old\"=\"1\"",
                                           "[HKEY_USERS\\k]",
                                           "\"old\"=hex:01,\\",
                                           "  02,\\",
                                           "  03",
                                           "\"v\"=\"x\"",
                                           "x[HKold",
                                           "\r\n",
                                           "\r\n",
                                           "\r\n",
                                           "\r\n\r\n",
                                           "\r",
                                           "\n",
                                           "\x1A",
                                           "OLD",
                                           "ol",
                                           "d",
                                           "[",
                                           "\\",
                                           "a=b",
                                           "[hk",
                                           std::string(60, 'p')};
  // A fixed seed makes each run build the same snapshots, so the round named in a failure can be
  // repeated. The unsigned arithmetic wraps by definition.
  unsigned seed = 7;
  auto rnd = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a few steps, so they are shifted out before
    // the remainder is taken. n must not be 0.
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 400; ++round) {
    std::string snapshot;
    // 5 to 124 pieces, so very short snapshots occur as well as ones with many sections.
    const unsigned n = 5 + rnd(120);
    for (unsigned i = 0; i < n; ++i) snapshot += pieces[rnd(static_cast<unsigned>(pieces.size()))];
    const ModelOutput expected = Model(snapshot, "OLD");
    // 16 bytes is less than a key line with its line end, so lines are cut again and again; 37
    // shifts the cuts to other places. The largest size holds any of these snapshots in one block,
    // as 124 pieces of at most 60 bytes make 7440. The model's result must hold for all three.
    for (const std::size_t block : {std::size_t(16), std::size_t(37), std::size_t(1) << 20}) {
      std::string exported, cleaned, undone;
      // Each scan gets its own input, since both read from the start.
      StringInput a(snapshot), b(snapshot);
      RegWriter e(std::make_unique<StringOutput>(exported));
      RegWriter c(std::make_unique<StringOutput>(cleaned));
      RegWriter u(std::make_unique<StringOutput>(undone));
      const Counts ec = ScanExport(a, "OLD", e, block);
      // Empty notes, as the model knows nothing of sections to leave out.
      const Counts cc = ScanClean(b, "OLD", SnapshotNotes(), c, u, block);
      e.Close();
      c.Close();
      u.Close();
      // ASSERT ends the test at the first difference; the later rounds would mostly repeat the
      // same failure.
      ASSERT_EQ(exported, expected.exportFile) << "round " << round << " block " << block;
      ASSERT_EQ(cleaned, expected.cleanFile) << "round " << round << " block " << block;
      ASSERT_EQ(undone, expected.undoFile) << "round " << round << " block " << block;
      ASSERT_EQ(ec.keys, expected.exportCounts.keys);
      ASSERT_EQ(ec.values, expected.exportCounts.values);
      ASSERT_EQ(cc.keys, expected.cleanCounts.keys);
      ASSERT_EQ(cc.values, expected.cleanCounts.values);
    }
  }
}

// Names a rename gives stay within the registry's limits, counted in the
// UTF-16 characters the registry counts: a key name of exactly 255 and a
// value name of exactly 16,383 are renamed, one more is left out (with the
// key or value as it was), whatever the bytes of its UTF-8.
TEST(ReplaceNames, StayWithinTheRegistrysLimitsInUtf16Characters) {
  // ж takes two bytes in UTF-8 and one UTF-16 character. The new key name has 4 + 204 = 208
  // characters but 412 bytes, the new value name 9004 characters but 18004 bytes. A limit counted
  // in bytes would wrongly leave both out.
  std::string cyrillic;
  for (int i = 0; i < 204; ++i) cyrillic += "ж";
  std::string cyrillicValue;
  for (int i = 0; i < 9000; ++i) cyrillicValue += "ж";
  // Parts of the message the program shows, compared literally. The leading " 1" is the number of
  // keys left out.
  const std::string tooLongKey =
      " 1" + std::string(" Schlüssel ausgelassen: ein neuer Name wäre länger als 255 Zeichen");
  const std::string tooLongValue =
      " 1" + std::string(" Werte ausgelassen: ein neuer Name wäre länger als 16383 Zeichen");
  // One name at or around the limit. With an empty value the key is the one renamed, otherwise the
  // value is, and the key has no hit.
  struct Case {
    const char* name;
    std::string key;      // below HKEY_USERS\T, beginning with zqk
    std::string value;    // a value name beginning with zqk, or none
    std::string leftOut;  // part of the count message; empty: nothing left out
  };
  // The replacement makes zqk one character longer. 3 + 251 = 254 becomes 255 and fits, 3 + 252 =
  // 255 becomes 256 and does not. For values 3 + 16379 becomes 16383, and 3 + 16380 becomes 16384.
  const std::vector<Case> cases = {
      {"a key name becomes 255 long", "zqk" + std::string(251, 'k'), "", ""},
      {"a key name becomes 256 long", "zqk" + std::string(252, 'k'), "", tooLongKey},
      {"a Cyrillic key name becomes 208 long", "zqk" + cyrillic, "", ""},
      {"a value name becomes 16383 long", "Values", "zqk" + std::string(16379, 'v'), ""},
      {"a value name becomes 16384 long", "Values", "zqk" + std::string(16380, 'v'), tooLongValue},
      {"a Cyrillic value name becomes 9004 long", "Values", "zqk" + cyrillicValue, ""},
  };
  for (const Case& c : cases) {
    const std::string key = "HKEY_USERS\\T\\" + c.key;
    // The stand-by name v has no hit, so in the key cases nothing but the key can change.
    const std::string value = c.value.empty() ? std::string("v") : c.value;
    test::Fixture f(Lines({"REGEDIT4", "", "[" + key + "]", "\"" + value + "\"=\"1\"", ""}));
    const std::string before = f.host.registry.Dump();
    // The answer has to be in place before Replace runs.
    f.host.answers = {Answer::Yes};
    f.editor.Replace("zqk", "zqkB");
    const std::vector<test::Event> messages = f.host.Messages();
    ASSERT_FALSE(messages.empty()) << c.name;
    if (c.leftOut.empty()) {
      // The word common to both messages must be missing when nothing was left out.
      EXPECT_EQ(messages.front().text.find("ausgelassen"), std::string::npos) << c.name << "\n"
                                                                              << messages.front().text;
    } else {
      EXPECT_NE(messages.front().text.find(c.leftOut), std::string::npos) << c.name << "\n" << messages.front().text;
    }
    const bool renamed = c.leftOut.empty();
    if (c.value.empty()) {
      // substr(3) drops zqk, so this is the name the rename should give. Exactly one of the two
      // names may exist afterwards: the new one if renamed, the old one if left out.
      EXPECT_EQ(f.host.registry.Find("HKEY_USERS\\T\\zqkB" + c.key.substr(3)) != nullptr, renamed) << c.name;
      EXPECT_EQ(f.host.registry.Find(key) != nullptr, !renamed) << c.name;
    } else {
      EXPECT_EQ(f.host.registry.Value(key, "zqkB" + c.value.substr(3)).has_value(), renamed) << c.name;
      EXPECT_EQ(f.host.registry.Value(key, c.value).has_value(), !renamed) << c.name;
    }
    if (renamed) {
      // The backup is named after the search string in upper case. Importing it has to bring back
      // the very registry that was there before.
      EXPECT_EQ(f.Undo("ZQK.Backup.REG"), before) << c.name;
    } else {
      // A name left out must not leave traces, such as an old key deleted without its new one.
      EXPECT_EQ(f.host.registry.Dump(), before) << c.name;
    }
  }
}

// A deletion never takes away what the same file wrote before it, also
// where it would take it along as a key below: Azqs becomes AzqsX\y, then
// AzqsX (deleted whole, with the new AzqsX\y below it) becomes AzqsX\yX.
TEST(ReplaceNames, ADeletionNeverTakesAwayAKeyTheFileWroteBelowIt) {
  // Every hit of zqs becomes zqsX\y, so the new place of the first key lies below the second,
  // which is itself renamed. Deleted in the order of the sections, AzqsX would take the a just
  // written along.
  test::Fixture f(
      Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\Azqs]", "\"a\"=\"1\"", "", "[HKEY_USERS\\T\\AzqsX]", "\"b\"=\"2\"", ""}));
  const std::string before = f.host.registry.Dump();
  f.host.answers = {Answer::Yes};
  f.editor.Replace("zqs", "zqsX\\y");
  // a has survived the deletion of AzqsX.
  EXPECT_TRUE(f.host.registry.Value("HKEY_USERS\\T\\AzqsX\\y", "a")) << f.host.registry.Dump();
  EXPECT_TRUE(f.host.registry.Value("HKEY_USERS\\T\\AzqsX\\yX", "b")) << f.host.registry.Dump();
  EXPECT_FALSE(f.host.registry.Find("HKEY_USERS\\T\\Azqs"));
  // AzqsX itself exists again as the parent of y, so the check is for its old value and not for
  // the key.
  EXPECT_FALSE(f.host.registry.Value("HKEY_USERS\\T\\AzqsX", "b"));
  EXPECT_EQ(f.Undo("ZQS.Backup.REG"), before);
}

// The undo file puts back what the import changed, where the import wrote
// onto what was there: zqwP renamed onto aP, which exists, after aP\Xzqw
// (below it) was renamed to aP\Xa (the undo file's deletion of aP stands in
// front of the sections it gives back, aP\Xzqw among them); a value renamed
// onto a value of the same key. The files are imported as the scan wrote
// them.
TEST(ReplaceNames, TheUndoFileGivesBackWhatARenameLandedOn) {
  struct Case {
    const char* name;
    std::string snapshot;
    std::string search, replacement;
  };
  // In the first row zqwP becomes aP and Xzqw becomes Xa, so undo has to remove z from aP and
  // still give back o and Xzqw. In the second Azqr becomes Aq and overwrites its "2"; undo has to
  // bring back both values.
  const std::vector<Case> cases = {
      {"a key onto a key above one given back",
       Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\aP]", "\"o\"=\"1\"", "", "[HKEY_USERS\\T\\aP\\Xzqw]", "\"x\"=\"2\"", "",
              "[HKEY_USERS\\T\\zqwP]", "\"z\"=\"3\"", ""}),
       "zqw", "a"},
      {"a value onto a value", Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\k]", "\"Azqr\"=\"1\"", "\"Aq\"=\"2\"", ""}),
       "zqr", "q"},
  };
  for (const Case& c : cases) {
    const Written w = RunScan(Scan::Replace, c.snapshot, c.search, c.replacement);
    std::uint64_t clock = 0;
    test::FakeRegistry registry(clock);
    registry.Load(c.snapshot);
    const std::string before = registry.Dump();
    // The front goes between the header and the body. Behind the body its deletions would remove
    // what the file has just written.
    ASSERT_TRUE(registry.Import("REGEDIT4\r\n\r\n" + w.firstFront + w.first)) << c.name;
    // Makes sure the import changed something. Otherwise an undo file that does nothing would pass
    // the comparison below.
    EXPECT_NE(registry.Dump(), before) << c.name;
    ASSERT_TRUE(registry.Import("REGEDIT4\r\n\r\n" + w.secondFront + w.second));
    EXPECT_EQ(registry.Dump(), before) << c.name << "\n" << w.secondFront + w.second;
  }
}

}  // namespace
}  // namespace vsk::reged
