// What keeps an import safe: it acts only on a whole snapshot of this run
// that the registry still agrees with, its undo file gives back the
// registry's own bytes, names stay within the registry's limits, any search
// string makes files the file system can hold, and every failure (and only
// a failure) is reported. On the in-memory registry with its own registry
// editor, each case compares the registry after the undo file with the one
// before, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>

#include "reged/Editor.h"
#include "reged/RegFileForm.h"
#include "reged/tests/FakeHost.h"

namespace vsk::reged {
namespace {

using test::FakeHost;
using test::Fixture;
using test::Lines;

ValueBytes Sz(std::string_view ansi) {
  std::string data;
  for (const char c : ansi) data += {c, '\0'};
  return {kRegSz, data + std::string(2, '\0')};
}

std::string Text(const std::vector<test::Event>& messages) {
  std::string all;
  for (const auto& m : messages) all += m.text + "\n";
  return all;
}

bool Holds(const std::vector<test::Event>& messages, const std::string& part) {
  return Text(messages).find(part) != std::string::npos;
}

int Exports(const FakeHost& host) {
  int n = 0;
  for (const std::string& run : host.Runs()) n += run == "regedit.exe /e !ALL.REG";
  return n;
}

bool Imported(const FakeHost& host, const std::string& file) {
  for (const std::string& run : host.Runs())
    if (run == "regedit.exe " + file) return true;
  return false;
}

const std::string kStaleApp = Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqStaleApp]", "\"a\"=\"1\"", "",
                                     "[HKEY_USERS\\T\\ZqStaleApp\\Sub]", "\"s\"=\"2\"", "", "[HKEY_USERS\\T\\Other]",
                                     "\"o\"=\"zqstaleapp\"", ""});

// Export makes the snapshot; then the registry changes below the keys a
// Clean or Replace touches. The command makes the snapshot anew before it
// shows its file, so the file holds what the registry holds, and its undo
// file gives it all back.
TEST(Currency, AChangeSinceTheSnapshotMakesItAnewAndTheFileShownIsTheOneImported) {
  struct Case {
    const char* name;
    std::function<void(test::FakeRegistry&)> change;
    std::string mustHold;  // in the file shown
  };
  const std::vector<Case> cases = {
      {"a value added", [](auto& r) { r.SetValue("HKEY_USERS\\T\\ZqStaleApp", "b", Sz("3")); }, "\"b\"=\"3\""},
      {"a sub key added",
       [](auto& r) { r.SetValue("HKEY_USERS\\T\\ZqStaleApp\\New", "n", Sz("4")); }, "\\New]"},
      {"a value changed", [](auto& r) { r.SetValue("HKEY_USERS\\T\\ZqStaleApp\\Sub", "s", Sz("5")); }, "\"s\"=\"5\""},
      {"a value gone", [](auto& r) { r.DeleteValue("HKEY_USERS\\T\\ZqStaleApp", "a"); }, ""},
      {"a sub key gone", [](auto& r) { r.DeleteKey("HKEY_USERS\\T\\ZqStaleApp\\Sub"); }, ""},
      {"a value elsewhere changed", [](auto& r) { r.SetValue("HKEY_USERS\\T\\Other", "o", Sz("zqstaleapp!")); },
       "!\""},
  };
  for (const bool replace : {false, true}) {
    for (const Case& c : cases) {
      Fixture f(kStaleApp);
      f.editor.Export("zqstaleapp");
      c.change(f.host.registry);
      const std::string before = f.host.registry.Dump();
      std::string shown;
      f.host.onRun = [&](const std::string& line) {
        if (line.starts_with("notepad.exe")) shown = f.host.Get(line.substr(12));
      };
      f.host.answers = {Answer::Yes};
      if (replace) {
        f.editor.Replace("zqstaleapp", "ZqTool");
      } else {
        f.editor.Clean("zqstaleapp");
      }
      EXPECT_EQ(Exports(f.host), 2) << c.name << ": made anew, without a question";
      EXPECT_NE(shown.find(c.mustHold), std::string::npos) << c.name << "\n" << shown;
      const std::string undo = replace ? "ZQSTALEAPP.Backup.REG" : "ZQSTALEAPP.Backup.REG";
      ASSERT_TRUE(f.host.Has(undo)) << c.name;
      if (replace) {
        // Everything the key held is under its new name.
        const auto* tool = f.host.registry.Find("HKEY_USERS\\T\\ZqTool");
        ASSERT_TRUE(tool) << c.name;
        const auto* old = f.host.registry.Find("HKEY_USERS\\T\\ZqStaleApp");
        EXPECT_FALSE(old) << c.name;
      }
      EXPECT_EQ(f.Undo(undo), before) << c.name << (replace ? " (replace)" : " (clean)");
    }
  }
}

