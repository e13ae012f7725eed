// Jump: the system's registry editor opens at the key it finds in its
// "Lastkey" value, so the command sets that value by importing a small REG
// file and then starts the editor.
#include <algorithm>
#include <vector>

#include "reged/Editor.h"
#include "reged/LineReader.h"
#include "reged/RegFileForm.h"
#include "reged/RegFormat.h"
#include "reged/RegWriter.h"
#include "reged/Text.h"
#include "reged/Unicode.h"

namespace vsk::reged {
namespace {

constexpr char kJumpFile[] = "lastkey.REG";

// The settings file is text a user writes: UTF-8 (with or without its
// byte-order mark), or Windows-1252 as older editors save it.
std::string SettingsText(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  return IsUtf8(line) ? std::string(line) : Utf8FromAnsi(line);
}

// A jump alias is a pair of lines in the settings file: a name, then the
// path it stands for.
void LookUpAlias(Host& host, std::string& path) {
  if (!host.Exists(kSettingsFile)) return;
  const std::unique_ptr<InputFile> file = host.OpenRead(kSettingsFile);
  if (!file) return;
  LineReader reader(*file, LineReader::Mode::Text, 64 * 1024);
  while (reader.Next()) {
    const std::string name = ReplaceAll(TrimBlanks(Upper(SettingsText(reader.Raw()))), "\"", "");
    if (name != path) continue;
    if (reader.Next() && !reader.Raw().empty()) path = SettingsText(reader.Raw());
    return;
  }
}

constexpr char kAppletKey[] = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";

// A small REG file, in the form its text needs.
bool WriteRegFile(Host& host, const std::string& name, const std::string& text) {
  const std::string bytes = RegFileBytes(text);
  std::unique_ptr<OutputFile> file = host.Create(name);
  if (!file) return false;
  const bool written = file->Write(bytes.data(), bytes.size());
  return file->Close() && written;
}

// The name the registry editor gives the top of its tree, as its "Lastkey"
// value shows it: "Arbeitsplatz" on old German systems, "Computer" on
// current ones, and none at all where the value begins with a root key
// (Wine's editor). Without a value: "Arbeitsplatz".
std::string TreeRootName(Host& host) {
  std::string name = "Arbeitsplatz";
  // The export of a key that is not there may end in an error box: the key
  // is made first (the jump file writes into it anyway).
  WriteRegFile(host, kJumpFile, std::string("REGEDIT4\r\n\r\n[") + kAppletKey + "]\r\n");
  host.Run("regedit.exe /s Lastkey.REG", WindowState::Normal, true);
  host.Run(std::string("regedit.exe /e Lastkey.REG ") + kAppletKey, WindowState::Normal, true);
  std::unique_ptr<InputFile> file = host.OpenRead(kJumpFile);
  if (!file) return name;
  std::string bytes;
  std::vector<char> block(64 * 1024);
  for (std::size_t got; (got = file->Read(block.data(), block.size())) != 0;) bytes.append(block.data(), got);
  const std::optional<std::string> text = HeldRegText(bytes);
  if (!text) return name;
  for (std::size_t pos = 0; pos < text->size();) {
    const std::size_t end = std::min(text->find('\r', pos), text->size());
    const std::string_view line(text->data() + pos, end - pos);
    pos = end + 1;
    if (pos < text->size() && (*text)[pos] == '\n') ++pos;
    if (!SameRegistryName(ValueNameOf(line), "\"Lastkey\"")) continue;
    ValueForm form;
    const std::string_view data = line.substr(ValueNameEnd(line) + 1);
    if (!form.First(line) || !data.starts_with('"')) return name;
    // The first name of the path, with the string's escapes undone.
    std::string first;
    for (std::size_t i = 1; i + 1 < data.size(); ++i) {
      if (data[i] == '\\') {
        if (data[i + 1] == '\\') break;
        ++i;
      }
      first += data[i];
    }
    if (first.empty()) return name;
    return BeginsWithRootKey("[" + first + "]") ? std::string() : first;
  }
  return name;
}

std::string RewriteJumpPath(std::string path, const std::string& rootName) {
  // A path copied from the registry editor's own address line begins with
  // the name of the top of its tree.
  const std::string rootPrefix = Upper(rootName) + "\\";
  if (!rootName.empty() && path.starts_with(rootPrefix)) path.erase(0, rootPrefix.size());
  static constexpr std::string_view kSteps[][2] = {
      {"ARBEITSPLATZ\\", ""},
      {"HKU", "HKEY_USERS"},
      {"HKCR", "HKEY_CLASSES_ROOT"},
      {"HKCU", "HKEY_CURRENT_USER"},
      {"HKLM", "HKEY_LOCAL_MACHINE"},
      {"[", ""},
      {"]", ""},
      {"\\\\", "\\"},
      {"\\", "\\\\"},
  };
  for (const auto& step : kSteps) path = ReplaceAll(path, step[0], step[1]);
  return path;
}

}  // namespace

void Editor::Jump(std::string_view jumpField) {
  std::string path(TrimBlanks(Upper(jumpField)));
  LookUpAlias(host_, path);
  // kill.exe is not part of every system; taskkill.exe ends them as well.
  // A registry editor that is still open would write its own "Lastkey" when
  // it ends.
  if (!host_.Run("kill.exe /f regedit.exe", WindowState::Minimized, true))
    host_.Run("taskkill.exe /f /im regedit.exe", WindowState::Minimized, true);
  const std::string rootName = TreeRootName(host_);
  path = RewriteJumpPath(std::move(path), rootName);
  WriteRegFile(host_, kJumpFile,
               std::string("REGEDIT4\r\n\r\n[") + kAppletKey + "]\r\n\"Lastkey\"=\"" +
                   (rootName.empty() ? std::string() : EscapeRegString(rootName) + "\\\\") + path + "\"\r\n");
  host_.Run("regedit.exe /s Lastkey.REG", WindowState::Normal, true);
  host_.Run("regedit.exe", WindowState::Normal, false);
  host_.Delete(kJumpFile);
}

}  // namespace vsk::reged
