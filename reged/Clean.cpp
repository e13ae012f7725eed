// Clean: a REG file deleting every matching key and value, and beside it an
// undo file holding everything the deletions remove.
//
// A "[-KEY]" line deletes the key with everything below it, so the undo
// file of a deleted key holds every section below it too (they follow it in
// the snapshot), whether or not their own lines match. A key whose section,
// or a section below it, the snapshot does not hold faithfully is left out
// with everything below it; so is a matching value of such a section.
#include "reged/Editor.h"
#include "reged/LineReader.h"
#include "reged/Matcher.h"
#include "reged/RegFormat.h"
#include "reged/Scans.h"
#include "reged/Snapshot.h"
#include "reged/Text.h"

namespace vsk::reged {

namespace {

class CleanScan {
 public:
  CleanScan(std::string_view needle, const KnownFacts& known, RegWriter& clean, RegWriter& undo)
      : matcher_(needle), known_(known), clean_(clean), undo_(undo) {}

  Counts Run(InputFile& snapshot, std::size_t blockSize) {
    LineReader reader(snapshot, LineReader::Mode::Snapshot, blockSize);
    reader.SetNeedle(matcher_.Prefilter());
    // Lines without a hit matter only for the key line above the next hit
    // and for whether it continues a value: the reader skips them in bulk,
    // except below a deleted key, whose every section goes to the undo file.
    const bool canSkip =
        !matcher_.Prefilter().empty() && matcher_.Prefilter().find_first_of("\r\n") == std::string_view::npos;
    for (;;) {
      if (canSkip && copying_ == Copy::None && !copyingValue_ && deletedRoot_.empty() && reader.SkipToMatch()) {
        if (!reader.SkippedKeyLine().empty()) EnterKey(reader.SkippedKeyLine());
        prevContinues_ = reader.SkippedContinues();
      }
      if (!reader.Next()) break;
      if (reader.Skipped()) Recovered();
      Line(reader);
    }
    if (copyingValue_) EndValue();
    if (copying_ != Copy::None) EndSection();
    return counts_;
  }

 private:
  enum class Copy {
    None,
    Both,      // the section of a matching key: to the clean and the undo file
    UndoOnly,  // a section below a deleted key that does not match itself
  };

  void Line(LineReader& reader) {
    const std::string_view raw = reader.Raw();
    const bool continuation = prevContinues_;
    prevContinues_ = EndsWithBackslash(raw);
    if (copying_ != Copy::None) {
      if (copying_ == Copy::Both) clean_.Line(raw);
      if (continuation && droppingContinuation_) return;
      droppingContinuation_ = false;
      if (continuation || !WriteExact(raw)) undo_.Line(raw);
      if (raw.empty()) copying_ = Copy::None;
      return;
    }
    const std::string_view upper = reader.Upper();
    const bool keyLine = IsKeyLine(upper);
    if (copyingValue_) {
      if (continuation && !keyLine) {
        clean_.Line(raw);
        if (!droppingContinuation_) undo_.Line(raw);
        if (!prevContinues_) EndValue();
        return;
      }
      EndValue();
    }
    if (keyLine) {
      KeyLine(raw, upper, matcher_.Matches(reader));
      return;
    }
    // A match in a continuation line, in a line that is no value line, or
    // in a key the snapshot lost track of leaves the line alone: deleting it
    // would write a line the registry editor reads as garbage.
    if (!matcher_.Matches(reader) || continuation || !keyKnown_ || !deletedRoot_.empty() || !leftOutRoot_.empty())
      return;
    const std::size_t eq = ValueNameEnd(raw);
    if (eq == std::string_view::npos) return;
    if (const auto why = known_.notes.At(KeyPath(currentKey_))) {
      if (leftOutKey_ != currentKey_) {
        leftOutKey_ = currentKey_;
        counts_.LeftOut(*why);
      }
      return;
    }
    // A value whose text is not what the registry holds goes to the undo
    // file as its bytes; one whose bytes no REG file holds is left alone.
    std::optional<std::vector<std::string>> exact;
    if (const ValueBytes* bytes = ExactBytes(raw)) {
      exact = ExactValueLines(ValueNameOf(raw), *bytes);
      if (!exact) {
        counts_.ValueLeftOut(Unfaithful::InexactData);
        return;
      }
    }
    if (currentKey_ != lastWritten_) {
      clean_.Line(currentKey_);
      undo_.Line(currentKey_);
      lastWritten_ = currentKey_;
    }
    ++counts_.values;
    deletion_.assign(raw.substr(0, eq + 1));
    deletion_ += '-';
    clean_.Line(raw);
    if (exact) {
      for (const std::string& line : *exact) undo_.Line(line);
    } else {
      undo_.Line(raw);
    }
    droppingContinuation_ = exact.has_value();
    if (prevContinues_) {
      copyingValue_ = true;  // deleted after its last line
    } else {
      EndValue();
    }
  }

  void KeyLine(std::string_view raw, std::string_view upper, bool match) {
    EnterKey(upper);
    if (!deletedRoot_.empty()) {
      // Below a deleted key every section goes to the undo file; one whose
      // own key line matches is deleted on its own as well.
      if (match) {
        ++counts_.keys;
        WriteDeletion(raw);
        copying_ = Copy::Both;
      } else {
        undo_.Line(raw);
        copying_ = Copy::UndoOnly;
      }
      return;
    }
    if (!match || !leftOutRoot_.empty()) return;
    if (const auto why = known_.notes.AtOrBelow(KeyPath(raw))) {
      counts_.LeftOut(*why);
      leftOutRoot_ = keyPath_;
      return;
    }
    ++counts_.keys;
    WriteDeletion(raw);
    copying_ = Copy::Both;
    deletedRoot_ = keyPath_;
  }

