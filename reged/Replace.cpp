// Replace: a REG file that writes every matching key anew under its new name
// and every matching value with the search string replaced, and an undo file
// that puts back the snapshot's own lines.
#include "reged/Editor.h"
#include "reged/LineReader.h"
#include "reged/Snapshot.h"
#include "reged/Text.h"

namespace vsk::reged {
namespace {

void AppendLine(std::string& text, std::string_view line) {
  text.append(line);
  text.append("\r\n", 2);
}

// One key section at a time: its output is gathered and written only when
// the section is complete, so a section cut short by a stray 0x1A or by the
// end of the data changes nothing.
class ReplaceScan {
 public:
  ReplaceScan(std::string_view needle, std::string_view replacementValue, std::string_view replacementKey,
              RegWriter& out, RegWriter& undo)
      : needle_(needle), value_(replacementValue), key_(replacementKey), out_(out), undo_(undo) {}

  Counts Run(InputFile& snapshot) {
    LineReader reader(snapshot, LineReader::Mode::Snapshot);
    reader.SetNeedle(needle_);
    while (reader.Next()) {
      if (reader.Skipped()) Reset();
      Line(reader.Raw(), reader.Upper(), reader.Matches());
    }
    return counts_;
  }

 private:
  void Reset() {
    lineNo_ = 0;
    keyMatch_ = valueMatch_ = false;
    prevContinues_ = copyingValue_ = false;
    rep_.clear();
    undoText_.clear();
  }

  void Line(std::string_view raw, std::string_view upper, bool match) {
    const bool continuation = prevContinues_;
    prevContinues_ = EndsWithBackslash(raw);
    ++lineNo_;
    if (raw.empty()) {
      EndSection();
      return;
    }
    if (lineNo_ == 1) {
      header_.assign(raw);
      keyMatch_ = match;
      if (match) {
        // The old key goes, the key is written anew under its new name; the
        // undo file deletes the new key and puts back the old section.
        newLine_.clear();
        ReplaceInRaw(raw, upper, needle_, key_, newLine_);
        keepKey_ = BeginsWithRootKey(newLine_);
        rep_.append("\r\n[-");
        AppendLine(rep_, raw.substr(1));
        AppendLine(rep_, newLine_);
        undoText_.append("\r\n[-");
        AppendLine(undoText_, std::string_view(newLine_).substr(1));
        AppendLine(undoText_, raw);
      }
      return;
    }
    if (keyMatch_) {
      // Every value of a renamed key is written under the new key.
      if (match) {
        ValueDeletion(raw, upper, continuation);
        ReplaceInRaw(raw, upper, needle_, value_, rep_);
        rep_.append("\r\n", 2);
      } else {
        AppendLine(rep_, raw);
      }
      AppendLine(undoText_, raw);
      return;
    }
    if (copyingValue_) {
      if (continuation) {
        ReplaceInRaw(raw, upper, needle_, value_, rep_);
        rep_.append("\r\n", 2);
        AppendLine(undoText_, raw);
        copyingValue_ = prevContinues_;
        return;
      }
      copyingValue_ = false;
    }
    if (!match) return;
    if (!valueMatch_) {
      valueMatch_ = true;
      rep_.append("\r\n", 2);
      AppendLine(rep_, header_);
      undoText_.append("\r\n", 2);
      AppendLine(undoText_, header_);
    }
    newLine_.clear();
    ReplaceInRaw(raw, upper, needle_, value_, newLine_);
    if (ValueDeletion(raw, upper, continuation)) {
      // The value written under its new name goes again on undo.
      const std::size_t eq = newLine_.find('=');
      undoText_.append(newLine_, 0, eq == std::string::npos ? 0 : eq + 1);
      AppendLine(undoText_, "-");
    }
    AppendLine(rep_, newLine_);
    AppendLine(undoText_, raw);
    copyingValue_ = !continuation && prevContinues_;
  }