// A snapshot left by a run that ended without Quit (killed, crashed) may be
// older than anything since: a change makes it anew first. With
// /KEEPUNTILQUIT the snapshot of this run is kept, but not past a change
// of the keys it would act on.
TEST(Currency, ASnapshotOfAnEarlierRunOrBeforeAnImportIsNotActedOn) {
  FakeHost host;
  host.regedit = true;
  host.registry.Load(kStaleApp);
  {
    Editor earlier(host, {});
    earlier.Export("zqstaleapp");
  }
  host.registry.SetValue("HKEY_USERS\\T\\ZqStaleApp", "b", Sz("written since"));
  const std::string before = host.registry.Dump();
  Editor editor(host, {});
  host.events.clear();
  host.answers = {Answer::Yes};
  editor.Clean("zqstaleapp");
  EXPECT_EQ(host.Runs().front(), "regedit.exe /e !ALL.REG");
  host.registry.Import(host.Get("ZQSTALEAPP.Backup.REG"));
  EXPECT_EQ(host.registry.Dump(), before);

  Settings keep;
  keep.keepUntilQuit = true;
  Fixture f(kStaleApp, keep);
  f.host.answers = {Answer::Yes};
  f.editor.Clean("\"o\"=");
  ASSERT_FALSE(f.host.registry.Value("HKEY_USERS\\T\\Other", "o"));
  f.host.answers = {Answer::Yes};
  f.editor.Replace("zqstaleapp", "ZqTool");
  EXPECT_FALSE(f.host.registry.Value("HKEY_USERS\\T\\Other", "o")) << "the cleaned value is not written back";
  EXPECT_TRUE(f.host.registry.Find("HKEY_USERS\\T\\ZqTool"));
}

// The registry changes while the user looks at the file: after the Yes the
// keys are read again, and the command starts anew on a new snapshot.
TEST(Currency, AChangeWhileTheFileIsShownIsCaughtBeforeTheImport) {
  Fixture f(kStaleApp);
  bool changed = false;
  f.host.onRun = [&](const std::string& line) {
    if (!line.starts_with("notepad.exe") || changed) return;
    changed = true;
    f.host.registry.SetValue("HKEY_USERS\\T\\ZqStaleApp\\Sub", "late", Sz("6"));
  };
  f.host.answers = {Answer::Yes, Answer::Yes};
  f.editor.Clean("zqstaleapp");
  const auto messages = f.host.Messages();
  EXPECT_TRUE(Holds(messages, std::string("Die Registry hat sich geändert, seit ZQSTALEAPP.Clean.REG angezeigt wurde.")));
  EXPECT_EQ(Exports(f.host), 2);
  EXPECT_FALSE(f.host.Has("ZQSTALEAPP.Backup.2.REG")) << "the first round's undo file undoes nothing";
  EXPECT_NE(f.host.Get("ZQSTALEAPP.Backup.REG").find("\"late\"=\"6\""), std::string::npos);
  EXPECT_FALSE(f.host.registry.Find("HKEY_USERS\\T\\ZqStaleApp"));
}

TEST(Currency, ARegistryThatKeepsChangingEndsTheCommand) {
  Fixture f(kStaleApp);
  int n = 0;
  f.host.onRun = [&](const std::string& line) {
    if (line == "regedit.exe /e !ALL.REG")
      f.host.registry.SetValue("HKEY_USERS\\T\\ZqStaleApp", "tick", Sz(std::to_string(++n)));
  };
  f.host.answers = {Answer::Yes};
  f.editor.Clean("zqstaleapp");
  EXPECT_TRUE(Holds(f.host.Messages(), std::string("Die Registry ändert sich laufend")));
  EXPECT_FALSE(Imported(f.host, "ZQSTALEAPP.Clean.REG"));
  EXPECT_FALSE(f.host.Has("ZQSTALEAPP.Backup.REG"));
  EXPECT_FALSE(f.host.answers.empty()) << "nothing was asked";
}

// A Clean of many keys reads them back a batch at a time, several at once:
// a change to the last key, or bytes only the registry knows in a key far
// down, are caught all the same.
TEST(Currency, EveryKeyOfALargeCleanIsReadBack) {
  constexpr int kKeys = 1500;
  const auto key = [](int i) { return "HKEY_USERS\\T\\ZqMany" + std::to_string(10000 + i); };
  std::string snapshot = Lines({"REGEDIT4", ""});
  for (int i = 0; i < kKeys; ++i) snapshot += Lines({"[" + key(i) + "]", "\"v\"=\"" + std::to_string(i) + "\"", ""});
  for (const bool changeLast : {false, true}) {
    Fixture f(snapshot);
    f.host.registry.Plant(key(1200), "v", {kRegSz, std::string("1\0\0\0z\0\0\0", 8)});
    f.editor.Export("zqmany");
    if (changeLast) f.host.registry.SetValue(key(kKeys - 1), "late", Sz("x"));
    const std::string before = f.host.registry.Dump();
    f.host.answers = {Answer::Yes};
    f.editor.Clean("zqmany");
    EXPECT_EQ(Exports(f.host), changeLast ? 2 : 1);
    const std::string undo = f.host.Get("ZQMANY.Backup.REG");
    EXPECT_NE(undo.find("\"v\"=hex(1):31,00,7a,00\r\n"), std::string::npos) << changeLast;
    EXPECT_EQ(changeLast, undo.find("\"late\"=\"x\"") != std::string::npos);
    EXPECT_FALSE(f.host.registry.Find(key(0))) << changeLast;
    EXPECT_EQ(f.Undo("ZQMANY.Backup.REG"), before) << changeLast;
  }
}

