// Clean: a REG file deleting every matching key and value, and beside it an
// undo file holding everything the deletions remove.
#include "reged/Editor.h"
#include "reged/MatchScan.h"
#include "reged/Snapshot.h"
#include "reged/Text.h"

namespace vsk::reged {

namespace {

struct CleanSink {
  RegWriter& clean;
  RegWriter& undo;
  std::string deletion;  // the deletion line of the value being copied

  void KeyMatch(std::string_view raw) {
    deletion.assign("[-");
    deletion.append(raw.substr(1));
    clean.Line(deletion);
    undo.Line(raw);
  }
  void SectionLine(std::string_view raw) {
    clean.Line(raw);
    undo.Line(raw);
  }
  void SectionCut() {
    clean.Line("");
    undo.Line("");
  }
  void ValueMatch(std::string_view raw, std::string_view upper, std::string_view header) {
    if (!header.empty()) {
      clean.Line(header);
      undo.Line(header);
    }
    const std::size_t eq = upper.find('=');
    deletion.assign(eq == std::string_view::npos ? std::string_view() : raw.substr(0, eq + 1));
    deletion += '-';
    clean.Line(raw);
    undo.Line(raw);
  }
  void ValueContinuation(std::string_view raw) {
    clean.Line(raw);
    undo.Line(raw);
  }
  // A continued value is deleted after its last line.
  void ValueEnd() {
    clean.Line(deletion);
    clean.Line("");
    undo.Line("");
  }
};

}  // namespace

Counts ScanClean(InputFile& snapshot, std::string_view needle, RegWriter& clean, RegWriter& undo,
                 std::size_t blockSize) {
  CleanSink sink{clean, undo, {}};
  return ScanMatches(snapshot, needle, blockSize, sink);
}

void Editor::Clean(std::string_view cleanField) {
  const std::optional<std::string> search = PrepareSearchString(cleanField);
  if (!search) return;
  if (!EnsureSnapshot()) return;
  const std::string cleanName = ResultFileName(*search, ".Clean.REG");
  const std::string undoName = ReplaceAll(cleanName, ".Clean.", ".Backup.");
  RegWriter clean(host_.Create(cleanName));
  clean.Header();
  RegWriter undo(host_.Create(undoName));
  undo.Header();
  std::unique_ptr<InputFile> snapshot = host_.OpenRead(kSnapshotOpenName);
  if (!snapshot) {
    clean.Close();
    undo.Close();
    host_.Delete(cleanName);
    host_.Delete(undoName);
    ShowNoSnapshot();
    return;
  }
  const Counts counts = ScanClean(*snapshot, *search, clean, undo);
  snapshot.reset();
  const bool cleanWritten = clean.Close();
  const bool undoWritten = undo.Close();
  if (counts.keys == 0 && counts.values == 0) {
    ShowNoMatch(*search);
    host_.Delete(cleanName);
    host_.Delete(undoName);
    return;
  }
  // Without a complete undo file the deletions could not be reversed.
  if (!cleanWritten || !undoWritten) {
    ShowWriteFailed(cleanWritten ? undoName : cleanName);
    return;
  }
  ShowCounts("Clean", *search, counts.keys, counts.values, "Clean-Import wird angezeigt.");
  host_.Run("notepad.exe " + cleanName, WindowState::Normal, false);
  if (!AskImport("Clean", *search, cleanName)) return;
  Import(cleanName);
  host_.Delete(cleanName);
  if (!settings_.keepUntilQuit) stale_ = true;
}

}  // namespace vsk::reged
