// The editor's commands share these: making and checking the snapshot, the
// undo files' names and writing, and the boxes that report on a command.
#include <vector>

#include "reged/AnsiText.h"
#include "reged/Editor.h"
#include "reged/Text.h"
#include "reged/UnicodeExport.h"

namespace vsk::reged {
namespace {
// Where a Unicode export is converted before it replaces the snapshot.
constexpr char kConvertedSnapshot[] = "!ALL.REG4.tmp";
}  // namespace

Editor::Editor(Host& host, Settings settings) : host_(host), settings_(std::move(settings)) {}

void Editor::MakeSnapshot() {
  // An older snapshot must not pass for the new one when the registry
  // editor writes nothing.
  host_.Delete(kSnapshotFile);
  host_.Delete(kNotesFile);
  // "/e" writes the Unicode form wherever the registry editor has one (and
  // REGEDIT4 where it has not): only from the Unicode form can the
  // conversion tell which names lose characters in the ANSI code page.
  host_.Run("regedit.exe /e !ALL.REG", WindowState::Normal, true);
}

bool Editor::EnsureSnapshot() {
  if (!host_.Exists(kSnapshotOpenName)) MakeSnapshot();
  if (stale_) {
    const std::string text = Ansi(
        "Die Export-Basis ist nach Änderungen nicht mehr aktuell.\r"
        "Aktuelle Registry neu einlesen?\r\r"
        "JA: Neuer Export (empfohlen)\r\r"
        "NEIN: Nur wenn Sie sicher sind, dass die letzte Änderung \r"
        "keinen Einfluss auf die folgenden Aktionen hat.");
    if (host_.Message(text, "vskRegEdit 1.0", Buttons::YesNo) == Answer::Yes) MakeSnapshot();
  }
  bool madeNotes = false;
  if (!host_.Exists(kSnapshotOpenName) || !ToRegedit4(madeNotes)) {
    ShowNoSnapshot();
    return false;
  }
  // A conversion has just made the notes; only a snapshot taken over as it
  // is needs them read (or found).
  if (!madeNotes) LoadNotes();
  return true;
}

bool Editor::ToRegedit4(bool& madeNotes) {
  madeNotes = false;
  std::unique_ptr<InputFile> in = host_.OpenRead(kSnapshotOpenName);
  if (!in) return false;
  if (!IsUnicodeExport(*in)) return true;
  std::unique_ptr<OutputFile> converted = host_.Create(kConvertedSnapshot);
  SnapshotNotes notes;
  bool ok = converted && ConvertUnicodeExport(*in, *converted, &notes);
  if (converted) ok = converted->Close() && ok;
  in.reset();
  ok = ok && CopyBytes(kConvertedSnapshot, kSnapshotFile);
  host_.Delete(kConvertedSnapshot);
  // A half-copied snapshot would be scanned as if it were whole.
  if (!ok) {
    host_.Delete(kSnapshotFile);
    return false;
  }
  // Without its notes a snapshot left for a later run would pass for one
  // that lost no characters: it goes rather than stays without them.
  std::unique_ptr<InputFile> written = host_.OpenRead(kSnapshotOpenName);
  RegWriter file(host_.Create(kNotesFile));
  bool kept = written != nullptr;
  if (kept) file.Bytes(notes.Serialize(written->Size()));
  written.reset();
  kept = file.Close() && kept;
  if (!kept) {
    host_.Delete(kNotesFile);
    host_.Delete(kSnapshotFile);
    return false;
  }
  notes_ = std::move(notes);
  madeNotes = true;
  return true;
}

void Editor::LoadNotes() {
  std::unique_ptr<InputFile> snapshot = host_.OpenRead(kSnapshotOpenName);
  if (!snapshot) return;
  const std::uint64_t size = snapshot->Size();
  if (std::unique_ptr<InputFile> file = host_.OpenRead(kNotesFile)) {
    if (std::optional<SnapshotNotes> notes = SnapshotNotes::Parse(*file, size)) {
      notes_ = std::move(*notes);
      return;
    }
  }
  // A snapshot no conversion of ours has seen: its 0x1A bytes can still be
  // found.
  notes_ = CheckSnapshot(*snapshot);
  RegWriter file(host_.Create(kNotesFile));
  file.Bytes(notes_.Serialize(size));
  file.Close();
}

bool Editor::CopyBytes(const std::string& from, const std::string& to, std::uint64_t skip, std::string_view prefix) {
  std::unique_ptr<InputFile> in = host_.OpenRead(from);
  if (!in) return false;
  const std::uint64_t size = in->Size();
  if (skip > size || (skip > 0 && !in->Seek(skip))) return false;
  std::unique_ptr<OutputFile> out = host_.Create(to);
  if (!out) return false;
  bool ok = prefix.empty() || out->Write(prefix.data(), prefix.size());
  std::vector<char> block(256 * 1024);
  std::uint64_t copied = 0;
  while (ok) {
    const std::size_t got = in->Read(block.data(), block.size());
    if (got == 0) break;
    ok = out->Write(block.data(), got);
    copied += got;
  }
  ok = out->Close() && ok;
  return ok && copied == size - skip;
}

bool Editor::PutFront(const std::string& name, const std::string& front) {
  const std::string body = name + ".tmp";
  constexpr std::string_view kHeader = "REGEDIT4\r\n\r\n";
  bool ok = CopyBytes(name, body) && CopyBytes(body, name, kHeader.size(), std::string(kHeader) + front);
  host_.Delete(body);
  return ok;
}

bool Editor::WriteUndoFile(const std::string& name, const std::string& front, const std::string& body) {
  return CopyBytes(body, name, 0, "REGEDIT4\r\n\r\n" + front);
}

std::string Editor::FreeUndoName(const std::string& resultName, const char* infix) {
  // The search string is upper-cased: its own letters never spell the
  // infix, so only the suffix changes. The file system decides which names
  // are one (letter case, umlauts included).
  const std::string first = ReplaceAll(resultName, infix, ".Backup.");
  if (!host_.Exists(first)) return first;
  const std::string stem = first.substr(0, first.size() - std::string_view(".REG").size());
  for (unsigned n = 2;; ++n) {
    std::string name = stem + "." + std::to_string(n) + ".REG";
    if (!host_.Exists(name)) return name;
  }
}

void Editor::ShowNoSnapshot() {
  host_.Message(Ansi("Es gibt keine Export-Basis: Der Registry-Editor hat keine lesbare Datei !ALL.REG "
                     "geschrieben.\rDer Befehl wird nicht ausgeführt."),
                "vskRegEdit 1.0", Buttons::Ok);
}

void Editor::ShowWriteFailed(const std::string& fileName) {
  host_.Message(
      Ansi("Die Datei ") + fileName + Ansi(" konnte nicht vollständig geschrieben werden.\rEs wird nichts importiert."),
      "vskRegEdit 1.0", Buttons::Ok);
}

namespace {
// The lines that say which keys and values were left out and why.
std::string LeftOutLines(const Counts& counts) {
  static constexpr const char* kKeys[kUnfaithfulKinds] = {
      " Schlüssel ausgelassen: Namen oder Daten mit Zeichen außerhalb des ANSI-Zeichensatzes",
      " Schlüssel ausgelassen: Dateiende-Zeichen (1A hex) in der Export-Basis",
      " Schlüssel ausgelassen: in der Registry nicht lesbar",
      " Schlüssel ausgelassen: Werte, die eine REG-Datei nicht genau wiedergeben kann",
      " Schlüssel ausgelassen: ein neuer Name wäre länger als 255 Zeichen",
  };
  static constexpr const char* kValues[kUnfaithfulKinds] = {
      " Werte ausgelassen: Namen oder Daten mit Zeichen außerhalb des ANSI-Zeichensatzes",
      " Werte ausgelassen: Dateiende-Zeichen (1A hex) in der Export-Basis",
      " Werte ausgelassen: in der Registry nicht lesbar",
      " Werte ausgelassen: Daten, die eine REG-Datei nicht genau wiedergeben kann",
      " Werte ausgelassen: ein neuer Name wäre länger als 16383 Zeichen",
  };
  std::string text;
  for (std::size_t i = 0; i < kUnfaithfulKinds; ++i) {
    if (counts.keysLeftOut[i] != 0) text += "\r " + std::to_string(counts.keysLeftOut[i]) + Ansi(kKeys[i]);
    if (counts.valuesLeftOut[i] != 0) text += "\r " + std::to_string(counts.valuesLeftOut[i]) + Ansi(kValues[i]);
  }
  return text;
}
}  // namespace

void Editor::ShowNoMatch(const std::string& search, const Counts& counts) {
  host_.Message("Es gibt keinen Registry-Eintrag mit " + search + LeftOutLines(counts), "vskRegEdit 1.0", Buttons::Ok);
}

void Editor::ShowCounts(const char* command, const std::string& search, const Counts& counts, const char* lastLine) {
  if (settings_.countMute) return;
  const std::string text = "Suche nach " + search + " erledigt. \r\r " + std::to_string(counts.keys) +
                           Ansi(" Schlüssel") + "\r " + std::to_string(counts.values) + " Werte. " +
                           LeftOutLines(counts) + "\r\r" + lastLine;
  host_.Message(text, std::string("vskReged 1.0: ") + command + " " + search, Buttons::Ok);
}

bool Editor::AskImport(const char* command, const std::string& search, const std::string& fileName) {
  return host_.Message(fileName + " in die Registry importieren?",
                       std::string("vskRegEdit 1.0: ") + command + " " + search, Buttons::YesNo) == Answer::Yes;
}

bool Editor::Import(const std::string& fileName) {
  if (host_.Run("regedit.exe " + settings_.silentSwitch + fileName, WindowState::Normal, true)) return true;
  host_.Message(Ansi("Der Registry-Editor (regedit.exe) konnte nicht gestartet werden.\r") + fileName +
                    Ansi(" wurde nicht importiert."),
                "vskRegEdit 1.0", Buttons::Ok);
  return false;
}

}  // namespace vsk::reged
