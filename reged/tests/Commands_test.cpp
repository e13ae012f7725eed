// The commands end to end on a fake host: files byte for byte, and every
// message, program start and deletion in order.
#include <gtest/gtest.h>

#include "reged/AnsiText.h"
#include "reged/Editor.h"
#include "reged/tests/FakeHost.h"

namespace vsk::reged {
namespace {

using test::Del;
using test::FakeHost;
using test::Lines;
using test::Msg;
using test::Started;
using Events = std::vector<test::Event>;

const std::string kDemo =
    Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\Software\\Demo]", "\"Path\"=\"c:\\\\tools\\\\old\"",
           "\"Size\"=dword:00000010", "", "[HKEY_CURRENT_USER\\Software\\OldApp]", "\"A\"=\"1\"", ""});

const std::string kDemoReplace = Lines(
    {"REGEDIT4", "", "[HKEY_CURRENT_USER\\Software\\Demo]", "\"Path\"=\"c:\\\\tools\\\\old\"",
     "\"Size\"=dword:00000010", "", "[HKEY_CURRENT_USER\\Software\\OldApp]", "\"A\"=\"1\"", "\"OldName\"=\"x\"", ""});

std::string Counts(const std::string& search, int keys, int values, const std::string& last) {
  return "Suche nach " + search + " erledigt. \r\r " + std::to_string(keys) + Ansi(" Schlüssel") + "\r " +
         std::to_string(values) + " Werte. \r\r" + last;
}

struct Fixture {
  explicit Fixture(const std::string& snapshot, Settings settings = {}) : editor(host, std::move(settings)) {
    host.Put("!ALL.REG", snapshot);
  }
  FakeHost host;
  Editor editor;
};

TEST(Export, WorkedExample) {
  Fixture f(kDemo);
  f.editor.Export("old");
  EXPECT_EQ(f.host.Get("OLD.Export.REG"),
            Lines({"REGEDIT4", "", "", "[HKEY_CURRENT_USER\\SOFTWARE\\DEMO]", "\"Path\"=\"c:\\\\tools\\\\old\"",
                   "[HKEY_CURRENT_USER\\Software\\OldApp]", "\"A\"=\"1\"", ""}));
  EXPECT_EQ(f.host.events, (Events{Msg(Counts("OLD", 1, 1, "Das Ergebnis wird angezeigt."), "vskReged 1.0: Export OLD"),
                                   Started("notepad.exe OLD.Export.REG", WindowState::Normal, false)}));
}

TEST(Clean, WorkedExampleImportedSilently) {
  Settings s;
  s.silentSwitch = " /s ";
  Fixture f(kDemo, s);
  std::string imported;
  f.host.onRun = [&](const std::string& line) {
    if (line.starts_with("regedit.exe")) imported = f.host.Get("OLD.Clean.REG");
  };
  f.host.answers = {Answer::Yes};
  f.editor.Clean("old");
  EXPECT_EQ(imported, Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\SOFTWARE\\DEMO]", "\"Path\"=\"c:\\\\tools\\\\old\"",
                             "\"Path\"=-", "", "[-HKEY_CURRENT_USER\\Software\\OldApp]", "\"A\"=\"1\"", ""}));
  EXPECT_EQ(f.host.Get("OLD.Backup.REG"),
            Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\SOFTWARE\\DEMO]", "\"Path\"=\"c:\\\\tools\\\\old\"", "",
                   "[HKEY_CURRENT_USER\\Software\\OldApp]", "\"A\"=\"1\"", ""}));
  EXPECT_EQ(f.host.events,
            (Events{Msg(Counts("OLD", 1, 1, "Clean-Import wird angezeigt."), "vskReged 1.0: Clean OLD"),
                    Started("notepad.exe OLD.Clean.REG", WindowState::Normal, false),
                    Msg("OLD.Clean.REG in die Registry importieren?", "vskRegEdit 1.0: Clean OLD", Buttons::YesNo),
                    Started("regedit.exe  /s OLD.Clean.REG"), Del("OLD.Clean.REG")}));
  EXPECT_FALSE(f.host.Has("OLD.Clean.REG"));
  EXPECT_TRUE(f.editor.Stale());
}

