// The whole editor under Wine: the dialog of the program, its commands on
// the editor's core, the Win32 host, and the prefix's real registry editor
// making the snapshot and importing the files. Each test works in its own
// working directory on a key tree of its own.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>

#include "reged/Editor.h"
#include "reged/RegFileForm.h"
#include "reged/Settings.h"
#include "reged/SnapshotNotes.h"
#include "reged/win/EditorSink.h"
#include "reged/win/RegedDialog.h"
#include "reged/win/WinHandles.h"
#include "reged/win/WinHost.h"
#include "reged/win/WinText.h"
#include "reged/win/tests/TestRegistry.h"
#include "reged/win/tests/TestSupport.h"

namespace vsk::reged::win {
namespace {

using test::BoxWatcher;
using test::ReadAll;
using test::RegValue;
using test::SeenBox;
using test::TempWorkDir;
using test::TestTree;
using test::UniqueToken;
using test::Wide;
using test::WriteFileBytes;

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool StartsWith(const std::wstring& text, const std::wstring& start) {
  return text.compare(0, start.size(), start) == 0;
}

std::string Bytes(std::initializer_list<unsigned> values) {
  std::string bytes;
  for (unsigned v : values) bytes += static_cast<char>(v);
  return bytes;
}

std::string Dword(DWORD value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// A long binary value: the registry editor continues it over several lines.
std::string LongBinary() {
  std::string bytes;
  for (int i = 0; i < 120; ++i) bytes += static_cast<char>(i * 7);
  return bytes;
}

// A string value as the registry holds it, as test::DumpUserTree shows it.
std::string DumpSz(const std::string& ascii) {
  static const char* digits = "0123456789abcdef";
  std::string out = "hex(1):";
  for (const char c : ascii + '\0') {
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[c & 15];
    out += ",00,";
  }
  out.pop_back();
  return out;
}

// What the box after an import says when it took place, for an import
// that is the first of its run.
std::wstring ImportedText(const std::string& result, const std::string& undo) {
  return WideFromUtf8(result) + Wide(" wurde importiert.\r\rRückgängig machen: ") + WideFromUtf8(undo) +
         L" importieren.";
}

// Answers the editor's boxes as a user would: the import and Quit
// questions as the test says, every other question No, information OK.
struct Answers {
  int import = IDYES;
  int quit = IDYES;
  int renewal = IDNO;  // the question whether to export the registry anew
};

class EditorEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // /SILENT: the registry editor imports without a question of its own.
    WriteFileBytes("vskReged.ini", "/SILENT=1\r\n");
    editor = std::make_unique<Editor>(host, LoadSettings(host));
    sink = std::make_unique<EditorSink>(*editor);
    dialog = std::make_unique<RegedDialog>(*sink);
    ASSERT_TRUE(dialog->Create(::GetModuleHandleW(nullptr)));
    dialog->Show();
    watcher = std::make_unique<BoxWatcher>(
        [this](HWND box, const SeenBox& seen) {
          if (StartsWith(seen.title, L"vskRegEdit 1.0: Quit")) return answers.quit;
          if (StartsWith(seen.title, L"vskRegEdit 1.0: Clean") || StartsWith(seen.title, L"vskRegEdit 1.0: Replace"))
            return answers.import;
          if (seen.title == L"vskRegEdit 1.0" && ::GetDlgItem(box, IDYES)) return answers.renewal;
          return ::GetDlgItem(box, IDNO) ? IDNO : IDOK;
        },
        std::vector<HWND>{dialog->Handle()});
  }

  void TearDown() override {
    watcher.reset();
    // Export, Clean and Replace leave the text editor running.
    host.Run("taskkill.exe /f /im notepad.exe", WindowState::Minimized, true);
  }

  void Type(int id, const std::string& text) { ::SetDlgItemTextW(dialog->Handle(), id, WideFromUtf8(text).c_str()); }
  void Click(int id) { ::SendMessageW(::GetDlgItem(dialog->Handle(), id), BM_CLICK, 0, 0); }

  void Import(const std::string& file) { host.Run("regedit.exe /s " + file, WindowState::Normal, true); }
  // REG text with key lines relative to the test tree, written into the
  // registry by the registry editor, as a user would.
  void ImportIntoTree(const std::string& text) {
    WriteFileBytes("tree.reg", test::UnicodeRegFile(text, tree.FullPath()));
    Import("tree.reg");
  }

  std::vector<std::wstring> Titles() const {
    std::vector<std::wstring> titles;
    for (const SeenBox& box : watcher->Seen()) titles.push_back(box.title);
    return titles;
  }

  TempWorkDir dir;
  TestTree tree;
  WinHost host;
  Answers answers;
  std::unique_ptr<Editor> editor;
  std::unique_ptr<EditorSink> sink;
  std::unique_ptr<RegedDialog> dialog;
  std::unique_ptr<BoxWatcher> watcher;
};

TEST_F(EditorEndToEnd, ExportWritesTheTreeFromAFreshSnapshotAndQuitCleansUp) {
  tree.Set("", "Name", REG_SZ, std::string("Wert") + '\0');
  tree.Set("", "Zahl", REG_DWORD, Dword(42));
  tree.Set("Kind", "Ort", REG_SZ, std::string("c:\\tools") + '\0');

  Type(kIdExportText, tree.Name());
  Click(kIdExport);

  const std::string search = Upper(tree.Name());
  const std::string exportName = search + ".Export.REG";
  EXPECT_EQ(ReadAll("!ALL.REG").substr(0, 10), "REGEDIT4\r\n") << "the snapshot is in the REGEDIT4 form";
  const std::string exported = ReadAll(exportName);
  EXPECT_EQ(exported.substr(0, 10), "REGEDIT4\r\n");
  // Wine's full export names the current user's keys under HKEY_USERS and
  // the user's id; the sections follow the root's name.
  const std::string top = "\\Software\\vsk-tests\\" + tree.Name();
  EXPECT_NE(exported.find(top + "]\r\n\"Name\"=\"Wert\"\r\n\"Zahl\"=dword:0000002a\r\n\r\n"), std::string::npos)
      << exported;
  EXPECT_NE(exported.find(top + "\\Kind]\r\n\"Ort\"=\"c:\\\\tools\"\r\n\r\n"), std::string::npos) << exported;

  auto seen = watcher->Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, Wide(("vskReged 1.0: Export " + search).c_str()));
  EXPECT_EQ(seen[0].text, Wide(("Suche nach " + search +
                                " erledigt. \r\r 2 Schlüssel\r 0 Werte. \r\r"
                                "Das Ergebnis wird angezeigt.")
                                   .c_str()));

