/*
 * Checks the registry search of TExRegistry by running it over an in-memory tree and comparing the
 * rows it reports, in order, with expected ones. A search takes its root from SetSearchRoot, walks
 * the tree depth first and hands each hit to the sink set with SetResultSink; the sink may call
 * StopSearch to end the walk early. Faults set on the memory registry, and wrappers that forward
 * to it, imitate refused, deleted and pseudo keys. Most tests then check that no handle is left
 * open. The last part checks the system error texts that go into the search's exception.
 */
#include "browser/registry/unitEXRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/registry/SystemMessages.h"
#include "browser/registry/testing/ForwardingRegistry.h"
#include "browser/registry/testing/MemoryRegistry.h"

namespace vsk::reg {
namespace {

const std::string kHkcu = "HKEY_CURRENT_USER";
// One character over and exactly at the 255 that a key name may have, so the long-name search must
// report the first and leave out the second.
const std::string kL256(256, 'L');
const std::string kM255(255, 'M');
// The 70,000 letters put the needle beyond the first 65,536, so a search that read just one 64 KiB
// piece would miss it.
const std::string kHuge = std::string(70000, 'x') + "needle";

std::vector<std::uint8_t> Bytes(std::initializer_list<std::uint8_t> b) { return b; }

// One small registry for every case of the walk:
//   HKCU                RootVal=REG_SZ "top"
//   HKCU\Long           (no values), sub keys of 256 and 255 characters
//   HKCU\Software       (no values)
//     Big               Huge=REG_SZ of 70000 bytes and "needle"
//     Case              abc="abc", Umlaut="Äpfel", (default)="dflt"
//     Paths             Temp="C:\Temp", Quote=say "hi", Q=REG_QWORD, Expand=REG_EXPAND_SZ "C:\Temp",
//                       Dword=REG_DWORD "AAAA", Zero=REG_SZ of no bytes
//     Run               (no values)
//     Shell             Verb=REG_SZ "Directory\ContextMenus\MenuPowerShell"
//     Runtime           A=REG_SZ "one", B=REG_DWORD 7, C=REG_BINARY
//     Secret            key information refused (5); holds RunHidden
class ExRegistryWalk : public ::testing::Test {
 protected:
  // Rows come in walk order, and the tests rely on it: a key's own rows come before those of its
  // sub keys, and Case is walked before Paths and Run.
  void SetUp() override {
    MemoryRegistry& r = reg;
    r.SetString("HKCU", "RootVal", "top");
    r.CreateKey("HKCU\\Long\\" + kL256);
    r.CreateKey("HKCU\\Long\\" + kM255);
    r.SetString("HKCU\\Software\\Big", "Huge", kHuge);
    r.SetString("HKCU\\Software\\Case", "abc", "abc");
    r.SetString("HKCU\\Software\\Case", "Umlaut", "Äpfel");
    r.SetString("HKCU\\Software\\Case", "", "dflt");
    r.SetString("HKCU\\Software\\Paths", "Temp", "C:\\Temp");
    r.SetString("HKCU\\Software\\Paths", "Quote", "say \"hi\"");
    r.SetValue("HKCU\\Software\\Paths", "Q", kRegQword, Bytes({1, 0, 0, 0, 0, 0, 0, 0}));
    r.SetString("HKCU\\Software\\Paths", "Expand", "C:\\Temp", kRegExpandSz);
    r.SetValue("HKCU\\Software\\Paths", "Dword", kRegDword, Bytes({'A', 'A', 'A', 'A'}));
    // A REG_SZ with no bytes at all, not even a terminating zero; it must read as an empty string.
    r.SetValue("HKCU\\Software\\Paths", "Zero", kRegSz, {});
    r.CreateKey("HKCU\\Software\\Run");
    r.SetString("HKCU\\Software\\Shell", "Verb", "Directory\\ContextMenus\\MenuPowerShell");
    r.SetString("HKCU\\Software\\Runtime", "A", "one");
    r.SetDword("HKCU\\Software\\Runtime", "B", 7);
    r.SetValue("HKCU\\Software\\Runtime", "C", kRegBinary, Bytes({1, 2}));
    r.CreateKey("HKCU\\Software\\Secret\\RunHidden");
    // This fault stays until ClearFaults. The key can still be opened; it is the query for its
    // information that fails, which hides RunHidden below it.
    r.FailOn(MemoryRegistry::Op::QueryInfoKey, "HKCU\\Software\\Secret", kAccessDenied);
    ex.SetSearchRoot(kCurrentUser);
    // The search hands each row over by rvalue, so the sink moves it into rows. Rows pile up over
    // several searches, which is why tests clear them in between.
    ex.SetResultSink([this](TResultRow&& row) {
      rows.push_back(std::move(row));
      // With stopAfter at 0 the search runs to its end. Otherwise the stop is asked for from
      // inside the sink, once the row with that number has been stored.
      if (stopAfter && rows.size() == stopAfter) ex.StopSearch();
    });
  }