TEST(Clean, NoLeavesBothFilesAndKeepUntilQuitKeepsTheSnapshotFresh) {
  Settings keep;
  keep.keepUntilQuit = true;
  for (const Answer answer : {Answer::No, Answer::Yes}) {
    Fixture f(kDemo, keep);
    f.host.answers = {answer};
    f.editor.Clean("OldApp");
    EXPECT_EQ(f.host.Has("OLDAPP.Clean.REG"), answer == Answer::No);
    EXPECT_TRUE(f.host.Has("OLDAPP.Backup.REG"));
    EXPECT_FALSE(f.editor.Stale());
  }
}

const std::string kReplaceFile =
    Lines({"REGEDIT4", "", "", "[HKEY_CURRENT_USER\\Software\\Demo]", "\"Path\"=\"c:\\\\tools\\\\new\"", "",
           "[-HKEY_CURRENT_USER\\Software\\OldApp]", "[HKEY_CURRENT_USER\\Software\\newApp]", "\"A\"=\"1\"",
           "\"OldName\"=-", "\"newName\"=\"x\""});
const std::string kReplaceUndo = Lines({"REGEDIT4", "", "", "[HKEY_CURRENT_USER\\Software\\Demo]",
                                        "\"Path\"=\"c:\\\\tools\\\\old\"", "", "[-HKEY_CURRENT_USER\\Software\\newApp]",
                                        "[HKEY_CURRENT_USER\\Software\\OldApp]", "\"A\"=\"1\"", "\"OldName\"=\"x\""});

// The letters of the snapshot and of the typed replacement are kept; the
// undo file puts back the snapshot's own lines.
TEST(Replace, WorkedExampleKeepsLetterCaseAndUndoRestoresTheSnapshotLines) {
  Fixture f(kDemoReplace);
  std::string imported;
  bool undoBeforeImport = false;
  f.host.onRun = [&](const std::string& line) {
    if (!line.starts_with("regedit.exe")) return;
    imported = f.host.Get("OLD.Replace.REG");
    undoBeforeImport = f.host.Has("OLD.Backup.REG");
  };
  f.host.answers = {Answer::Yes};
  f.editor.Replace("old", "new");
  EXPECT_EQ(imported, kReplaceFile);
  EXPECT_TRUE(undoBeforeImport);
  EXPECT_EQ(f.host.Get("OLD.Backup.REG"), kReplaceUndo);
  EXPECT_EQ(
      f.host.events,
      (Events{Msg(Counts("OLD", 1, 1, "Replace-Import wird angezeigt."), "vskReged 1.0: Replace OLD"),
              Started("notepad.exe OLD.Replace.REG", WindowState::Normal, false),
              Msg("OLD.Replace.REG in die Registry importieren?", "vskRegEdit 1.0: Replace OLD", Buttons::YesNo),
              Del("OLD.Replace.REG.Backup.tmp"), Started("regedit.exe OLD.Replace.REG"), Del("OLD.Replace.REG")}));
  EXPECT_EQ(f.host.files.size(), 3u) << "snapshot, its notes and the undo file only";
  EXPECT_TRUE(f.host.Has(kNotesFile));
  EXPECT_TRUE(f.editor.Stale());
}

TEST(Replace, NoWritesNoUndoFileAndLeavesAnEarlierOne) {
  Fixture f(kDemoReplace);
  f.host.Put("OLD.Backup.REG", "from Clean");
  f.host.answers = {Answer::No};
  f.editor.Replace("old", "new");
  EXPECT_EQ(f.host.Get("OLD.Replace.REG"), kReplaceFile);
  EXPECT_EQ(f.host.Get("OLD.Backup.REG"), "from Clean");
  EXPECT_FALSE(f.host.Has("OLD.Replace.REG.Backup.tmp"));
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
    EXPECT_EQ(f.host.files.size(), 2u) << c.name << ": only the snapshot and its notes are left";
    EXPECT_TRUE(f.host.Has(kNotesFile)) << c.name;
    EXPECT_TRUE(f.host.Runs().empty()) << c.name;
  }
}

TEST(Commands, CountMuteShowsTheFileWithoutTheCountMessage) {
  Settings mute;
  mute.countMute = true;
  Fixture f(kDemo, mute);
  f.editor.Export("old");
  EXPECT_EQ(f.host.events, (Events{Started("notepad.exe OLD.Export.REG", WindowState::Normal, false)}));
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
    if (c.replacement == "x") {
      Fixture g(kDemo);
      g.editor.Export(c.search);
      EXPECT_EQ(!g.host.events.empty(), c.runs) << "export " << c.search.size();
    }
  }
}