  WriteFileBytes("Aelter.Export.REG", "REGEDIT4\r\n");
  WriteFileBytes("X.Backup.REG", "REGEDIT4\r\n");
  Click(kIdQuit);
  EXPECT_TRUE(dialog->Ended());
  EXPECT_FALSE(host.Exists("!ALL.REG"));
  EXPECT_TRUE(host.Find("*.Export.REG").empty());
  EXPECT_TRUE(host.Exists("X.Backup.REG"));
  seen = watcher->Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].text, Wide("Sollen die vorhandenen Exportdateien gelöscht werden?\r"
                               "(Clean- und Replace-Backups bleiben erhalten)"));
}

TEST_F(EditorEndToEnd, QuitAnsweredNoKeepsExportFilesAndDeletesTheSnapshot) {
  WriteFileBytes("!ALL.REG", "REGEDIT4\r\n\r\n");
  WriteFileBytes("A.Export.REG", "REGEDIT4\r\n");
  WriteFileBytes("A.Clean.REG", "REGEDIT4\r\n");
  answers.quit = IDNO;
  Click(kIdQuit);
  EXPECT_TRUE(dialog->Ended());
  EXPECT_FALSE(host.Exists("!ALL.REG"));
  EXPECT_TRUE(host.Exists("A.Export.REG"));
  EXPECT_TRUE(host.Exists("A.Clean.REG"));
  EXPECT_EQ(Titles(), std::vector<std::wstring>{L"vskRegEdit 1.0: Quit"});
}

TEST_F(EditorEndToEnd, RefusedInputsDoNothing) {
  const std::string tooLong(128, 'x');
  Type(kIdExportText, "ab");
  Click(kIdExport);
  Type(kIdCleanText, tooLong);
  Click(kIdClean);
  Type(kIdReplaceSearch, "abc");
  Type(kIdReplaceWith, "");
  Click(kIdReplace);
  EXPECT_TRUE(watcher->Seen().empty());
  EXPECT_FALSE(host.Exists("!ALL.REG")) << "no snapshot made";
  EXPECT_EQ(host.Find("*.REG"), std::vector<std::string>{});
}

// Values of every kind, one of them continued over several lines, and
// Windows-1252 umlauts in names and data.
const std::string kGreeting =
    " Grüß"
    "e";
const std::string kSubKey =
    "\\Ü"
    "ber";

void FillTree(TestTree& tree, const std::string& token) {
  tree.Set("", "", REG_SZ, std::string("Standard") + '\0');
  tree.Set("", "Text", REG_SZ, "Hallo " + token + kGreeting + '\0');
  tree.Set("", "Pfad" + token, REG_EXPAND_SZ, std::string("%SystemRoot%\\vsk") + '\0');
  tree.Set("", "Liste" + token, REG_MULTI_SZ, std::string("eins\0zwei\0\0", 10));
  tree.Set("", "Zahl", REG_DWORD, Dword(0x2A));
  tree.Set("", "Daten" + token, REG_BINARY, LongBinary());
  tree.Set("", "Kurz", REG_BINARY, Bytes({1, 2, 0xFF}));
  tree.Set("Alt" + token, "A", REG_SZ, std::string("1") + '\0');
  tree.Set("Alt" + token, "Lang", REG_BINARY, LongBinary());
  tree.Set("Alt" + token + kSubKey, "Ort", REG_SZ, std::string("c:\\tools\\x") + '\0');
}

// The round trips of Clean and Replace over trees like this one stand in
// one table in RoundTrip_test.cpp.

TEST_F(EditorEndToEnd, ReplaceAnsweredNoLeavesTheRegistryAndWritesNoUndo) {
  const std::string token = UniqueToken("Rn");
  FillTree(tree, token);
  answers.import = IDNO;
  Type(kIdReplaceSearch, token);
  Type(kIdReplaceWith, "Anders");
  Click(kIdReplace);
  const std::string search = Upper(token);
  EXPECT_TRUE(host.Exists(search + ".Replace.REG"));
  EXPECT_FALSE(host.Exists(search + ".Backup.REG"));
  EXPECT_TRUE(tree.HasKey("Alt" + token));
  EXPECT_FALSE(tree.HasKey("AltAnders"));
}

