// The editor's commands share these: making and checking the snapshot, the
// road of Clean and Replace from the scan to the import, the undo files'
// names, and the boxes that report on a command.
#include "reged/Editor.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "reged/LineReader.h"
#include "reged/RegFileForm.h"
#include "reged/RegFormat.h"
#include "reged/Text.h"
#include "reged/UnicodeExport.h"

namespace vsk::reged {
namespace {

// Where a Unicode export is converted before it replaces the snapshot.
constexpr char kConvertedSnapshot[] = "!ALL.REG4.tmp";
constexpr char kTitle[] = "vskRegEdit 1.0";

// A registry that keeps changing the keys a command touches, or facts that
// keep coming, end the command after so many rounds.
constexpr int kMaxRenewals = 3;
constexpr int kMaxRescans = 4;
// Names tried for an undo file before giving up: NAME.Backup.REG, then
// NAME.Backup.2.REG up to this number.
constexpr unsigned kMaxUndoNames = 999;
// How many of the keys and values an import writes are looked at to learn
// whether it took place.
constexpr std::size_t kLookedAt = 8;

// The last bytes of a whole export: its last line ended, then the empty
// line that ends its last section.
bool EndsWhole(InputFile& file, std::string_view ending) {
  const std::uint64_t size = file.Size();
  if (size < ending.size() || !file.Seek(size - ending.size())) return false;
  std::string tail(ending.size(), '\0');
  std::size_t got = 0;
  while (got < tail.size()) {
    const std::size_t n = file.Read(tail.data() + got, tail.size() - got);
    if (n == 0) break;
    got += n;
  }
  return got == tail.size() && tail == ending;
}

bool BeginsWith(InputFile& file, std::string_view start) {
  if (!file.Seek(0)) return false;
  std::string head(start.size(), '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const std::size_t n = file.Read(head.data() + got, head.size() - got);
    if (n == 0) break;
    got += n;
  }
  return got == head.size() && head == start;
}

bool IsDeletionLine(std::string_view line) { return line.size() > 3 && line.starts_with("[-") && line.back() == ']'; }

}  // namespace

Editor::Editor(Host& host, Settings settings) : host_(host), settings_(std::move(settings)) {}

// ---------------------------------------------------------------------------
// The snapshot

Editor::SnapshotState Editor::Inspect() {
  if (!host_.Exists(kSnapshotOpenName)) return SnapshotState::Missing;
  std::unique_ptr<InputFile> snapshot = host_.OpenRead(kSnapshotOpenName);
  if (!snapshot) return SnapshotState::Unreadable;
  const std::uint64_t size = snapshot->Size();
  if (!BeginsWith(*snapshot, "REGEDIT4\r\n") || !EndsWhole(*snapshot, "\r\n\r\n")) return SnapshotState::NotWhole;
  snapshot.reset();
  return LoadNotes(size) ? SnapshotState::Whole : SnapshotState::NoNotes;
}

bool Editor::LoadNotes(std::uint64_t snapshotSize) {
  std::unique_ptr<InputFile> file = host_.OpenRead(kNotesFile);
  if (!file) return false;
  std::optional<SnapshotNotes> notes = SnapshotNotes::Parse(*file, snapshotSize);
  if (!notes) return false;
  notes_ = std::move(*notes);
  return true;
}

bool Editor::EnsureSnapshot(bool forChange) {
  const SnapshotState state = Inspect();
  // A snapshot that is not whole, or without the notes that say what it
  // does not hold faithfully, is never used as it is; one left by an
  // earlier run may be older than what a change would act on.
  if (state != SnapshotState::Whole || (forChange && !madeThisRun_)) {
    if (!MakeSnapshot()) return false;
  }
  if (stale_) {
    const std::string text = std::string(
        "Die Export-Basis ist nach Änderungen nicht mehr aktuell.\r"
        "Aktuelle Registry neu einlesen?\r\r"
        "JA: Neuer Export (empfohlen)\r\r"
        "NEIN: Nur wenn Sie sicher sind, dass die letzte Änderung \r"
        "keinen Einfluss auf die folgenden Aktionen hat.");
    if (host_.Message(text, kTitle, Buttons::YesNo) == Answer::Yes && !MakeSnapshot()) return false;
  }
  return true;
}

bool Editor::MakeSnapshot() {
  madeThisRun_ = false;
  notes_ = SnapshotNotes();
  // An older snapshot must not pass for the new one when the registry
  // editor writes nothing.
  if (host_.Exists(kSnapshotOpenName) && !host_.Delete(kSnapshotFile)) {
    ShowSnapshot("kann nicht ersetzt werden: Sie ist schreibgeschützt oder von einem anderen Programm geöffnet");
    return false;
  }
  host_.Delete(kNotesFile);
  std::optional<std::string> problem;
  {
    WaitScope wait(host_, std::string("Der Registry-Editor exportiert die Registry nach !ALL.REG …"));
    snapshotTime_ = host_.Now();
    // "/e" writes the Unicode form wherever the registry editor has one
    // (and REGEDIT4 where it has not): only that form holds names in every
    // script.
    if (!host_.Run("regedit.exe /e !ALL.REG", WindowState::Normal, true)) {
      problem = std::string("Der Registry-Editor (regedit.exe) konnte nicht gestartet werden.\rDer Befehl wird nicht ausgeführt.");
    } else {
      problem = TakeNewSnapshot();
    }
  }
  if (problem) {
    host_.Delete(kSnapshotFile);
    host_.Delete(kNotesFile);
    host_.Message(*problem, kTitle, Buttons::Ok);
    return false;
  }
  madeThisRun_ = true;
  return true;
}

std::optional<std::string> Editor::TakeNewSnapshot() {
  const auto snapshot = [](const char* what) {
    return std::string("Die Export-Basis !ALL.REG ") + std::string(what) + std::string(".\rDer Befehl wird nicht ausgeführt.");
  };
  const char* const unreadable =
      "kann nicht gelesen werden: Sie ist von einem anderen Programm gesperrt oder ohne Leserecht";
  const char* const cut = "ist nicht vollständig: Der Registry-Editor hat den Export nicht zu Ende geschrieben";
  if (!host_.Exists(kSnapshotOpenName)) return NoSnapshotText();
  std::unique_ptr<InputFile> in = host_.OpenRead(kSnapshotOpenName);
  if (!in) return snapshot(unreadable);
  // An export cut short (the registry editor ended early, the disk full)
  // lacks the empty line behind its last section, or half a character.
  if (IsUnicodeExport(*in)) {
    if (in->Size() % 2 != 0 || !EndsWhole(*in, std::string_view("\r\0\n\0\r\0\n\0", 8))) return snapshot(cut);
  } else {
    if (!BeginsWith(*in, "REGEDIT4\r\n")) return NoSnapshotText();
    if (!EndsWhole(*in, "\r\n\r\n")) return snapshot(cut);
  }
  // Held as UTF-8 from here on, whichever form the registry editor wrote.
  SnapshotNotes notes;
  std::unique_ptr<OutputFile> converted = host_.Create(kConvertedSnapshot);
  bool ok = converted && ConvertExport(*in, *converted, &notes);
  if (converted) ok = converted->Close() && ok;
  in.reset();
  ok = ok && CopyFileBytes(host_, kConvertedSnapshot, kSnapshotFile);
  host_.Delete(kConvertedSnapshot);
  if (!ok) return snapshot("kann nicht vollständig geschrieben werden (Datenträger voll?)");
  in = host_.OpenRead(kSnapshotOpenName);
  if (!in) return snapshot(unreadable);
  // Without its notes a snapshot would pass for one that lost nothing.
  RegWriter file(host_.Create(kNotesFile));
  file.Bytes(notes.Serialize(in->Size()));
  in.reset();
  if (!file.Close()) return snapshot("kann nicht verwendet werden: Die Datei !ALL.REG.notes kann nicht geschrieben werden");
  notes_ = std::move(notes);
  return std::nullopt;
}

std::optional<std::string> Editor::FreeUndoName(const std::string& resultName, const char* infix) {
  // The search string is upper-cased: its own letters never spell the
  // infix, so only the suffix changes. The file system decides which names
  // are one (letter case, umlauts included).
  const std::string first = ReplaceAll(resultName, infix, ".Backup.");
  if (!host_.Exists(first)) return first;
  const std::string stem = first.substr(0, first.size() - std::string_view(".REG").size());
  for (unsigned n = 2; n <= kMaxUndoNames; ++n) {
    std::string name = stem + "." + std::to_string(n) + ".REG";
    if (!host_.Exists(name)) return name;
  }
  host_.Message(std::string("Für die Sicherung ist kein freier Dateiname zu finden: ") + first + " bis " + stem + "." +
                    std::to_string(kMaxUndoNames) + std::string(".REG sind alle belegt.\rEs wird nichts importiert."),
                kTitle, Buttons::Ok);
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Clean and Replace

std::optional<Counts> Editor::ScanAgreeing(const Change& change) {
  KnownFacts known(notes_);
  int renewals = 0;
  int rescans = 0;
  for (;;) {
    WrittenFiles scanned;
    {
      std::unique_ptr<InputFile> snapshot = host_.OpenRead(kSnapshotOpenName);
      if (!snapshot) {
        ShowSnapshot("kann nicht gelesen werden: Sie ist von einem anderen Programm gesperrt oder ohne Leserecht");
        return std::nullopt;
      }
      scanned = change.scan(*snapshot, known);
    }
    if (!scanned.counts.Found()) {
      ShowNoMatch(change.search, scanned.counts);
      // A result file of an earlier run for the same string is no longer
      // what the registry would get.
      host_.Delete(change.resultName);
      return std::nullopt;
    }
    // Without complete files the import could not be undone.
    if (!scanned.written) {
      ShowWriteFailed(scanned.failedFile == change.heldResult ? change.resultName : scanned.failedFile);
      return std::nullopt;
    }
    bool learnt = false;
    for (const std::string& path : scanned.tooLongBelow) {
      if (known.notes.At(path)) continue;
      known.notes.Add(Unfaithful::NameTooLong, path);
      learnt = true;
    }
    if (!learnt) {
      std::unique_ptr<InputFile> result = host_.OpenRead(change.heldResult);
      std::unique_ptr<InputFile> undo = host_.OpenRead(change.heldUndo);
      if (!result || !undo) {
        ShowWriteFailed(result ? change.heldUndo : change.resultName);
        return std::nullopt;
      }
      CheckResult check;
      {
        WaitScope wait(host_, "Die Schlüssel werden mit der Registry verglichen …");
        check = CheckAgainstRegistry(host_, *result, *undo, snapshotTime_);
      }
      result.reset();
      undo.reset();
      if (!check.current) {
        if (++renewals > kMaxRenewals) {
          host_.Message("Die Registry ändert sich laufend: Die Schlüssel, die der Befehl ändern würde, waren auch "
                        "nach " +
                            std::to_string(kMaxRenewals) +
                            " neuen Exporten nicht mehr so, wie die Export-Basis sie zeigt.\r"
                            "Es wird nichts importiert.",
                        kTitle, Buttons::Ok);
          return std::nullopt;
        }
        // The snapshot is older than the keys: the files are made anew from
        // a new one, so the file shown is the one imported.
        if (!MakeSnapshot()) return std::nullopt;
        known = KnownFacts(notes_);
        continue;
      }
      for (const std::string& path : check.unreadable) {
        if (known.notes.At(path)) continue;
        known.notes.Add(Unfaithful::Unreadable, path);
        learnt = true;
      }
      const std::size_t before = known.exact.Size();
      check.exact.ForEach([&](std::string_view key, std::string_view name, const ValueBytes& bytes) {
        if (!known.exact.Find(key, name)) known.exact.Add(key, name, bytes);
      });
      learnt = learnt || known.exact.Size() != before;
      // A key deleted whole comes back only with every value exact: one
      // whose bytes no REG file holds is left out, with the keys above it.
      const std::set<std::string> whole(check.exactInWhole.begin(), check.exactInWhole.end());
      check.exact.ForEach([&](std::string_view key, std::string_view, const ValueBytes& bytes) {
        for (const std::string& path : whole) {
          if (RegistryFold(path) != key || ExactValueLines("@", bytes) || known.notes.At(path)) continue;
          known.notes.Add(Unfaithful::InexactData, path);
          learnt = true;
        }
      });
    }
    if (!learnt) return scanned.counts;
    if (++rescans > kMaxRescans) {
      ShowWriteFailed(change.resultName);
      return std::nullopt;
    }
  }
}

std::optional<std::string> Editor::PublishUndo(const Change& change) {
  // Under a name no earlier undo file holds: an undo file is never
  // overwritten.
  const std::optional<std::string> name = FreeUndoName(change.resultName, change.infix);
  if (!name) return std::nullopt;
  if (!PublishRegFile(host_, change.heldUndo, *name)) {
    host_.Delete(*name);
    ShowWriteFailed(*name);
    return std::nullopt;
  }
  return name;
}

void Editor::RunChange(const Change& change) {
  // The files as they are made stay until the command ends: the check and
  // the look at the import read them.
  struct Held {
    Host& host;
    const Change& change;
    ~Held() {
      host.Delete(change.heldResult);
      host.Delete(change.heldUndo);
    }
  } held{host_, change};
  bool firstRound = true;
  for (;;) {
    // The renewal question is asked once; a round that follows a change of
    // the registry makes the snapshot anew anyway.
    if (firstRound) {
      if (!EnsureSnapshot(true)) return;
    } else if (!MakeSnapshot()) {
      return;
    }
    firstRound = false;
    const std::optional<Counts> counts = ScanAgreeing(change);
    if (!counts) return;
    if (!PublishRegFile(host_, change.heldResult, change.resultName)) {
      host_.Delete(change.resultName);
      ShowWriteFailed(change.resultName);
      return;
    }
    std::string undoName;
    if (!change.undoNamedAfterYes) {
      const std::optional<std::string> name = PublishUndo(change);
      if (!name) return;
      undoName = *name;
    }
    ShowCounts(change.command, change.search, *counts, change.lastLine);
    host_.Run("notepad.exe " + change.resultName, WindowState::Normal, false);
    if (!AskImport(change.command, change.search, change.resultName, *counts)) return;
    if (change.undoNamedAfterYes) {
      // The undo file is in place before the registry changes.
      const std::optional<std::string> name = PublishUndo(change);
      if (!name) return;
      undoName = *name;
    }
    // The registry may have changed while the file was looked at.
    bool current = false;
    bool readable = false;
    {
      std::unique_ptr<InputFile> result = host_.OpenRead(change.heldResult);
      std::unique_ptr<InputFile> undo = host_.OpenRead(change.heldUndo);
      readable = result && undo && host_.OpenRead(change.resultName);
      if (readable) {
        WaitScope wait(host_, "Die Schlüssel werden mit der Registry verglichen …");
        const CheckResult check = CheckAgainstRegistry(host_, *result, *undo, snapshotTime_);
        current = check.current && check.exact.Empty() && check.unreadable.empty();
      }
    }
    // Another program has locked the file since it was shown: the registry
    // editor could not read it either, and a new snapshot would not help.
    if (!readable) {
      if (change.undoNamedAfterYes) host_.Delete(undoName);
      ShowImported(change.resultName, undoName, Outcome::NotDone);
      return;
    }
    if (!current) {
      // Never imported: that undo file undoes nothing.
      host_.Delete(undoName);
      host_.Message("Die Registry hat sich geändert, seit " + change.resultName +
                        " angezeigt wurde.\rDie Export-Basis wird neu eingelesen und der Befehl wiederholt.",
                    kTitle, Buttons::Ok);
      continue;
    }
    if (!Import(change.resultName)) {
      if (change.undoNamedAfterYes) host_.Delete(undoName);
      return;
    }
    const Outcome outcome = VerifyImport(change.heldResult);
    if (outcome == Outcome::NotDone) {
      if (change.undoNamedAfterYes) host_.Delete(undoName);
    } else {
      host_.Delete(change.resultName);
      if (!settings_.keepUntilQuit) stale_ = true;
      imported_.push_back(undoName);
    }
    ShowImported(change.resultName, undoName, outcome);
    return;
  }
}

Editor::Outcome Editor::VerifyImport(const std::string& resultName) {
  std::unique_ptr<InputFile> file = host_.OpenRead(resultName);
  if (!file) return Outcome::Unknown;
  // What the file leaves behind: keys deleted and not made again, keys
  // written, values deleted and not written again.
  std::map<std::string, std::string, std::less<>> written;  // folded path -> path
  std::map<std::string, std::string, std::less<>> deleted;
  struct ValueEntry {
    std::string key;
    std::string name;
    bool deleted;
  };
  std::map<std::pair<std::string, std::string>, ValueEntry> values;  // by folded key and name
  std::string current;
  LineReader reader(*file, LineReader::Mode::Plain, 64 * 1024);
  while (reader.Next()) {
    const std::string_view line = reader.Raw();
    if (IsDeletionLine(line)) {
      const std::string path(line.substr(2, line.size() - 3));
      const std::string folded = RegistryFold(path);
      for (auto it = written.lower_bound(folded); it != written.end() && IsAtOrBelow(it->first, folded);)
        it = written.erase(it);
      deleted[folded] = path;
      current.clear();
      continue;
    }
    if (!line.empty() && line.front() == '[') {
      current.assign(KeyPath(line));
      written[RegistryFold(current)] = current;
      continue;
    }
    ValueLineParts parts;
    if (current.empty() || !SplitValueLine(line, parts)) continue;
    const std::string name = line[0] == '@' ? std::string() : UnescapeRegString(line.substr(1, parts.nameEnd - 1));
    values[{RegistryFold(current), RegistryFold(name)}] = {current, name, line.substr(parts.equals) == "=-"};
  }
  file.reset();
  std::size_t met = 0, unmet = 0;
  const auto expect = [&](bool ok) { ++(ok ? met : unmet); };
  KeyState state;
  for (const auto& [folded, path] : deleted) {
    // A key written below a deleted one makes it again.
    const auto below = written.lower_bound(folded);
    if (below != written.end() && IsAtOrBelow(below->first, folded)) continue;
    expect(host_.ReadKey(path, state, nullptr) == KeyRead::Missing);
  }
  std::size_t looked = 0;
  for (const auto& [folded, path] : written) {
    if (looked++ == kLookedAt) break;
    expect(host_.ReadKey(path, state, nullptr) == KeyRead::Read);
  }
  looked = 0;
  for (const auto& [folded, entry] : values) {
    if (!entry.deleted) continue;
    if (looked++ == kLookedAt) break;
    std::vector<RegistryValue> held;
    bool there = false;
    if (host_.ReadKey(entry.key, state, &held) == KeyRead::Read)
      for (const RegistryValue& v : held) there = there || SameRegistryName(v.name, entry.name);
    expect(!there);
  }
  if (unmet == 0) return Outcome::Done;
  return met == 0 ? Outcome::NotDone : Outcome::Partly;
}

// ---------------------------------------------------------------------------
// The boxes

std::string Editor::NoSnapshotText() {
  return std::string("Es gibt keine Export-Basis: Der Registry-Editor hat keine lesbare Datei !ALL.REG "
              "geschrieben.\rDer Befehl wird nicht ausgeführt.");
}

void Editor::ShowSnapshot(const char* what) {
  host_.Message(std::string("Die Export-Basis !ALL.REG ") + std::string(what) + std::string(".\rDer Befehl wird nicht ausgeführt."), kTitle,
                Buttons::Ok);
}

void Editor::ShowWriteFailed(const std::string& fileName, bool import) {
  host_.Message(std::string("Die Datei ") + fileName + std::string(" konnte nicht vollständig geschrieben werden.\r") +
                    std::string(import ? "Es wird nichts importiert." : "Das Ergebnis kann nicht angezeigt werden."),
                kTitle, Buttons::Ok);
}

namespace {
// The lines that say which keys and values were left out and why.
std::string LeftOutLines(const Counts& counts) {
  static constexpr const char* kKeys[kUnfaithfulKinds] = {
      " Schlüssel ausgelassen: Namen oder Daten mit unvollständigen Unicode-Zeichen",
      " Schlüssel ausgelassen: Dateiende-Zeichen (1A hex) in der Export-Basis",
      " Schlüssel ausgelassen: in der Registry nicht lesbar",
      " Schlüssel ausgelassen: Werte, die eine REG-Datei nicht genau wiedergeben kann",
      " Schlüssel ausgelassen: ein neuer Name wäre länger als 255 Zeichen",
      " Schlüssel ausgelassen: Namen mit Zeilenumbruch, den keine REG-Datei wiedergeben kann",
  };
  static constexpr const char* kValues[kUnfaithfulKinds] = {
      " Werte ausgelassen: Namen oder Daten mit unvollständigen Unicode-Zeichen",
      " Werte ausgelassen: Dateiende-Zeichen (1A hex) in der Export-Basis",
      " Werte ausgelassen: in der Registry nicht lesbar",
      " Werte ausgelassen: Daten, die eine REG-Datei nicht genau wiedergeben kann",
      " Werte ausgelassen: ein neuer Name wäre länger als 16383 Zeichen",
      " Werte ausgelassen: Schlüsselnamen mit Zeilenumbruch, den keine REG-Datei wiedergeben kann",
  };
  std::string text;
  for (std::size_t i = 0; i < kUnfaithfulKinds; ++i) {
    if (counts.keysLeftOut[i] != 0) text += "\r " + std::to_string(counts.keysLeftOut[i]) + std::string(kKeys[i]);
    if (counts.valuesLeftOut[i] != 0) text += "\r " + std::to_string(counts.valuesLeftOut[i]) + std::string(kValues[i]);
  }
  return text;
}
}  // namespace

void Editor::ShowNoMatch(const std::string& search, const Counts& counts) {
  host_.Message("Es gibt keinen Registry-Eintrag mit " + search + LeftOutLines(counts), kTitle, Buttons::Ok);
}

void Editor::ShowCounts(const char* command, const std::string& search, const Counts& counts, const char* lastLine) {
  if (settings_.countMute) return;
  const std::string text = "Suche nach " + search + " erledigt. \r\r " + std::to_string(counts.keys) +
                           std::string(" Schlüssel") + "\r " + std::to_string(counts.values) + " Werte. " +
                           LeftOutLines(counts) + "\r\r" + lastLine;
  host_.Message(text, std::string("vskReged 1.0: ") + command + " " + search, Buttons::Ok);
}

bool Editor::AskImport(const char* command, const std::string& search, const std::string& fileName,
                       const Counts& counts) {
  // Without the count message the question is the only place that says
  // what was left out.
  const std::string leftOut = settings_.countMute ? LeftOutLines(counts) : std::string();
  return host_.Message(fileName + " in die Registry importieren?" + (leftOut.empty() ? "" : "\r" + leftOut),
                       std::string("vskRegEdit 1.0: ") + command + " " + search, Buttons::YesNo) == Answer::Yes;
}

bool Editor::Import(const std::string& fileName) {
  bool started = false;
  {
    WaitScope wait(host_, std::string("Der Registry-Editor importiert ") + fileName + std::string(" …"));
    started = host_.Run("regedit.exe " + settings_.silentSwitch + fileName, WindowState::Normal, true);
  }
  if (started) return true;
  host_.Message(std::string("Der Registry-Editor (regedit.exe) konnte nicht gestartet werden.\r") + fileName +
                    std::string(" wurde nicht importiert."),
                kTitle, Buttons::Ok);
  return false;
}

void Editor::ShowImported(const std::string& resultName, const std::string& undoName, Outcome outcome) {
  std::string text;
  switch (outcome) {
    case Outcome::NotDone:
      text = std::string("Der Import von ") + resultName +
             std::string(" hat nicht stattgefunden: Die Registry ist unverändert.\rDie Datei bleibt erhalten.");
      break;
    case Outcome::Partly:
      text = std::string("Der Import von ") + resultName +
             std::string(" ist unvollständig: Nicht alle Änderungen sind in der Registry angekommen.\r\r"
                  "Rückgängig machen: ") +
             undoName + " importieren.";
      break;
    case Outcome::Unknown:
      text = std::string("Ob der Import von ") + resultName +
             std::string(" stattgefunden hat, lässt sich nicht prüfen: Die Datei kann nicht mehr gelesen werden.\r\r"
                  "Rückgängig machen: ") +
             undoName + " importieren.";
      break;
    case Outcome::Done:
      text = resultName + std::string(" wurde importiert.\r\rRückgängig machen: ") + undoName + " importieren.";
      break;
  }
  if (outcome != Outcome::NotDone && imported_.size() > 1) {
    // Undoing an older import first would leave what a later one wrote on
    // top of it.
    // A box holds so many names; the oldest are counted.
    constexpr std::size_t kNamed = 10;
    text += std::string("\rFrühere Importe danach, vom neuesten zum ältesten: ");
    const std::size_t earlier = imported_.size() - 1;
    for (std::size_t n = 0; n < std::min(earlier, kNamed); ++n) {
      if (n != 0) text += ", ";
      text += imported_[earlier - 1 - n];
    }
    if (earlier > kNamed) text += std::string(" und ") + std::to_string(earlier - kNamed) + std::string(" ältere");
  }
  host_.Message(text, kTitle, Buttons::Ok);
}

}  // namespace vsk::reged