// Values whose text the export does not carry exactly. The snapshot shows
// what the registry editor's export shows (the string up to its NUL, a
// double word of four bytes); the registry holds the planted bytes.
TEST(ExactBytes, TheUndoFileGivesBackTheRegistrysOwnBytes) {
  const std::string snapshot =
      Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqxKey]", "\"nul\"=\"a\"", "\"dw\"=dword:00000201", "\"ok\"=\"fine\"", "",
             "[HKEY_USERS\\T\\Other]", "\"v\"=\"zqx\"", "\"keep\"=\"1\"", ""});
  const auto plant = [](test::FakeRegistry& r) {
    r.Plant("HKEY_USERS\\T\\ZqxKey", "nul", {kRegSz, std::string("a\0\0\0b\0\0\0", 8)});
    r.Plant("HKEY_USERS\\T\\ZqxKey", "dw", {kRegDword, std::string("\x01\x02", 2)});
    r.Plant("HKEY_USERS\\T\\Other", "v", {kRegSz, std::string("z\0q\0x\0\0\0m\0o\0r\0e\0\0\0", 18)});
  };
  struct Case {
    const char* name;
    bool replace;
    std::vector<std::string> undoLines;  // the undo file holds these
  };
  const std::vector<Case> cases = {
      {"clean", false,
       {"\"nul\"=hex(1):61,00,62,00", "\"dw\"=hex(4):01,02", "\"v\"=hex(1):7a,71,78,00,6d,6f,72,65,00"}},
      {"replace", true, {"\"nul\"=hex(1):61,00,62,00", "\"dw\"=hex(4):01,02"}},
  };
  for (const Case& c : cases) {
    Fixture f(snapshot);
    plant(f.host.registry);
    const std::string before = f.host.registry.Dump();
    f.host.answers = {Answer::Yes};
    if (c.replace) {
      f.editor.Replace("zqx", "ZqNeu");
    } else {
      f.editor.Clean("zqx");
    }
    const std::string undo = f.host.Get("ZQX.Backup.REG");
    for (const std::string& line : c.undoLines) EXPECT_NE(undo.find(line + "\r\n"), std::string::npos) << line;
    if (c.replace) {
      // The renamed key takes the bytes along; the string whose data would
      // change cannot be replaced faithfully and is left as it is.
      EXPECT_EQ(f.host.registry.Value("HKEY_USERS\\T\\ZqNeuKey", "nul"),
                (ValueBytes{kRegSz, std::string("a\0\0\0b\0\0\0", 8)}));
      EXPECT_EQ(f.host.registry.Value("HKEY_USERS\\T\\ZqNeuKey", "dw"), (ValueBytes{kRegDword, "\x01\x02"}));
      EXPECT_EQ(f.host.registry.Value("HKEY_USERS\\T\\Other", "v")->data.size(), 18u);
      EXPECT_TRUE(Holds(f.host.Messages(),
                        " 1" + std::string(" Werte ausgelassen: Daten, die eine REG-Datei nicht genau wiedergeben kann")));
    }
    EXPECT_EQ(f.Undo("ZQX.Backup.REG"), before) << c.name;
  }
}

// A Clean's undo file names a key once above every value it deletes there,
// an empty line after each: every one of them is read back, not the first
// alone.
TEST(ExactBytes, EveryValueBelowOneKeyLineIsGivenBackExactly) {
  Fixture f(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\K]", "\"dwzqv\"=dword:00000201", "\"keep\"=\"1\"",
                   "\"nulzqv\"=\"a\"", ""}));
  f.host.registry.Plant("HKEY_USERS\\T\\K", "dwzqv", {kRegDword, std::string("\x01\x02", 2)});
  f.host.registry.Plant("HKEY_USERS\\T\\K", "nulzqv", {kRegSz, std::string("a\0\0\0b\0\0\0", 8)});
  const std::string before = f.host.registry.Dump();
  f.host.answers = {Answer::Yes};
  f.editor.Clean("zqv");
  const std::string undo = f.host.Get("ZQV.Backup.REG");
  EXPECT_NE(undo.find("\"dwzqv\"=hex(4):01,02\r\n"), std::string::npos) << undo;
  EXPECT_NE(undo.find("\"nulzqv\"=hex(1):61,00,62,00\r\n"), std::string::npos) << undo;
  EXPECT_EQ(f.Undo("ZQV.Backup.REG"), before);
}

