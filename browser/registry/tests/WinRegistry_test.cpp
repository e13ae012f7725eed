// The registry layer against the real registry under Wine (or Windows): a
// key of its own below HKCU\Software\vsk-tests, removed afterwards.
#include "browser/registry/WinRegistry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "browser/registry/KeyHandle.h"
#include "browser/registry/NTReg.h"
#include "browser/registry/ReadingOpen.h"
#include "browser/registry/Registry.h"
#include "browser/registry/StringData.h"
#include "browser/registry/Text.h"
#include "browser/registry/ajRegistry.h"
#include "browser/registry/unitEXRegistry.h"
#include "browser/registry/testing/MemoryRegistry.h"
#include "browser/registry/testing/UnicodeFixture.h"
#include "browser/registry/testing/WideNames.h"

// Declared by hand because windows.h does not declare these two ntdll functions. C linkage keeps
// the names unmangled for the linker, and NTAPI gives the calling convention that 32-bit x86
// needs.
extern "C" WCHAR NTAPI RtlUpcaseUnicodeChar(WCHAR);
extern "C" WCHAR NTAPI RtlDowncaseUnicodeChar(WCHAR);

namespace vsk::reg {
namespace {

// Parent shared by the keys of this fixture, also across processes running at once. TearDown
// removes it only after the last key below it has gone.
const std::string kTestRoot = "Software\\vsk-tests";

// The layer under test takes UTF-8 while the raw advapi32 calls take UTF-16, so a test crosses
// over here whenever it prepares or checks something behind the layer's back.
std::wstring W(const std::string& utf8) { return Utf16FromUtf8<wchar_t>(utf8); }
std::string U(const std::wstring& wide) { return Utf8FromUtf16(std::wstring_view(wide)); }

// Gives a test a path of its own in base and clears the tree there before and after. The key
// itself is not made here: a test creates it, mostly by making something below it.
class WinRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart and the test name keeps the tests of one run apart.
    // For process 1234, the leaf key of this file's first test becomes
    // reg-1234-TheWindowsBuildRunsOnAdvapi32.
    base = kTestRoot + "\\reg-" + std::to_string(GetCurrentProcessId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Takes away what an aborted run with the same process id may have left. Usually there is
    // nothing to delete, so the result is not looked at.
    RegDeleteTreeW(HKEY_CURRENT_USER, W(base).c_str());
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, W(base).c_str());
    HKEY left;
    // The result of RegDeleteTreeW is not examined; that the key can no longer be opened is the
    // proof of its removal.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, W(base).c_str(), 0, KEY_READ, &left), ERROR_SUCCESS) << "not removed";
    HKEY parent;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, W(kTestRoot).c_str(), 0, KEY_READ, &parent) == ERROR_SUCCESS) {
      // Starts at 1 so that a failed query reads as "still in use" and the shared parent stays.
      DWORD left = 1;
      RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &left, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr);
      RegCloseKey(parent);
      // RegDeleteKeyW refuses a key that has sub keys, so a key added by another process after the
      // count is not lost.
      if (left == 0) RegDeleteKeyW(HKEY_CURRENT_USER, W(kTestRoot).c_str());
    }
  }
  // Reads a value straight from advapi32.
  bool RawDword(const std::string& sub, const std::string& name, DWORD& value, DWORD& type) {
    // The size goes in as the room available, four bytes. RRF_RT_ANY accepts whatever type is
    // stored and reports it, but longer data fails with ERROR_MORE_DATA and the helper returns
    // false, as it does for a missing key or value.
    DWORD size = sizeof value;
    return RegGetValueW(HKEY_CURRENT_USER, W(sub).c_str(), W(name).c_str(), RRF_RT_ANY, &type, &value, &size) ==
           ERROR_SUCCESS;
  }
  // RegCreateKeyExW also makes the missing keys along the path, and opens the key if it is already
  // there. A failed ASSERT_EQ leaves only this helper; the calling test goes on.
  void MakeKey(const std::string& sub) {
    HKEY made;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, W(sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(made);
  }
  std::string base;
};

