// Clean: a REG file deleting every matching key and value, and beside it an
// undo file holding everything the deletions remove.
#include "reged/Editor.h"
#include "reged/LineReader.h"
#include "reged/Snapshot.h"
#include "reged/Text.h"

namespace vsk::reged {

Counts ScanClean(InputFile& snapshot, std::string_view needle, RegWriter& clean, RegWriter& undo,
                 std::size_t blockSize) {
  LineReader reader(snapshot, LineReader::Mode::Snapshot, blockSize);
  reader.SetNeedle(needle);
  Counts counts;
  std::string currentKey;
  std::string lastWritten;
  std::string deletion;  // the deletion line of the value being copied
  bool copyingSection = false;
  bool copyingValue = false;
  bool prevContinues = false;
  // A continued value is deleted after its last line.
  auto endValue = [&]() {
    clean.Line(deletion);
    clean.Line("");
    undo.Line("");
    copyingValue = false;
  };
  // Lines that hold no hit matter only for the key line above the next hit
  // and for whether it continues a value: the reader skips them in bulk.
  const bool canSkip = needle.find_first_of("\r\n") == std::string_view::npos;
  for (;;) {
    if (canSkip && !copyingSection && !copyingValue && reader.SkipToMatch()) {
      if (!reader.SkippedKeyLine().empty()) currentKey.assign(reader.SkippedKeyLine());
      prevContinues = reader.SkippedContinues();
    }
    if (!reader.Next()) break;
    const std::string_view raw = reader.Raw();
    if (reader.Skipped()) {
      if (copyingValue) endValue();
      prevContinues = false;
    }
    const bool continuation = prevContinues;
    prevContinues = EndsWithBackslash(raw);
    if (copyingSection) {
      clean.Line(raw);
      undo.Line(raw);
      copyingSection = !raw.empty();
      continue;
    }
    const std::string_view upper = reader.Upper();
    const bool keyLine = IsKeyLine(upper);
    if (copyingValue) {
      if (continuation && !keyLine) {
        clean.Line(raw);
        undo.Line(raw);
        if (!prevContinues) endValue();
        continue;
      }
      endValue();
    }
    if (keyLine) currentKey.assign(upper);
    if (!reader.Matches()) continue;
    if (keyLine) {
      ++counts.keys;
      deletion.assign("[-");
      deletion.append(raw.substr(1));
      clean.Line(deletion);
      undo.Line(raw);
      copyingSection = true;
      continue;
    }
    if (currentKey != lastWritten) {
      clean.Line(currentKey);
      undo.Line(currentKey);
    }
    ++counts.values;
    const std::size_t eq = upper.find('=');
    deletion.assign(eq == std::string_view::npos ? std::string_view() : raw.substr(0, eq + 1));
    deletion += '-';
    clean.Line(raw);
    undo.Line(raw);
    lastWritten = currentKey;
    if (!continuation && prevContinues) {
      copyingValue = true;
    } else {
      endValue();
    }
  }
  if (copyingValue) endValue();
  if (copyingSection) {
    clean.Line("");
    undo.Line("");
  }
  return counts;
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
