// The scans of Export, Clean and Replace on small snapshots: what each
// writes for the lines that matter.
#include <gtest/gtest.h>

#include "reged/Snapshot.h"
#include "reged/tests/FakeHost.h"

namespace vsk::reged {
namespace {

using test::Lines;
using test::StringInput;
using test::StringOutput;

struct Written {
  std::string first;
  std::string second;
  Counts counts;
};

enum class Scan { Export, Clean, Replace };

Written RunScan(Scan scan, const std::string& snapshot, const std::string& typed, const std::string& replacement = "") {
  Written w;
  StringInput in(snapshot);
  RegWriter first(std::make_unique<StringOutput>(w.first));
  RegWriter second(std::make_unique<StringOutput>(w.second));
  const std::string needle = *PrepareSearchString(typed);
  std::string value;
  for (const char c : replacement) value += c == '\\' ? std::string("\\\\") : std::string(1, c);
  switch (scan) {
    case Scan::Export: w.counts = ScanExport(in, needle, first); break;
    case Scan::Clean: w.counts = ScanClean(in, needle, first, second); break;
    case Scan::Replace: w.counts = ScanReplace(in, needle, value, replacement, first, second); break;
  }
  first.Close();
  second.Close();
  return w;
}

struct ScanCase {
  const char* name;
  Scan scan;
  std::string snapshot;
  std::string typed;
  std::string replacement;
  std::string first;   // export, clean or replace file (without the header)
  std::string second;  // undo file of Clean and Replace
  unsigned long keys;
  unsigned long values;
};

class Scans : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scans, WriteWhatTheCommandPromises) {
  const ScanCase& c = GetParam();
  const Written w = RunScan(c.scan, c.snapshot, c.typed, c.replacement);
  EXPECT_EQ(w.first, c.first);
  if (c.scan != Scan::Export) {
    EXPECT_EQ(w.second, c.second);
  }
  EXPECT_EQ(w.counts.keys, c.keys);
  EXPECT_EQ(w.counts.values, c.values);
}

const std::string kHex = Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\A]", "\"Old\"=hex:01,02,\\", "  03,04,\\", "  05",
                                "\"Other\"=\"x\"", "\"Bin\"=hex:4f,\\", "  4f,4c,44", ""});
const std::string kTree = Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\Old]", "\"OldValue\"=\"1\"", "",
                                 "[HKEY_CURRENT_USER\\Old\\Sub]", "", "[HKEY_CURRENT_USER\\Other]", "\"v\"=\"c:\\\\old\"",
                                 "\"w\"=\"OLD\"", "\"x\"=\"none\"", "\"y\"=\"old\"", ""});

std::vector<ScanCase> ExportCases() {
  return {
      {"export a continued value with its continuation lines", Scan::Export, kHex, "old", "",
       Lines({"", "[HKEY_CURRENT_USER\\A]", "\"Old\"=hex:01,02,\\", "  03,04,\\", "  05"}), "", 0, 1},
      {"export a matching continuation line alone", Scan::Export, kHex, "4f,4c", "",
       Lines({"", "[HKEY_CURRENT_USER\\A]", "  4f,4c,44"}), "", 0, 1},
      {"export REGEDIT4 again without header", Scan::Export, kHex, "edit", "", Lines({"REGEDIT4"}), "", 0, 1},
      {"export a last section cut by the end", Scan::Export, "REGEDIT4\r\n\r\n[HKEY_USERS\\old]\r\n\"A\"=\"1\"",
       "OLD", "", Lines({"[HKEY_USERS\\old]", "\"A\"=\"1\"", ""}), "", 1, 0},
      {"export: a typed backslash meets value lines only", Scan::Export, kTree, "other\\", "", "", "", 0, 0},
      {"export: key sections copied unexamined, sub keys on their own", Scan::Export, kTree, "old", "",
       Lines({"[HKEY_CURRENT_USER\\Old]", "\"OldValue\"=\"1\"", "", "[HKEY_CURRENT_USER\\Old\\Sub]", "", "",
              "[HKEY_CURRENT_USER\\OTHER]", "\"v\"=\"c:\\\\old\"", "\"w\"=\"OLD\"", "\"y\"=\"old\""}),
       "", 2, 3},
      {"export: umlauts match only themselves", Scan::Export,
       Lines({"[HKEY_USERS\\x]", "\"a\"=\"\xE4nderung\"", "\"b\"=\"\xC4nderung\"", ""}), "\xC4nder", "",
       Lines({"", "[HKEY_USERS\\X]", "\"b\"=\"\xC4nderung\""}), "", 0, 1},
  };
}