// After an import the snapshot is stale: each later Export asks whether to
// read the registry anew, and the answer decides what it searches.
TEST_F(EditorEndToEnd, AfterAnImportTheRenewalAnswerDecidesWhatIsSearched) {
  const std::string token = UniqueToken("Sq");
  tree.Set("", "Wert" + token, REG_SZ, std::string("x") + '\0');
  const std::string search = Upper(token);

  Type(kIdCleanText, token);
  Click(kIdClean);
  ASSERT_FALSE(tree.Get("", "Wert" + token)) << "imported";

  Type(kIdExportText, token);
  answers.renewal = IDNO;  // the old snapshot still holds the value
  Click(kIdExport);
  EXPECT_TRUE(host.Exists(search + ".Export.REG"));

  answers.renewal = IDYES;  // the new one no longer does
  Click(kIdExport);
  auto seen = watcher->Seen();
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[2].title, L"vskRegEdit 1.0");
  EXPECT_EQ(seen[2].text, ImportedText(search + ".Clean.REG", search + ".Backup.REG"));
  EXPECT_EQ(seen[3].title, L"vskRegEdit 1.0");
  EXPECT_EQ(seen[3].text, Wide("Die Export-Basis ist nach Änderungen nicht mehr aktuell.\r"
                               "Aktuelle Registry neu einlesen?\r\rJA: Neuer Export (empfohlen)\r\r"
                               "NEIN: Nur wenn Sie sicher sind, dass die letzte Änderung \r"
                               "keinen Einfluss auf die folgenden Aktionen hat."));
  EXPECT_EQ(seen[4].title, Wide(("vskReged 1.0: Export " + search).c_str()));
  EXPECT_EQ(seen[5].title, L"vskRegEdit 1.0");
  EXPECT_EQ(seen[6].text, Wide(("Es gibt keinen Registry-Eintrag mit " + search).c_str()));
  EXPECT_FALSE(host.Exists(search + ".Export.REG"));
}

// Whether a window lies above another one in the order the screen shows them.
bool Above(HWND upper, HWND lower) {
  for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (w == upper) return true;
    if (w == lower) return false;
  }
  return false;
}

// Clean twice through the dialog, with the renewal question answered Yes:
// the first run's undo file, the only way back, is never emptied,
// overwritten or deleted, whatever the later runs find and whatever they
// are answered. The import question comes up in front of the text editor,
// whose window is up by then.
TEST_F(EditorEndToEnd, ASecondCleanNeverTouchesTheFirstOnesUndoFile) {
  const std::string token = UniqueToken("Zc");
  tree.Set("", "Wert" + token, REG_SZ, std::string("x") + '\0');
  const std::string search = Upper(token);
  const std::string undo = search + ".Backup.REG";
  std::atomic<int> inFront{0};
  watcher = std::make_unique<BoxWatcher>(
      [&](HWND box, const SeenBox& seen) {
        if (StartsWith(seen.title, L"vskRegEdit 1.0: Clean")) {
          const HWND editor = ::FindWindowW(L"Notepad", nullptr);
          inFront = editor && Above(box, editor) ? 1 : -1;
          return answers.import;
        }
        if (seen.title == L"vskRegEdit 1.0" && ::GetDlgItem(box, IDYES)) return answers.renewal;
        return IDOK;
      },
      std::vector<HWND>{dialog->Handle()});

  Type(kIdCleanText, token);
  Click(kIdClean);
  ASSERT_FALSE(tree.Get("", "Wert" + token)) << "imported";
  EXPECT_EQ(watcher->Seen().back().text, ImportedText(search + ".Clean.REG", undo));
  EXPECT_EQ(inFront, 1) << "the question stands in front of the text editor";
  const std::string first = ReadAll(undo);
  ASSERT_NE(first.find("\"Wert" + token + "\"=\"x\""), std::string::npos) << first;

  answers.renewal = IDYES;
  Click(kIdClean);
  EXPECT_EQ(watcher->Seen().back().text, Wide(("Es gibt keinen Registry-Eintrag mit " + search).c_str()));
  EXPECT_EQ(ReadAll(undo), first);

  // Back again; a third Clean, answered No, writes its undo file elsewhere.
  Import(undo);
  ASSERT_TRUE(tree.Get("", "Wert" + token));
  answers.import = IDNO;
  Click(kIdClean);
  EXPECT_EQ(ReadAll(undo), first);
  EXPECT_EQ(ReadAll(search + ".Backup.2.REG"), first);
  EXPECT_TRUE(tree.Get("", "Wert" + token)) << "not imported";

  Click(kIdQuit);
  EXPECT_TRUE(host.Exists(undo));
  EXPECT_TRUE(host.Exists(search + ".Backup.2.REG"));
}

// Replace twice: each import's undo file undoes that import, the later one
// under a name of its own.
TEST_F(EditorEndToEnd, ASecondReplaceKeepsTheFirstOnesUndoFile) {
  const std::string token = UniqueToken("Zr");
  const std::string other = UniqueToken("Zs");
  tree.Set(token, "a", REG_SZ, std::string("1") + '\0');
  const std::string search = Upper(token);

  Type(kIdReplaceSearch, token);
  Type(kIdReplaceWith, other);
  Click(kIdReplace);
  ASSERT_TRUE(tree.HasKey(other));
  ASSERT_FALSE(tree.HasKey(token));
  EXPECT_EQ(watcher->Seen().back().text, ImportedText(search + ".Replace.REG", search + ".Backup.REG"));
  const std::string first = ReadAll(search + ".Backup.REG");

  // Renewed, nothing is left to replace; then a new key with the string.
  answers.renewal = IDYES;
  Click(kIdReplace);
  EXPECT_EQ(ReadAll(search + ".Backup.REG"), first);
  tree.Set(token, "b", REG_SZ, std::string("2") + '\0');
  const std::string middle = tree.Dump();
  Click(kIdReplace);
  EXPECT_EQ(tree.Get(other, "b"), (RegValue{REG_SZ, std::string("2") + '\0'}));
  EXPECT_EQ(ReadAll(search + ".Backup.REG"), first);
  ASSERT_TRUE(host.Exists(search + ".Backup.2.REG"));
  // The later import is to be undone first.
  EXPECT_EQ(watcher->Seen().back().text, ImportedText(search + ".Replace.REG", search + ".Backup.2.REG") +
                                             Wide("\rFrühere Importe danach, vom neuesten zum ältesten: ") +
                                             WideFromUtf8(search + ".Backup.REG"));

  Import(search + ".Backup.2.REG");
  EXPECT_EQ(tree.Dump(), middle);
}

