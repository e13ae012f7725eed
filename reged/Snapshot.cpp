#include "reged/Snapshot.h"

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

std::optional<std::string> PrepareSearchString(std::string_view field) {
  if (field.size() < 3 || field.size() > 127) return std::nullopt;
  return ReplaceAll(Upper(field), "\\", "\\\\");
}

std::string ResultFileName(std::string_view searchString, std::string_view suffix) {
  static constexpr std::string_view kSteps[][2] = {
      {"\\\\", "#"}, {"/", "#"}, {"?", "#"}, {"*", "#"}, {",", ""},  {";", ""},  {">", ""},
      {"<", ""},     {"|", ""},  {"=", "-"}, {" ", "_"}, {":", "."}, {"\"", ""},
  };
  std::string name(searchString);
  name.append(suffix);
  for (const auto& step : kSteps) name = ReplaceAll(name, step[0], step[1]);
  return name;
}

Editor::Editor(Host& host, Settings settings) : host_(host), settings_(std::move(settings)) {}

void Editor::MakeSnapshot() {
  const std::string os = host_.GetEnv("OS").value_or("");
  const std::string user = host_.GetEnv("USERNAME").value_or("");
  // An older snapshot must not pass for the new one when the registry
  // editor writes nothing.
  host_.Delete(kSnapshotFile);
  if (!os.empty() || !user.empty()) {
    host_.Run("regedit.exe /a !ALL.REG", WindowState::Normal, true);
    if (host_.Exists(kSnapshotOpenName)) return;
    // Registry editors that refuse "/a" (Wine's) still export with "/e".
  }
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
  if (!host_.Exists(kSnapshotOpenName) || !ToRegedit4()) {
    ShowNoSnapshot();
    return false;
  }
  return true;
}

bool Editor::ToRegedit4() {
  std::unique_ptr<InputFile> in = host_.OpenRead(kSnapshotOpenName);
  if (!in) return false;
  if (!IsUnicodeExport(*in)) return true;
  std::unique_ptr<OutputFile> converted = host_.Create(kConvertedSnapshot);
  bool ok = converted && ConvertUnicodeExport(*in, *converted);
  if (converted) ok = converted->Close() && ok;
  in.reset();
  ok = ok && CopyFile(kConvertedSnapshot, kSnapshotFile);
  host_.Delete(kConvertedSnapshot);
  // A half-copied snapshot would be scanned as if it were whole.
  if (!ok) host_.Delete(kSnapshotFile);
  return ok;
}

bool Editor::CopyFile(const std::string& from, const std::string& to) {
  std::unique_ptr<InputFile> in = host_.OpenRead(from);
  if (!in) return false;
  std::unique_ptr<OutputFile> out = host_.Create(to);
  if (!out) return false;
  std::vector<char> block(256 * 1024);
  bool ok = true;
  std::uint64_t copied = 0;
  for (;;) {
    const std::size_t got = in->Read(block.data(), block.size());
    if (got == 0) break;
    ok = out->Write(block.data(), got);
    if (!ok) break;
    copied += got;
  }
  ok = out->Close() && ok;
  return ok && copied == in->Size();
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

void Editor::ShowNoMatch(const std::string& search) {
  host_.Message("Es gibt keinen Registry-Eintrag mit " + search, "vskRegEdit 1.0", Buttons::Ok);
}

void Editor::ShowCounts(const char* command, const std::string& search, unsigned long keys, unsigned long values,
                        const char* lastLine) {
  if (settings_.countMute) return;
  const std::string text = "Suche nach " + search + " erledigt. \r\r " + std::to_string(keys) + Ansi(" Schlüssel") +
                           "\r " + std::to_string(values) + " Werte. \r\r" + lastLine;
  host_.Message(text, std::string("vskReged 1.0: ") + command + " " + search, Buttons::Ok);
}

bool Editor::AskImport(const char* command, const std::string& search, const std::string& fileName) {
  return host_.Message(fileName + " in die Registry importieren?",
                       std::string("vskRegEdit 1.0: ") + command + " " + search, Buttons::YesNo) == Answer::Yes;
}

void Editor::Import(const std::string& fileName) {
  host_.Run("regedit.exe " + settings_.silentSwitch + fileName, WindowState::Normal, true);
}

}  // namespace vsk::reged
