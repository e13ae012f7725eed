// The commands end to end on a fake host whose registry editor exports and
// imports an in-memory registry: files byte for byte, every message and
// program start in order, and the registry after the import and after its
// undo file.
#include <gtest/gtest.h>

#include "reged/Editor.h"
#include "reged/LineReader.h"
#include "reged/RegFileForm.h"
#include "reged/tests/FakeHost.h"

namespace vsk::reged {
namespace {

using test::Del;
using test::FakeHost;
using test::FakeRegistry;
using test::Lines;
using test::Msg;
using test::Started;
using Events = std::vector<test::Event>;

// "old" stands once in a value's data (Path) and once in a key's name (OldApp), so a search for it
// counts one key and one value. "Size" does not match and must be missing from the result files,
// although it shares its section with Path.
const std::string kDemo =
    Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\Software\\Demo]", "\"Path\"=\"c:\\\\tools\\\\old\"",
           "\"Size\"=dword:00000010", "", "[HKEY_CURRENT_USER\\Software\\OldApp]", "\"A\"=\"1\"", ""});

// Adds a value whose name matches inside a key whose name matches too, so that Replace has to
// rename both at once. The expected count stays at one key and one value: what lies below a
// matching key is not counted by itself.
const std::string kDemoReplace = Lines(
    {"REGEDIT4", "", "[HKEY_CURRENT_USER\\Software\\Demo]", "\"Path\"=\"c:\\\\tools\\\\old\"",
     "\"Size\"=dword:00000010", "", "[HKEY_CURRENT_USER\\Software\\OldApp]", "\"A\"=\"1\"", "\"OldName\"=\"x\"", ""});

// The search goes in as the message shows it, upper-cased. The blanks around each \r belong to the
// expected text, since messages are compared whole. The text about left-out keys would stand
// between the counts and last, which is why the test that expects it spells out its message by
// hand.
std::string Counts(const std::string& search, int keys, int values, const std::string& last) {
  return "Suche nach " + search + " erledigt. \r\r " + std::to_string(keys) + std::string(" Schlüssel") + "\r " +
         std::to_string(values) + " Werte. \r\r" + last;
}

std::string Imported(const std::string& result, const std::string& undo) {
  return result + std::string(" wurde importiert.\r\rRückgängig machen: ") + undo + " importieren.";
}

using test::Fixture;

TEST(Export, WorkedExample) {
  Fixture f(kDemo);
  f.editor.Export("old");
  // The section of a matching value gets the upper-cased key line, while a key that matches by its
  // own name keeps the snapshot's letters. Registry key names ignore case, so both still name the
  // same keys.
  EXPECT_EQ(f.host.Get("OLD.Export.REG"),
            Lines({"REGEDIT4", "", "", "[HKEY_CURRENT_USER\\SOFTWARE\\DEMO]", "\"Path\"=\"c:\\\\tools\\\\old\"",
                   "[HKEY_CURRENT_USER\\Software\\OldApp]", "\"A\"=\"1\"", ""}));
  EXPECT_EQ(f.host.Messages(),
            (Events{Msg(Counts("OLD", 1, 1, "Das Ergebnis wird angezeigt."), "vskReged 1.0: Export OLD")}));
  EXPECT_EQ(f.host.Runs(), (std::vector<std::string>{"regedit.exe /e !ALL.REG", "notepad.exe OLD.Export.REG"}));
  EXPECT_EQ(f.host.waits, (std::vector<std::string>{std::string("Der Registry-Editor exportiert die Registry nach !ALL.REG …")}));
}

TEST(Clean, WorkedExampleImportedSilently) {
  Settings s;
  // The switch brings its own blanks, so the program line has two of them before /s. Both the
  // prefix tested in onRun and the list of runs below depend on that.
  s.silentSwitch = " /s ";
  Fixture f(kDemo, s);
  const std::string before = f.host.registry.Dump();
  // The import file has to be copied while the registry editor is being started: after a
  // successful import Clean deletes it, as the check for OLD.Clean.REG further down shows.
  std::string imported;
  f.host.onRun = [&](const std::string& line) {
    if (line.starts_with("regedit.exe  /s")) imported = f.host.Get("OLD.Clean.REG");
  };
  f.host.answers = {Answer::Yes};
  f.editor.Clean("old");
  // A matching value is written as it was and then removed by "Path"=-, while a matching key gets
  // a minus in its section line and keeps its values below it. The backup has the same lines
  // without the removals, so importing it puts both entries back.
  EXPECT_EQ(imported, Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\SOFTWARE\\DEMO]", "\"Path\"=\"c:\\\\tools\\\\old\"",
                             "\"Path\"=-", "", "[-HKEY_CURRENT_USER\\Software\\OldApp]", "\"A\"=\"1\"", ""}));
  EXPECT_EQ(f.host.Get("OLD.Backup.REG"),
            Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\SOFTWARE\\DEMO]", "\"Path\"=\"c:\\\\tools\\\\old\"", "",
                   "[HKEY_CURRENT_USER\\Software\\OldApp]", "\"A\"=\"1\"", ""}));
  EXPECT_EQ(f.host.Messages(),
            (Events{Msg(Counts("OLD", 1, 1, "Clean-Import wird angezeigt."), "vskReged 1.0: Clean OLD"),
                    Msg("OLD.Clean.REG in die Registry importieren?", "vskRegEdit 1.0: Clean OLD", Buttons::YesNo),
                    Msg(Imported("OLD.Clean.REG", "OLD.Backup.REG"), "vskRegEdit 1.0")}));
  EXPECT_EQ(f.host.Runs(), (std::vector<std::string>{"regedit.exe /e !ALL.REG", "notepad.exe OLD.Clean.REG",
                                                     "regedit.exe  /s OLD.Clean.REG"}));
  EXPECT_FALSE(f.host.Has("OLD.Clean.REG"));
  EXPECT_TRUE(f.editor.Stale());
  EXPECT_FALSE(f.host.registry.Find("HKEY_CURRENT_USER\\Software\\OldApp"));
  EXPECT_FALSE(f.host.registry.Value("HKEY_CURRENT_USER\\Software\\Demo", "Path"));
  // Compares dumps of the whole registry, so a change to an entry that the search did not match,
  // such as "Size", would show as well.
  EXPECT_EQ(f.Undo("OLD.Backup.REG"), before);
}