// Export makes the snapshot; then the registry editor adds a value and a
// sub key to the key a Replace renames. The Replace makes the snapshot anew,
// without a question: the renamed key holds all of it, and its undo file
// gives it all back.
TEST_F(EditorEndToEnd, AReplaceAfterTheRegistryChangedTakesTheChangeAlong) {
  const std::string app = UniqueToken("Zqstaleapp");
  const std::string tool = UniqueToken("ZqTool");
  const std::string search = Upper(app);
  ImportIntoTree("[" + app + "]\n\"a\"=\"1\"\n");
  Type(kIdExportText, app);
  Click(kIdExport);
  ASSERT_TRUE(host.Exists(search + ".Export.REG"));
  ImportIntoTree("[" + app + "]\n\"b\"=\"2\"\n[" + app + "\\New]\n\"n\"=\"3\"\n");
  const std::string before = tree.Dump();

  Type(kIdReplaceSearch, app);
  Type(kIdReplaceWith, tool);
  Click(kIdReplace);
  const std::vector<SeenBox> seen = watcher->Seen();
  ASSERT_EQ(Titles(), (std::vector<std::wstring>{WideFromUtf8("vskReged 1.0: Export " + search),
                                                 WideFromUtf8("vskReged 1.0: Replace " + search),
                                                 WideFromUtf8("vskRegEdit 1.0: Replace " + search), L"vskRegEdit 1.0"}))
      << "no question before the new snapshot";
  EXPECT_NE(seen[1].text.find(Wide(" 2 Schlüssel")), std::wstring::npos) << Utf8FromWide(seen[1].text);
  EXPECT_EQ(seen[3].text, ImportedText(search + ".Replace.REG", search + ".Backup.REG"));
  EXPECT_EQ(tree.Dump(), "[]\n[" + tool + "]\n\"a\"=" + DumpSz("1") + "\n\"b\"=" + DumpSz("2") + "\n[" + tool +
                             "\\New]\n\"n\"=" + DumpSz("3") + "\n");
  Import(search + ".Backup.REG");
  EXPECT_EQ(tree.Dump(), before);
}

// A snapshot cut short (the registry editor killed, the disk full), in the
// REGEDIT4 form or the Unicode one, after a value or inside a line, is never
// used, even with notes that fit it beside it: Export shows the registry as
// it is, and a Clean's undo file gives back all of the key.
TEST_F(EditorEndToEnd, ASnapshotCutShortIsMadeAnew) {
  const std::string app = UniqueToken("Zqcut");
  const std::string search = Upper(app);
  ImportIntoTree("[" + app + "]\n\"a\"=\"1\"\n\"b\"=\"2\"\n[" + app + "\\Sub]\n\"c\"=\"3\"\n");
  const std::string before = tree.Dump();
  Type(kIdExportText, app);
  Click(kIdExport);
  // This run's snapshot, cut in the key's section after its first value.
  const std::string whole = ReadAll("!ALL.REG");
  const std::size_t section = whole.find("\\" + app + "]\r\n");
  ASSERT_NE(section, std::string::npos);
  const std::size_t afterValue = whole.find("\"a\"=\"1\"\r\n", section) + 9;
  ASSERT_LT(afterValue, whole.size());
  const auto unicode = [](const std::string& regedit4) {
    const std::wstring text = WideFromUtf8("Windows Registry Editor Version 5.00" + regedit4.substr(8));
    return std::string("\xFF\xFE", 2) + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  };
  struct Cut {
    const char* name;
    std::string snapshot;
    bool clean;  // else Export
  };
  const std::vector<Cut> cuts = {
      {"REGEDIT4 after a value", whole.substr(0, afterValue), true},
      {"REGEDIT4 inside a line", whole.substr(0, afterValue + 2), false},
      {"Unicode after a value", unicode(whole.substr(0, afterValue)), false},
      {"Unicode inside a line", unicode(whole.substr(0, afterValue + 2)), true},
  };
  int undoFiles = 0;
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    WriteFileBytes("!ALL.REG", cut.snapshot);
    WriteFileBytes(kNotesFile, SnapshotNotes().Serialize(cut.snapshot.size()));
    if (!cut.clean) {
      ASSERT_TRUE(host.Delete(search + ".Export.REG"));
      Click(kIdExport);
      const std::string exported = ReadAll(search + ".Export.REG");
      EXPECT_NE(exported.find("\"b\"=\"2\"\r\n"), std::string::npos) << exported;
      EXPECT_NE(exported.find("\\" + app + "\\Sub]\r\n\"c\"=\"3\"\r\n"), std::string::npos) << exported;
      continue;
    }
    Type(kIdCleanText, app);
    Click(kIdClean);
    // An undo file is never overwritten: the second is NAME.Backup.2.REG.
    const std::string undo = search + ".Backup" + (undoFiles++ == 0 ? "" : "." + std::to_string(undoFiles)) + ".REG";
    EXPECT_TRUE(StartsWith(watcher->Seen().back().text, ImportedText(search + ".Clean.REG", undo)))
        << Utf8FromWide(watcher->Seen().back().text);
    EXPECT_EQ(tree.Dump(), "[]\n");
    ASSERT_TRUE(host.Exists(undo)) << undo;
    Import(undo);
    EXPECT_EQ(tree.Dump(), before);
  }
}

