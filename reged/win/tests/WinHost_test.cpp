// The Win32 host against the real system under Wine: processes, the
// environment, files of the working directory, message boxes, and keys
// read from the real registry.

#include "reged/win/WinHost.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "reged/win/WinHandles.h"
#include "reged/win/WinText.h"
#include "reged/win/tests/TestRegistry.h"
#include "reged/win/tests/TestSupport.h"

namespace vsk::reged::win {
namespace {

using test::BoxWatcher;
using test::PumpMessages;
using test::ReadAll;
using test::TempWorkDir;
using test::TestTree;
using test::WriteFileBytes;

class WinHostTest : public ::testing::Test {
 protected:
  TempWorkDir dir;
  WinHost host;
};

TEST_F(WinHostTest, RunWaitsForTheProgramInTheWorkingDirectory) {
  ASSERT_TRUE(host.Run("cmd.exe /c cd > where.txt", WindowState::Normal, true));
  // Waited for: the file is complete when Run returns.
  std::string where = ReadAll("where.txt");
  while (!where.empty() && (where.back() == '\n' || where.back() == '\r')) where.pop_back();
  EXPECT_EQ(WideFromUtf8(where), dir.Path());

  ASSERT_TRUE(host.Run("cmd.exe /c echo klein> minimized.txt", WindowState::Minimized, true));
  EXPECT_EQ(ReadAll("minimized.txt").substr(0, 5), "klein");
}

TEST_F(WinHostTest, RunWithoutWaitReturnsWhileTheProgramRuns) {
  // The child waits for a file that only appears after Run has returned.
  ASSERT_TRUE(
      host.Run("cmd.exe /c \"for /l %i in (1,1,200) do (if exist go.txt (echo done> done.txt & exit) "
               "else ping -n 1 127.0.0.1 > nul)\"",
               WindowState::Normal, false));
  EXPECT_FALSE(host.Exists("done.txt"));
  WriteFileBytes("go.txt", "go");
  for (int i = 0; i < 300 && !host.Exists("done.txt"); ++i) ::Sleep(50);
  EXPECT_TRUE(host.Exists("done.txt"));
}

TEST_F(WinHostTest, RunReportsAProgramThatCannotBeStarted) {
  EXPECT_FALSE(host.Run("kill.exe /f regedit.exe", WindowState::Minimized, true));
  EXPECT_FALSE(host.Run("no-such-program-vsk.exe", WindowState::Normal, false));
}

// The program started ends at once and leaves a second one running, as the
// 32-bit registry editor of a 64-bit Windows leaves the 64-bit one doing the
// work. The second ends only when a message handled during the wait lets it
// go: Run must wait for it, and hand messages on meanwhile.
constexpr UINT kLetGo = WM_APP + 1;

LRESULT CALLBACK LetGoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kLetGo) {
    ::SetEvent(reinterpret_cast<HANDLE>(wParam));
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WinHostTest, RunWaitsForEveryProcessTheProgramStarts) {
  const std::wstring name = L"vsk-reged-spawn-" + std::to_wstring(::GetCurrentProcessId());
  UniqueKernelHandle gone(::CreateEventW(nullptr, TRUE, FALSE, (name + L"-gone").c_str()));
  UniqueKernelHandle go(::CreateEventW(nullptr, TRUE, FALSE, (name + L"-go").c_str()));
  UniqueKernelHandle done(::CreateEventW(nullptr, TRUE, FALSE, (name + L"-done").c_str()));
  ASSERT_TRUE(gone && go && done);

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = LetGoProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"vskRegedLetGo";
  ::RegisterClassW(&windowClass);
  UniqueWindow window(::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        windowClass.hInstance, nullptr));
  ASSERT_TRUE(window);
  // Once the first program has ended, the message that lets the second go.
  std::thread letGo([&] {
    if (::WaitForSingleObject(gone.Get(), 60000) == WAIT_OBJECT_0)
      ::PostMessageW(window.Get(), kLetGo, reinterpret_cast<WPARAM>(go.Get()), 0);
  });