std::vector<ScanCase> CleanCases() {
  return {
      {"clean a continued value: deletion after its last line", Scan::Clean, kHex, "old", "",
       Lines({"[HKEY_CURRENT_USER\\A]", "\"Old\"=hex:01,02,\\", "  03,04,\\", "  05", "\"Old\"=-", ""}),
       Lines({"[HKEY_CURRENT_USER\\A]", "\"Old\"=hex:01,02,\\", "  03,04,\\", "  05", ""}), 0, 1},
      {"clean a line without equals sign", Scan::Clean, kHex, "4f,4c", "",
       Lines({"[HKEY_CURRENT_USER\\A]", "  4f,4c,44", "-", ""}), Lines({"[HKEY_CURRENT_USER\\A]", "  4f,4c,44", ""}),
       0, 1},
      {"clean REGEDIT4 without header", Scan::Clean, kHex, "edit", "", Lines({"REGEDIT4", "-", ""}),
       Lines({"REGEDIT4", ""}), 0, 1},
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

std::string BigSection() {
  std::string s = "[HKEY_USERS\\Old]\r\n";
  for (int i = 0; i < 1200; ++i) s += i == 1100 ? "\"v\"=\"old\"\r\n" : "\"n" + std::to_string(i) + "\"=\"-\"\r\n";
  return s + "\r\n";
}

std::vector<ScanCase> ReplaceCases() {
  const std::string demo = Lines({"[HKEY_CURRENT_USER\\Demo]", "\"Name\"=\"OldValue\"", "\"Data\"=\"AbCdEf\"", ""});
  return {
      {"replace keeps the letters of snapshot and replacement", Scan::Replace, demo, "old", "NewThing",
       Lines({"", "[HKEY_CURRENT_USER\\Demo]", "\"Name\"=\"NewThingValue\""}),
       Lines({"", "[HKEY_CURRENT_USER\\Demo]", "\"Name\"=\"OldValue\""}), 0, 1},
      {"replace a value name: old deleted, new deleted again on undo", Scan::Replace,
       Lines({"[HKEY_USERS\\k]", "\"OldName\"=\"old\"", "\"z\"=\"1\"", "\"a\"=\"b\"", "\"oldx\"=\"2\"", ""}), "old",
       "new",
       Lines({"", "[HKEY_USERS\\k]", "\"OldName\"=-", "\"newName\"=\"new\"", "\"oldx\"=-", "\"newx\"=\"2\""}),
       Lines({"", "[HKEY_USERS\\k]", "\"newName\"=-", "\"OldName\"=\"old\"", "\"newx\"=-", "\"oldx\"=\"2\""}), 0,
       1},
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
      {"a key line takes the replacement's backslash single", Scan::Replace,
       Lines({"[HKEY_USERS\\OldApp]", "\"p\"=\"c:\\\\oldapp\"", ""}), "oldapp", "New\\Sub",
       Lines({"", "[-HKEY_USERS\\OldApp]", "[HKEY_USERS\\New\\Sub]", "\"p\"=\"c:\\\\New\\\\Sub\""}),
       Lines({"", "[-HKEY_USERS\\New\\Sub]", "[HKEY_USERS\\OldApp]", "\"p\"=\"c:\\\\oldapp\""}), 1, 0},
      {"a section over 999 lines is kept whole", Scan::Replace, BigSection(), "old", "new",
       [] {
         std::string s = "\r\n[-HKEY_USERS\\Old]\r\n[HKEY_USERS\\new]\r\n";
         for (int i = 0; i < 1200; ++i) s += i == 1100 ? "\"v\"=\"new\"\r\n" : "\"n" + std::to_string(i) + "\"=\"-\"\r\n";
         return s;
       }(),
       "\r\n[-HKEY_USERS\\new]\r\n" + BigSection().substr(0, BigSection().size() - 2), 1, 0},
      {"the last section without an empty line is not processed", Scan::Replace,
       "[HKEY_USERS\\a]\r\n\"v\"=\"old\"\r\n\r\n[HKEY_USERS\\b]\r\n\"v\"=\"old\"", "old", "new",
       Lines({"", "[HKEY_USERS\\a]", "\"v\"=\"new\""}), Lines({"", "[HKEY_USERS\\a]", "\"v\"=\"old\""}), 0, 1},
      {"a stray ctrl-z drops its section and the headless rest", Scan::Replace,
       "[HKEY_USERS\\a]\r\n\"v\"=\"old\"\x1A" + std::string(100, 'x') + "\r\n\"w\"=\"old\"\r\n\r\n[HKEY_USERS\\c]\r\n"
       "\"v\"=\"old\"\r\n\r\n",
       "old", "new", Lines({"", "[HKEY_USERS\\c]", "\"v\"=\"new\""}),
       Lines({"", "[HKEY_USERS\\c]", "\"v\"=\"old\""}), 0, 1},
      {"three matching values count once", Scan::Replace,
       Lines({"[HKEY_USERS\\k]", "\"a\"=\"old\"", "\"b\"=\"old\"", "\"c\"=\"old\"", ""}), "old", "new",
       Lines({"", "[HKEY_USERS\\k]", "\"a\"=\"new\"", "\"b\"=\"new\"", "\"c\"=\"new\""}),
       Lines({"", "[HKEY_USERS\\k]", "\"a\"=\"old\"", "\"b\"=\"old\"", "\"c\"=\"old\""}), 0, 1},
  };
}

std::string CaseName(const ::testing::TestParamInfo<ScanCase>& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Export, Scans, ::testing::ValuesIn(ExportCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Clean, Scans, ::testing::ValuesIn(CleanCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Replace, Scans, ::testing::ValuesIn(ReplaceCases()), CaseName);

}  // namespace
}  // namespace vsk::reged
