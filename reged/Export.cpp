// Export: every key section whose key line, and every value line that holds
// the search string, into one REG file shown in the text editor.
#include "reged/Editor.h"
#include "reged/LineReader.h"
#include "reged/Snapshot.h"
#include "reged/Text.h"

namespace vsk::reged {

Counts ScanExport(InputFile& snapshot, std::string_view needle, RegWriter& out, std::size_t blockSize) {
  LineReader reader(snapshot, LineReader::Mode::Snapshot, blockSize);
  reader.SetNeedle(needle);
  Counts counts;
  std::string currentKey;       // upper-cased, as written above matching values
  std::string lastWritten;      // the key line last written above a value
  bool copyingSection = false;  // the rest of a matching key's section
  bool copyingValue = false;    // the continuation lines of a matching value
  bool prevContinues = false;   // the line before ended in a backslash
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
    if (reader.Skipped()) prevContinues = copyingValue = false;
    const bool continuation = prevContinues;
    prevContinues = EndsWithBackslash(raw);
    if (copyingSection) {
      out.Line(raw);
      copyingSection = !raw.empty();
      continue;
    }
    const std::string_view upper = reader.Upper();
    const bool keyLine = IsKeyLine(upper);
    if (copyingValue) {
      if (continuation && !keyLine) {
        out.Line(raw);
        continue;
      }
      copyingValue = false;
    }
    if (keyLine) currentKey.assign(upper);
    if (!reader.Matches()) continue;
    if (keyLine) {
      ++counts.keys;
      out.Line(raw);
      copyingSection = true;
      continue;
    }
    ++counts.values;
    if (currentKey != lastWritten) {
      out.Line("");
      out.Line(currentKey);
      lastWritten = currentKey;
    }
    out.Line(raw);
    copyingValue = !continuation && prevContinues;
  }
  // A section cut off by the end of the data ends with an empty line.
  if (copyingSection) out.Line("");
  return counts;
}

void Editor::Export(std::string_view exportField) {
  const std::optional<std::string> search = PrepareSearchString(exportField);
  if (!search) return;
  if (!EnsureSnapshot()) return;
  const std::string name = ResultFileName(*search, ".Export.REG");
  RegWriter out(host_.Create(name));
  out.Header();
  std::unique_ptr<InputFile> snapshot = host_.OpenRead(kSnapshotOpenName);
  if (!snapshot) {
    out.Close();
    host_.Delete(name);
    ShowNoSnapshot();
    return;
  }
  const Counts counts = ScanExport(*snapshot, *search, out);
  snapshot.reset();
  out.Close();
  if (counts.keys == 0 && counts.values == 0) {
    ShowNoMatch(*search);
    host_.Delete(name);
    return;
  }
  ShowCounts("Export", *search, counts.keys, counts.values, "Das Ergebnis wird angezeigt.");
  host_.Run("notepad.exe " + name, WindowState::Normal, false);
}

}  // namespace vsk::reged