// Guards the rest of the fixture: were another registry installed by default, the calls through
// the layer and the raw calls would look at different data.
TEST_F(WinRegistryTest, TheWindowsBuildRunsOnAdvapi32) { EXPECT_NE(dynamic_cast<WinRegistry*>(&Api()), nullptr); }

TEST_F(WinRegistryTest, AccessorReadsAndWritesIntegersAndBools) {
  {
    // The accessor lives in a block of its own, so it is gone before the raw calls below read back
    // what it wrote.
    TNTRegistry nt;
    // SetUp has removed the key, so this open can succeed only because true allows it to be
    // created.
    ASSERT_TRUE(nt.OpenKey(base + "\\Settings", true));
    nt.WriteInteger("Count", -7);
    nt.WriteBool("Menu", true);
    EXPECT_EQ(nt.ReadInteger("Count"), -7);
    EXPECT_TRUE(nt.ReadBool("Menu"));
    // Value names ignore letter case: "menu" finds "Menu". The empty name stands for the key's
    // default value, which has not been set here.
    EXPECT_TRUE(nt.ValueExists("menu"));
    EXPECT_FALSE(nt.ValueExists(""));
    EXPECT_THROW(nt.ReadInteger("Missing"), ERegistryException);
  }
  DWORD value = 0, type = 0;
  ASSERT_TRUE(RawDword(base + "\\Settings", "Menu", value, type));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 1u);
  ASSERT_TRUE(RawDword(base + "\\Settings", "Count", value, type));
  // A REG_DWORD has no sign: -7 is held as 0xFFFFFFF9, and the cast to LONG brings it back.
  EXPECT_EQ(static_cast<LONG>(value), -7);

  // Two ways for an integer read to fail. These four bytes fit an integer, so the read works and
  // only the type is wrong. The text below does not fit, so fetching the data already fails, and
  // the message is a different one.
  const BYTE bin[4] = {5, 0, 0, 0};
  RegSetKeyValueW(HKEY_CURRENT_USER, W(base + "\\Settings").c_str(), L"Bin", REG_BINARY, bin, sizeof bin);
  const wchar_t text[] = L"longer text";
  RegSetKeyValueW(HKEY_CURRENT_USER, W(base + "\\Settings").c_str(), L"Text", REG_SZ, text, sizeof text);
  TNTRegistry nt;
  // The same path as above with a leading backslash, which has to reach the same key.
  ASSERT_TRUE(nt.OpenKey("\\" + base + "\\Settings", false));
  // Turns the exception into its text. The fallback string matches neither expected message, so a
  // read that raises nothing fails the comparison too.
  auto message = [&](const char* name) -> std::string {
    try {
      nt.ReadInteger(name);
    } catch (const ERegistryException& e) {
      return e.what();
    }
    // Reached only when ReadInteger returned normally.
    return "(nothing raised)";
  };
  EXPECT_EQ(message("Bin"), "Invalid data type for 'Bin'");
  EXPECT_EQ(message("Text"), "Failed to get data for 'Text'");
}

TEST_F(WinRegistryTest, MessagesAreUtf8) {
  // Filled in by the handler only, so it stays empty, and the comparison fails, if no exception
  // comes.
  std::string message;
  try {
    ShortNameToRootKey("Schlüssel");
  } catch (const Exception& e) {
    message = e.what();
  }
  EXPECT_EQ(message, "Schlüssel - Ungültige HKEY-Beschreibung");
  // The system's texts come through the wide function.
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the buffer argument. That is why the address of the pointer is passed, cast to LPWSTR,
  // and why LocalFree has to release it below.
  ASSERT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                           nullptr, 234, 0x0400, reinterpret_cast<LPWSTR>(&text), 0, nullptr),
            0u);
  EXPECT_EQ(SystemErrorText(234), U(text));
  LocalFree(text);
}