TEST(Clean, NoLeavesBothFilesAndKeepUntilQuitKeepsTheSnapshotFresh) {
  Settings keep;
  keep.keepUntilQuit = true;
  // A fixture for each answer, because the Yes run changes the registry. The undo file is there
  // after either answer, as Clean does not wait for the import to give it its name; the import
  // file goes after Yes alone. Without keepUntilQuit the Yes run would leave the snapshot stale,
  // as the test before this one expects.
  for (const Answer answer : {Answer::No, Answer::Yes}) {
    Fixture f(kDemo, keep);
    f.host.answers = {answer};
    f.editor.Clean("OldApp");
    EXPECT_EQ(f.host.Has("OLDAPP.Clean.REG"), answer == Answer::No);
    EXPECT_TRUE(f.host.Has("OLDAPP.Backup.REG"));
    EXPECT_FALSE(f.editor.Stale());
  }
}

// Two ways to replace: new data simply overwrites the value in place, so Path needs no removal
// line. A key cannot be renamed by an import, so the old one is deleted and its values are written
// again under the new name. There "OldName"=- comes before "newName", so that the old name does
// not stay behind if the target key already has it.
const std::string kReplaceFile =
    Lines({"REGEDIT4", "", "", "[HKEY_CURRENT_USER\\Software\\Demo]", "\"Path\"=\"c:\\\\tools\\\\new\"", "",
           "[-HKEY_CURRENT_USER\\Software\\OldApp]", "[HKEY_CURRENT_USER\\Software\\newApp]", "\"A\"=\"1\"",
           "\"OldName\"=-", "\"newName\"=\"x\""});
// The mirror of kReplaceFile: the new key is deleted and the old one written again with its own
// lines. Path gets its former data back by being overwritten, again without a removal line.
const std::string kReplaceUndo = Lines({"REGEDIT4", "", "", "[HKEY_CURRENT_USER\\Software\\Demo]",
                                        "\"Path\"=\"c:\\\\tools\\\\old\"", "", "[-HKEY_CURRENT_USER\\Software\\newApp]",
                                        "[HKEY_CURRENT_USER\\Software\\OldApp]", "\"A\"=\"1\"", "\"OldName\"=\"x\""});

// The letters of the snapshot and of the typed replacement are kept; the
// undo file puts back the snapshot's own lines.
TEST(Replace, WorkedExampleKeepsLetterCaseAndUndoRestoresTheSnapshotLines) {
  Fixture f(kDemoReplace);
  const std::string before = f.host.registry.Dump();
  std::string imported;
  // Taken at the moment of the import, since a check after the command could not tell whether the
  // undo file had its final name before the registry was changed or got it later.
  bool undoBeforeImport = false;
  f.host.onRun = [&](const std::string& line) {
    if (line != "regedit.exe OLD.Replace.REG") return;
    imported = f.host.Get("OLD.Replace.REG");
    undoBeforeImport = f.host.Has("OLD.Backup.REG");
  };
  f.host.answers = {Answer::Yes};
  f.editor.Replace("old", "new");
  EXPECT_EQ(imported, kReplaceFile);
  EXPECT_TRUE(undoBeforeImport);
  EXPECT_EQ(f.host.Get("OLD.Backup.REG"), kReplaceUndo);
  EXPECT_EQ(f.host.Messages(),
            (Events{Msg(Counts("OLD", 1, 1, "Replace-Import wird angezeigt."), "vskReged 1.0: Replace OLD"),
                    Msg("OLD.Replace.REG in die Registry importieren?", "vskRegEdit 1.0: Replace OLD", Buttons::YesNo),
                    Msg(Imported("OLD.Replace.REG", "OLD.Backup.REG"), "vskRegEdit 1.0")}));
  EXPECT_EQ(f.host.files.size(), 3u) << "snapshot, its notes and the undo file only";
  EXPECT_TRUE(f.host.Has(kNotesFile));
  EXPECT_TRUE(f.editor.Stale());
  // A string value is held as UTF-16LE with its terminator, so "x" is the four bytes 78 00 00 00.
  // The length is passed because std::string would otherwise stop at the first zero byte.
  EXPECT_EQ(f.host.registry.Value("HKEY_CURRENT_USER\\Software\\newApp", "newName"),
            (ValueBytes{kRegSz, std::string("x\0\0\0", 4)}));
  EXPECT_EQ(f.Undo("OLD.Backup.REG"), before);
}

// Unlike Clean, Replace gives its undo file the final name only after Yes. Until then it is
// OLD.Replace.REG.Backup.tmp, which has to be gone after No. The earlier backup must be neither
// overwritten nor joined by a numbered one.
TEST(Replace, NoWritesNoUndoFileAndLeavesAnEarlierOne) {
  Fixture f(kDemoReplace);
  f.host.Put("OLD.Backup.REG", "from Clean");
  f.host.answers = {Answer::No};
  f.editor.Replace("old", "new");
  EXPECT_EQ(f.host.Get("OLD.Replace.REG"), kReplaceFile);
  EXPECT_EQ(f.host.Get("OLD.Backup.REG"), "from Clean");
  EXPECT_FALSE(f.host.Has("OLD.Replace.REG.Backup.tmp"));
  EXPECT_FALSE(f.host.Has("OLD.Backup.2.REG"));
  EXPECT_FALSE(f.editor.Stale());
}

