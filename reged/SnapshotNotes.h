#pragma once
// Key sections that the snapshot does not hold as the registry does. Three
// kinds:
//  - names or data that no text holds (a lone surrogate, which the registry
//    allows, or a string list that is no UTF-16 text): the conversion of the
//    export put U+FFFD or the raw bytes there, so the section names other
//    keys and values than the registry holds;
//  - key names holding a line feed or a carriage return, which the registry
//    allows and no key line can hold (the export writes them raw, breaking
//    the line): the conversion joins the pieces with U+FFFD for each;
//  - sections a stray 0x1A reaches: the reading rules end the line there and
//    skip ahead, so part of the section, or its key line, is never seen. The
//    key lines a skip swallows are kept by skip, for the scans to count
//    what they never read.
// Clean and Replace leave such a section out whole, and every key that would
// be deleted whole with one below it; Export copies them as they are.
//
// The notes are made while the snapshot is written (or checked once when it
// came from elsewhere) and kept beside it in a small file, so a snapshot
// left behind by an earlier run keeps them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reged/LineReader.h"
#include "reged/RegedHost.h"

namespace vsk::reged {

inline constexpr char kNotesFile[] = "!ALL.REG.notes";

// Why a key or value is left out. The first two come from the snapshot
// itself and are kept in its notes; the others are learnt while a command
// runs.
enum class Unfaithful {
  LostCharacters,  // its names or data hold what no text holds
  EndOfFileByte,   // a stray 0x1A cuts its section
  Unreadable,      // the registry does not let the key be read
  InexactData,     // no REG file holds the bytes of a value exactly
  NameTooLong,     // a new name would be longer than the registry allows
  LineBreak,       // its key name holds a line feed or a carriage return
};
inline constexpr std::size_t kUnfaithfulKinds = 6;

class SnapshotNotes {
 public:
  // keyPath as the snapshot's key line holds it, without brackets.
  void Add(Unfaithful why, std::string_view keyPath);
  // The reason the section of this key is left out, if it is.
  std::optional<Unfaithful> At(std::string_view keyPath) const;
  // The same for the key or any key below it.
  std::optional<Unfaithful> AtOrBelow(std::string_view keyPath) const;
  bool Empty() const { return paths_.empty(); }

  // A key line that the n-th skip of the reading rules (counted from 1)
  // passes over; it is noted as cut too. Swallowed(n) gives them in the
  // order of the snapshot, folded.
  void AddSwallowed(std::size_t skip, std::string_view keyPath);
  const std::vector<std::string>& Swallowed(std::size_t skip) const;

  // The notes file: the snapshot's size in bytes, then a line per section.
  std::string Serialize(std::uint64_t snapshotSize) const;
  // Nothing when the file is not a notes file of a snapshot of that size.
  static std::optional<SnapshotNotes> Parse(InputFile& file, std::uint64_t snapshotSize);

 private:
  std::map<std::string, Unfaithful, std::less<>> paths_;  // folded paths
  std::map<std::size_t, std::vector<std::string>> swallowed_;
};

// Sees the lines of a REGEDIT4 snapshot in order (as a plain reader splits
// them), each with its offset in the file, and notes the sections of which
// the reading rules do not hand out every line whole; the writer of a
// converted snapshot also tells it what else the text does not hold.
class NotesBuilder {
 public:
  // size: of the snapshot, or 0 while it is being written.
  explicit NotesBuilder(SnapshotNotes& notes, std::uint64_t size = 0) : notes_(notes), tracker_(size) {}
  void Line(std::uint64_t offset, std::string_view line);
  // The section of the last key line given holds what no text holds
  // (LostCharacters) or its name held a line break (LineBreak).
  void Unholdable(Unfaithful why);

 private:
  SnapshotNotes& notes_;
  RecoveryTracker tracker_;
  std::string key_;  // path of the section being read; empty between sections
};

// Notes for a REGEDIT4 snapshot that no conversion has seen: only the 0x1A
// bytes can be found in it.
SnapshotNotes CheckSnapshot(InputFile& snapshot);

}  // namespace vsk::reged