// Bytes that no REG file makes the registry editor import exactly (a
// string without its terminating NUL: the editor adds one): a key holding
// such a value is not deleted, nor a key above it; such a value alone is
// not deleted.
TEST(ExactBytes, WhatNoRegFileHoldsExactlyIsLeftOutAndCounted) {
  Fixture f(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqyTop]", "", "[HKEY_USERS\\T\\ZqyTop\\Deep]", "\"raw\"=\"ab\"", "",
                   "[HKEY_USERS\\T\\Elsewhere]", "\"raw\"=\"zqy\"", "\"ok\"=\"zqy\"", ""}));
  f.host.registry.Plant("HKEY_USERS\\T\\ZqyTop\\Deep", "raw", {kRegSz, std::string("a\0b\0", 4)});
  f.host.registry.Plant("HKEY_USERS\\T\\Elsewhere", "raw", {kRegSz, std::string("z\0q\0y\0", 6)});
  const std::string before = f.host.registry.Dump();
  f.host.answers = {Answer::Yes};
  f.editor.Clean("zqy");
  const auto messages = f.host.Messages();
  EXPECT_TRUE(Holds(messages, " 1" + std::string(" Schlüssel ausgelassen: Werte, die eine REG-Datei nicht genau wiedergeben "
                                          "kann")))
      << Text(messages);
  EXPECT_TRUE(Holds(messages, " 1" + std::string(" Werte ausgelassen: Daten, die eine REG-Datei nicht genau wiedergeben kann")))
      << Text(messages);
  EXPECT_TRUE(f.host.registry.Find("HKEY_USERS\\T\\ZqyTop\\Deep"));
  EXPECT_TRUE(f.host.registry.Value("HKEY_USERS\\T\\Elsewhere", "raw"));
  EXPECT_FALSE(f.host.registry.Value("HKEY_USERS\\T\\Elsewhere", "ok"));
  EXPECT_EQ(f.Undo("ZQY.Backup.REG"), before);
}

TEST(ExactBytes, AKeyTheRegistryWillNotLetBeReadIsLeftOut) {
  Fixture f(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqrLocked]", "\"v\"=\"1\"", "", "[HKEY_USERS\\T\\ZqrOpen]",
                   "\"v\"=\"1\"", ""}));
  f.host.unreadableKeys.insert(FakeHost::Fold("HKEY_USERS\\T\\ZqrLocked"));
  f.host.answers = {Answer::Yes};
  f.editor.Clean("zqr");
  EXPECT_TRUE(Holds(f.host.Messages(), " 1" + std::string(" Schlüssel ausgelassen: in der Registry nicht lesbar")));
  EXPECT_TRUE(f.host.registry.Find("HKEY_USERS\\T\\ZqrLocked"));
  EXPECT_FALSE(f.host.registry.Find("HKEY_USERS\\T\\ZqrOpen"));
}

// A rename that would give a key name longer than 255 characters, or a
// value name longer than 16,383, leaves that key (with everything below it,
// and a renamed key above it) or value alone, and says so.
TEST(Limits, ARenameNeverGivesANameLongerThanTheRegistryAllows) {
  const std::string key253 = "Zqk" + std::string(250, 'k');
  const std::string key251 = "Zqk" + std::string(248, 'k');
  const std::string value = "zqk" + std::string(16378, 'v');
  struct Case {
    const char* name;
    std::string snapshot;
    std::string replacement;
    std::string leftOut;  // part of the count message; empty: nothing left out
    std::vector<std::string> renamed;  // keys that must exist after the import
  };
  const std::vector<Case> cases = {
      {"a key name grows past 255", Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\" + key253 + "]", "\"v\"=\"1\"", "",
                                           "[HKEY_USERS\\T\\ZqkOther]", ""}),
       "zqkBBBB", " 1" + std::string(" Schlüssel ausgelassen: ein neuer Name wäre länger als 255 Zeichen"),
       {"HKEY_USERS\\T\\zqkBBBBOther"}},
      {"a key name reaches 255", Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\" + key251 + "]", "\"v\"=\"1\"", ""}),
       "zqkBBBB", "", {"HKEY_USERS\\T\\zqkBBBB" + std::string(248, 'k')}},
      {"a sub key below a renamed key grows past 255",
       Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqkTop]", "", "[HKEY_USERS\\T\\ZqkTop\\" + key253 + "]", "",
              "[HKEY_USERS\\T\\ZqkOther]", ""}),
       "zqkBBBB", " 1" + std::string(" Schlüssel ausgelassen: ein neuer Name wäre länger als 255 Zeichen"),
       {"HKEY_USERS\\T\\zqkBBBBOther"}},
      {"a value name grows past 16383",
       Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\Values]", "\"" + value + "\"=\"1\"", "\"zqk\"=\"2\"", ""}), "zqkBBBBBB",
       " 1" + std::string(" Werte ausgelassen: ein neuer Name wäre länger als 16383 Zeichen"), {}},
  };
  for (const Case& c : cases) {
    Fixture f(c.snapshot);
    const std::string before = f.host.registry.Dump();
    f.host.answers = {Answer::Yes};
    f.editor.Replace("zqk", c.replacement);
    const auto messages = f.host.Messages();
    if (c.leftOut.empty()) {
      EXPECT_FALSE(Holds(messages, "ausgelassen")) << c.name << "\n" << Text(messages);
    } else {
      EXPECT_TRUE(Holds(messages, c.leftOut)) << c.name << "\n" << Text(messages);
    }
    for (const std::string& key : c.renamed) EXPECT_TRUE(f.host.registry.Find(key)) << c.name << ": " << key;
    // Nothing is lost: what was left out is still there, under its name.
    for (const std::string& kept : {"HKEY_USERS\\T\\" + key253, "HKEY_USERS\\T\\ZqkTop\\" + key253}) {
      if (c.snapshot.find(kept) != std::string::npos) {
        EXPECT_TRUE(f.host.registry.Find(kept)) << c.name;
      }
    }
    if (c.snapshot.find(value) != std::string::npos) {
      EXPECT_TRUE(f.host.registry.Value("HKEY_USERS\\T\\Values", value)) << c.name;
    }
    EXPECT_EQ(f.Undo("ZQK.Backup.REG"), before) << c.name;
  }
}