  // The registry's bytes of the value a line begins, in the current key,
  // where its text does not give them.
  const ValueBytes* ExactBytes(std::string_view raw) const {
    if (known_.exact.Empty() || !known_.exact.HasKey(keyPath_)) return nullptr;
    ValueLineParts parts;
    if (!SplitValueLine(raw, parts)) return nullptr;
    const std::string name = raw[0] == '@' ? std::string() : UnescapeRegString(raw.substr(1, parts.nameEnd - 1));
    return known_.exact.Find(keyPath_, name);
  }

  // In a section the undo file copies: true when the value raw begins has
  // other bytes than its text says and its exact lines went to the undo
  // file instead (its continuation lines are then dropped).
  bool WriteExact(std::string_view raw) {
    const ValueBytes* bytes = ExactBytes(raw);
    if (!bytes) return false;
    const std::optional<std::vector<std::string>> lines = ExactValueLines(ValueNameOf(raw), *bytes);
    // Such a key is left out before it is deleted; the text is all there is.
    if (!lines) return false;
    for (const std::string& line : *lines) undo_.Line(line);
    droppingContinuation_ = true;
    return true;
  }

  // A new current key, from a key line read or skipped; it ends a deleted
  // or left-out stretch that it does not lie in.
  void EnterKey(std::string_view upper) {
    currentKey_.assign(upper);
    keyPath_ = FoldedKeyPath(upper);
    keyKnown_ = true;
    if (!deletedRoot_.empty() && !IsBelow(keyPath_, deletedRoot_)) deletedRoot_.clear();
    if (!leftOutRoot_.empty() && !IsBelow(keyPath_, leftOutRoot_)) leftOutRoot_.clear();
  }

  void WriteDeletion(std::string_view raw) {
    deletion_.assign("[-");
    deletion_.append(raw.substr(1));
    clean_.Line(deletion_);
    undo_.Line(raw);
  }

  // A stray 0x1A: what was read last ends where the reading rules end its
  // line. The key lines the skip passed over are met as the notes have them
  // (each is noted, so it is left out and counted when it matches); the
  // lines behind the skip belong to the last of them, or to the cut key.
  // Without notes that name the key, they belong to a key not seen.
  void Recovered() {
    if (copyingValue_) EndValue();
    if (copying_ != Copy::None) EndSection();
    prevContinues_ = false;
    const std::vector<std::string>& swallowed = known_.notes.Swallowed(++skips_);
    for (const std::string& path : swallowed) {
      const std::string line = "[" + path + "]";
      KeyLine(line, line, matcher_.KeyLineMatches(line));
    }
    keyKnown_ = !swallowed.empty() || (keyKnown_ && known_.notes.At(KeyPath(currentKey_)));
  }

  void EndSection() {
    if (copying_ == Copy::Both) clean_.Line("");
    undo_.Line("");
    copying_ = Copy::None;
  }

  void EndValue() {
    clean_.Line(deletion_);
    clean_.Line("");
    undo_.Line("");
    copyingValue_ = false;
  }

  const Matcher matcher_;
  const KnownFacts& known_;
  RegWriter& clean_;
  RegWriter& undo_;
  Counts counts_;

  std::string currentKey_;  // upper-cased, as written above value deletions
  std::string keyPath_;     // its path, folded
  bool keyKnown_ = false;
  std::string lastWritten_;
  std::string deletedRoot_;  // folded path of the key whose sections are copied
  std::string leftOutRoot_;  // folded path of a key left out with all below it
  std::string leftOutKey_;   // the last key counted for a left-out value
  Copy copying_ = Copy::None;
  bool copyingValue_ = false;
  bool droppingContinuation_ = false;  // of a value the undo file holds as its bytes
  bool prevContinues_ = false;
  std::size_t skips_ = 0;  // of the reading rules, so far
  std::string deletion_;
};

}  // namespace

Counts ScanClean(InputFile& snapshot, std::string_view needle, const KnownFacts& known, RegWriter& clean,
                 RegWriter& undo, std::size_t blockSize) {
  CleanScan scan(needle, known, clean, undo);
  return scan.Run(snapshot, blockSize);
}

WrittenFiles WriteCleanFiles(Host& host, InputFile& snapshot, std::string_view needle, const KnownFacts& known,
                             const std::string& cleanName, const std::string& undoName) {
  RegWriter clean(host.Create(cleanName));
  clean.Header();
  RegWriter undo(host.Create(undoName));
  undo.Header();
  WrittenFiles files;
  files.counts = ScanClean(snapshot, needle, known, clean, undo);
  const bool cleanWritten = clean.Close();
  const bool undoWritten = undo.Close();
  files.written = cleanWritten && undoWritten;
  files.failedFile = cleanWritten ? undoName : cleanName;
  return files;
}

void Editor::Clean(std::string_view cleanField) {
  const std::optional<std::string> search = PrepareSearchString(cleanField);
  if (!search) return;
  Change change;
  change.command = "Clean";
  change.infix = ".Clean.";
  change.lastLine = "Clean-Import wird angezeigt.";
  change.search = *search;
  change.resultName = ResultFileName(*search, ".Clean.REG");
  // The undo file gets its name only once it is complete and the registry
  // agrees with it: a failed write leaves nothing that looks like one.
  change.heldResult = change.resultName + ".tmp";
  change.heldUndo = change.resultName + ".Backup.tmp";
  change.scan = [this, &change](InputFile& snapshot, const KnownFacts& known) {
    return WriteCleanFiles(host_, snapshot, change.search, known, change.heldResult, change.heldUndo);
  };
  RunChange(change);
}

}  // namespace vsk::reged