// The conversions at the seam agree with the system's UTF-8 for every
// character: each of the first plane, and surrogate pairs across the rest.
TEST(Utf8Conversion, AgreesWithTheSystemsForEveryCharacter) {
  // One long string instead of a call per character. Zero is left out, and so are the surrogates
  // D800 to DFFF, which stand for no character on their own.
  std::wstring all;
  for (std::uint32_t c = 1; c < 0x10000; ++c)
    if (c < 0xD800 || c > 0xDFFF) all += static_cast<wchar_t>(c);
  // The step is one less than the 0x400 low surrogates, so both halves vary: 0x10000 gives D800
  // DC00, 0x103FF gives D800 DFFF, and 0x107FE gives D801 DFFE. A step of 0x400 would repeat the
  // same low half throughout.
  for (std::uint32_t c = 0x10000; c <= 0x10FFFF; c += 0x3FF) {
    all += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    all += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
  // The first call has no buffer and only returns the number of bytes needed; the second fills a
  // string of that size. As the length is passed explicitly, no terminating zero is counted.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, all.data(), static_cast<int>(all.size()), nullptr, 0, nullptr, nullptr);
  std::string system(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, all.data(), static_cast<int>(all.size()), system.data(), size, nullptr, nullptr);
  // Compared inside EXPECT_TRUE, because a failing EXPECT_EQ would print both strings, with tens
  // of thousands of characters each.
  EXPECT_TRUE(U(all) == system);
  EXPECT_TRUE(W(system) == all);
}

// The letter pairs of the core are the system's: what RtlUpcaseUnicodeChar,
// which the registry compares names with, makes of every unit.
TEST(FoldingTable, IsTheSystemsForEveryUnit) {
  // Counts the units that differ in either direction. Only the first ten are reported one by one,
  // so a wrong table does not flood the log, while the final check still gives the total.
  int differing = 0;
  for (std::uint32_t u = 0; u < 0x10000; ++u) {
    const auto unit = static_cast<wchar_t>(u);
    if (UpperUnit(static_cast<char16_t>(u)) != static_cast<char16_t>(RtlUpcaseUnicodeChar(unit)) ||
        LowerUnit(static_cast<char16_t>(u)) != static_cast<char16_t>(RtlDowncaseUnicodeChar(unit))) {
      if (++differing <= 10) ADD_FAILURE() << "U+" << std::hex << u;
    }
  }
  EXPECT_EQ(differing, 0);
}

// Refuses the larger masks for one key, as a key with restricted rights
// would, and passes everything else to advapi32; Wine itself enforces no
// key rights, only the mask a handle was opened with.
class RefusingRegistry : public WinRegistry {
 public:
  explicit RefusingRegistry(std::string refused) : refused_(std::move(refused)) {}
  // The mask is recorded before the decision, so refused tries are in the list as well. The path
  // is compared letter by letter, so a test must open the key with the very spelling given to the
  // constructor.
  Status OpenKeyEx(Key parent, const std::string& subKey, std::uint32_t access, Key* result) override {
    masks.push_back(access);
    if (subKey == refused_ && access != kKeyRead) return kAccessDenied;
    return WinRegistry::OpenKeyEx(parent, subKey, access, result);
  }
  // The masks asked for, in call order and for whatever key, not just the refused one.
  std::vector<std::uint32_t> masks;

 private:
  std::string refused_;
};

TEST_F(WinRegistryTest, OpenKeyFallsBackToReadAndThenRefusesWrites) {
  MakeKey(base + "\\RO");
  RefusingRegistry refusing(base + "\\RO");
  // From here on the layer calls the refusing registry. It is declared before nt, so nt is
  // destroyed first, while its registry is still installed.
  ScopedApi scope(refusing);
  TNTRegistry nt;
  ASSERT_TRUE(nt.OpenKey(base + "\\RO", false));
  // One open call makes three tries with shrinking rights: full access, then read, write and
  // create, then read alone. The first two are refused by RefusingRegistry, and the third reaches
  // advapi32.
  EXPECT_EQ(refusing.masks, (std::vector<std::uint32_t>{kKeyAllAccess, kKeyReadWriteCreate, kKeyRead}));
  // The real handle holds KEY_READ only, and the registry refuses the write.
  try {
    nt.WriteBool("Flag", true);
    ADD_FAILURE() << "the write went through";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'Flag'");
  }
  DWORD value, type;
  // Read past the layer: the failed write must not have left a value behind.
  EXPECT_FALSE(RawDword(base + "\\RO", "Flag", value, type));
}

TEST_F(WinRegistryTest, KeyAndValueNamesAndSubKeyCounts) {
  const std::vector<std::string> keys = {"beta", "Alpha", "Über", "gamma"};
  // The first of these calls makes base itself on the way. The names mix letter case and an umlaut
  // in no particular order, so that the sorted listing below means something.
  for (const std::string& k : keys) MakeKey(base + "\\" + k);
  const DWORD one = 1;
  // The empty name sets the key's default value, which is listed and counted like the others.
  for (const char* v : {"zeta", "", "Alpha"})
    RegSetKeyValueW(HKEY_CURRENT_USER, W(base).c_str(), W(v).c_str(), REG_DWORD, &one, sizeof one);

  TNTRegistry nt;
  ASSERT_TRUE(nt.OpenKeyBackupMode(base));
  std::vector<std::string> names;
  nt.GetKeyNames(names);
  // Sorted with case ignored on Windows and Wine alike.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma", "Über"}));
  // The vector still holds the key names. Three names are expected afterwards, so the call has to
  // replace the content and not append to it.
  nt.GetValueNames(names);
  // Windows keeps values in creation order, Wine sorts them.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"", "Alpha", "zeta"}));
  TNTKeyInfo info;
  ASSERT_TRUE(nt.GetKeyInfo(info));
  EXPECT_EQ(info.NumSubKeys, 4u);
  EXPECT_EQ(info.NumValues, 3u);
  // All three values are REG_DWORD, so the longest data is four bytes.
  EXPECT_EQ(info.MaxDataLen, 4u);
  // A FILETIME counts 100 ns steps from the year 1601, so for a present-day write its high half
  // cannot be zero.
  EXPECT_NE(info.FileTime.high, 0u);

  EXPECT_EQ(CountSubKeys(kCurrentUser, base), 4);
  // A missing key counts as 0, the same answer as for a key without sub keys. The raw open that
  // follows shows that asking did not create it.
  EXPECT_EQ(CountSubKeys(kCurrentUser, base + "\\New"), 0);
  HKEY created;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, W(base + "\\New").c_str(), 0, KEY_READ, &created), ERROR_FILE_NOT_FOUND)
      << "counting made the key";
  // The empty path means the root itself. It has at least Software, since this test's own keys lie
  // below that.
  EXPECT_GT(CountSubKeys(kCurrentUser, ""), 0);
}