// The notes say which sections the snapshot does not hold faithfully:
// without them the snapshot is made anew, and a key whose data hold what no
// text holds (a lone surrogate, U+E000 in the tree) is still left alone.
TEST_F(EditorEndToEnd, NotesDeletedWhileTheProgramRunsMakeTheSnapshotAnew) {
  const std::string app = UniqueToken("Zqnotes");
  const std::string search = Upper(app);
  ImportIntoTree("[" + app + "Lone]\n\"v\"=\"Grüße Łódź \uE000 " + app + "\"\n[" + app + "Plain]\n\"w\"=\"1\"\n");
  const std::string before = tree.Dump();
  const std::string plain = "[" + app + "Plain]\n\"w\"=" + DumpSz("1") + "\n";
  ASSERT_NE(before.find(plain), std::string::npos) << before;
  Type(kIdExportText, app);
  Click(kIdExport);
  ASSERT_TRUE(::DeleteFileW(Wide(kNotesFile).c_str()));

  Type(kIdCleanText, app);
  Click(kIdClean);
  EXPECT_TRUE(host.Exists(kNotesFile));
  const std::vector<SeenBox> seen = watcher->Seen();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_NE(seen[1].text.find(Wide(" 1 Schlüssel ausgelassen: Namen oder Daten mit unvollständigen Unicode-Zeichen")),
            std::wstring::npos)
      << Utf8FromWide(seen[1].text);
  std::string after = before;
  after.erase(after.find(plain), plain.size());
  EXPECT_EQ(tree.Dump(), after);
  Import(search + ".Backup.REG");
  EXPECT_EQ(tree.Dump(), before);
}

// "CON.anything" is the console to Windows, and every "NUL.anything"
// exists: such names get files of their own, and a search for a free undo
// name cannot hang. "con" and "nul" meet keys all over the registry and are
// searched by Export only, which just reads; Clean and Replace act on a
// device name followed by the test's token.
TEST_F(EditorEndToEnd, SearchStringsThatNameADeviceGetFilesOfTheirOwn) {
  const std::string app = UniqueToken("Zqdev");
  const std::string moved = UniqueToken("Zqmoved");
  const std::string search = Upper(app);
  ImportIntoTree("[" + app + "]\n\"v\"=\"a con b nul c\"\n\"w\"=\"con." + app + "\"\n[com1." + app +
                 "]\n\"x\"=\"1\"\n");
  const std::string before = tree.Dump();
  for (const char* device : {"con", "nul"}) {
    Type(kIdExportText, device);
    Click(kIdExport);
    // The whole registry's matches: the Unicode form where a name needs it.
    const std::string exported = HeldRegText(ReadAll("_" + Upper(device) + ".Export.REG")).value_or("");
    EXPECT_NE(exported.find("\"v\"=\"a con b nul c\"\r\n"), std::string::npos) << device;
  }

  Type(kIdCleanText, "con." + app);
  Click(kIdClean);
  EXPECT_EQ(watcher->Seen().back().text,
            ImportedText("_CON." + search + ".Clean.REG", "_CON." + search + ".Backup.REG"));
  EXPECT_FALSE(tree.Get(app, "w"));
  Import("_CON." + search + ".Backup.REG");
  EXPECT_EQ(tree.Dump(), before);

  Type(kIdReplaceSearch, "com1." + app);
  Type(kIdReplaceWith, moved);
  Click(kIdReplace);
  EXPECT_NE(
      watcher->Seen().back().text.find(Wide("Rückgängig machen: ") + WideFromUtf8("_COM1." + search + ".Backup.REG")),
      std::wstring::npos)
      << Utf8FromWide(watcher->Seen().back().text);
  EXPECT_TRUE(tree.HasKey(moved));
  EXPECT_FALSE(tree.HasKey("com1." + app));
  Import("_COM1." + search + ".Backup.REG");
  EXPECT_EQ(tree.Dump(), before);
}

// What the box says about a file that could not be written.
std::wstring WriteFailedText(const std::string& file, bool import) {
  return Wide("Die Datei ") + WideFromUtf8(file) + Wide(" konnte nicht vollständig geschrieben werden.\r") +
         Wide(import ? "Es wird nichts importiert." : "Das Ergebnis kann nicht angezeigt werden.");
}