  const std::wstring helper = test::ThisProgramFolder();
  const bool started =
      host.Run(Utf8FromWide(L"\"" + helper + L"reged_spawn_helper.exe\" " + name), WindowState::Normal, true);
  const bool secondEnded = ::WaitForSingleObject(done.Get(), 0) == WAIT_OBJECT_0;
  letGo.join();
  ASSERT_TRUE(started);
  EXPECT_EQ(::WaitForSingleObject(gone.Get(), 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "the first one has ended";
  EXPECT_TRUE(secondEnded) << "Run returned while the second one still ran";
  PumpMessages(nullptr);
}

TEST_F(WinHostTest, EnvironmentVariablesSetEmptyAndMissing) {
  ::SetEnvironmentVariableW(L"VSK_REGED_TEST", test::Wide("Wert ü").c_str());
  EXPECT_EQ(host.GetEnv("VSK_REGED_TEST"), std::optional<std::string>("Wert ü"));
  ::SetEnvironmentVariableW(L"VSK_REGED_TEST", nullptr);
  EXPECT_EQ(host.GetEnv("VSK_REGED_TEST"), std::nullopt);
  std::string longValue(5000, 'x');
  ::SetEnvironmentVariableW(L"VSK_REGED_TEST", WideFromUtf8(longValue).c_str());
  EXPECT_EQ(host.GetEnv("VSK_REGED_TEST"), std::optional<std::string>(longValue));
  ::SetEnvironmentVariableW(L"VSK_REGED_TEST", nullptr);
}

TEST_F(WinHostTest, ExistsIgnoresLetterCase) {
  WriteFileBytes("!ALL.REG", "REGEDIT4\r\n");
  EXPECT_TRUE(host.Exists("!all.reg"));
  EXPECT_TRUE(host.Exists("!ALL.REG"));
  EXPECT_FALSE(host.Exists("vskReged.ini"));
}

TEST_F(WinHostTest, FindListsPlainMatchingFilesOnly) {
  WriteFileBytes("A.Export.REG", "a");
  WriteFileBytes("b.export.reg", "b");
  WriteFileBytes("C.Clean.REG", "c");
  WriteFileBytes("D.Backup.REG", "d");
  WriteFileBytes("Hidden.Export.REG", "h");
  ::SetFileAttributesA("Hidden.Export.REG", FILE_ATTRIBUTE_HIDDEN);
  WriteFileBytes("System.Export.REG", "s");
  ::SetFileAttributesA("System.Export.REG", FILE_ATTRIBUTE_SYSTEM);
  ::CreateDirectoryA("Folder.Export.REG", nullptr);

  std::vector<std::string> found = host.Find("*.Export.REG");
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"A.Export.REG", "b.export.reg"}));
  EXPECT_TRUE(host.Find("*.Replace.REG").empty());
  ::SetFileAttributesA("Hidden.Export.REG", FILE_ATTRIBUTE_NORMAL);
  ::SetFileAttributesA("System.Export.REG", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WinHostTest, DeleteRemovesAFileAndReportsAMissingOne) {
  WriteFileBytes("X.Export.REG", "x");
  EXPECT_TRUE(host.Delete("x.export.reg"));
  EXPECT_FALSE(host.Exists("X.Export.REG"));
  EXPECT_FALSE(host.Delete("X.Export.REG"));
}

TEST_F(WinHostTest, WrittenBytesReadBackExactlyInBlocksAndFromAnOffset) {
  // Bytes that a text layer would change, and more than one write buffer.
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i % 7 == 0 ? '\r' : i % 5 == 0 ? 0x1A : i % 256);
  {
    auto out = host.Create("data.REG");
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->Write(bytes.data(), 10));
    ASSERT_TRUE(out->Write(bytes.data() + 10, bytes.size() - 10));
    EXPECT_TRUE(out->Close());
  }
  auto in = host.OpenRead("DATA.reg");
  ASSERT_TRUE(in);
  EXPECT_EQ(in->Size(), bytes.size());
  std::string back;
  char block[4096];
  while (std::size_t got = in->Read(block, sizeof block)) back.append(block, got);
  EXPECT_EQ(back, bytes);
  ASSERT_TRUE(in->Seek(100));
  ASSERT_EQ(in->Read(block, 3), 3u);
  EXPECT_EQ(std::string(block, 3), bytes.substr(100, 3));
}

