// Replace: a REG file that writes every matching key anew under its new name
// and every matching value with the search string replaced, and an undo file
// that puts back the snapshot's own lines.
#include <algorithm>
#include <set>
#include <vector>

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

// The path of a key line, without its brackets.
std::string_view KeyPath(std::string_view keyLine) {
  std::string_view path = keyLine.substr(keyLine.empty() ? 0 : 1);
  const std::size_t close = path.rfind(']');
  return close == std::string_view::npos ? path : path.substr(0, close);
}

// A value line's name as the value line rule sees it: up to and including
// the first "=", upper-cased; empty when there is no "=".
std::string_view NamePart(std::string_view upper) {
  const std::size_t eq = upper.find('=');
  return eq == std::string_view::npos ? std::string_view() : upper.substr(0, eq + 1);
}

bool Holds(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// One key section at a time: its output is gathered and written only when
// the section is complete, so a section cut short by a stray 0x1A or by the
// end of the data changes nothing.
class ReplaceScan {
 public:
  ReplaceScan(std::string_view needle, std::string_view replacementValue, std::string_view replacementKey,
              RegWriter& out, RegWriter& undo)
      : needle_(needle),
        value_(replacementValue),
        key_(replacementKey),
        keyNeedle_(Upper(replacementKey)),
        out_(out),
        undo_(undo) {}

  Counts Run(InputFile& snapshot) {
    {
      LineReader reader(snapshot, LineReader::Mode::Snapshot);
      reader.SetNeedle(needle_);
      while (reader.Next()) {
        if (reader.Skipped()) Reset();
        Line(reader.Raw(), reader.Upper(), reader.Matches());
      }
    }
    if (!renamedTo_.empty() && targetSeen_) RestoreTargets(snapshot);
    return counts_;
  }

 private:
  void Reset() {
    lineNo_ = 0;
    keyMatch_ = valueMatch_ = false;
    prevContinues_ = copyingValue_ = false;
    rep_.clear();
    undoText_.clear();
    section_.clear();
    newNames_.clear();
    deletions_.clear();
  }

  void Line(std::string_view raw, std::string_view upper, bool match) {
    // Only a key line holding the replacement can be where a key lands.
    if (!targetSeen_ && IsKeyLine(upper) && Contains(upper, keyNeedle_)) targetSeen_ = true;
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
        newKey_.clear();
        ReplaceInRaw(raw, upper, needle_, key_, newKey_);
        keepKey_ = BeginsWithRootKey(newKey_);
        rep_.append("\r\n[-");
        AppendLine(rep_, raw.substr(1));
        AppendLine(rep_, newKey_);
        undoText_.append("\r\n[-");
        AppendLine(undoText_, std::string_view(newKey_).substr(1));
        AppendLine(undoText_, raw);
      }
      return;
    }
    if (keyMatch_) {
      // Every value of a renamed key is written under the new key.
      if (match) {
        newLine_.clear();
        ReplaceInRaw(raw, upper, needle_, value_, newLine_);
        ValueDeletion(raw, upper, continuation);
        AppendLine(rep_, newLine_);
      } else {
        AppendLine(rep_, raw);
      }
      AppendLine(undoText_, raw);
      return;
    }
    // Kept for the values that a renamed value lands on.
    AppendLine(section_, raw);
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
  // deleted first; newLine_ holds the line with the replacement. True when a
  // deletion line was written.
  bool ValueDeletion(std::string_view raw, std::string_view upper, bool continuation) {
    if (continuation) return false;
    const std::size_t p = upper.find(needle_);
    const std::size_t q = upper.find('=');
    if (q == std::string_view::npos || p >= q) return false;
    deletions_.push_back({rep_.size(), q + 4, std::string(upper.substr(0, q + 1)), newNames_.size()});
    rep_.append(raw.substr(0, q + 1));
    AppendLine(rep_, "-");
    newNames_.push_back(Upper(NamePart(newLine_)));
    return true;
  }

  void EndSection() {
    // A key line that no longer names a root key (or a section that does not
    // begin with one) would put its lines into whichever key came before.
    if (keyMatch_ ? keepKey_ : (valueMatch_ && BeginsWithRootKey(header_))) {
      ++(keyMatch_ ? counts_.keys : counts_.values);
      if (!newNames_.empty()) MendRenamedValues();
      out_.Bytes(rep_);
      undo_.Bytes(undoText_);
      if (keyMatch_) NoteRenamedKey(Upper(KeyPath(newKey_)));
    }
    Reset();
  }

  // Values renamed onto a name the section already holds. The import of the
  // replace file must not delete a value written under its new name just
  // before (search old, replacement older: "Old" becomes "Older" while
  // "Older" becomes "Olderer"), and the undo file must end with the lines
  // the snapshot holds for every such name, since its deletions of new names
  // would remove them.
  void MendRenamedValues() {
    // A value whose new name differs from its old one in letter case only
    // keeps its deletion.
    const auto landedOn = [this](const Deletion& d) {
      for (std::size_t i = 0; i < newNames_.size(); ++i)
        if (i != d.ownName && newNames_[i] == d.name) return true;
      return false;
    };
    if (std::any_of(deletions_.begin(), deletions_.end(), landedOn)) {
      std::string kept;
      std::size_t from = 0;
      for (const Deletion& d : deletions_) {
        if (!landedOn(d)) continue;
        kept.append(rep_, from, d.offset - from);
        from = d.offset + d.length;
      }
      kept.append(rep_, from);
      rep_.swap(kept);
    }
    if (keyMatch_) return;  // the undo file puts back the whole old key
    bool restoring = false;
    bool continuation = false;
    for (std::size_t pos = 0; pos < section_.size();) {
      const std::size_t end = section_.find("\r\n", pos);
      const std::string_view line(section_.data() + pos, end - pos);
      if (!continuation) restoring = Holds(newNames_, Upper(NamePart(line)));
      if (restoring) AppendLine(undoText_, line);
      continuation = EndsWithBackslash(line);
      pos = end + 2;
    }
  }

  // The new paths of renamed keys; one that lies below another is covered
  // by it.
  bool Covered(std::string_view upperPath) const {
    for (std::size_t i = upperPath.find('\\');; i = upperPath.find('\\', i + 1)) {
      if (renamedTo_.find(upperPath.substr(0, i)) != renamedTo_.end()) return true;
      if (i == std::string_view::npos) return false;
    }
  }
  void NoteRenamedKey(const std::string& upperPath) {
    if (!Covered(upperPath)) renamedTo_.insert(upperPath);
  }

  // A key renamed onto a key the snapshot already holds: the undo file
  // deletes the new key with everything below it, so it ends with the
  // sections the snapshot holds for that key and its sub keys. They may come
  // before or after the renamed key, hence a second pass, only when a key
  // was renamed and some key line holds the replacement; the reader skips to
  // those lines.
  void RestoreTargets(InputFile& snapshot) {
    if (!snapshot.Seek(0)) {
      undo_.Fail();
      return;
    }
    LineReader reader(snapshot, LineReader::Mode::Snapshot);
    reader.SetNeedle(keyNeedle_);
    const bool canSkip = keyNeedle_.find_first_of("\r\n") == std::string::npos;
    std::string section;
    bool copying = false;
    for (;;) {
      if (canSkip && !copying) reader.SkipToMatch();
      if (!reader.Next()) break;
      if (reader.Skipped()) {
        copying = false;
        section.clear();
      }
      const std::string_view raw = reader.Raw();
      if (copying) {
        if (raw.empty()) {
          undo_.Bytes(section);
          section.clear();
          copying = false;
        } else {
          AppendLine(section, raw);
        }
        continue;
      }
      const std::string_view upper = reader.Upper();
      if (!IsKeyLine(upper) || !reader.Matches() || !Covered(KeyPath(upper))) continue;
      section.assign("\r\n");
      AppendLine(section, raw);
      copying = true;
    }
    if (copying) undo_.Bytes(section);
  }

  struct Deletion {
    std::size_t offset;   // of the deletion line in rep_
    std::size_t length;   // with its line end
    std::string name;     // the old name, upper-cased, with its "="
    std::size_t ownName;  // the index of the value's new name in newNames_
  };

  std::string_view needle_;
  std::string_view value_;
  std::string_view key_;
  std::string keyNeedle_;  // the replacement as key lines are compared
  RegWriter& out_;
  RegWriter& undo_;
  Counts counts_;
  std::set<std::string, std::less<>> renamedTo_;
  bool targetSeen_ = false;

  std::size_t lineNo_ = 0;
  bool keyMatch_ = false;
  bool keepKey_ = false;
  bool valueMatch_ = false;
  bool prevContinues_ = false;
  bool copyingValue_ = false;
  std::string header_;
  std::string newKey_;
  std::string newLine_;
  std::string rep_;
  std::string undoText_;
  std::string section_;  // lines 2 on of a section whose key keeps its name
  std::vector<std::string> newNames_;
  std::vector<Deletion> deletions_;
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