// A folder no file can be made in, for as long as the object lives. Wine
// keeps no read-only attribute for a folder, but the Unix file system's
// rules hold: the folder's write permission is taken away and, since that
// does not stop root (as the tests may run), its immutable attribute set,
// by a Unix shell that Wine starts as it starts a Windows program. Such a
// process gives no handle to wait on: it leaves a file beside the folder
// when it is done.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::wstring& folder) : folder_(folder), unix_(UnixPath(folder)) {
    if (unix_.empty()) return;
    made_ = Shell("chmod a-w '" + unix_ + "'; chattr +i '" + unix_ + "' 2>/dev/null") && !Writable();
  }
  ~ReadOnlyFolder() {
    if (!unix_.empty()) Shell("chattr -i '" + unix_ + "' 2>/dev/null; chmod u+w '" + unix_ + "'");
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool Made() const { return made_; }

 private:
  static std::string UnixPath(const std::wstring& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    const FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    if (!found) return {};
    char* unix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(found))(path.c_str());
    if (!unix) return {};
    std::string out(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return out;
  }

  // Runs commands and waits until they are done; false when they did not
  // run.
  bool Shell(const std::string& commands) const {
    const std::wstring done = folder_ + L".done";
    ::DeleteFileW(done.c_str());
    std::wstring line = WideFromUtf8("/bin/sh -c \"" + commands + "; touch '" + unix_ + ".done'\"");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
      return false;
    UniqueKernelHandle process(info.hProcess);
    UniqueKernelHandle thread(info.hThread);
    for (int i = 0; i < 1500 && ::GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) ::Sleep(20);
    return ::DeleteFileW(done.c_str()) != 0;
  }

  bool Writable() const {
    UniqueFileHandle probe(::CreateFileW((folder_ + L"\\probe.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return static_cast<bool>(probe);
  }

  std::wstring folder_;
  std::string unix_;
  bool made_ = false;
};

// In a working folder that has become read-only since the snapshot was
// made, no command can write its file: each says so, and nothing is
// imported.
TEST_F(EditorEndToEnd, AReadOnlyFolderIsReportedAndNothingIsImported) {
  const std::string app = UniqueToken("Zqro");
  const std::string search = Upper(app);
  ImportIntoTree("[" + app + "]\n\"a\"=\"1\"\n");
  const std::string before = tree.Dump();
  Type(kIdExportText, app);
  Click(kIdExport);
  // A file that is there could still be written.
  ASSERT_TRUE(host.Delete(search + ".Export.REG"));
  const std::size_t shown = watcher->Seen().size();
  {
    ReadOnlyFolder readOnly(dir.Path());
    if (!readOnly.Made()) GTEST_SKIP() << "no way to make a folder read-only here";
    Type(kIdCleanText, app);
    Click(kIdClean);
    Type(kIdReplaceSearch, app);
    Type(kIdReplaceWith, UniqueToken("Zqnew"));
    Click(kIdReplace);
    Click(kIdExport);
  }
  const std::vector<SeenBox> seen = watcher->Seen();
  ASSERT_EQ(seen.size(), shown + 3);
  EXPECT_EQ(seen[shown].text, WriteFailedText(search + ".Clean.REG", true));
  EXPECT_EQ(seen[shown + 1].text, WriteFailedText(search + ".Replace.REG", true));
  EXPECT_EQ(seen[shown + 2].text, WriteFailedText(search + ".Export.REG", false));
  EXPECT_EQ(tree.Dump(), before);
  EXPECT_TRUE(host.Find("*.Backup*").empty());
}

// A result file another program holds open without sharing cannot be
// written: reported, nothing imported. Locked between the question and the
// import, the registry editor cannot read it: the import did not take
// place, the user is told, and the snapshot is still current.
TEST_F(EditorEndToEnd, ALockedResultFileIsReportedAndNothingIsImported) {
  const std::string app = UniqueToken("Zqlock");
  const std::string search = Upper(app);
  ImportIntoTree("[" + app + "]\n\"a\"=\"1\"\n");
  const std::string before = tree.Dump();
  Type(kIdExportText, app);
  Click(kIdExport);
  const auto lock = [](const std::string& file) {
    return UniqueFileHandle(::CreateFileW(WideFromUtf8(file).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  };
  struct Case {
    const char* suffix;
    int button;
    bool imports;  // else Export, which shows its file
  };
  Type(kIdCleanText, app);
  Type(kIdReplaceSearch, app);
  Type(kIdReplaceWith, UniqueToken("Zqnew"));
  std::size_t shown = watcher->Seen().size();
  for (const Case& c : {Case{".Clean.REG", kIdClean, true}, Case{".Replace.REG", kIdReplace, true},
                        Case{".Export.REG", kIdExport, false}}) {
    UniqueFileHandle locked = lock(search + c.suffix);
    ASSERT_TRUE(locked);
    Click(c.button);
    const std::vector<SeenBox> seen = watcher->Seen();
    ASSERT_EQ(seen.size(), shown + 1) << c.suffix;
    EXPECT_EQ(seen.back().text, WriteFailedText(search + c.suffix, c.imports));
    shown = seen.size();
  }
  EXPECT_EQ(tree.Dump(), before);
  ASSERT_TRUE(host.Delete(search + ".Clean.REG"));

  UniqueFileHandle locked;
  watcher = std::make_unique<BoxWatcher>(
      [&](HWND box, const SeenBox& seen) {
        if (StartsWith(seen.title, L"vskRegEdit 1.0: Clean")) {
          locked = lock(search + ".Clean.REG");
          return IDYES;
        }
        return ::GetDlgItem(box, IDNO) ? IDNO : IDOK;
      },
      std::vector<HWND>{dialog->Handle()});
  Click(kIdClean);
  const std::vector<SeenBox> seen = watcher->Seen();
  ASSERT_TRUE(locked) << "locked when the question came";
  ASSERT_EQ(seen.size(), 3u) << "the counts, the question, what happened";
  EXPECT_EQ(seen.back().text, Wide("Der Import von ") + WideFromUtf8(search) +
                                  Wide(".Clean.REG hat nicht stattgefunden: Die Registry ist unverändert.\r"
                                       "Die Datei bleibt erhalten."));
  EXPECT_FALSE(editor->Stale());
  EXPECT_EQ(tree.Dump(), before);
}

// Jump names the top of the registry editor's tree as the editor's own
// "Lastkey" value does: "Arbeitsplatz" when there is none, the first name
// of a path that begins with one ("Computer"), none at all where the value
// begins with a root key, as Wine's editor keeps it.
TEST_F(EditorEndToEnd, JumpSetsTheRegistryEditorsLastKey) {
  const std::string applet = "Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";
  const std::optional<RegValue> saved = test::ReadUserValue(applet, "Lastkey");
  struct Case {
    std::optional<std::string> before;
    std::string root;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "Arbeitsplatz\\"},
      {"Computer\\HKEY_LOCAL_MACHINE\\SOFTWARE", "Computer\\"},
      {"HKEY_CURRENT_USER", ""},
  };
  for (const Case& c : cases) {
    if (c.before) {
      test::WriteUserValue(applet, "Lastkey", {REG_SZ, *c.before + '\0'});
    } else {
      test::DeleteUserValue(applet, "Lastkey");
    }
    Type(kIdJumpPath, "  [hkcu\\" + tree.SubPath() + "]  ");
    Click(kIdJump);
    std::optional<RegValue> lastKey = test::ReadUserValue(applet, "Lastkey");
    host.Run("taskkill.exe /f /im regedit.exe", WindowState::Minimized, true);

    ASSERT_TRUE(lastKey);
    EXPECT_EQ(lastKey->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::string(lastKey->data.c_str()), c.root + "HKEY_CURRENT_USER\\" + Upper(tree.SubPath()));
    EXPECT_FALSE(host.Exists("lastkey.REG"));
  }
  EXPECT_TRUE(watcher->Seen().empty()) << "Jump shows nothing";
  if (saved) {
    test::WriteUserValue(applet, "Lastkey", *saved);
  } else {
    test::DeleteUserValue(applet, "Lastkey");
  }
}

// The program lies in the build's top folder, above the tests folder.
std::wstring ProgramPath() {
  std::wstring program = test::ThisProgramFolder();
  program.resize(program.size() - 1);
  program.resize(program.rfind(L'\\') + 1);
  return program + L"vskReged.exe";
}

TEST(ProgramEndToEnd, ProgramIsAWindowsProgramWithVersionAndManifest) {
  const std::wstring program = ProgramPath();
  std::ifstream file(Utf8FromWide(program), std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GT(image.size(), 0x400u);
  auto peOffset = *reinterpret_cast<const DWORD*>(image.data() + offsetof(IMAGE_DOS_HEADER, e_lfanew));
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS32*>(image.data() + peOffset);
  EXPECT_EQ(headers->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::string info(size, '\0');
  ASSERT_TRUE(::GetFileVersionInfoW(program.c_str(), 0, size, info.data()));
  WORD* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(
      ::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[0], 0x0407);  // German
  EXPECT_EQ(translation[1], 1252);
  wchar_t* product = nullptr;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\040704E4\\ProductName",
                               reinterpret_cast<void**>(&product), &length));
  EXPECT_STREQ(product, L"vskReged");
  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);

  struct ModuleTraits {
    using Handle = HMODULE;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle module) noexcept { ::FreeLibrary(module); }
  };
  UniqueHandle<ModuleTraits> module(::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_TRUE(module);
  HRSRC manifest = ::FindResourceW(module.Get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(manifest, nullptr);
  std::string text(static_cast<const char*>(::LockResource(::LoadResource(module.Get(), manifest))),
                   ::SizeofResource(module.Get(), manifest));
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
}

// The real program: started in a working directory, its dialog found and
// driven from outside, as a user would.
TEST(ProgramEndToEnd, StartsAfterTheSettingsFileAndQuitCleansUp) {
  TempWorkDir dir;
  // The quotation marker with the digits 3 and 1: two boxes, in the order
  // of the digits, before the dialog.
  WriteFileBytes("vskReged.ini", "/zi 3 und 1\r\n");
  WriteFileBytes("!ALL.REG", "REGEDIT4\r\n\r\n");
  WriteFileBytes("A.Export.REG", "REGEDIT4\r\n");
  WriteFileBytes("A.Replace.REG", "REGEDIT4\r\n");

  const std::wstring program = ProgramPath();
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Suspended until the watcher knows the process.
  ASSERT_TRUE(::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                               nullptr, &startup, &info));
  UniqueKernelHandle process(info.hProcess);
  UniqueKernelHandle thread(info.hThread);
  // A program left running by a failed check is ended with the test.
  struct Reaper {
    HANDLE process;
    ~Reaper() {
      if (::WaitForSingleObject(process, 0) != WAIT_OBJECT_0) ::TerminateProcess(process, 1);
    }
  } reaper{process.Get()};

  std::vector<SeenBox> seen;
  {
    // The main dialog is a "#32770" window too: it is seen, never clicked.
    BoxWatcher watcher(
        [](HWND, const SeenBox& box) {
          if (box.title == L"vskRegistry-Editor 1.0") return -1;
          return box.title == L"vskRegEdit 1.0: Quit" ? IDYES : IDOK;
        },
        {}, info.dwProcessId);
    ::ResumeThread(thread.Get());
    HWND dialog = nullptr;
    for (int i = 0; i < 400 && !dialog; ++i) {
      dialog = ::FindWindowW(L"#32770", L"vskRegistry-Editor 1.0");
      if (!dialog || !::IsWindowVisible(dialog)) {
        dialog = nullptr;
        ::Sleep(50);
      }
    }
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < 100 && watcher.Seen().size() < 3; ++i) ::Sleep(50);
    // What the Quit button sends its dialog, posted: the program answers
    // only once its question has been answered. A BM_CLICK would first
    // have Wine activate the dialog of the other process, which can drop
    // the click; the dialog's busy guard makes a repeated command harmless.
    const auto quitAsked = [&watcher] { return watcher.Seen().size() >= 4; };
    HWND quit = ::GetDlgItem(dialog, kIdQuit);
    DWORD ended = WAIT_TIMEOUT;
    for (int i = 0; i < 10 && ended == WAIT_TIMEOUT; ++i) {
      if (!quitAsked())
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kIdQuit, BN_CLICKED), reinterpret_cast<LPARAM>(quit));
      ended = ::WaitForSingleObject(process.Get(), 2000);
    }
    EXPECT_EQ(ended, static_cast<DWORD>(WAIT_OBJECT_0));
    seen = watcher.Seen();
  }

  std::vector<std::wstring> titles;
  for (const SeenBox& box : seen) titles.push_back(box.title);
  EXPECT_EQ(titles, (std::vector<std::wstring>{L"Zitat 1: Vorsicht", L"Zitat 3: Weitsicht", L"vskRegistry-Editor 1.0",
                                               L"vskRegEdit 1.0: Quit"}));
  WinHost host;
  EXPECT_FALSE(host.Exists("!ALL.REG"));
  EXPECT_FALSE(host.Exists("A.Export.REG"));
  EXPECT_TRUE(host.Exists("A.Replace.REG"));
}