TEST_F(WinHostTest, CreateEmptiesAnExistingFileAndDestructionFlushes) {
  WriteFileBytes("OLD.Export.REG", std::string(1000, 'z'));
  {
    auto out = host.Create("OLD.Export.REG");
    ASSERT_TRUE(out);
    out->Write("REGEDIT4\r\n", 10);
  }  // not closed: the destructor writes what is buffered
  EXPECT_EQ(ReadAll("OLD.Export.REG"), "REGEDIT4\r\n");
  EXPECT_EQ(host.OpenRead("missing.REG"), nullptr);
}

TEST_F(WinHostTest, MessageBoxesShowTheirTextAndGiveTheAnswer) {
  BoxWatcher watcher(std::vector<int>{IDOK, IDYES, IDNO});
  // Windows-1252 umlauts and single carriage returns, as the commands give them.
  EXPECT_EQ(host.Message("Suche nach OLD erledigt. \r\r 1 Schlü"
                         "ssel",
                         "vskReged 1.0: Export OLD", Buttons::Ok),
            Answer::Ok);
  EXPECT_EQ(
      host.Message("Sollen die vorhandenen Exportdateien gelöscht werden?", "vskRegEdit 1.0: Quit", Buttons::YesNo),
      Answer::Yes);
  EXPECT_EQ(host.Message("OLD.Clean.REG in die Registry importieren?", "vskRegEdit 1.0: Clean OLD", Buttons::YesNo),
            Answer::No);
  auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].title, L"vskReged 1.0: Export OLD");
  EXPECT_EQ(seen[0].text, test::Wide("Suche nach OLD erledigt. \r\r 1 Schlüssel"));
  EXPECT_EQ(seen[1].text, test::Wide("Sollen die vorhandenen Exportdateien gelöscht werden?"));
  EXPECT_EQ(seen[2].title, L"vskRegEdit 1.0: Clean OLD");
}

// The bytes of UTF-16 text as the registry keeps string data; the text
// may hold NULs.
std::string Utf16(std::wstring_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::string Bytes(std::initializer_list<unsigned> values) {
  std::string bytes;
  for (unsigned v : values) bytes += static_cast<char>(v);
  return bytes;
}

struct WideValue {
  std::wstring name;
  DWORD type;
  std::string data;
};

// The values of a key under HKEY_CURRENT_USER, read as the test's own check.
std::vector<WideValue> EnumerateUserValues(const std::string& subPath) {
  std::vector<WideValue> values;
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, WideFromUtf8(subPath).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return values;
  UniqueRegistryKey key(opened);
  for (DWORD i = 0;; ++i) {
    std::wstring name(16384, L'\0');
    std::string data(1 << 20, '\0');
    DWORD nameSize = static_cast<DWORD>(name.size());
    DWORD dataSize = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (::RegEnumValueW(key.Get(), i, name.data(), &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                        &dataSize) != ERROR_SUCCESS)
      break;
    values.push_back({name.substr(0, nameSize), type, data.substr(0, dataSize)});
  }
  return values;
}

// The current user's key under HKEY_USERS, named as a full export names it.
std::string UserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  UniqueKernelHandle owner(token);
  alignas(TOKEN_USER) BYTE buffer[256];
  DWORD size = 0;
  if (!::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) return {};
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) return {};
  std::string sid = Utf8FromWide(text);
  ::LocalFree(text);
  return sid;
}

const RegistryValue* WithData(const std::vector<RegistryValue>& values, DWORD type, const std::string& data) {
  for (const RegistryValue& value : values)
    if (value.type == type && value.data == data) return &value;
  return nullptr;
}

class ReadKeyTest : public ::testing::Test {
 protected:
  WinHost host;
  TestTree tree;
};