// Device names: "CON.Clean.REG" is the console to the file system, and
// every "CON.*" exists, so a search for a free undo name never ends.
TEST(DeviceNames, AnySearchStringMakesFilesTheFileSystemCanHold) {
  for (const char* typed : {"con", "nul", "aux", "prn", "com1", "lpt9"}) {
    Fixture f(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\k]", std::string("\"v\"=\"x") + typed + "x\"", ""}));
    const std::string stem = "_" + Upper(typed);
    f.editor.Export(typed);
    EXPECT_TRUE(f.host.Has(stem + ".Export.REG")) << typed;
    f.host.answers = {Answer::Yes};
    f.editor.Clean(typed);
    EXPECT_TRUE(f.host.Has(stem + ".Backup.REG")) << typed;
    EXPECT_FALSE(f.host.registry.Value("HKEY_USERS\\T\\k", "v")) << typed;
  }
}

TEST(DeviceNames, TheSearchForAFreeUndoNameEnds) {
  struct Host : FakeHost {
    bool Exists(const std::string& name) override {
      return name.find(".Backup.") != std::string::npos || FakeHost::Exists(name);
    }
  };
  Host host;
  host.regedit = true;
  host.registry.Load(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\Zqf]", "", ""}));
  Editor editor(host, {});
  host.answers = {Answer::Yes};
  editor.Clean("zqf");
  EXPECT_TRUE(Holds(host.Messages(), std::string("Für die Sicherung ist kein freier Dateiname zu finden")));
  EXPECT_FALSE(Imported(host, "ZQF.Clean.REG"));
  EXPECT_TRUE(host.registry.Find("HKEY_USERS\\T\\Zqf"));
}

// A snapshot found in the working directory is used only when it is a
// whole export with its notes; otherwise it is made anew (Export too).
TEST(WholeSnapshot, OnlyAWholeSnapshotWithItsNotesIsUsed) {
  const std::string whole = Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqwOld]", "\"v\"=\"1\"", "", "[HKEY_USERS\\T\\Z]", ""});
  struct Case {
    const char* name;
    std::string snapshot;
    std::optional<std::string> notes;  // the notes file beside it
    bool used = false;
  };
  const auto notesFor = [](const std::string& s) { return SnapshotNotes().Serialize(s.size()); };
  const std::vector<Case> cases = {
      {"whole, with notes: used", whole, notesFor(whole), true},
      {"cut after a value", whole.substr(0, whole.find("\"v\"=\"1\"") + 9), std::nullopt},
      {"cut inside a line", whole.substr(0, whole.find("\"v\"=\"1\"") + 4), std::nullopt},
      {"random bytes", "\x13\x8a\x02garbage\r\n\r\n", std::nullopt},
      {"whole without notes", whole, std::nullopt},
      {"notes of another snapshot", whole, notesFor(whole + "x")},
  };
  for (const Case& c : cases) {
    for (const bool cutNotesToo : {false, true}) {
      Fixture f(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqwNew]", "\"v\"=\"1\"", ""}));
      f.host.Put("!ALL.REG", c.snapshot);
      if (c.notes) f.host.Put(kNotesFile, cutNotesToo ? "x" + *c.notes : *c.notes);
      f.editor.Export("zqw");
      const bool used = c.used && !cutNotesToo;
      EXPECT_EQ(Exports(f.host), used ? 0 : 1) << c.name;
      EXPECT_NE(f.host.Get("ZQW.Export.REG").find(used ? "ZqwOld" : "ZqwNew"), std::string::npos) << c.name;
    }
  }
}

// What the registry editor writes is checked before it is used: an export
// cut short is reported, nothing is left that a later command would use.
TEST(WholeSnapshot, AnExportCutShortIsReportedAndNotUsed) {
  const std::u16string unicode = u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\T\\Zqc]\r\n\"v\"=\"1\"\r\n";
  const std::vector<std::string> written = {
      "REGEDIT4\r\n\r\n[HKEY_USERS\\T\\Zqc]\r\n\"v\"=\"1\"\r\n",     // after a value
      "REGEDIT4\r\n\r\n[HKEY_USERS\\T\\Zqc]\r\n\"v\"=\"1",           // inside a line
      test::Utf16(unicode),                                            // after a value
      test::Utf16(unicode + u"\r\n").substr(0, test::Utf16(unicode).size() + 3),  // inside a character
  };
  for (std::size_t i = 0; i < written.size(); ++i) {
    FakeHost host;
    host.onRun = [&](const std::string& line) {
      if (line == "regedit.exe /e !ALL.REG") host.Put("!ALL.REG", written[i]);
    };
    Editor editor(host, {});
    editor.Clean("zqc");
    ASSERT_EQ(host.Messages().size(), 1u) << i;
    EXPECT_EQ(host.Messages()[0].text,
              std::string("Die Export-Basis !ALL.REG ist nicht vollständig: Der Registry-Editor hat den Export nicht zu Ende "
                   "geschrieben.\rDer Befehl wird nicht ausgeführt."))
        << i;
    EXPECT_TRUE(host.files.empty()) << i;
  }
}

