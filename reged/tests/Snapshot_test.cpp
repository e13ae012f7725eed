/*
 * Checks how the snapshot !ALL.REG is made, renewed and refused, and how a typed text becomes a
 * search string and then a result file name. The editor runs against a fake host: its registry
 * editor writes the export, its queued answers reply to the question boxes, and its recorded
 * events show the boxes and the programs started. An import sets the editor's stale flag, and from
 * then on EnsureSnapshot asks before it goes on with the old snapshot. Tests that need this state
 * reach it through a real Clean.
 */
#include "reged/Snapshot.h"

#include <gtest/gtest.h>

#include "reged/Editor.h"
#include "reged/tests/FakeHost.h"

namespace vsk::reged {
namespace {

using test::FakeHost;

TEST(ResultFileName, ReplacesWhatAFileNameCannotHold) {
  struct Case {
    std::string typed;
    std::string suffix;
    std::string file;
  };
  // Backslash, slash, question mark, asterisk and control characters become #, a blank becomes _,
  // an equals sign - and a colon a dot. Semicolon, angle brackets, bar and quotation mark are
  // dropped. Letters are upper-cased beyond ASCII too, while the suffix keeps its case.
  const std::vector<Case> cases = {
      {"Software\\Demo", ".Export.REG", "SOFTWARE#DEMO.Export.REG"},
      {"a b=c", ".Export.REG", "A_B-C.Export.REG"},
      {"x:y, z", ".Clean.REG", "X.Y_Z.Clean.REG"},
      {"demo", ".Export.REG", "DEMO.Export.REG"},
      {"Demo", ".Export.REG", "DEMO.Export.REG"},
      {"a/b?c*d", ".Export.REG", "A#B#C#D.Export.REG"},
      {"a;b>c<d|e\"f", ".Replace.REG", "ABCDEF.Replace.REG"},
      {"a\\b c", ".Clean.REG", "A#B_C.Clean.REG"},
      {"änder", ".Export.REG", "ÄNDER.Export.REG"},
      {"łódź", ".Clean.REG", "ŁÓDŹ.Clean.REG"},
      {"o\nwelt\r\t\x01", ".Clean.REG", "O#WELT###.Clean.REG"},
  };
  for (const Case& c : cases) {
    // The name is made from the prepared text, where each backslash is doubled: Software\Demo
    // arrives with two of them and must still give a single #.
    const std::optional<std::string> search = PrepareSearchString(c.typed);
    ASSERT_TRUE(search) << c.typed;
    EXPECT_EQ(ResultFileName(*search, c.suffix), c.file) << c.typed;
  }
}

// A name that stands for a device to the file system, with any extension,
// gets one of its own; names that only begin like one keep theirs.
TEST(ResultFileName, ADeviceNameGetsANameOfItsOwn) {
  // What counts is the part before the first dot of the finished name. "con:x" is caught because
  // its colon turns into a dot, while "con " has already become CON_ and is no device name any
  // more.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"con", "_CON.Clean.REG"},       {"Nul", "_NUL.Clean.REG"},     {"aux", "_AUX.Clean.REG"},
      {"prn", "_PRN.Clean.REG"},       {"com1", "_COM1.Clean.REG"},   {"lpt9", "_LPT9.Clean.REG"},
      {"com²", "_COM².Clean.REG"},     {"nul.x", "_NUL.X.Clean.REG"}, {"con:x", "_CON.X.Clean.REG"},
      {"conin$", "_CONIN$.Clean.REG"}, {"conx", "CONX.Clean.REG"},     {"con ", "CON_.Clean.REG"},
      {"com0", "COM0.Clean.REG"},      {"xcon", "XCON.Clean.REG"},
  };
  // The result is dereferenced unchecked, so each typed text here needs the three characters
  // PrepareSearchString asks for.
  for (const auto& [typed, file] : cases) EXPECT_EQ(ResultFileName(*PrepareSearchString(typed), ".Clean.REG"), file) << typed;
}

TEST(PrepareSearchString, UpperCasesDoublesBackslashesAndLimitsTheLength) {
  EXPECT_EQ(PrepareSearchString("tools\\old"), "TOOLS\\\\OLD");
  EXPECT_EQ(PrepareSearchString("   "), "   ");
  // Two characters are too few while three blanks are enough; at the upper end 127 pass and 128 do
  // not.
  EXPECT_FALSE(PrepareSearchString("ab"));
  EXPECT_TRUE(PrepareSearchString(std::string(127, 'a')));
  EXPECT_FALSE(PrepareSearchString(std::string(128, 'a')));
  // Characters, not bytes, in any script.
  EXPECT_EQ(PrepareSearchString("жук"), "ЖУК");
  // Two emoji are eight bytes and four UTF-16 units but only two characters, so they are refused.
  // By the same count 127 of them, 508 bytes, are accepted.
  EXPECT_FALSE(PrepareSearchString("😀😀"));
  std::string emoji;
  for (int i = 0; i < 127; ++i) emoji += "😀";
  EXPECT_TRUE(PrepareSearchString(emoji));
  EXPECT_FALSE(PrepareSearchString(emoji + "x"));
}

// The renewal question, compared as a whole. One test also counts its boxes by this text, so a
// changed wording shows there as a count of 0.
const std::string kRenewal = std::string(
    "Die Export-Basis ist nach Änderungen nicht mehr aktuell.\rAktuelle Registry neu einlesen?\r\rJA: Neuer "
    "Export (empfohlen)\r\rNEIN: Nur wenn Sie sicher sind, dass die letzte Änderung \rkeinen Einfluss auf die "
    "folgenden Aktionen hat.");

// A host whose registry editor exports a small registry, counting its
// exports.
struct RegeditHost : FakeHost {
  RegeditHost() {
    regedit = true;
    registry.Load("REGEDIT4\r\n\r\n[HKEY_USERS\\old]\r\n\"v\"=\"1\"\r\n\r\n");
    // The comparison adds 1 for exactly this command line and 0 for any other. The hook captures
    // this, so the host must stay where it was built.
    onRun = [this](const std::string& line) { exports += line == "regedit.exe /e !ALL.REG"; };
  }
  int exports = 0;
};

TEST(EnsureSnapshot, MakesAndRenewsTheSnapshotAsTheStaleFlagSays) {
  struct Case {
    const char* name;
    bool present;
    bool stale;
    std::optional<Answer> answer;
    int exports;
  };
  // When the file is missing and the flag is on, both rules apply in turn: the missing file is
  // exported first, then the question still comes, and a Yes makes the second export.
  const std::vector<Case> cases = {
      {"missing, fresh: one export, no question", false, false, std::nullopt, 1},
      {"present, fresh: nothing", true, false, std::nullopt, 0},
      {"present, stale, yes: renewed", true, true, Answer::Yes, 1},
      {"present, stale, no: kept", true, true, Answer::No, 0},
      {"missing, stale, yes: exported twice", false, true, Answer::Yes, 2},
      {"missing, stale, no: exported once", false, true, Answer::No, 1},
  };
  for (const Case& c : cases) {
    RegeditHost host;
    host.env["OS"] = "Windows_NT";
    Editor editor(host, {});
    if (c.present) editor.EnsureSnapshot();
    if (c.stale) {
      // An import made the snapshot stale.
      host.answers = {Answer::Yes};
      // The search text hits the value line under "old", and the queued Yes lets Clean go on to
      // the import. Clean makes a snapshot itself if there is none.
      editor.Clean("v\"=");
      ASSERT_TRUE(editor.Stale()) << c.name;
      host.registry.Load("REGEDIT4\r\n\r\n[HKEY_USERS\\old]\r\n\"v\"=\"1\"\r\n\r\n");
      // A stale flag needs an import, and that needs a snapshot, so the missing file can only be
      // taken away afterwards.
      if (!c.present) host.files.erase("!ALL.REG");
    }
    // Drops the boxes and exports of the setup, so that the counts below belong to the one call
    // under test.
    host.events.clear();
    host.exports = 0;
    if (c.answer) host.answers = {*c.answer};
    EXPECT_TRUE(editor.EnsureSnapshot()) << c.name;
    EXPECT_EQ(host.exports, c.exports) << c.name;
    const auto messages = host.Messages();
    ASSERT_EQ(messages.size(), c.answer ? 1u : 0u) << c.name;
    if (c.answer) {
      EXPECT_EQ(messages[0], test::Msg(kRenewal, "vskRegEdit 1.0", Buttons::YesNo));
    }
    EXPECT_EQ(editor.Stale(), c.stale) << c.name << ": the flag never goes off";
  }
}

TEST(EnsureSnapshot, AskedAgainByEveryLaterCommand) {
  RegeditHost host;
  Editor editor(host, {});
  host.answers = {Answer::Yes};
  editor.Clean("v\"=");
  ASSERT_TRUE(editor.Stale());
  int questions = 0;
  host.answers = {Answer::Yes, Answer::No};
  editor.Export("old");
  editor.Export("old");
  host.answers = {Answer::No, Answer::No};
  editor.Replace("old", "new");
  // The Yes at the first Export renews the snapshot but leaves the flag on, so the second asks
  // again: two questions from the exports and one from Replace make 3.
  for (const auto& m : host.Messages()) questions += m.text == kRenewal;
  EXPECT_EQ(questions, 3);
}

// The snapshot is always the registry editor's "/e" export, which is the
// Unicode form wherever the editor has one: only from that form can the
// snapshot hold names in every script. "/a" (the ANSI export) would have
// lost them already.
TEST(EnsureSnapshot, AlwaysExportsWithSlashEWhateverOsAndUsernameSay) {
  struct Case {
    std::optional<std::string> os;
    std::optional<std::string> user;
  };
  // A variable set to an empty text and one not set at all are different states; both must lead to
  // the same command line.
  const std::vector<Case> cases = {
      {"Windows_NT", std::nullopt},
      {std::nullopt, "anna"},
      {"", ""},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    RegeditHost host;
    if (c.os) host.env["OS"] = *c.os;
    if (c.user) host.env["USERNAME"] = *c.user;
    Editor editor(host, {});
    EXPECT_TRUE(editor.EnsureSnapshot());
    EXPECT_EQ(host.Runs(), std::vector<std::string>{"regedit.exe /e !ALL.REG"});
    for (const auto& e : host.events) {
      if (e.kind == "run") {
        EXPECT_EQ(e.state, WindowState::Normal);
        // Without waiting, the snapshot would be looked for before the registry editor has written
        // it.
        EXPECT_TRUE(e.wait);
      }
    }
  }
}

// A renewal that cannot be made must not leave the stale snapshot in use.
TEST(EnsureSnapshot, AnOlderSnapshotDoesNotPassForARenewedOne) {
  RegeditHost host;
  Editor editor(host, {});
  host.answers = {Answer::Yes};
  editor.Clean("v\"=");
  ASSERT_TRUE(editor.Stale());
  // Clean could still export, so an old !ALL.REG lies there when the program goes missing. A mere
  // look for the file after the failed start would take it for the new one.
  host.missingPrograms.insert("regedit.exe");
  host.events.clear();
  host.answers = {Answer::Yes};
  EXPECT_FALSE(editor.EnsureSnapshot());
  EXPECT_FALSE(host.Has("!ALL.REG"));
  EXPECT_EQ(host.Messages().back().title, "vskRegEdit 1.0");
}

TEST(EnsureSnapshot, NoSnapshotAtAllStopsTheCommandWithAMessage) {
  const auto cannotStart = test::Msg(std::string("Der Registry-Editor (regedit.exe) konnte nicht gestartet werden.\r"
                                          "Der Befehl wird nicht ausgeführt."),
                                     "vskRegEdit 1.0");
  const auto wroteNothing = test::Msg(std::string("Es gibt keine Export-Basis: Der Registry-Editor hat keine lesbare Datei "
                                           "!ALL.REG geschrieben.\rDer Befehl wird nicht ausgeführt."),
                                      "vskRegEdit 1.0");
  for (const bool missing : {true, false}) {
    for (int command = 0; command < 3; ++command) {
      // A plain FakeHost starts regedit.exe but gets no export from it, which is the second
      // failure; the missing program is the first.
      FakeHost host;
      if (missing) host.missingPrograms.insert("regedit.exe");
      Editor editor(host, {});
      if (command == 0) editor.Export("old");
      if (command == 1) editor.Clean("old");
      if (command == 2) editor.Replace("old", "new");
      // Comparing the whole list also proves that the command stops there and shows no further
      // box.
      EXPECT_EQ(host.Messages(), (std::vector<test::Event>{missing ? cannotStart : wroteNothing})) << command;
      EXPECT_TRUE(host.files.empty()) << command << ": no result file is left";
    }
  }
}

TEST(EnsureSnapshot, AUnicodeExportIsTurnedIntoRegedit4) {
  RegeditHost host;
  // Turns off the host's own export, so that the hook below alone decides what the file holds.
  host.regedit = false;
  host.onRun = [&](const std::string&) {
    host.Put("!ALL.REG", test::Utf16(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\\u00DC]\r\n\r\n"));
  };
  Editor editor(host, {});
  EXPECT_TRUE(editor.EnsureSnapshot());
  // The header is the REGEDIT4 one, but the key name is held as UTF-8 and not in a code page.
  EXPECT_EQ(host.Get("!ALL.REG"), "REGEDIT4\r\n\r\n[HKEY_USERS\\Ü]\r\n\r\n");
  EXPECT_EQ(host.files.size(), 2u) << "no conversion file is left, the notes stand beside the snapshot";
  EXPECT_TRUE(host.Has(kNotesFile));
}

// The notes of a converted snapshot are what tells Clean and Replace which
// keys lost characters: a snapshot whose notes cannot be kept is not used,
// nor left behind for a later run that would take it for a faithful one.
TEST(EnsureSnapshot, ASnapshotWhoseNotesCannotBeKeptIsNotUsed) {
  RegeditHost host;
  host.regedit = false;
  host.onRun = [&](const std::string&) {
    host.Put("!ALL.REG", test::Utf16(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\\u0141]\r\n\r\n"));
  };
  // Only the notes fail to be written; the export itself works. The key name loses nothing in
  // UTF-8, so even notes without an entry must be kept for the snapshot to count.
  host.failWrite.insert(FakeHost::Fold(kNotesFile));
  Editor editor(host, {});
  EXPECT_FALSE(editor.EnsureSnapshot());
  EXPECT_FALSE(host.Has("!ALL.REG"));
  EXPECT_FALSE(host.Has(kNotesFile));
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0].title, "vskRegEdit 1.0");
}

}  // namespace
}  // namespace vsk::reged