TEST_F(ReadKeyTest, ValuesOfEveryKindComeWithTheRegistrysOwnTypeAndBytes) {
  std::string longBinary;
  for (int i = 0; i < 100000; ++i) longBinary += static_cast<char>(i * 31 % 251);
  const std::wstring longName(300, L'n');
  struct Case {
    std::wstring name;
    DWORD type;
    std::string data;
    // The name in the core's text; nullopt where no UTF-8 text holds it.
    std::optional<std::string> utf8Name;
  };
  const Case cases[] = {
      {L"", REG_SZ, Utf16({L"Standard\0", 9}), ""},
      {L"sz", REG_SZ, Utf16({L"Hallo\0", 6}), "sz"},
      {L"sz-nul", REG_SZ, Utf16({L"a\0b\0", 4}), "sz-nul"},
      {L"sz-empty", REG_SZ, "", "sz-empty"},
      {L"sz-odd", REG_SZ, Bytes({0x61, 0x00, 0x62}), "sz-odd"},
      {L"expand", REG_EXPAND_SZ, Utf16({L"%TEMP%\\x\0", 10}), "expand"},
      {L"multi", REG_MULTI_SZ, Utf16({L"a\0bc\0\0", 6}), "multi"},
      {L"dword", REG_DWORD, Bytes({0x78, 0x56, 0x34, 0x12}), "dword"},
      {L"dword-2", REG_DWORD, Bytes({0x01, 0x02}), "dword-2"},
      {L"dword-be", REG_DWORD_BIG_ENDIAN, Bytes({0x12, 0x34, 0x56, 0x78}), "dword-be"},
      {L"qword", REG_QWORD, Bytes({1, 2, 3, 4, 5, 6, 7, 8}), "qword"},
      {L"binary-long", REG_BINARY, longBinary, "binary-long"},
      {L"binary-empty", REG_BINARY, "", "binary-empty"},
      {L"none", REG_NONE, Bytes({0x00, 0xFF}), "none"},
      {L"link", REG_LINK, Utf16(L"\\Registry\\Machine"), "link"},
      {L"resources", REG_RESOURCE_LIST, Bytes({1, 0, 0, 0}), "resources"},
      {L"descriptor", REG_FULL_RESOURCE_DESCRIPTOR, Bytes({2, 0}), "descriptor"},
      {L"requirements", REG_RESOURCE_REQUIREMENTS_LIST, Bytes({3}), "requirements"},
      {L"own-type", 0x12345678, Bytes({0xAB}), "own-type"},
      {test::Wide("Größe"), REG_SZ, Utf16({L"1\0", 2}), "Größe"},
      {longName, REG_SZ, Utf16({L"2\0", 2}), std::string(300, 'n')},
      // Beside the name a best fit would make of it: each its own.
      {test::Wide("Łukasz"), REG_SZ, Utf16({L"3\0", 2}), "Łukasz"},
      {L"Lukasz", REG_SZ, Utf16({L"4\0", 2}), "Lukasz"},
      {test::Wide("中文-😀"), REG_SZ, Utf16({L"5\0", 2}), "中文-😀"},
      // A lone surrogate, which the registry allows: no UTF-8 text holds it.
      {std::wstring(L"lone-") + wchar_t(0xD800), REG_SZ, Utf16({L"6\0", 2}), std::nullopt},
  };
  for (const Case& c : cases) tree.SetWide("", c.name, c.type, c.data);
  tree.MakeKey("A");
  tree.MakeKey("B");
  tree.MakeKey("C\\Below");

  KeyState state;
  std::vector<RegistryValue> values;
  ASSERT_EQ(host.ReadKey(tree.FullPath(), state, &values), KeyRead::Read);
  EXPECT_EQ(state.subKeys, 3u);
  EXPECT_EQ(state.values, std::size(cases));
  ASSERT_EQ(values.size(), std::size(cases));

  // Every value once, as the wide functions give it.
  const std::vector<WideValue> enumerated = EnumerateUserValues(tree.SubPath());
  ASSERT_EQ(enumerated.size(), std::size(cases));
  for (const WideValue& wide : enumerated) {
    const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const Case& c) { return c.name == wide.name; });
    ASSERT_NE(c, std::end(cases));
    SCOPED_TRACE(Utf8FromWide(c->name.substr(0, 20)));
    EXPECT_EQ(wide.type, c->type);
    EXPECT_EQ(wide.data, c->data);
    // Each case's data tells it from the others.
    const RegistryValue* read = WithData(values, wide.type, wide.data);
    ASSERT_NE(read, nullptr) << "type and bytes differ from the registry's";
    EXPECT_EQ(read->nameExact, c->utf8Name.has_value());
    if (c->utf8Name) {
      EXPECT_EQ(read->name, *c->utf8Name);
    }
  }
}