TEST(WholeSnapshot, NotesDeletedWhileTheProgramRunsMakeTheSnapshotAnew) {
  Fixture f(kStaleApp);
  f.editor.Export("zqstaleapp");
  f.host.files.erase(FakeHost::Fold(kNotesFile));
  f.editor.Export("zqstaleapp");
  EXPECT_EQ(Exports(f.host), 2);
  EXPECT_TRUE(f.host.Has(kNotesFile));
}

// A snapshot that cannot be replaced or read is named as what it is; the
// registry editor is not started for nothing.
TEST(WholeSnapshot, ALockedOrUnreadableSnapshotIsNamedAsWhatItIs) {
  {
    Fixture f(kStaleApp);
    f.host.Put("!ALL.REG", "old");
    f.host.failDelete.insert("!ALL.REG");
    f.editor.Clean("zqstaleapp");
    ASSERT_EQ(f.host.Messages().size(), 1u);
    EXPECT_EQ(f.host.Messages()[0].text,
              std::string("Die Export-Basis !ALL.REG kann nicht ersetzt werden: Sie ist schreibgeschützt oder von einem "
                   "anderen Programm geöffnet.\rDer Befehl wird nicht ausgeführt."));
    EXPECT_EQ(Exports(f.host), 0);
  }
  {
    Fixture f(kStaleApp);
    f.host.failRead.insert("!ALL.REG");
    f.editor.Export("zqstaleapp");
    ASSERT_EQ(f.host.Messages().size(), 1u);
    EXPECT_EQ(f.host.Messages()[0].text,
              std::string("Die Export-Basis !ALL.REG kann nicht gelesen werden: Sie ist von einem anderen Programm gesperrt "
                   "oder ohne Leserecht.\rDer Befehl wird nicht ausgeführt."));
  }
}

// The converted snapshot is copied over the export; a copy that reads back
// short must not pass for a whole one.
TEST(WholeSnapshot, AShortCopyOfTheConvertedSnapshotIsNotUsed) {
  FakeHost host;
  host.onRun = [&](const std::string& line) {
    if (line == "regedit.exe /e !ALL.REG")
      host.Put("!ALL.REG", test::Utf16(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\T\\Zqs]\r\n\r\n"));
  };
  host.readsShort.insert("!ALL.REG4.TMP");
  Editor editor(host, {});
  EXPECT_FALSE(editor.EnsureSnapshot());
  EXPECT_FALSE(host.Has("!ALL.REG"));
  EXPECT_TRUE(Holds(host.Messages(), std::string("kann nicht vollständig geschrieben werden")));
}

// After the registry editor ran, the keys the file deletes must be gone and
// the first it writes there: an import that did not take place is said so,
// and the snapshot is not taken for stale.
TEST(Reporting, TheUserLearnsWhetherTheImportTookPlace) {
  struct Case {
    const char* name;
    std::size_t importedLines;
    const char* says;
    bool stale;
  };
  const std::vector<Case> cases = {
      {"nothing imported", 0, " hat nicht stattgefunden: Die Registry ist unverändert.", false},
      {"cut short", 4, " ist unvollständig: Nicht alle Änderungen sind in der Registry angekommen.", true},
      {"whole", static_cast<std::size_t>(-1), " wurde importiert.", true},
  };
  for (const bool replace : {false, true}) {
    for (const Case& c : cases) {
      Fixture f(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqiA]", "", "[HKEY_USERS\\T\\ZqiB]", "", "[HKEY_USERS\\T\\ZqiC]",
                       ""}));
      f.host.importedLines = c.importedLines;
      f.host.answers = {Answer::Yes};
      const std::string file = replace ? "ZQI.Replace.REG" : "ZQI.Clean.REG";
      if (replace) {
        f.editor.Replace("zqi", "ZqJ");
      } else {
        f.editor.Clean("zqi");
      }
      EXPECT_EQ(f.host.Messages().back().text.rfind(file + std::string(c.says), 0) == 0 ||
                    f.host.Messages().back().text.find(file + std::string(c.says)) != std::string::npos,
                true)
          << c.name << ": " << f.host.Messages().back().text;
      EXPECT_EQ(f.editor.Stale(), c.stale) << c.name;
      EXPECT_EQ(f.host.Has(file), c.importedLines == 0) << c.name;
    }
  }
}