  // When the match begins in the value name, the value under its old name is
  // deleted first. True when a deletion line was written.
  bool ValueDeletion(std::string_view raw, std::string_view upper, bool continuation) {
    if (continuation) return false;
    const std::size_t p = upper.find(needle_);
    const std::size_t q = upper.find('=');
    if (q == std::string_view::npos || p >= q) return false;
    rep_.append(raw.substr(0, q + 1));
    AppendLine(rep_, "-");
    return true;
  }

  void EndSection() {
    // A key line that no longer names a root key (or a section that does not
    // begin with one) would put its lines into whichever key came before.
    if (keyMatch_ ? keepKey_ : (valueMatch_ && BeginsWithRootKey(header_))) {
      ++(keyMatch_ ? counts_.keys : counts_.values);
      out_.Bytes(rep_);
      undo_.Bytes(undoText_);
    }
    Reset();
  }

  std::string_view needle_;
  std::string_view value_;
  std::string_view key_;
  RegWriter& out_;
  RegWriter& undo_;
  Counts counts_;

  std::size_t lineNo_ = 0;
  bool keyMatch_ = false;
  bool keepKey_ = false;
  bool valueMatch_ = false;
  bool prevContinues_ = false;
  bool copyingValue_ = false;
  std::string header_;
  std::string newLine_;
  std::string rep_;
  std::string undoText_;
};

}  // namespace

Counts ScanReplace(InputFile& snapshot, std::string_view needle, std::string_view replacementValue,
                   std::string_view replacementKey, RegWriter& out, RegWriter& undo) {
  ReplaceScan scan(needle, replacementValue, replacementKey, out, undo);
  return scan.Run(snapshot);
}

void Editor::Replace(std::string_view searchField, std::string_view replacementField) {
  const std::optional<std::string> search = PrepareSearchString(searchField);
  if (!search || replacementField.empty() || replacementField.size() > 127) return;
  // The replacement is written as typed; value lines hold backslashes doubled.
  const std::string replacementKey(replacementField);
  const std::string replacementValue = ReplaceAll(replacementField, "\\", "\\\\");
  const std::string replaceName = ResultFileName(*search, ".Replace.REG");
  const std::string undoName = ReplaceAll(replaceName, ".Replace.", ".Backup.");
  // The undo file may replace an earlier one (of Clean, too) only once the
  // import is confirmed: until then it waits under a name of its own.
  const std::string pendingUndo = replaceName + ".Backup.tmp";

  RegWriter out(host_.Create(replaceName));
  out.Header();
  if (!EnsureSnapshot()) {
    out.Close();
    host_.Delete(replaceName);
    return;
  }
  RegWriter undo(host_.Create(pendingUndo));
  undo.Header();
  std::unique_ptr<InputFile> snapshot = host_.OpenRead(kSnapshotOpenName);
  if (!snapshot) {
    out.Close();
    undo.Close();
    host_.Delete(replaceName);
    host_.Delete(pendingUndo);
    ShowNoSnapshot();
    return;
  }
  const Counts counts = ScanReplace(*snapshot, *search, replacementValue, replacementKey, out, undo);
  snapshot.reset();
  const bool outWritten = out.Close();
  const bool undoWritten = undo.Close();
  if (counts.keys == 0 && counts.values == 0) {
    ShowNoMatch(*search);
    host_.Delete(replaceName);
    host_.Delete(pendingUndo);
    return;
  }
  if (!outWritten || !undoWritten) {
    host_.Delete(pendingUndo);
    ShowWriteFailed(outWritten ? undoName : replaceName);
    return;
  }
  ShowCounts("Replace", *search, counts.keys, counts.values, "Replace-Import wird angezeigt.");
  host_.Run("notepad.exe " + replaceName, WindowState::Normal, false);
  if (!AskImport("Replace", *search, replaceName)) {
    host_.Delete(pendingUndo);
    return;
  }
  // The undo file is in place before the registry changes.
  const bool undoReady = CopyFile(pendingUndo, undoName);
  host_.Delete(pendingUndo);
  if (!undoReady) {
    ShowWriteFailed(undoName);
    return;
  }
  Import(replaceName);
  host_.Delete(replaceName);
  if (!settings_.keepUntilQuit) stale_ = true;
}

}  // namespace vsk::reged