// Names and data of every script, as a REG file imported them, and a name
// with a lone surrogate: each listed exactly as the registry holds it, opened
// and read by that name, and nothing made or written on the way.
TEST_F(WinRegistryTest, NamesOfEveryScriptAreListedAndOpenedByTheirOwnNamesAndNothingIsMade) {
  test::UnicodeFixture fixture(W(base));
  ASSERT_TRUE(fixture.Imported());
  // A high surrogate without its low half. The registry accepts it as part of a name although it
  // is not valid UTF-16, so the UTF-8 form used by the layer has to carry it there and back
  // unchanged.
  std::wstring lone = L"x";
  lone += static_cast<wchar_t>(0xD800);
  HKEY made;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (W(base) + L"\\" + lone).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &made, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(made);
  // Taken after the last preparation and compared at the very end, which shows that listing,
  // opening and reading left the tree as it was.
  const std::vector<std::wstring> before = test::Snapshot(W(base));

  TNTRegistry nt;
  ASSERT_TRUE(nt.OpenKeyBackupMode(base));
  std::vector<std::string> names;
  nt.GetKeyNames(names);
  std::vector<std::wstring> listed;
  for (const std::string& name : names) listed.push_back(W(name));
  // Sorted by the value of the UTF-16 units, the order in which the list is then compared with the
  // names read directly.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, test::WideSubKeys(W(base)));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string sub = base + "\\" + name;
    EXPECT_EQ(CountSubKeys(kCurrentUser, sub), 0);
    Key key = 0;
    // The raw handle serves the queries by value name below, while a separate accessor lists the
    // names. KeyHandle takes the handle over at once, because a failed ASSERT further down leaves
    // the test in the middle of the loop.
    ASSERT_EQ(OpenKeyToRead(Api(), kCurrentUser, sub, &key), kSuccess);
    KeyHandle close(Api(), key);
    // Every value by the name the registry lists, with its type and bytes.
    TNTRegistry values;
    ASSERT_TRUE(values.OpenKeyBackupMode(sub));
    std::vector<std::string> valueNames;
    values.GetValueNames(valueNames);
    const std::vector<test::RegistryValue> held = test::ValuesOf(W(sub));
    // Must stop the test when the counts differ, since the loop uses one index for both lists.
    ASSERT_EQ(valueNames.size(), held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
      EXPECT_EQ(W(valueNames[i]), held[i].name);
      std::uint32_t type = 0, size = 0;
      // A query without a buffer gives only the size; the second one fetches the data into a
      // buffer of exactly that size. Both must succeed for empty data too.
      ASSERT_EQ(Api().QueryValueEx(key, valueNames[i], &type, nullptr, &size), kSuccess);
      std::vector<std::uint8_t> data(size);
      ASSERT_EQ(Api().QueryValueEx(key, valueNames[i], &type, data.data(), &size), kSuccess);
      // Name, type and bytes are compared as one record with what was read directly.
      EXPECT_EQ((test::RegistryValue{W(valueNames[i]), type, data}), held[i]);
    }
  }
  EXPECT_EQ(test::Snapshot(W(base)), before);
}