// A result file that another program locks once it is shown cannot be
// imported, since the registry editor cannot read it: the user learns at
// once that the import did not take place, and the snapshot is not stale.
TEST(Reporting, AResultFileLockedBeforeTheImportIsNotImported) {
  struct Host : FakeHost {
    std::string lockOnQuestion;
    Answer Message(const std::string& text, const std::string& title, Buttons buttons) override {
      if (buttons == Buttons::YesNo) failRead.insert(Fold(lockOnQuestion));
      return FakeHost::Message(text, title, buttons);
    }
  };
  for (const bool replace : {false, true}) {
    Host host;
    host.regedit = true;
    host.registry.Load(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqlKey]", "\"v\"=\"1\"", ""}));
    const std::string file = replace ? "ZQL.Replace.REG" : "ZQL.Clean.REG";
    host.lockOnQuestion = file;
    const std::string before = host.registry.Dump();
    Editor editor(host, {});
    host.answers = {Answer::Yes};
    if (replace) {
      editor.Replace("zql", "ZqM");
    } else {
      editor.Clean("zql");
    }
    EXPECT_EQ(host.Messages().back().text,
              std::string("Der Import von ") + file +
                  std::string(" hat nicht stattgefunden: Die Registry ist unverändert.\rDie Datei bleibt erhalten."))
        << file;
    EXPECT_EQ(Exports(host), 1) << file << ": no new snapshot";
    EXPECT_FALSE(Imported(host, file)) << file;
    EXPECT_FALSE(editor.Stale()) << file;
    EXPECT_EQ(host.registry.Dump(), before) << file;
    EXPECT_EQ(host.Has("ZQL.Backup.REG"), !replace) << file << ": Replace names its undo file only for an import";
  }
}

// When the file the import is checked against can no longer be read, the
// editor does not claim either way; the undo file stays the way back.
TEST(Reporting, AnImportThatCannotBeCheckedIsSaidSo) {
  for (const bool replace : {false, true}) {
    Fixture f(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqkKey]", "\"v\"=\"1\"", ""}));
    const std::string file = replace ? "ZQK.Replace.REG" : "ZQK.Clean.REG";
    f.host.onRun = [&](const std::string& line) {
      if (line.ends_with(file) && line.starts_with("regedit.exe")) f.host.failRead.insert(FakeHost::Fold(file + ".tmp"));
    };
    f.host.answers = {Answer::Yes};
    if (replace) {
      f.editor.Replace("zqk", "ZqL");
    } else {
      f.editor.Clean("zqk");
    }
    EXPECT_EQ(f.host.Messages().back().text,
              std::string("Ob der Import von ") + file +
                  std::string(" stattgefunden hat, lässt sich nicht prüfen: Die Datei kann nicht mehr gelesen "
                              "werden.\r\rRückgängig machen: ZQK.Backup.REG importieren."))
        << file;
    EXPECT_TRUE(f.host.Has("ZQK.Backup.REG")) << file;
    EXPECT_TRUE(f.editor.Stale()) << file;
  }
}

// After each import the user learns its undo file; where earlier imports
// of the run have theirs, that they go back newest first.
TEST(Reporting, TheUndoFilesAreNamedNewestFirst) {
  Fixture f(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqoOld]", "\"a\"=\"1\"", ""}));
  const std::string before = f.host.registry.Dump();
  f.host.answers = {Answer::Yes};
  f.editor.Replace("zqoold", "ZqoMid");
  f.host.answers = {Answer::Yes, Answer::Yes};
  f.editor.Replace("zqomid", "ZqoNew");
  EXPECT_EQ(f.host.Messages().back().text,
            std::string("ZQOMID.Replace.REG wurde importiert.\r\rRückgängig machen: ZQOMID.Backup.REG importieren.\r"
                 "Frühere Importe danach, vom neuesten zum ältesten: ZQOOLD.Backup.REG"));
  f.Undo("ZQOMID.Backup.REG");
  EXPECT_EQ(f.Undo("ZQOOLD.Backup.REG"), before);
}

// After many imports the box names the ten newest earlier ones and counts
// the rest.
TEST(Reporting, ManyEarlierUndoFilesAreCounted) {
  Fixture f(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\Zqc00]", "\"a\"=\"1\"", ""}));
  for (int i = 0; i < 13; ++i) {
    f.host.answers = i == 0 ? std::deque<Answer>{Answer::Yes} : std::deque<Answer>{Answer::Yes, Answer::Yes};
    char from[8], to[8];
    std::snprintf(from, sizeof from, "zqc%02d", i);
    std::snprintf(to, sizeof to, "Zqc%02d", i + 1);
    f.editor.Replace(from, to);
  }
  const std::string text = f.host.Messages().back().text;
  EXPECT_NE(text.find("vom neuesten zum ältesten: ZQC11.Backup.REG, ZQC10.Backup.REG, "), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(", ZQC02.Backup.REG und 2 ältere")) << text;
}

// With /COUNTMUTE the import question is the only place that says what was
// left out.
TEST(Reporting, WithCountMuteTheQuestionSaysWhatWasLeftOut) {
  Settings mute;
  mute.countMute = true;
  Fixture f(Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\ZqmA]", "", "[HKEY_USERS\\T\\ZqmB]", ""}), mute);
  f.host.unreadableKeys.insert(FakeHost::Fold("HKEY_USERS\\T\\ZqmB"));
  f.host.answers = {Answer::No};
  f.editor.Clean("zqm");
  ASSERT_EQ(f.host.Messages().size(), 1u);
  EXPECT_EQ(f.host.Messages()[0].text,
            "ZQM.Clean.REG in die Registry importieren?\r\r 1" + std::string(" Schlüssel ausgelassen: in der Registry nicht lesbar"));
}