TEST(Commands, ThreeBlanksAreSearchedAsTheyStand) {
  Fixture f(Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\A]", "\"x\"=\"a   b\"", "\"y\"=\"a b\"", ""}));
  f.editor.Export("   ");
  EXPECT_EQ(f.host.Get("___.Export.REG"), Lines({"REGEDIT4", "", "", "[HKEY_CURRENT_USER\\A]", "\"x\"=\"a   b\""}));
}

// Files that cannot be written would make an import that cannot be undone.
TEST(Commands, AnUnwritableResultOrUndoFileIsReportedAndNothingIsImported) {
  struct Case {
    const char* failing;
    bool replace;
    bool onCreate;
  };
  for (const Case c : {Case{"OLD.Backup.REG", false, true}, Case{"OLD.Clean.REG", false, false},
                       Case{"OLD.Replace.REG", true, false}, Case{"OLD.Replace.REG.Backup.tmp", true, true}}) {
    Fixture f(kDemoReplace);
    (c.onCreate ? f.host.failCreate : f.host.failWrite).insert(Upper(c.failing));
    if (c.replace)
      f.editor.Replace("old", "new");
    else
      f.editor.Clean("old");
    const Events messages = f.host.Messages();
    ASSERT_EQ(messages.size(), 1u) << c.failing;
    EXPECT_NE(messages[0].text.find(Ansi("vollständig geschrieben")), std::string::npos) << messages[0].text;
    EXPECT_TRUE(f.host.Runs().empty()) << c.failing;
  }
}

TEST(Replace, UndoFileThatCannotBeWrittenStopsTheImport) {
  Fixture f(kDemoReplace);
  f.host.failWrite.insert("OLD.BACKUP.REG");
  f.host.answers = {Answer::Yes};
  f.editor.Replace("old", "new");
  const Events messages = f.host.Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[2].title, "vskRegEdit 1.0");
  for (const std::string& line : f.host.Runs()) EXPECT_FALSE(line.starts_with("regedit.exe")) << line;
  EXPECT_TRUE(f.host.Has("OLD.Replace.REG"));
  EXPECT_FALSE(f.editor.Stale());
}

TEST(Quit, DeletesTheSnapshotAndAsksAboutExportFiles) {
  const std::string question =
      Ansi("Sollen die vorhandenen Exportdateien gelöscht werden?\r(Clean- und Replace-Backups bleiben erhalten)");
  struct Case {
    const char* name;
    std::vector<std::string> present;
    std::optional<Answer> answer;
    std::vector<std::string> left;
  };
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

std::string JumpFile(const std::string& path) {
  return Lines({"REGEDIT4", "", "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit]",
                "\"Lastkey\"=\"Arbeitsplatz\\\\" + path + "\""});
}

TEST(Jump, ImportsTheLastkeyFileThenStartsTheRegistryEditor) {
  FakeHost host;
  Editor editor(host, {});
  std::string imported;
  host.onRun = [&](const std::string& line) {
    if (line == "regedit.exe /s Lastkey.REG") imported = host.Get("lastkey.REG");
  };
  editor.Jump("hklm\\software\\microsoft");
  EXPECT_EQ(imported, JumpFile("HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\MICROSOFT"));
  EXPECT_EQ(host.events, (Events{Started("kill.exe /f regedit.exe", WindowState::Minimized, true),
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
                                                   "regedit.exe /s Lastkey.REG", "regedit.exe"}));
  EXPECT_EQ(host.events[1].state, WindowState::Minimized);
  EXPECT_TRUE(host.events[1].wait);
}

TEST(Jump, RewritesTheTypedPathAndLooksUpAliases) {
  const std::string ini =
      Lines({"/SILENT=1", "run", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "\"quoted\"", "HKCU\\Q",
             "twice", "HKCU\\First", "twice", "HKCU\\Second", "lower", "hklm\\x", "empty", "", "HKCU\\AfterEmpty"});
  struct Case {
    std::string typed;
    bool withIni;
    std::string path;  // as line 4 holds it
  };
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

}  // namespace
}  // namespace vsk::reged