TEST(Commands, NothingFoundSaysSoAndLeavesNoFile) {
  struct Case {
    const char* name;
    std::function<void(Editor&)> run;
  };
  const std::vector<Case> cases = {
      {"export", [](Editor& e) { e.Export("missing"); }},
      {"clean", [](Editor& e) { e.Clean("missing"); }},
      {"replace", [](Editor& e) { e.Replace("missing", "x"); }},
  };
  for (const Case& c : cases) {
    Fixture f(kDemo);
    c.run(f.editor);
    const Events messages = f.host.Messages();
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_EQ(messages[0], Msg("Es gibt keinen Registry-Eintrag mit MISSING", "vskRegEdit 1.0")) << c.name;
    // The two files are the snapshot and its notes: result and undo files that were begun before
    // the search came up empty must be removed again. The single program start checked below means
    // that no text editor was opened either.
    EXPECT_EQ(f.host.files.size(), 2u) << c.name << ": only the snapshot and its notes are left";
    EXPECT_TRUE(f.host.Has(kNotesFile)) << c.name;
    EXPECT_EQ(f.host.Runs(), (std::vector<std::string>{"regedit.exe /e !ALL.REG"})) << c.name;
  }
}

TEST(Commands, CountMuteShowsTheFileWithoutTheCountMessage) {
  Settings mute;
  mute.countMute = true;
  Fixture f(kDemo, mute);
  f.editor.Export("old");
  EXPECT_TRUE(f.host.Messages().empty());
  EXPECT_EQ(f.host.Runs().back(), "notepad.exe OLD.Export.REG");
  // Messages from the Export above would still be in the list, but there were none, so the one
  // message counted at the end is Clean's question. Muting the count must not mute that question,
  // which decides about the registry.
  f.host.answers = {Answer::No};
  f.editor.Clean("old");
  EXPECT_EQ(f.host.Messages().size(), 1u) << "only the import question";
}

TEST(Commands, LengthLimitsOfTheSearchAndReplacementFields) {
  struct Case {
    std::string search;
    std::string replacement;
    bool runs;
  };
  // The search takes 3 to 127 characters and the replacement 1 to 127; the cases stand on both
  // sides of each limit, such as 127 and 128. A refused command leaves no event at all, so not
  // even the snapshot is made for it.
  const std::vector<Case> cases = {
      {"ol", "x", false},
      {"old", "x", true},
      {std::string(127, 'o'), "x", true},
      {std::string(128, 'o'), "x", false},
      {"", "x", false},
      {"old", "", false},
      {"old", std::string(127, 'n'), true},
      {"old", std::string(128, 'n'), false},
  };
  for (const Case& c : cases) {
    Fixture f(kDemo);
    f.host.answers = {Answer::No};
    f.editor.Replace(c.search, c.replacement);
    EXPECT_EQ(!f.host.events.empty(), c.runs) << c.search.size() << "/" << c.replacement.size();
    // Export has no replacement, so it is tried with the cases where the replacement is valid and
    // the length of the search alone decides.
    if (c.replacement == "x") {
      Fixture g(kDemo);
      g.editor.Export(c.search);
      EXPECT_EQ(!g.host.events.empty(), c.runs) << "export " << c.search.size();
    }
  }
}

// The search is not trimmed: "a   b" holds three blanks in a row and is found, "a b" is not. In
// the file name each blank becomes an underscore.
TEST(Commands, ThreeBlanksAreSearchedAsTheyStand) {
  Fixture f(Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\A]", "\"x\"=\"a   b\"", "\"y\"=\"a b\"", ""}));
  f.editor.Export("   ");
  EXPECT_EQ(f.host.Get("___.Export.REG"), Lines({"REGEDIT4", "", "", "[HKEY_CURRENT_USER\\A]", "\"x\"=\"a   b\""}));
}

// Files that cannot be written would make an import that cannot be undone;
// a file the text editor would be shown must be there. Nothing that looks
// like an undo file is left behind.
TEST(Commands, AFileThatCannotBeWrittenIsReportedAndNothingIsImported) {
  struct Case {
    const char* failing;
    const char* command;
    bool onCreate;
  };
  // onCreate chooses between a file that cannot be opened and one that opens but loses what is
  // written; both have to end in the same message. The undo file is listed under its temporary
  // name, since that is the one it is written under.
  for (const Case c : {Case{"OLD.Clean.REG.Backup.tmp", "clean", true}, Case{"OLD.Clean.REG.Backup.tmp", "clean", false},
                       Case{"OLD.Clean.REG", "clean", false}, Case{"OLD.Replace.REG", "replace", false},
                       Case{"OLD.Replace.REG.Backup.tmp", "replace", false}, Case{"OLD.Replace.REG.Backup.tmp", "replace", true},
                       Case{"OLD.Export.REG", "export", true}, Case{"OLD.Export.REG", "export", false}}) {
    // No answer is prepared, because the command has to stop before its import question: the one
    // message expected is the report of the failure.
    Fixture f(kDemoReplace);
    (c.onCreate ? f.host.failCreate : f.host.failWrite).insert(Upper(c.failing));
    const std::string command = c.command;
    if (command == "replace") {
      f.editor.Replace("old", "new");
    } else if (command == "clean") {
      f.editor.Clean("old");
    } else {
      f.editor.Export("old");
    }
    const Events messages = f.host.Messages();
    ASSERT_EQ(messages.size(), 1u) << c.failing;
    EXPECT_EQ(messages[0].text, std::string("Die Datei ") + c.failing + std::string(" konnte nicht vollständig geschrieben werden.\r") +
                                    std::string(command == "export" ? "Das Ergebnis kann nicht angezeigt werden."
                                                             : "Es wird nichts importiert."));
    EXPECT_EQ(f.host.Runs(), (std::vector<std::string>{"regedit.exe /e !ALL.REG"})) << c.failing;
    // Keys of the file table are upper-cased, and so are the patterns. A partly written undo file
    // under its final name could later be imported as if it were complete, so none may be left,
    // not even a numbered one.
    for (const auto& [key, file] : f.host.files)
      EXPECT_TRUE(key.find(".BACKUP.REG") == std::string::npos && key.find(".BACKUP.2.REG") == std::string::npos)
          << file.first;
  }
}

