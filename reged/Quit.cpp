// Quit: the snapshot always goes; the export files only when the user says so.
// Clean, Replace and undo files are never touched.
#include <vector>

#include "reged/Editor.h"
#include "reged/Snapshot.h"

namespace vsk::reged {

void Editor::Quit() {
  host_.Delete(kSnapshotFile);
  host_.Delete(kNotesFile);
  std::vector<std::string> exports = host_.Find("*.Export.REG");
  if (exports.empty()) return;
  const std::string text = std::string(
      "Sollen die vorhandenen Exportdateien gelöscht werden?\r"
      "(Clean- und Replace-Backups bleiben erhalten)");
  if (host_.Message(text, "vskRegEdit 1.0: Quit", Buttons::YesNo) != Answer::Yes) return;
  for (const std::string& name : exports) {
    if (!host_.Delete(name)) break;
  }
}

}  // namespace vsk::reged