// The real program, started in the current directory, its boxes answered
// by decide and its dialog driven from outside as a user would drive it.
// It is ended with the object if it still runs.
class RunningProgram {
 public:
  using Decide = std::function<int(const SeenBox&)>;
  explicit RunningProgram(Decide decide) {
    const std::wstring program = ProgramPath();
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Suspended until the watcher knows the process.
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                          nullptr, &startup, &info))
      return;
    process_.Reset(info.hProcess);
    UniqueKernelHandle thread(info.hThread);
    processId_ = info.dwProcessId;
    // The main dialog is a "#32770" window too: it is seen, never clicked.
    watcher_ = std::make_unique<BoxWatcher>(
        [decide](HWND, const SeenBox& box) { return box.title == L"vskRegistry-Editor 1.0" ? -1 : decide(box); },
        std::vector<HWND>{}, processId_);
    ::ResumeThread(thread.Get());
  }
  ~RunningProgram() { Kill(); }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // The main dialog once it is on screen; null when it does not come.
  HWND Dialog() {
    for (int i = 0; i < 600 && process_ && !dialog_; ++i) {
      HWND found = ::FindWindowW(L"#32770", L"vskRegistry-Editor 1.0");
      DWORD owner = 0;
      if (found) ::GetWindowThreadProcessId(found, &owner);
      if (found && owner == processId_ && ::IsWindowVisible(found)) {
        dialog_ = found;
      } else {
        ::Sleep(50);
      }
    }
    return dialog_;
  }

  // Types into a field and clicks a button. What the button sends its
  // dialog is posted: a BM_CLICK would first have Wine activate the dialog
  // of another process, which can drop the click.
  void Command(int field, const std::string& ansi, int button) {
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(::GetDlgItem(dialog_, field), WM_SETTEXT, 0,
                          reinterpret_cast<LPARAM>(WideFromUtf8(ansi).c_str()), SMTO_NORMAL, 30000, &ignored);
    ::PostMessageW(dialog_, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog_, button)));
  }

  // Waits until a box the test looks for has been seen; false when none
  // comes within minutes (a snapshot takes seconds).
  bool WaitForBox(const std::function<bool(const SeenBox&)>& wanted) const {
    for (int i = 0; i < 6000; ++i) {
      for (const SeenBox& box : watcher_->Seen())
        if (wanted(box)) return true;
      ::Sleep(50);
    }
    return false;
  }

  std::vector<SeenBox> Seen() const { return watcher_->Seen(); }

  void Kill() {
    watcher_.reset();
    if (process_ && ::WaitForSingleObject(process_.Get(), 0) != WAIT_OBJECT_0) {
      ::TerminateProcess(process_.Get(), 1);
      ::WaitForSingleObject(process_.Get(), 30000);
    }
    process_.Reset();
  }

 private:
  UniqueKernelHandle process_;
  DWORD processId_ = 0;
  HWND dialog_ = nullptr;
  std::unique_ptr<BoxWatcher> watcher_;
};