// A RegWriter that loses a write says so when it is closed, even where the
// file itself closes well.
TEST(Commands, AWriteThatFailsMakesTheFileIncomplete) {
  struct FailingWrite final : OutputFile {
    bool Write(const void*, std::size_t) override { return false; }
    bool Close() override { return true; }
  };
  RegWriter writer(std::make_unique<FailingWrite>());
  writer.Header();
  EXPECT_FALSE(writer.Close());
}

TEST(Replace, AnUndoFileThatCannotGetItsNameStopsTheImport) {
  Fixture f(kDemoReplace);
  // Here the final name fails and not the temporary one, so the command gets as far as the count
  // and the question, and the failure comes as the third message, after Yes. Nothing has been
  // imported at that point, so the import file stays and the snapshot is still fresh.
  f.host.failCreate.insert("OLD.BACKUP.REG");
  f.host.answers = {Answer::Yes};
  f.editor.Replace("old", "new");
  const Events messages = f.host.Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[2].text, std::string("Die Datei OLD.Backup.REG konnte nicht vollständig geschrieben werden.\r"
                                   "Es wird nichts importiert."));
  for (const std::string& line : f.host.Runs()) EXPECT_NE(line, "regedit.exe OLD.Replace.REG");
  EXPECT_TRUE(f.host.Has("OLD.Replace.REG"));
  EXPECT_FALSE(f.editor.Stale());
}

TEST(Quit, DeletesTheSnapshotAndAsksAboutExportFiles) {
  const std::string question =
      std::string("Sollen die vorhandenen Exportdateien gelöscht werden?\r(Clean- und Replace-Backups bleiben erhalten)");
  struct Case {
    const char* name;
    std::vector<std::string> present;
    // No value means that no question is expected; the test then demands an empty message list.
    std::optional<Answer> answer;
    std::vector<std::string> left;
  };
  // "old.export.reg" shows that export files are recognised in any letter case. The names in left
  // are upper-case and in the order in which the host's file table yields them, because the
  // vectors are compared element by element.
  const std::vector<Case> cases = {
      {"no export file: no question", {"A.Clean.REG"}, std::nullopt, {"A.CLEAN.REG"}},
      {"yes deletes exports only",
       {"A.Export.REG", "old.export.reg", "A.Clean.REG", "A.Replace.REG", "A.Backup.REG"},
       Answer::Yes,
       {"A.BACKUP.REG", "A.CLEAN.REG", "A.REPLACE.REG"}},
      {"no keeps them", {"A.Export.REG"}, Answer::No, {"A.EXPORT.REG"}},
  };
  for (const Case& c : cases) {
    Fixture f("snapshot");
    for (const std::string& name : c.present) f.host.Put(name, "x");
    if (c.answer) f.host.answers = {*c.answer};
    f.editor.Quit();
    std::vector<std::string> left;
    for (const auto& [key, file] : f.host.files) left.push_back(key);
    EXPECT_EQ(left, c.left) << c.name;
    EXPECT_EQ(f.host.events.front(), Del("!ALL.REG")) << c.name;
    const Events messages = f.host.Messages();
    if (c.answer) {
      ASSERT_EQ(messages.size(), 1u) << c.name;
      EXPECT_EQ(messages[0], Msg(question, "vskRegEdit 1.0: Quit", Buttons::YesNo));
    } else {
      EXPECT_TRUE(messages.empty()) << c.name;
    }
  }
}

// A goes, B fails, and C stays although it could have been deleted: the first failure ends the
// loop.
TEST(Quit, StopsDeletingAtAFileThatCannotBeDeleted) {
  Fixture f("snapshot");
  for (const char* name : {"A.Export.REG", "B.Export.REG", "C.Export.REG"}) f.host.Put(name, "x");
  f.host.failDelete.insert("B.EXPORT.REG");
  f.host.answers = {Answer::Yes};
  f.editor.Quit();
  EXPECT_FALSE(f.host.Has("A.Export.REG"));
  EXPECT_TRUE(f.host.Has("B.Export.REG"));
  EXPECT_TRUE(f.host.Has("C.Export.REG"));
}

const char kAppletKey[] = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit]";

// path and root are inserted as they stand, so they must already have the doubled backslashes of a
// REG string: two in the file, four in a C++ literal. root includes the separator after it, which
// lets an empty path leave just the top of the tree.
std::string JumpFile(const std::string& path, const std::string& root = "Arbeitsplatz\\\\") {
  return Lines({"REGEDIT4", "", kAppletKey, "\"Lastkey\"=\"" + root + path + "\""});
}

// The registry editor's export of its own key, and the commands that read it.
const char kExportApplet[] =
    "regedit.exe /e Lastkey.REG HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";

TEST(Jump, ImportsTheLastkeyFileThenStartsTheRegistryEditor) {
  FakeHost host;
  Editor editor(host, {});
  std::string imported;
  // The jump file is imported twice, before and after the export of the editor's key, and the
  // second copy replaces the first. What is compared is therefore the file written once the name
  // of the top was known.
  host.onRun = [&](const std::string& line) {
    if (line == "regedit.exe /s Lastkey.REG") imported = host.Get("lastkey.REG");
  };
  editor.Jump("hklm\\software\\microsoft");
  EXPECT_EQ(imported, JumpFile("HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\MICROSOFT"));
  // The editor's key is made (its export may fail with a box where it is
  // missing) and exported to learn the name of the top of its tree.
  EXPECT_EQ(host.events, (Events{Started("kill.exe /f regedit.exe", WindowState::Minimized, true),
                                 Started("regedit.exe /s Lastkey.REG"), Started(kExportApplet),
                                 Started("regedit.exe /s Lastkey.REG"),
                                 Started("regedit.exe", WindowState::Normal, false), Del("lastkey.REG")}));
  EXPECT_FALSE(host.Has("lastkey.REG"));
}