// Keys whose paths are longer than the ANSI functions could take (they
// failed with 234 beyond some 260 characters): a name of 255 characters
// below HKCU, and paths of 260, 262, 270 and 1000 characters through it.
TEST_F(WinRegistryTest, KeysWithLongPathsAreReadCountedSearchedAndDeleted) {
  std::string top = "vsk-tests-long-" + std::to_string(GetCurrentProcessId()) + "-";
  // Fills the name up to 255 characters, the longest the registry allows for a key. With process
  // id 1234 the prefix has 20 characters, so 235 times n follow.
  top += std::string(255 - top.size(), 'n');
  const std::vector<std::string> paths = test::LongPaths(top, {260, 262, 270, 1000});
  // These keys lie beside the fixture's base, where TearDown does not reach. The destructor also
  // runs when an ASSERT leaves the test early.
  struct TopKey {  // below HKCU itself, removed however the test ends
    std::wstring name;
    ~TopKey() { RegDeleteTreeW(HKEY_CURRENT_USER, name.c_str()); }
  } remove{W(top)};
  for (const std::string& path : paths) {
    // Making the leaf also makes the keys of the long path above it.
    MakeKey(path + "\\Kind");
    // The size written is in bytes and includes the terminating zero: (5 + 1) * 2 = 12.
    const std::wstring data = L"unten";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, W(path).c_str(), L"Wert", REG_SZ, data.c_str(),
                              static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  for (const std::string& path : paths) {
    SCOPED_TRACE(path.size());
    // Kind is the only sub key, so none of the other long paths may run through this key.
    EXPECT_EQ(CountSubKeys(kCurrentUser, path), 1);
    TNTRegistry nt;
    ASSERT_TRUE(nt.OpenKeyBackupMode(path));
    std::vector<std::string> names;
    nt.GetKeyNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"Kind"});
    nt.GetValueNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"Wert"});
    TExRegistry search;
    std::vector<TResultRow> rows;
    // The search hands over its rows one at a time; moving them avoids copying paths of up to 1000
    // characters.
    search.SetResultSink([&rows](TResultRow&& row) { rows.push_back(std::move(row)); });
    search.SetSearchRoot(kCurrentUser);
    // Capitals are sought and small letters found, as a part match ignores case. The search starts
    // at the long path itself, and the row still gives that path in full from the root.
    search.Search("UNTEN", sfStringData, false, path);
    EXPECT_EQ(rows, (std::vector<TResultRow>{{"REG_SZ", "HKEY_CURRENT_USER", path, "Wert", "unten"}}));
  }
  TRegistry r(kCurrentUser);
  // From the longest path back to the shortest. Only the leaf Kind is deleted here; the keys above
  // it are left to TopKey.
  for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
    EXPECT_TRUE(r.DeleteKey(*it + "\\Kind")) << it->size();
    EXPECT_FALSE(r.KeyExists(*it + "\\Kind"));
  }
}