// A run killed after it made its snapshot leaves the snapshot and its
// notes behind. The next run makes a snapshot of its own before it acts:
// a Clean's undo file gives back what was written in between.
TEST(ProgramEndToEnd, ASnapshotLeftByAKilledRunIsMadeAnewBeforeItIsActedOn) {
  TempWorkDir dir;
  TestTree tree;
  WinHost host;
  WriteFileBytes("vskReged.ini", "/SILENT=1\r\n");
  const auto importIntoTree = [&](const std::string& text) {
    WriteFileBytes("tree.reg", test::UnicodeRegFile(text, tree.FullPath()));
    host.Run("regedit.exe /s tree.reg", WindowState::Normal, true);
  };
  const std::string app = UniqueToken("Zqkilled");
  const std::string search = Upper(app);
  importIntoTree("[" + app + "]\n\"a\"=\"1\"\n");
  {
    // Killed while its count message is up, the snapshot written: a Wine
    // process whose parent is killed while it starts (the text editor,
    // started once the message is answered) may never get going, nor end.
    const std::wstring counts = WideFromUtf8("vskReged 1.0: Export " + search);
    RunningProgram first([&](const SeenBox& box) { return box.title == counts ? -1 : IDOK; });
    ASSERT_TRUE(first.Dialog());
    first.Command(kIdExportText, app, kIdExport);
    ASSERT_TRUE(first.WaitForBox([&](const SeenBox& box) { return box.title == counts; }));
    first.Kill();
  }
  ASSERT_TRUE(host.Exists("!ALL.REG"));
  ASSERT_TRUE(host.Exists(kNotesFile));
  importIntoTree("[" + app + "]\n\"b\"=\"2\"\n[" + app + "\\New]\n\"n\"=\"3\"\n");
  const std::string before = tree.Dump();

  std::vector<SeenBox> seen;
  {
    RunningProgram second(
        [](const SeenBox& box) { return StartsWith(box.title, L"vskRegEdit 1.0: Clean") ? IDYES : IDOK; });
    ASSERT_TRUE(second.Dialog());
    second.Command(kIdCleanText, app, kIdClean);
    ASSERT_TRUE(second.WaitForBox([](const SeenBox& box) { return box.title == L"vskRegEdit 1.0"; }));
    seen = second.Seen();
  }
  EXPECT_EQ(seen.back().text, ImportedText(search + ".Clean.REG", search + ".Backup.REG"));
  EXPECT_EQ(tree.Dump(), "[]\n");
  host.Run("regedit.exe /s " + search + ".Backup.REG", WindowState::Normal, true);
  EXPECT_EQ(tree.Dump(), before);
  host.Run("taskkill.exe /f /im notepad.exe", WindowState::Minimized, true);
}

}  // namespace
}  // namespace vsk::reged::win