TEST(Jump, EndsRegistryEditorsWithTaskkillWhenKillIsMissing) {
  FakeHost host;
  host.missingPrograms.insert("kill.exe");
  Editor editor(host, {});
  editor.Jump("");
  EXPECT_EQ(host.Runs(), (std::vector<std::string>{"kill.exe /f regedit.exe", "taskkill.exe /f /im regedit.exe",
                                                   "regedit.exe /s Lastkey.REG", kExportApplet,
                                                   "regedit.exe /s Lastkey.REG", "regedit.exe"}));
  // Event 0 is the attempt with kill.exe, which is listed although the program is missing. The
  // replacement must run the same way, minimized and waited for, so that the old editors are gone
  // before the import starts.
  EXPECT_EQ(host.events[1].state, WindowState::Minimized);
  EXPECT_TRUE(host.events[1].wait);
}

TEST(Jump, RewritesTheTypedPathAndLooksUpAliases) {
  // A name and, on the next line, its path: the lookup takes the line after the first one that
  // matches. Quotes around a name do not count, and of two equal names the first wins. The empty
  // line serves both as the empty path of "empty" and as a name that an empty field matches.
  const std::string ini =
      Lines({"/SILENT=1", "run", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "\"quoted\"", "HKCU\\Q",
             "twice", "HKCU\\First", "twice", "HKCU\\Second", "lower", "hklm\\x", "empty", "", "HKCU\\AfterEmpty"});
  struct Case {
    std::string typed;
    bool withIni;
    std::string path;  // as line 4 holds it
  };
  // A typed path is upper-cased first, so "hkcu" is expanded like "HKCU", and short root names are
  // replaced wherever they stand, even inside MyHKLMKey. A path from the ini file keeps its
  // letters, so there the lower-case "hklm" stays as it is. An alias with an empty path counts as
  // none, and the typed text is used instead.
  const std::vector<Case> cases = {
      {"[HKEY_CURRENT_USER\\Software]", false, "HKEY_CURRENT_USER\\\\SOFTWARE"},
      {"Arbeitsplatz\\HKEY_CURRENT_USER\\Software", false, "HKEY_CURRENT_USER\\\\SOFTWARE"},
      {"HKU\\.DEFAULT", false, "HKEY_USERS\\\\.DEFAULT"},
      {"HKCR\\.txt", false, "HKEY_CLASSES_ROOT\\\\.TXT"},
      {"hkcu\\software", false, "HKEY_CURRENT_USER\\\\SOFTWARE"},
      {"hklm\\\\software\\\\microsoft", false, "HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\MICROSOFT"},
      {"  hkcu\\a b  ", false, "HKEY_CURRENT_USER\\\\A B"},
      {"", false, ""},
      {"HKCU\\MyHKLMKey", false, "HKEY_CURRENT_USER\\\\MYHKEY_LOCAL_MACHINEKEY"},
      {"Run", true, "HKEY_LOCAL_MACHINE\\\\Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run"},
      {"  run ", true, "HKEY_LOCAL_MACHINE\\\\Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run"},
      {"quoted", true, "HKEY_CURRENT_USER\\\\Q"},
      {"twice", true, "HKEY_CURRENT_USER\\\\First"},
      {"lower", true, "hklm\\\\x"},
      {"empty", true, "EMPTY"},
      // The empty line after "empty" is the first line an empty field matches.
      {"", true, "HKEY_CURRENT_USER\\\\AfterEmpty"},
      // Any line can serve as an alias name, option lines too.
      {"/silent=1", true, "run"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    if (c.withIni) host.Put("vskReged.ini", ini);
    std::string imported;
    host.onRun = [&](const std::string& line) {
      if (line == "regedit.exe /s Lastkey.REG") imported = host.Get("lastkey.REG");
    };
    Editor editor(host, {});
    editor.Jump(c.typed);
    EXPECT_EQ(imported, JumpFile(c.path)) << "typed: " << c.typed;
    EXPECT_TRUE(host.Messages().empty());
  }
}

// The top of the registry editor's tree is named as its "Lastkey" value
// shows it: old German systems say "Arbeitsplatz", current ones "Computer",
// Wine's editor names no top at all. A path copied from the editor's own
// address line loses that name.
TEST(Jump, NamesTheTopOfTheTreeAsTheRegistryEditorsLastkeyDoes) {
  struct Case {
    const char* name;
    std::optional<std::u16string> lastkey;  // in the editor's Unicode export
    std::string typed;
    std::string line4;  // the value's data in the jump file
  };
  // The top is whatever stands before the HKEY_ name in the exported value. Wine's value begins
  // with HKEY_, so nothing is put in front; a value without any HKEY_ part, like "Arbeitsplatz",
  // is the top itself. Where the value is missing or empty, "Arbeitsplatz" is used. A quote in the
  // name stays escaped, since it goes back into a REG string.
  const std::vector<Case> cases = {
      {"no value: Arbeitsplatz", std::nullopt, "hkcu\\software", "Arbeitsplatz\\\\HKEY_CURRENT_USER\\\\SOFTWARE"},
      {"a current system", u"\"LastKey\"=\"Computer\\\\HKEY_LOCAL_MACHINE\\\\SOFTWARE\"", "hkcu\\software",
       "Computer\\\\HKEY_CURRENT_USER\\\\SOFTWARE"},
      {"a path from its address line", u"\"LastKey\"=\"Computer\\\\HKEY_LOCAL_MACHINE\"",
       "Computer\\HKEY_CURRENT_USER\\Software", "Computer\\\\HKEY_CURRENT_USER\\\\SOFTWARE"},
      {"Wine", u"\"LastKey\"=\"HKEY_CURRENT_USER\\\\Software\"", "hklm\\software", "HKEY_LOCAL_MACHINE\\\\SOFTWARE"},
      {"an old German system", u"\"Lastkey\"=\"Arbeitsplatz\"", "hkcu", "Arbeitsplatz\\\\HKEY_CURRENT_USER"},
      {"an empty value", u"\"Lastkey\"=\"\"", "hkcu", "Arbeitsplatz\\\\HKEY_CURRENT_USER"},
      {"a name with a quote", u"\"LastKey\"=\"My \\\"PC\\\"\\\\HKEY_USERS\"", "hku", "My \\\"PC\\\"\\\\HKEY_USERS"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    std::string imported;
    // Plays the registry editor between the two imports: at the export of the applet key it puts a
    // Unicode file in place of the jump file, which has the same name apart from case. The import
    // that follows then captures the file written with what was learned from it.
    host.onRun = [&](const std::string& line) {
      if (line == "regedit.exe /s Lastkey.REG") imported = host.Get("lastkey.REG");
      if (line == kExportApplet && c.lastkey) {
        std::u16string text =
            u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft"
            u"\\Windows\\CurrentVersion\\Applets\\Regedit]\r\n\"View\"=dword:00000001\r\n" +
            *c.lastkey + u"\r\n\r\n";
        host.Put("lastkey.REG", test::Utf16(text));
      }
    };
    Editor editor(host, {});
    editor.Jump(c.typed);
    EXPECT_EQ(imported, Lines({"REGEDIT4", "", kAppletKey, "\"Lastkey\"=\"" + c.line4 + "\""})) << c.name;
    EXPECT_FALSE(host.Has("lastkey.REG")) << c.name;
  }
}

// An undo file whose import has happened is the only way back: no later
// Clean or Replace for the same string empties, overwrites or deletes it,
// whatever the answers; a later one gets a free name of its own, with
// ".Backup." in it so that Quit keeps it. The file system decides which
// names are one: letter case and umlaut case are ignored.
TEST(UndoFiles, AnImportedUndoFileIsNeverTouchedAgain) {
  // Two separate subjects: the key ZqClean for the runs that build up numbered undo files, and two
  // values whose data differ only in the case of the umlaut for the file names at the end.
  Fixture f(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqClean]", "\"a\"=\"1\"", "", "[HKEY_USERS\\T\\k]",
                   "\"a\"=\"zqüm\"", "\"b\"=\"zqÜm\"", ""}));
  f.host.answers = {Answer::Yes};
  f.editor.Clean("zqclean");
  const std::string undo = f.host.Get("ZQCLEAN.Backup.REG");
  EXPECT_EQ(undo, Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqClean]", "\"a\"=\"1\"", ""}));

  // Renewed: nothing left to clean; the undo file stays as it is.
  f.host.answers = {Answer::Yes};
  f.editor.Clean("zqclean");
  EXPECT_EQ(f.host.Messages().back().text, "Es gibt keinen Registry-Eintrag mit ZQCLEAN");
  EXPECT_EQ(f.host.Get("ZQCLEAN.Backup.REG"), undo);
  EXPECT_FALSE(f.host.Has("ZQCLEAN.Backup.2.REG")) << "a run that found nothing leaves no file";

  // The key back: the same lines again, answered No, and a Replace
  // answered Yes: each gets a name of its own.
  f.host.registry.Import(undo);
  f.host.answers = {Answer::Yes, Answer::No};
  f.editor.Clean("zqclean");
  EXPECT_EQ(f.host.Get("ZQCLEAN.Backup.REG"), undo);
  EXPECT_EQ(f.host.Get("ZQCLEAN.Backup.2.REG"), undo);
  f.host.answers = {Answer::No, Answer::Yes};
  f.editor.Replace("zqclean", "ZqDone");
  EXPECT_EQ(f.host.Get("ZQCLEAN.Backup.REG"), undo);
  EXPECT_EQ(f.host.Get("ZQCLEAN.Backup.2.REG"), undo);
  EXPECT_EQ(f.host.Get("ZQCLEAN.Backup.3.REG"),
            Lines({"REGEDIT4", "", "", "[-HKEY_USERS\\T\\ZqDone]", "[HKEY_USERS\\T\\ZqClean]", "\"a\"=\"1\""}));

  // "zqüm" and "ZQÜM" name the same file.
  f.host.answers = {Answer::No, Answer::No, Answer::Yes};
  f.editor.Clean("zqüm");
  ASSERT_TRUE(f.host.Has("ZQüM.Backup.REG"));
  const std::string umlaut = f.host.Get("ZQüM.Backup.REG");
  // Had the second spelling been taken for a different file, no number would have been needed and
  // the first undo file would have been overwritten. The first content unchanged and the number 2
  // together show that a taken name is recognised across umlaut case.
  f.host.answers = {Answer::No, Answer::Yes};
  f.editor.Clean("ZQÜM");
  EXPECT_EQ(f.host.Get("ZQüM.Backup.REG"), umlaut);
  EXPECT_TRUE(f.host.Has("ZQÜM.Backup.2.REG"));
  // Quit keeps them all.
  f.editor.Quit();
  for (const char* name : {"ZQCLEAN.Backup.REG", "ZQCLEAN.Backup.2.REG", "ZQCLEAN.Backup.3.REG", "ZQüM.Backup.REG",
                           "ZQÜM.Backup.2.REG"})
    EXPECT_TRUE(f.host.Has(name)) << name;
}