  MemoryRegistry reg;
  // Must stand after reg, which it refers to, and before ex, so that the memory registry is in
  // place for as long as ex exists.
  ScopedApi scoped{reg};
  TExRegistry ex;
  std::vector<TResultRow> rows;
  std::size_t stopAfter = 0;
};

// Fills the columns in their order: type, root, key, value name, data. The root is the same for
// nearly all tests; data left out means the column is expected to be empty.
TResultRow Row(std::string typ, std::string key, std::string value, std::string data = {}) {
  return {std::move(typ), kHkcu, std::move(key), std::move(value), std::move(data)};
}

// One search with its expected rows. The text and flags go to Search unchanged; whole asks for the
// entire name or data to match instead of a part. The rows must agree in order as well as in
// content.
struct WalkCase {
  const char* name;
  std::uint8_t flags;
  std::string text;
  bool whole;
  std::vector<TResultRow> expected;
};

// A key hit gives one row per value, or one REG_NONE row if it has none: "run" gives one row for
// Run and three for Runtime. Empty text matches nothing as a part, but as a whole it equals the
// root's empty name, an empty value name or empty data. String data are compared both as held and
// with backslashes and quotes escaped, so a text mixing the two spellings fits neither. Data are
// tested for REG_SZ alone: Expand also holds C:\Temp but gives no row. The data column is filled
// when sfStringData is set.
const WalkCase kWalkCases[] = {
    {"KeyNameGivesOneRowPerValueOrOneNoneRow",
     sfKeyNames,
     "run",
     false,
     {Row("REG_NONE", "Software\\Run", ""), Row("REG_SZ", "Software\\Runtime", "A"),
      Row("REG_DWORD", "Software\\Runtime", "B"), Row("REG_BINARY", "Software\\Runtime", "C")}},
    {"WholeEmptyTextGivesTheRootKeysRowsFirst", sfKeyNames, "", true, {Row("REG_SZ", "", "RootVal")}},
    {"EmptyTextFindsNothingInPartMode", sfKeyNames | sfValueNames | sfStringData, "", false, {}},
    {"DataMatchNeedsDoubledBackslashes",
     sfStringData,
     "c:\\\\temp",
     false,
     {Row("REG_SZ", "Software\\Paths", "Temp", "C:\\\\Temp")}},
    // The data are found as the registry holds them, too, and shown escaped.
    {"SingleBackslashMatchesTheDataAsHeld",
     sfStringData,
     "C:\\TEMP",
     false,
     {Row("REG_SZ", "Software\\Paths", "Temp", "C:\\\\Temp")}},
    {"APathAsHeld",
     sfStringData,
     "directory\\contextmenus",
     false,
     {Row("REG_SZ", "Software\\Shell", "Verb", "Directory\\\\ContextMenus\\\\MenuPowerShell")}},
    {"APathEscaped",
     sfStringData,
     "Directory\\\\ContextMenus",
     false,
     {Row("REG_SZ", "Software\\Shell", "Verb", "Directory\\\\ContextMenus\\\\MenuPowerShell")}},
    {"AMixOfBothSpellingsFindsNothing", sfStringData, "Directory\\ContextMenus\\\\Menu", false, {}},
    {"WholeDataAsHeld", sfStringData, "c:\\temp", true, {Row("REG_SZ", "Software\\Paths", "Temp", "C:\\\\Temp")}},
    {"WholeDataEscaped", sfStringData, "c:\\\\temp", true, {Row("REG_SZ", "Software\\Paths", "Temp", "C:\\\\Temp")}},
    {"QuotesAsHeld", sfStringData, "\"HI\"", false, {Row("REG_SZ", "Software\\Paths", "Quote", "say \\\"hi\\\"")}},
    {"QuotesAreEscapedToo",
     sfStringData,
     "\\\"HI\\\"",
     false,
     {Row("REG_SZ", "Software\\Paths", "Quote", "say \\\"hi\\\"")}},
    {"ValueNameHitShowsTheDataThatDidNotMatch",
     sfValueNames | sfStringData,
     "quote",
     false,
     {Row("REG_SZ", "Software\\Paths", "Quote", "say \\\"hi\\\"")}},
    {"ValueMatchingTwiceGivesOneRow",
     sfValueNames | sfStringData,
     "temp",
     false,
     {Row("REG_SZ", "Software\\Paths", "Temp", "C:\\\\Temp")}},
    {"ValueNameAloneLeavesDataEmpty", sfValueNames, "TEMP", false, {Row("REG_SZ", "Software\\Paths", "Temp")}},
    {"DwordDataIsNeverTested", sfStringData, "AAAA", false, {}},
    {"QwordRowHasAnEmptyType", sfValueNames, "q", true, {Row("", "Software\\Paths", "Q")}},
    {"WholeMatchIgnoresAsciiCase", sfStringData, "ABC", true, {Row("REG_SZ", "Software\\Case", "abc", "abc")}},
    {"PartMatchFoldsUmlauts", sfStringData, "äpfel", false, {Row("REG_SZ", "Software\\Case", "Umlaut", "Äpfel")}},
    {"WholeMatchFoldsUmlauts", sfStringData, "äpfel", true, {Row("REG_SZ", "Software\\Case", "Umlaut", "Äpfel")}},
    {"EmptyStringNeverMatchesInPartMode", sfStringData, "", false, {}},
    {"EmptyStringMatchesWholeEmptyText", sfStringData, "", true, {Row("REG_SZ", "Software\\Paths", "Zero")}},
    {"WholeEmptyValueNameFindsDefaultsAndValuelessKeys",
     sfValueNames,
     "",
     true,
     {Row("REG_NONE", "Long", ""), Row("REG_NONE", "Long\\" + kL256, ""), Row("REG_NONE", "Long\\" + kM255, ""),
      Row("REG_NONE", "Software", ""), Row("REG_SZ", "Software\\Case", ""), Row("REG_NONE", "Software\\Run", "")}},
    {"LongNamesFrom256Characters", sfKeyNames | sfLongKeyNames, "", false, {Row("REG_NONE", "Long\\" + kL256, "")}},
    {"LongNamesInWholeModeAlsoMatchTheRoot",
     sfKeyNames | sfLongKeyNames,
     "",
     true,
     {Row("REG_SZ", "", "RootVal"), Row("REG_NONE", "Long\\" + kL256, "")}},
    {"DataBeyondTheFirst64KiB", sfStringData, "NEEDLE", false, {Row("REG_SZ", "Software\\Big", "Huge", kHuge)}},
};

TEST_F(ExRegistryWalk, TableOfCases) {
  // One ex runs every case, so anything a search left behind would show up in the next one.
  for (const WalkCase& c : kWalkCases) {
    SCOPED_TRACE(c.name);
    rows.clear();
    ex.Search(c.text, c.flags, c.whole);
    EXPECT_EQ(rows, c.expected);
    EXPECT_FALSE(ex.Searching);
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
  }
}

TEST_F(ExRegistryWalk, ASearchBelowAKeyWalksThatKeyAndWhatIsBelowItOnly) {
  struct Case {
    std::string start;
    std::vector<TResultRow> expected;
  };
  const Case cases[] = {
      // Runtime's own name matches; Run, beside it, is not walked.
      {"Software\\Runtime",
       {Row("REG_SZ", "Software\\Runtime", "A"), Row("REG_DWORD", "Software\\Runtime", "B"),
        Row("REG_BINARY", "Software\\Runtime", "C")}},
      {"Software\\Secret", {}},  // refused: nothing below it either
      {"Software\\Missing", {}},
      {"",
       {Row("REG_NONE", "Software\\Run", ""), Row("REG_SZ", "Software\\Runtime", "A"),
        Row("REG_DWORD", "Software\\Runtime", "B"), Row("REG_BINARY", "Software\\Runtime", "C")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    rows.clear();
    // The start path narrows the walk, but the rows still give the key's full path below the root.
    // An empty start means the root itself, and a missing one gives no rows and no exception.
    ex.Search("run", sfKeyNames, false, c.start);
    EXPECT_EQ(rows, c.expected);
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
  }
}

std::string Repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Names and data of other scripts below HKCU\Welt: the part match folds
// their letter case as the registry does, twins stay apart, lengths count
// characters, and nothing is out of reach for its length or its depth.
TEST_F(ExRegistryWalk, NamesAndDataOfEveryScriptAreFoundAsTheyAre) {
  // Each of these letters takes two bytes in UTF-8, so the names are 510 and 512 bytes long. A
  // search that counted bytes would report both as long; counted in characters, just the second
  // one is.
  const std::string cyr255 = Repeat("Ж", 255), cyr256 = Repeat("Ж", 256);
  // 16,383 characters is the longest value name the registry allows; here that makes 32,766 bytes.
  // The search for capitals must still find it.
  const std::string longValue = Repeat("ж", 16383);
  // Starts at 9 characters and gains 201 with each level, so the loop stops after five levels at
  // 1014.
  std::string deep = "Welt\\Tief";
  while (deep.size() < 1000) deep += "\\" + std::string(200, 't');
  reg.SetString("HKCU\\Welt\\Привет", "Gruß", "Привет мир");
  // This key and the next differ in their first letter alone; a search for either must not report
  // the other.
  reg.CreateKey("HKCU\\Welt\\Łukasz");
  reg.CreateKey("HKCU\\Welt\\Lukasz");
  reg.CreateKey("HKCU\\Welt\\σ");
  reg.SetString("HKCU\\Welt\\Griechisch", "σοφία", "Weisheit");
  reg.SetString("HKCU\\Welt\\Sprachen", "中文", "中文软件");
  // The data are an e followed by a combining accent. The case that looks for the single character
  // é must not find them, as the two forms are not treated as equal.
  reg.SetString("HKCU\\Welt\\Sprachen", "\U0001F600", "e\xCC\x81");
  reg.CreateKey("HKCU\\Welt\\Lang\\" + cyr255);
  reg.CreateKey("HKCU\\Welt\\Lang\\" + cyr256);
  reg.SetDword("HKCU\\Welt\\Sprachen", longValue, 1);
  reg.SetString("HKCU\\" + deep, "Grund", "unten");
  const WalkCase cases[] = {
      {"Cyrillic capitals find the small letters",
       sfKeyNames,
       "ПРИВЕТ",
       false,
       {Row("REG_SZ", "Welt\\Привет", "Gruß")}},
      {"Ł is no L", sfKeyNames, "łuk", false, {Row("REG_NONE", "Welt\\Łukasz", "")}},
      {"L is no Ł", sfKeyNames, "LUK", false, {Row("REG_NONE", "Welt\\Lukasz", "")}},
      {"data in Cyrillic", sfStringData, "МИР", false, {Row("REG_SZ", "Welt\\Привет", "Gruß", "Привет мир")}},
      {"a Chinese value name", sfValueNames, "中文", false, {Row("REG_SZ", "Welt\\Sprachen", "中文")}},
      {"an emoji, whole", sfValueNames, "\U0001F600", true, {Row("REG_SZ", "Welt\\Sprachen", "\U0001F600")}},
      {"a combining accent is no precomposed é", sfStringData, "\xC3\xA9", false, {}},
      {"the whole match folds every script", sfKeyNames, "привет", true, {Row("REG_SZ", "Welt\\Привет", "Gruß")}},
      {"a capital sigma, whole", sfKeyNames, "Σ", true, {Row("REG_NONE", "Welt\\σ", "")}},
      {"no final sigma, whole", sfKeyNames, "ς", true, {}},
      {"Greek with an accent, whole", sfValueNames, "ΣΟΦΊΑ", true, {Row("REG_SZ", "Welt\\Griechisch", "σοφία")}},
      {"long names counted in characters",
       sfKeyNames | sfLongKeyNames,
       "",
       false,
       {Row("REG_NONE", "Welt\\Lang\\" + cyr256, "")}},
      {"the longest value name", sfValueNames, "ЖЖЖ", false, {Row("REG_DWORD", "Welt\\Sprachen", longValue)}},
      {"a key more than 1000 characters down", sfStringData, "UNTEN", false, {Row("REG_SZ", deep, "Grund", "unten")}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    rows.clear();
    // Starting at Welt keeps the fixture's own keys out; the long-name case would otherwise also
    // report the key of 256 letters below Long.
    ex.Search(c.text, c.flags, c.whole, "Welt");
    EXPECT_EQ(rows, c.expected);
  }
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

// A value or a sub key whose enumeration fails is left out; the key's
// other values and sub keys are walked all the same.
TEST_F(ExRegistryWalk, AValueOrSubKeyWhoseEnumerationFailsIsLeftOutAndTheRestIsWalked) {
  for (const char* v : {"A", "B", "C"}) reg.SetString("HKCU\\Enum\\Key", v, "x");
  for (const char* k : {"KeyX", "KeyY", "KeyZ"}) reg.CreateKey(std::string("HKCU\\Enum\\Key\\") + k);
  // Times::Once uses the fault up on the first call, so A is lost and B and C are still read. The
  // next line does the same to KeyX among the sub keys.
  reg.FailOn(MemoryRegistry::Op::EnumValue, "HKCU\\Enum\\Key", kInvalidParameter, MemoryRegistry::Times::Once);
  reg.FailOn(MemoryRegistry::Op::EnumKey, "HKCU\\Enum\\Key", kInvalidParameter, MemoryRegistry::Times::Once);
  // The start key Enum does not contain "key" and gives no row. Key matches and reports its two
  // remaining values, then KeyY and KeyZ give a REG_NONE row each.
  ex.Search("key", sfKeyNames, false, "Enum");
  EXPECT_EQ(rows,
            (std::vector<TResultRow>{Row("REG_SZ", "Enum\\Key", "B"), Row("REG_SZ", "Enum\\Key", "C"),
                                     Row("REG_NONE", "Enum\\Key\\KeyY", ""), Row("REG_NONE", "Enum\\Key\\KeyZ", "")}));
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(ExRegistryWalk, AccessDeniedKeyIsSkippedWithEverythingBelowIt) {
  ex.Search("hidden", sfKeyNames, false);
  EXPECT_TRUE(rows.empty());
  // The second search finds the row, which proves that the empty result before came from the
  // refusal and not from a missing key.
  reg.ClearFaults();
  ex.Search("hidden", sfKeyNames, false);
  EXPECT_EQ(rows, std::vector<TResultRow>{Row("REG_NONE", "Software\\Secret\\RunHidden", "")});
}

TEST_F(ExRegistryWalk, KeysAreOpenedByFullPathForReadingAndInBackupModeWhereRefused) {
  // An ordinary open of Run now fails, so the walk has to fall back to CreateKeyEx with the backup
  // option. Runtime keeps its rights and needs no fallback.
  reg.SetAccess("HKCU\\Software\\Run", 0);  // readable only with backup semantics
  // Switched on after the setup, so the log holds the calls of the search alone.
  reg.RecordCalls(true);
  ex.Search("run", sfKeyNames, false);
  std::vector<std::string> opened;
  std::vector<std::string> backup;
  for (const auto& call : reg.Calls()) {
    if (call.op == MemoryRegistry::Op::OpenKeyEx) {
      // The walk asks for no more than reading values and listing sub keys; asking for more would
      // make further keys refuse the ordinary open.
      EXPECT_EQ(call.access, kKeyQueryValue | kKeyEnumerateSubKeys);
      opened.push_back(call.path);
    } else if (call.op == MemoryRegistry::Op::CreateKeyEx) {
      EXPECT_EQ(call.options, kOptionBackupRestore);
      EXPECT_EQ(call.access, kKeyAllAccess);
      backup.push_back(call.path);
    }
  }
  // An ASSERT, because the lines below index into the list and must not run if it is too short.
  ASSERT_GE(opened.size(), 4u);
  EXPECT_EQ(opened[0], "HKEY_CURRENT_USER");
  EXPECT_EQ(opened[1], "HKEY_CURRENT_USER\\Long");
  EXPECT_EQ(opened[2], "HKEY_CURRENT_USER\\Long\\" + kL256);
  // Secret is not in this list: its open succeeds and the refusal comes later, from the key
  // information, which does not lead to a second open.
  EXPECT_EQ(backup, std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\Run"});
  EXPECT_EQ(rows.size(), 4u) << "Run and Runtime's three values";
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

// Another program deletes a key after its parent listed it, just before the
// walk opens it.
class DeletingRegistry final : public test::ForwardingRegistry {
 public:
  // The registry is passed to the base for forwarding and also kept here, because RemoveKey
  // belongs to MemoryRegistry. The victim is given as a path below HKCU, without the root.
  DeletingRegistry(MemoryRegistry& inner, std::string victim)
      : ForwardingRegistry(inner), reg_(inner), victim_(std::move(victim)) {}
  // Removes the key before forwarding, so the open meets a missing key. The comparison works
  // because the walk opens keys by their full path from the root, not by name from the parent.
  Status OpenKeyEx(Key parent, const std::string& subKey, std::uint32_t access, Key* result) override {
    if (subKey == victim_) reg_.RemoveKey("HKCU\\" + victim_);
    return ForwardingRegistry::OpenKeyEx(parent, subKey, access, result);
  }

 private:
  MemoryRegistry& reg_;
  std::string victim_;
};

TEST_F(ExRegistryWalk, KeysDeletedDuringTheWalkArePassedOverAndNotMadeAgain) {
  // The last sub key of Long goes just before it is opened; Big goes while
  // the walk holds it open, so its information is refused as deleted.
  DeletingRegistry deleting(reg, "Long\\" + kM255);
  reg.FailOn(MemoryRegistry::Op::QueryInfoKey, "HKCU\\Software\\Big", kKeyDeleted);
  // Hides the fixture's member of the same name and puts the deleting wrapper in place for the
  // rest of this test.
  ScopedApi scoped(deleting);
  EXPECT_NO_THROW(ex.Search("case", sfKeyNames, false));
  // The fallback for refused keys uses CreateKeyEx, which makes a key that does not exist. It must
  // therefore not be tried when the open fails because the key is gone, or the search would bring
  // the key back.
  EXPECT_FALSE(reg.Exists("HKCU\\Long\\" + kM255));
  // Three rows, one for each value of Case. Long and Big come before it in the walk, so they show
  // that neither loss ended the search.
  EXPECT_EQ(rows.size(), 3u) << "Software\\Case, walked after both";
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

// The first row comes from a key without values, the others from values:
// the flag is seen after both kinds of report.
TEST_F(ExRegistryWalk, StopFlagEndsTheWalkAfterTheRowThatSawIt) {
  // A full run first gives the reference list; every stopped run must then equal its first n rows.
  ex.Search("run", sfKeyNames, false);
  const std::vector<TResultRow> all = rows;
  ASSERT_EQ(all.size(), 4u);
  for (std::size_t n = 1; n <= all.size(); ++n) {
    SCOPED_TRACE(n);
    rows.clear();
    // The stop flag outlives the search that saw it. Without this, each round after the first
    // would find it still set and report nothing.
    ex.ClearStop();
    stopAfter = n;
    ex.Search("run", sfKeyNames, false);
    EXPECT_EQ(rows, std::vector<TResultRow>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
  }
}

TEST_F(ExRegistryWalk, SearchWhileStoppedDoesNothing) {
  ex.StopSearch();
  reg.RecordCalls(true);
  // An empty whole text would match the root key and give a row for RootVal, so no rows and no
  // registry calls mean that the walk did not begin.
  ex.Search("", sfKeyNames, true);
  EXPECT_TRUE(rows.empty());
  EXPECT_FALSE(ex.Searching);
  EXPECT_TRUE(reg.Calls().empty());
}

TEST_F(ExRegistryWalk, OtherKeyInfoFailureEndsTheSearchWithItsMessage) {
  // Unlike a refused, deleted or invalid key, this failure is not passed over: the search ends
  // with an exception.
  reg.FailOn(MemoryRegistry::Op::QueryInfoKey, "HKCU\\Software\\Paths", kMoreData);
  try {
    ex.Search("case", sfKeyNames, false);
    FAIL() << "no exception";
  } catch (const EExRegistryException& e) {
    EXPECT_EQ(e.Code, 234);
    // The system's text for 234, line break included, sits between the two parts.
    const std::string text = SystemErrorText(234);
    EXPECT_TRUE(text.ends_with("\r\n")) << text;
    // The system text ends in a line break and is not trimmed, so the break stands in the middle
    // of the message, before the colon and the context.
    EXPECT_EQ(e.what(), "Error 234 : " + text + ":Unable to query key info");
  }
  // Rows found before the failure stay; nothing is left open or searching.
  EXPECT_EQ(rows,
            (std::vector<TResultRow>{Row("REG_SZ", "Software\\Case", "abc"), Row("REG_SZ", "Software\\Case", "Umlaut"),
                                     Row("REG_SZ", "Software\\Case", "")}));
  // The flag must be reset and the handles closed on the way out through the exception as well.
  EXPECT_FALSE(ex.Searching);
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
  reg.ClearFaults();
  rows.clear();
  // The same object can search again after the failure; the six rows are the six values of Paths.
  ex.Search("paths", sfKeyNames, false);
  EXPECT_EQ(rows.size(), 6u);
}

TEST_F(ExRegistryWalk, RootColumnNamesTheSearchRoot) {
  // The memory registry takes the short root name, while the Root column must show the long one.
  // The key column holds the path without any root.
  reg.SetString("HKCC\\System", "Name", "value");
  ex.SetSearchRoot(kCurrentConfig);
  EXPECT_EQ(ex.RootKey(), kCurrentConfig);
  ex.Search("system", sfKeyNames, false);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Root, "HKEY_CURRENT_CONFIG");
  EXPECT_EQ(rows[0].Key, "System");
}

// Wine opens Perflib\009 as HKEY_PERFORMANCE_TEXT, whose key information
// fails with ERROR_INVALID_HANDLE; the walk passes such a key over.
class PerformanceTextRegistry final : public test::ForwardingRegistry {
 public:
  using ForwardingRegistry::ForwardingRegistry;
  static constexpr Key kPerformanceText = 0x80000050;
  // Both opens give the pseudo key, as under Wine.
  Status CreateKeyEx(Key parent, const std::string& subKey, std::uint32_t options, std::uint32_t access, Key* result,
                     std::uint32_t* disposition) override {
    // Matches the full path from the root, which is how the walk passes it.
    if (subKey == "Software\\Perflib\\009") {
      *result = kPerformanceText;
      return kSuccess;
    }
    return ForwardingRegistry::CreateKeyEx(parent, subKey, options, access, result, disposition);
  }
  Status OpenKeyEx(Key parent, const std::string& subKey, std::uint32_t access, Key* result) override {
    if (subKey == "Software\\Perflib\\009") {
      *result = kPerformanceText;
      return kSuccess;
    }
    return ForwardingRegistry::OpenKeyEx(parent, subKey, access, result);
  }
  Status QueryInfoKey(Key key, char* className, std::uint32_t* classLen, std::uint32_t* subKeys,
                      std::uint32_t* maxSubKeyLen, std::uint32_t* maxClassLen, std::uint32_t* values,
                      std::uint32_t* maxValueNameLen, std::uint32_t* maxValueLen, std::uint32_t* securityDescriptorLen,
                      FileTime* lastWriteTime) override {
    // The key opens without trouble and fails here, so the walk can notice it no earlier than when
    // it asks for the key information.
    if (key == kPerformanceText) return kInvalidHandle;
    return ForwardingRegistry::QueryInfoKey(key, className, classLen, subKeys, maxSubKeyLen, maxClassLen, values,
                                            maxValueNameLen, maxValueLen, securityDescriptorLen, lastWriteTime);
  }
  // The memory registry did not hand out this handle, so closing it is answered here and not
  // forwarded.
  Status CloseKey(Key key) override { return key == kPerformanceText ? kSuccess : ForwardingRegistry::CloseKey(key); }
};

TEST(ExRegistryPseudoKeys, PerformanceTextKeyIsPassedOver) {
  MemoryRegistry reg;
  reg.CreateKey("HKLM\\Software\\Perflib\\009");
  reg.CreateKey("HKLM\\Software\\Zeta");
  PerformanceTextRegistry perf(reg);
  ScopedApi scoped(perf);
  TExRegistry ex;
  std::vector<TResultRow> rows;
  ex.SetResultSink([&rows](TResultRow&& row) { rows.push_back(std::move(row)); });
  ex.SetSearchRoot(kLocalMachine);
  // The long-name search goes through the whole tree, the pseudo key included, and matches
  // nothing. Its rows are not cleared, so the single row expected below also proves that.
  EXPECT_NO_THROW(ex.Search("", sfKeyNames | sfLongKeyNames, false));
  // Zeta comes after Perflib in the walk, so finding it shows that the walk went on past the
  // pseudo key.
  ex.Search("zeta", sfKeyNames, false);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Key, "Software\\Zeta");
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

#ifdef _WIN32
// The Windows build asks the system: Wine has no "netmsg.dll" and its table
// knows 234 but not 99999.
TEST(SystemErrorTexts, SystemTableUnderWine) {
  EXPECT_TRUE(SystemErrorText(234).ends_with("\r\n"));
  // A code without a system text gives an empty string, and the exception then leaves out the " :
  // " as well as the text.
  EXPECT_EQ(SystemErrorText(99999), "");
  EXPECT_STREQ(EExRegistryException(99999, "ctx").what(), "Error 99999:ctx");
}
#else
// The message table answers in the native build only.
class SystemMessageTable : public ::testing::Test {
 protected:
  // NativeMessages gives a reference to one shared table, which the tests overwrite. The copy
  // brings back texts and counters alike, so no test sees what another has set.
  void SetUp() override { saved = sys::NativeMessages(); }
  void TearDown() override { sys::NativeMessages() = saved; }
  sys::MessageTable saved;
};

TEST_F(SystemMessageTable, ExceptionTextsWithAndWithoutASystemText) {
  auto& t = sys::NativeMessages();
  t.system = {{234, "More data is available.\r\n"}, {2250, "system text\r\n"}};
  // No message module is there to ask, so the lookups go straight to the system table and the load
  // counter checked at the end stays 0.
  t.netmsg.reset();
  struct TextCase {
    std::int32_t code;
    const char* errorText;
    const char* message;
  };
  // With a text known, it follows the code after " : "; without one, the code stands alone. The
  // context comes last, after a colon. The code is printed as a signed number, so -5 stays -5.
  const TextCase cases[] = {
      {234, "Error 234 : More data is available.\r\n", "Error 234 : More data is available.\r\n:ctx"},
      {99999, "Error 99999", "Error 99999:ctx"},
      {-5, "Error -5", "Error -5:ctx"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.code);
    EExRegistryException e(c.code, "ctx");
    EXPECT_EQ(e.Code, c.code);
    EXPECT_EQ(e.ErrorText(), c.errorText);
    EXPECT_STREQ(e.what(), c.message);
    // Handlers that catch the base type must see the same complete message.
    const ERegistryException& base = e;
    EXPECT_STREQ(base.what(), c.message);
  }
  EXPECT_EQ(t.lastLanguage, 0x0400u);
  EXPECT_EQ(t.loads, 0);
}

TEST_F(SystemMessageTable, MessageModuleIsAskedFirstAndLoadedForEachLookup) {
  auto& t = sys::NativeMessages();
  t.system = {{2250, "system text\r\n"}, {5, "Access is denied.\r\n"}};
  t.netmsg = std::map<std::uint32_t, std::string>{{2250, "network text\r\n"}};
  // Sets both counters to zero so that the totals below count this test's three lookups and
  // nothing earlier.
  t.loads = t.frees = 0;
  // Both tables know 2250, and the module's text wins. The module lacks 5, so that text comes from
  // the system table; 77777 is in neither.
  EXPECT_EQ(SystemErrorText(2250), "network text\r\n");
  EXPECT_EQ(SystemErrorText(5), "Access is denied.\r\n");
  EXPECT_EQ(SystemErrorText(77777), "");
  // Each lookup loads the module once and frees it again, including those it has no text for; a
  // difference between the two counts would mean a module left loaded.
  EXPECT_EQ(t.loads, 3);
  EXPECT_EQ(t.frees, 3);
}

#endif

}  // namespace
}  // namespace vsk::reg
