// The Win32 host against the real system under Wine: processes, the
// environment, files of the working directory and message boxes.

#include "reged/win/WinHost.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "reged/win/WinText.h"
#include "reged/win/tests/TestSupport.h"

namespace vsk::reged::win {
namespace {

using test::BoxWatcher;
using test::ReadAll;
using test::TempWorkDir;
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
  EXPECT_EQ(WideFromAnsi(where), dir.Path());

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

TEST_F(WinHostTest, EnvironmentVariablesSetEmptyAndMissing) {
  ::SetEnvironmentVariableA("VSK_REGED_TEST", "Wert \xFC");
  EXPECT_EQ(host.GetEnv("VSK_REGED_TEST"), std::optional<std::string>("Wert \xFC"));
  ::SetEnvironmentVariableA("VSK_REGED_TEST", nullptr);
  EXPECT_EQ(host.GetEnv("VSK_REGED_TEST"), std::nullopt);
  std::string longValue(5000, 'x');
  ::SetEnvironmentVariableA("VSK_REGED_TEST", longValue.c_str());
  EXPECT_EQ(host.GetEnv("VSK_REGED_TEST"), std::optional<std::string>(longValue));
  ::SetEnvironmentVariableA("VSK_REGED_TEST", nullptr);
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
  EXPECT_EQ(host.Message("Suche nach OLD erledigt. \r\r 1 Schl\xFC"
                         "ssel",
                         "vskReged 1.0: Export OLD", Buttons::Ok),
            Answer::Ok);
  EXPECT_EQ(
      host.Message("Sollen die vorhandenen Exportdateien gel\xF6scht werden?", "vskRegEdit 1.0: Quit", Buttons::YesNo),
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

}  // namespace
}  // namespace vsk::reged::win