// The registry editor that cannot be started is reported; nothing counts
// as imported: the result file stays, the snapshot is not taken for stale,
// and Replace's undo file (written for an import that never came) goes.
TEST(UndoFiles, AnImportThatCannotBeStartedIsReported) {
  const test::Event failed = Msg(
      std::string("Der Registry-Editor (regedit.exe) konnte nicht gestartet werden.\rOLD.Clean.REG wurde nicht importiert."),
      "vskRegEdit 1.0");
  // The commands differ in what they leave: Clean's undo file had its name before the question and
  // stays, while Replace's got it just for this import and is removed. In both cases the import
  // file stays, so it can still be imported by hand.
  for (const bool replace : {false, true}) {
    Fixture f(replace ? kDemoReplace : kDemo);
    // The registry editor makes the snapshot, then is gone.
    f.host.onRun = [&](const std::string& line) {
      if (line == "regedit.exe /e !ALL.REG") f.host.missingPrograms.insert("regedit.exe");
    };
    f.host.answers = {Answer::Yes};
    if (replace) {
      f.editor.Replace("old", "new");
      EXPECT_EQ(f.host.Messages().back().text,
                std::string("Der Registry-Editor (regedit.exe) konnte nicht gestartet werden.\rOLD.Replace.REG wurde nicht "
                     "importiert."));
      EXPECT_TRUE(f.host.Has("OLD.Replace.REG"));
      EXPECT_FALSE(f.host.Has("OLD.Backup.REG"));
    } else {
      f.editor.Clean("old");
      EXPECT_EQ(f.host.Messages().back(), failed);
      EXPECT_TRUE(f.host.Has("OLD.Clean.REG"));
      EXPECT_TRUE(f.host.Has("OLD.Backup.REG"));
    }
    EXPECT_FALSE(f.editor.Stale());
  }
}