TEST_F(WinRegistryTest, TRegistryDeletesOnlyLeaves) {
  // Parent is made on the way to Child, so one call gives a key with a sub key.
  for (const char* k : {"\\Parent\\Child", "\\Leaf"}) MakeKey(base + k);
  TRegistry r(kCurrentUser);
  EXPECT_TRUE(r.KeyExists(base + "\\Leaf"));
  EXPECT_FALSE(r.KeyExists(base + "\\Missing"));
  // A key that still has sub keys is refused, and the next line checks that nothing below it was
  // lost in the attempt.
  EXPECT_FALSE(r.DeleteKey(base + "\\Parent"));
  EXPECT_TRUE(r.KeyExists(base + "\\Parent\\Child"));
  EXPECT_TRUE(r.DeleteKey(base + "\\Leaf"));
  EXPECT_FALSE(r.KeyExists(base + "\\Leaf"));
  ASSERT_TRUE(r.OpenKeyReadOnly(base));
  EXPECT_EQ(r.GetKeyNames(), (std::vector<std::string>{"Parent"}));
  const DWORD one = 1;
  RegSetKeyValueW(HKEY_CURRENT_USER, W(base).c_str(), L"v", REG_DWORD, &one, sizeof one);
  EXPECT_FALSE(r.DeleteValue("v"));  // opened for reading
  // A key is already open in r. The leading backslash makes the path count from the root; taken
  // from the open key, it would name a missing base below base.
  ASSERT_TRUE(r.OpenKey("\\" + base, false));
  EXPECT_TRUE(r.DeleteValue("v"));
  // The value has just gone, so a second delete reports false.
  EXPECT_FALSE(r.DeleteValue("v"));
}

