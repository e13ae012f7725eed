// Jump: the system's registry editor opens at the key it finds in its
// "Lastkey" value, so the command sets that value by importing a small REG
// file and then starts the editor.
#include "reged/Editor.h"
#include "reged/LineReader.h"
#include "reged/RegWriter.h"
#include "reged/Text.h"

namespace vsk::reged {
namespace {

constexpr char kJumpFile[] = "lastkey.REG";

// A jump alias is a pair of lines in the settings file: a name, then the
// path it stands for.
void LookUpAlias(Host& host, std::string& path) {
  if (!host.Exists(kSettingsFile)) return;
  const std::unique_ptr<InputFile> file = host.OpenRead(kSettingsFile);
  if (!file) return;
  LineReader reader(*file, LineReader::Mode::Text, 64 * 1024);
  while (reader.Next()) {
    const std::string name = ReplaceAll(TrimBlanks(reader.Upper()), "\"", "");
    if (name != path) continue;
    if (reader.Next() && !reader.Raw().empty()) path.assign(reader.Raw());
    return;
  }
}

std::string RewriteJumpPath(std::string path) {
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
  if (!host_.Run("kill.exe /f regedit.exe", WindowState::Minimized, true))
    host_.Run("taskkill.exe /f /im regedit.exe", WindowState::Minimized, true);
  path = RewriteJumpPath(std::move(path));
  RegWriter jump(host_.Create(kJumpFile));
  jump.Header();
  jump.Line("[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit]");
  jump.Line("\"Lastkey\"=\"Arbeitsplatz\\\\" + path + "\"");
  jump.Close();
  host_.Run("regedit.exe /s Lastkey.REG", WindowState::Normal, true);
  host_.Run("regedit.exe", WindowState::Normal, false);
  host_.Delete(kJumpFile);
}

}  // namespace vsk::reged