// The Unicode export is converted and its notes kept beside the snapshot:
// the count message says what was left out and why. A later run that finds
// the snapshot left behind exports with it; a change makes it anew.
TEST(UndoFiles, TheCountMessageSaysWhatWasLeftOutAndTheNotesOutliveTheRun) {
  // A lone surrogate, which the registry allows in a name: no text holds it.
  std::u16string text = u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\T\\Zqn";
  text += char16_t(0xDC01);
  text += u"]\r\n\"v\"=\"1\"\r\n\r\n[HKEY_USERS\\T\\ZqnPlain]\r\n\"a\"=\"1\"\r\n\r\n";
  const std::string unicode = test::Utf16(text);
  FakeHost host;
  host.regedit = true;
  host.registry.Load(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqnPlain]", "\"a\"=\"1\"", ""}));
  host.onRun = [&](const std::string& line) {
    if (line == "regedit.exe /e !ALL.REG") host.Put("!ALL.REG", unicode);
  };
  const std::string counts = "Suche nach ZQN erledigt. \r\r 1" + std::string(" Schlüssel") + "\r 0 Werte. \r 1" +
                             std::string(
                                 " Schlüssel ausgelassen: Namen oder Daten mit unvollständigen Unicode-Zeichen") +
                             "\r\rClean-Import wird angezeigt.";
  for (int run = 0; run < 2; ++run) {
    Editor editor(host, {});
    host.events.clear();
    host.answers = {Answer::No};
    editor.Clean("zqn");
    EXPECT_EQ(host.Messages().front().text, counts) << "run " << run;
    EXPECT_EQ(host.Get("ZQN.Clean.REG"), Lines({"REGEDIT4", "", "[-HKEY_USERS\\T\\ZqnPlain]", "\"a\"=\"1\"", ""}));
    EXPECT_EQ(host.Runs().size(), 2u) << "a change always acts on a snapshot of its own run";
    host.events.clear();
    editor.Export("zqn");
    EXPECT_EQ(host.Runs().size(), 1u) << "only the text editor";
    EXPECT_NE(HeldRegText(host.Get("ZQN.Export.REG")).value_or("").find("[HKEY_USERS\\T\\ZqnPlain]"),
              std::string::npos);
  }

  // A snapshot without notes of its own is made anew; one that the
  // registry editor writes in the REGEDIT4 form is checked for 0x1A bytes:
  // the key with one and the key line its skip passes over are left out.
  host.onRun = [&](const std::string& line) {
    if (line == "regedit.exe /e !ALL.REG")
      host.Put("!ALL.REG",
               Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\Zqn]", "\"v\"=\"\x1A\"", "", "[HKEY_USERS\\T\\ZqnB]", ""}));
  };
  host.files.erase(FakeHost::Fold(kNotesFile));
  Editor editor(host, {});
  host.events.clear();
  editor.Export("zqn");
  EXPECT_EQ(host.Runs().front(), "regedit.exe /e !ALL.REG");
  EXPECT_TRUE(host.Has(kNotesFile));
  host.registry.Load(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\Zqn]", "\"v\"=\"\x1A\"", "", "[HKEY_USERS\\T\\ZqnB]", ""}));
  host.events.clear();
  host.answers = {Answer::No};
  editor.Clean("zqn");
  EXPECT_NE(host.Messages().front().text.find(
                " 2" + std::string(" Schlüssel ausgelassen: Dateiende-Zeichen (1A hex) in der Export-Basis")),
            std::string::npos)
      << host.Messages().front().text;
}