TEST_F(ReadKeyTest, AKeyIsNamedAsAKeyLineNamesIt) {
  tree.Set("Named", "v", REG_DWORD, std::string("\x01\0\0\0", 4));
  tree.MakeKey("Named\\Child");
  const std::string below = tree.SubPath() + "\\Named";
  const std::string sid = UserSid();
  ASSERT_FALSE(sid.empty());
  // Wine's full export names the current user's keys under HKEY_USERS.
  const std::string paths[] = {
      "HKEY_CURRENT_USER\\" + below,
      "hkey_current_user\\" + below,
      "HKEY_USERS\\" + sid + "\\" + below,
      "Hkey_Users\\" + sid + "\\" + below,
  };
  KeyState first;
  ASSERT_EQ(host.ReadKey(paths[0], first, nullptr), KeyRead::Read);
  EXPECT_EQ(first.subKeys, 1u);
  EXPECT_EQ(first.values, 1u);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    KeyState state;
    std::vector<RegistryValue> values;
    ASSERT_EQ(host.ReadKey(path, state, &values), KeyRead::Read);
    EXPECT_EQ(state.lastWrite, first.lastWrite);
    EXPECT_EQ(state.subKeys, 1u);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, "v");
  }
  KeyState root;
  EXPECT_EQ(host.ReadKey("HKEY_USERS", root, nullptr), KeyRead::Read);
  EXPECT_GE(root.subKeys, 1u);
}

TEST_F(ReadKeyTest, AMissingKeyIsReportedAndNeverMade) {
  tree.MakeKey("There");
  const std::string top = tree.FullPath();
  struct Case {
    std::string path;
    const char* madeIfCreated;  // below the tree; nullptr: nothing there to check
  } cases[] = {
      {top + "\\Nope", "Nope"},
      {top + "\\Nope\\Deeper", "Nope"},
      {top + "\\There\\Nope", "There\\Nope"},
      // Not named as a key line names it.
      {"HKCU\\" + tree.SubPath() + "\\There", nullptr},
      {"HKEY_NOWHERE\\Software", nullptr},
      {"", nullptr},
      // An empty part names no key, though the registry would open some.
      {top + "\\\\There", nullptr},
      {top + "\\There\\", nullptr},
      {"HKEY_CURRENT_USER\\", nullptr},
      {"HKEY_CURRENT_USER\\\\" + tree.SubPath(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    KeyState state;
    state.lastWrite = 42;
    std::vector<RegistryValue> values(1);
    EXPECT_EQ(host.ReadKey(c.path, state, &values), KeyRead::Missing);
    EXPECT_TRUE(values.empty());
    if (c.madeIfCreated) {
      EXPECT_FALSE(tree.HasKey(c.madeIfCreated));
      EXPECT_EQ(host.ReadKey(c.path, state, nullptr), KeyRead::Missing) << "missing no more";
    }
  }
}

// The snapshot's check: a key written after a moment has a later last
// write time than that moment, a key left alone since has not. Each clock
// tick is waited for, so that the order holds on a clock of any resolution.
TEST_F(ReadKeyTest, LastWriteTellsKeysWrittenAfterAMomentFromKeysLeftAlone) {
  tree.Set("Old", "v", REG_DWORD, std::string(4, '\0'));
  KeyState old;
  ASSERT_EQ(host.ReadKey(tree.FullPath() + "\\Old", old, nullptr), KeyRead::Read);
  while (host.Now() <= old.lastWrite) {
  }
  const std::uint64_t moment = host.Now();
  while (host.Now() <= moment) {
  }
  tree.Set("New", "v", REG_DWORD, std::string(4, '\0'));

  KeyState state;
  std::vector<RegistryValue> values;
  ASSERT_EQ(host.ReadKey(tree.FullPath() + "\\New", state, &values), KeyRead::Read);
  EXPECT_GT(state.lastWrite, moment);
  // Reading, values and all, writes nothing.
  ASSERT_EQ(host.ReadKey(tree.FullPath() + "\\Old", state, &values), KeyRead::Read);
  EXPECT_EQ(state.lastWrite, old.lastWrite);
  EXPECT_LT(state.lastWrite, moment);

  tree.Set("Old", "w", REG_SZ, "");
  ASSERT_EQ(host.ReadKey(tree.FullPath() + "\\Old", state, nullptr), KeyRead::Read);
  EXPECT_GT(state.lastWrite, moment);
  EXPECT_EQ(state.values, 2u);
}

}  // namespace
}  // namespace vsk::reged::win