// The user sees a wait while the registry editor exports and imports.
TEST(Reporting, AWaitIsShownWhileTheRegistryEditorWorks) {
  Fixture f(kStaleApp);
  f.host.answers = {Answer::Yes};
  f.editor.Clean("zqstaleapp");
  EXPECT_EQ(f.host.waits, (std::vector<std::string>{
                              std::string("Der Registry-Editor exportiert die Registry nach !ALL.REG …"),
                              std::string("Die Schlüssel werden mit der Registry verglichen …"),
                              std::string("Die Schlüssel werden mit der Registry verglichen …"),
                              std::string("Der Registry-Editor importiert ZQSTALEAPP.Clean.REG …"),
                          }));
  EXPECT_FALSE(f.host.waiting);
}

// Names and data in every script can be cleaned and replaced, letter case
// folded as the registry folds it, each round trip exact; a file whose text
// needs it takes the Unicode form.
TEST(Scripts, EveryKeyIsWithinReach) {
  struct Case {
    const char* name;
    std::string snapshot;
    std::string search;
    std::string replacement;  // empty: Clean
    std::vector<std::string> gone;
    std::vector<std::string> there;
    bool unicodeFile;
  };
  const std::vector<Case> cases = {
      {"a typed Cyrillic string", Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\Жуки]", "\"v\"=\"1\"", "",
                                         "[HKEY_USERS\\T\\k]", "\"Frage\"=\"Wer???\"", "\"Жук\"=\"x\"", ""}),
       "жук", "", {"HKEY_USERS\\T\\Жуки", "HKEY_USERS\\T\\k|Жук"}, {"HKEY_USERS\\T\\k|Frage"}, true},
      {"łódź by Kraków in a key name and in data",
       Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\Łódź]", "\"Stadt\"=\"łódź\"", "", "[HKEY_USERS\\T\\Other]",
              "\"Ort\"=\"in ŁÓDŹ\"", ""}),
       "łódź", "Kraków", {"HKEY_USERS\\T\\Łódź"},
       {"HKEY_USERS\\T\\Kraków|Stadt", "HKEY_USERS\\T\\Other|Ort"}, true},
      {"a key named with an emoji and its sub key",
       Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\App😀]", "\"v\"=\"1\"", "", "[HKEY_USERS\\T\\App😀\\Sub]", "",
              "[HKEY_USERS\\T\\App]", ""}),
       "pp😀", "", {"HKEY_USERS\\T\\App😀"}, {"HKEY_USERS\\T\\App"}, true},
      {"a Cyrillic value name and its data",
       Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\k]", "\"Привет\"=\"привет мир\"", ""}), "привет", "Здравствуй",
       {"HKEY_USERS\\T\\k|Привет"}, {"HKEY_USERS\\T\\k|Здравствуй"}, true},
      {"a rename onto a key of another Cyrillic letter case",
       Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\мирa]", "\"a\"=\"1\"", "", "[HKEY_USERS\\T\\МИРB]", "\"b\"=\"2\"",
              ""}),
       "мирa", "мирb", {"HKEY_USERS\\T\\мирa"}, {"HKEY_USERS\\T\\МИРB|a", "HKEY_USERS\\T\\МИРB|b"}, true},
      {"Łukasz beside its best-fit twin Lukasz",
       Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\Łukasz]", "\"v\"=\"1\"", "", "[HKEY_USERS\\T\\Lukasz]", "\"v\"=\"2\"",
              ""}),
       "łukasz", "", {"HKEY_USERS\\T\\Łukasz"}, {"HKEY_USERS\\T\\Lukasz|v"}, true},
      {"a file that fits the code page stays REGEDIT4",
       Lines({"REGEDIT4", "", "[HKEY_USERS\\T\\Grüße]", "\"v\"=\"ä\"", ""}), "grüße", "", {"HKEY_USERS\\T\\Grüße"},
       {}, false},
  };
  for (const Case& c : cases) {
    Fixture f(c.snapshot);
    const std::string before = f.host.registry.Dump();
    std::string shown;
    f.host.onRun = [&](const std::string& line) {
      if (line.starts_with("notepad.exe")) shown = f.host.Get(line.substr(12));
    };
    f.host.answers = {Answer::Yes};
    if (c.replacement.empty()) {
      f.editor.Clean(c.search);
    } else {
      f.editor.Replace(c.search, c.replacement);
    }
    EXPECT_EQ(shown.starts_with("\xFF\xFE"), c.unicodeFile) << c.name;
    if (!c.unicodeFile) {
      EXPECT_EQ(shown, Lines({"REGEDIT4", "", "[-HKEY_USERS\\T\\Gr\xFC\xDF" "e]", "\"v\"=\"\xE4\"", ""})) << c.name;
    }
    const auto exists = [&](const std::string& what) {
      const std::size_t bar = what.find('|');
      if (bar == std::string::npos) return f.host.registry.Find(what) != nullptr;
      return f.host.registry.Value(what.substr(0, bar), what.substr(bar + 1)).has_value();
    };
    for (const std::string& what : c.gone) EXPECT_FALSE(exists(what)) << c.name << ": " << what;
    for (const std::string& what : c.there) EXPECT_TRUE(exists(what)) << c.name << ": " << what;
    EXPECT_FALSE(Holds(f.host.Messages(), "ausgelassen")) << c.name;
    const std::string search = *PrepareSearchString(c.search);
    EXPECT_EQ(f.Undo(ResultFileName(search, ".Backup.REG")), before) << c.name;
  }
}

}  // namespace
}  // namespace vsk::reged