// The in-memory registry stands in for this one in the native tests: the
// codes the program tells apart must be the same.
TEST_F(WinRegistryTest, MemoryRegistryAnswersAsTheRealOne) {
  WinRegistry win;
  MemoryRegistry mem;
  // The same script runs against both registries. Results are noted in call order, so the index of
  // the first difference names the call that answered differently. No expected codes are written
  // down: the real registry supplies them.
  struct Run {
    RegistryApi& api;
    std::vector<Status> codes;
    std::vector<std::uint32_t> sizes;
  } runs[] = {{win, {}, {}}, {mem, {}, {}}};
  for (Run& run : runs) {
    RegistryApi& a = run.api;
    auto code = [&](Status s) { run.codes.push_back(s); };
    Key k = 0, sub = 0, self = 0;
    std::uint32_t disp = 0;
    // A leading backslash at this level, below the accessors that accept one. Whatever the answer
    // is, it has to be the same from both.
    code(a.CreateKeyEx(kCurrentUser, "\\" + base, 0, kKeyAllAccess, &k, &disp));
    // Makes A and B in one call. The disposition tells a new key from an existing one, and goes
    // into sizes because it is not a status.
    code(a.CreateKeyEx(kCurrentUser, base + "\\A\\B", 0, kKeyAllAccess, &k, &disp));
    run.sizes.push_back(disp);
    code(a.CloseKey(k));
    code(a.OpenKeyEx(kCurrentUser, base + "\\Missing", kKeyRead, &k));
    code(a.OpenKeyEx(kCurrentUser, base + "\\", kKeyAllAccess, &k));
    // An empty sub key on an open key. The resulting handle is closed on its own, apart from k.
    code(a.OpenKeyEx(k, "", kKeyAllAccess, &self));
    code(a.CloseKey(self));
    code(a.OpenKeyEx(k, "a\\b", kKeyRead, &sub));  // names ignore case
    const char text[] = "hello";
    code(a.SetValueEx(k, "LongName", kRegSz, reinterpret_cast<const std::uint8_t*>(text), sizeof text));
    // sub was opened for reading only, so this shows how a write without the right is answered.
    code(a.SetValueEx(sub, "x", kRegSz, reinterpret_cast<const std::uint8_t*>(text), sizeof text));
    // Four bytes, while "hello" with its terminating zero has six: the next query has too small a
    // buffer, and the length it reports is compared as well.
    std::uint8_t data[4];
    std::uint32_t len = sizeof data, type = 0;
    code(a.QueryValueEx(k, "longname", &type, data, &len));
    run.sizes.push_back(len);
    len = 0;
    code(a.QueryValueEx(k, "LongName", &type, nullptr, &len));
    run.sizes.push_back(len);
    code(a.QueryValueEx(k, "Missing", &type, nullptr, &len));
    // The length passed in counts units while the buffer holds UTF-8 bytes, hence the factor for
    // the largest number of bytes a unit can take.
    char name[3 * kUtf8BytesPerUnit];
    std::uint32_t nameLen = 3;
    code(a.EnumKeyEx(k, 0, name, &nameLen));
    // A is the only sub key, so index 1 is just past the end, and index 5 in the next call is well
    // past it.
    code(a.EnumKeyEx(k, 1, name, &nameLen));
    code(a.EnumKey(k, 5, name, 3));
    // Both room sizes are set again because earlier calls have overwritten them. Neither the name
    // of eight characters nor its data fits.
    len = sizeof data;
    nameLen = 3;
    code(a.EnumValue(k, 0, name, &nameLen, &type, data, &len));
    run.sizes.push_back(len);
    code(a.EnumValue(k, 1, name, &nameLen, nullptr, nullptr, nullptr));
    code(a.DeleteValue(k, "Missing"));
    // A still contains B here, so this tries to delete a key that is not a leaf.
    code(a.DeleteKey(kCurrentUser, base + "\\A"));
    code(a.DeleteKey(kCurrentUser, base + "\\Missing"));
    // B goes while sub is still open on it. The two queries that follow therefore ask a deleted
    // key, and the handle must still be closed afterwards.
    code(a.DeleteKey(k, "A\\B"));
    std::uint32_t n = 0;
    code(a.QueryValueEx(sub, "x", &type, nullptr, &n));
    code(a.QueryInfoKey(sub, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    code(a.CloseKey(sub));
    // With B gone, A has become a leaf, unlike at the first attempt.
    code(a.DeleteKey(k, "A"));
    code(a.CloseKey(k));
    // Closes the same handle a second time on purpose, to compare the answers for a handle no
    // longer valid.
    code(a.CloseKey(k));
    Key root = 0;
    code(a.OpenKeyEx(kCurrentUser, "", kKeyRead, &root));
    // Notes whether opening a root with an empty path gives back the predefined handle itself or a
    // new one.
    run.sizes.push_back(root == kCurrentUser);
  }
  EXPECT_EQ(runs[0].codes, runs[1].codes);
  EXPECT_EQ(runs[0].sizes, runs[1].sizes);
  EXPECT_EQ(mem.OpenHandleCount(), 0u);
}

// Names of several scripts: one key whatever their letter case, as far as
// the registry folds it, and the order the tree is read in.
TEST_F(WinRegistryTest, MemoryRegistryFoldsAndOrdersNamesAsTheRealOne) {
  WinRegistry win;
  MemoryRegistry mem;
  // Made, then asked for in other letter case: the same key, or not.
  struct Name {
    std::string made, asked;
    bool same;
  };
  // An asked name with false must not equal, with case folded, the made name of another row. All
  // keys are made before the first is asked for, so it would find that other key.
  const std::vector<Name> names = {
      {"Zeta", "ZETA", true},
      {"€uro", "€URO", true},
      {"Über", "üBER", true},
      {"šalter", "ŠALTER", true},
      {"_x", "_X", true},
      {"alpha", "ALPHA", true},
      {"ÿy", "ŸY", true},
      {"Привет", "ПРИВЕТ", true},
      {"Łukasz", "łUKASZ", true},
      {"Lukasz", "LUKASZ", true},
      {"ωμέγα", "ΩΜΈΓΑ", true},
      {"Ａ", "ａ", true},
      {"ⱥ", "Ⱥ", true},
      {"中文", "中文", true},
      {"\U0001F600", "\U0001F600", true},
      // Letters whose capital has a small letter of its own, or none.
      {"ſ", "S", false},
      {"ς", "Σ", false},
      {"\u212A", "k", false},  // the Kelvin sign
      {"ı", "I", false},
      {"ß", "ẞ", false},
      {"ǅ", "Ǆ", false},
      {"\xC3\xA9", "e\xCC\x81", false},  // é, and e with a combining accent
  };
  // Index 0 is the real registry and index 1 the one in memory, as in apis.
  std::vector<std::string> order[2];
  std::vector<Status> opened[2];
  RegistryApi* apis[2] = {&win, &mem};
  for (int i = 0; i < 2; ++i) {
    RegistryApi& a = *apis[i];
    for (const Name& n : names) {
      Key k = 0;
      ASSERT_EQ(a.CreateKeyEx(kCurrentUser, base + "\\" + n.made, 0, kKeyAllAccess, &k, nullptr), kSuccess);
      a.CloseKey(k);
    }
    for (const Name& n : names) {
      Key k = 0;
      opened[i].push_back(a.OpenKeyEx(kCurrentUser, base + "\\" + n.asked, kKeyRead, &k));
      if (opened[i].back() == kSuccess) a.CloseKey(k);
    }
    Key parent = 0;
    ASSERT_EQ(a.OpenKeyEx(kCurrentUser, base, kKeyRead, &parent), kSuccess);
    char name[64 * kUtf8BytesPerUnit];
    for (std::uint32_t n = 0;; ++n) {
      // Set again on each pass, because the call replaces the room given with the length of the
      // name found.
      std::uint32_t len = 64;
      if (a.EnumKeyEx(parent, n, name, &len) != kSuccess) break;
      order[i].emplace_back(name);
    }
    a.CloseKey(parent);
  }
  std::vector<Status> expected;
  for (const Name& n : names) expected.push_back(n.same ? kSuccess : kFileNotFound);
  EXPECT_EQ(opened[0], expected);
  EXPECT_EQ(opened[1], opened[0]);
  // As many keys as rows means that no two of the made names were folded into one.
  EXPECT_EQ(order[0].size(), names.size());
  EXPECT_EQ(order[1], order[0]);
  EXPECT_EQ(mem.OpenHandleCount(), 0u);
}

}  // namespace
}  // namespace vsk::reg