// A section whose value holds a stray 0x1A, a filler section, and the key
// ZqProbe, whose key line the skip of the reading rules passes over (it
// lands on the line feed before it, in its key line, or right on it): a
// Clean of zqprobe says that the key was left out and why, and the notes
// beside the snapshot name it.
TEST(UndoFiles, AKeyLineAStrayCtrlZSkipsOverIsCountedAsLeftOut) {
  const std::string head = Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqCut]",
                                  "\"v\"=\"a\x1A"
                                  "b\"",
                                  ""}) +
                           "[HKEY_USERS\\T\\Filler]\r\n\"f\"=\"";
  const std::size_t landsAt = head.find('\x1A') + LineReader::kRecoverySkip;
  for (const int landing : {-1, 0, 5}) {
    const std::string filler(landsAt - landing - head.size() - std::string_view("\"\r\n\r\n").size(), 'f');
    const std::string snapshot =
        head + filler + "\"\r\n\r\n" + Lines({"[HKEY_USERS\\T\\ZqProbe]", "\"p\"=\"1\"", "", "[HKEY_USERS\\T\\B]", ""});
    ASSERT_EQ(snapshot.find("[HKEY_USERS\\T\\ZqProbe]"), landsAt - landing);
    Fixture f(snapshot);
    f.editor.Clean("zqprobe");
    EXPECT_EQ(f.host.Messages(),
              (Events{Msg("Es gibt keinen Registry-Eintrag mit ZQPROBE\r 1" +
                              std::string(" Schlüssel ausgelassen: Dateiende-Zeichen (1A hex) in der Export-Basis"),
                          "vskRegEdit 1.0")}))
        << landing;
    EXPECT_NE(f.host.Get(kNotesFile).find("Z HKEY_USERS\\T\\ZQPROBE\r\n"), std::string::npos) << landing;
    EXPECT_TRUE(f.host.registry.Find("HKEY_USERS\\T\\ZqProbe")) << landing;
  }
}

// Key names may hold a line feed or a carriage return, which no key line of
// a REG file holds. Such keys are left out with every key a deletion or a
// rename would take them along with, and counted; the command goes on with
// the rest and the registry agrees with it. Their values stay where they
// are: none ends up under another key, after the import or after the undo.
TEST(UndoFiles, AKeyNameWithALineBreakIsLeftOutAndTheRestIsDone) {
  const ValueBytes one{kRegSz, std::string("1\0\0\0", 4)};
  const ValueBytes moved{kRegSz, std::string("m\0v\0\0\0", 6)};
  struct Case {
    const char* name;
    std::string search, replacement;  // no replacement: Clean
    std::string leftOut;              // part of the first box
    std::vector<std::string> gone, made;
    bool imports = true;
  };
  const std::string kBreak = " Schlüssel ausgelassen: Namen mit Zeilenumbruch, den keine REG-Datei wiedergeben kann";
  const std::vector<Case> cases = {
      {"Replace beside keys with a line feed and a carriage return",
       "zzqq",
       "yy",
       " 2" + kBreak,
       {"HKEY_USERS\\T\\k zzqq"},
       {"HKEY_USERS\\T\\k yy"}},
      {"Clean of values of such keys", "moved", "", " 3" + kBreak, {"HKEY_USERS\\T\\Other|moved"}, {}},
      {"Clean of a key with such a key below it", "zqtree", "", " 1" + kBreak, {}, {}, false},
      {"Replace of a key with such a key below it", "zqtree", "zqbaum", " 1" + kBreak, {}, {}, false},
  };
  for (const Case& c : cases) {
    Fixture f(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\k zzqq]", "\"a\"=\"1\"", "", "[HKEY_USERS\\T\\Other]",
                     "\"moved\"=\"zzqq\"", ""}));
    for (const char* key : {"HKEY_USERS\\T\\m\nzzqq", "HKEY_USERS\\T\\m\nzzqq\\Sub", "HKEY_USERS\\T\\c\rzzqq"})
      f.host.registry.SetValue(key, "moved", moved);
    f.host.registry.SetValue("HKEY_USERS\\T\\ZqTree", "t", one);
    f.host.registry.SetValue("HKEY_USERS\\T\\ZqTree\\b\r\nc", "w", one);
    const std::string before = f.host.registry.Dump();
    f.host.answers = {Answer::Yes};
    if (c.replacement.empty()) {
      f.editor.Clean(c.search);
    } else {
      f.editor.Replace(c.search, c.replacement);
    }
    const std::vector<test::Event> messages = f.host.Messages();
    ASSERT_FALSE(messages.empty()) << c.name;
    EXPECT_NE(messages.front().text.find(c.leftOut), std::string::npos) << c.name << "\n" << messages.front().text;
    EXPECT_EQ(messages.size(), c.imports ? 3u : 1u) << c.name << "\n" << messages.back().text;
    for (const char* path : {"HKEY_USERS\\T\\m\nzzqq", "HKEY_USERS\\T\\m\nzzqq\\Sub", "HKEY_USERS\\T\\c\rzzqq"}) {
      const FakeRegistry::Key* key = f.host.registry.Find(path);
      ASSERT_TRUE(key) << c.name;
      EXPECT_EQ(key->values, (std::vector<std::pair<std::string, ValueBytes>>{{"moved", moved}})) << c.name;
    }
    EXPECT_TRUE(f.host.registry.Find("HKEY_USERS\\T\\ZqTree\\b\r\nc")) << c.name;
    const auto exists = [&](const std::string& what) {
      const std::size_t bar = what.find('|');
      if (bar == std::string::npos) return f.host.registry.Find(what) != nullptr;
      return f.host.registry.Value(what.substr(0, bar), what.substr(bar + 1)).has_value();
    };
    for (const std::string& what : c.gone) EXPECT_FALSE(exists(what)) << c.name << ": " << what;
    for (const std::string& what : c.made) EXPECT_TRUE(exists(what)) << c.name << ": " << what;
    if (!c.imports) continue;
    EXPECT_EQ(messages.back().text.find("wurde importiert"), messages.back().text.find(' ') + 1)
        << messages.back().text;
    const std::string search = *PrepareSearchString(c.search);
    EXPECT_EQ(f.Undo(ResultFileName(search, ".Backup.REG")), before) << c.name;
  }
}

}  // namespace
}  // namespace vsk::reged
