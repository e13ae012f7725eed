#pragma once
// The scans of the three searching commands: one pass over a snapshot each,
// writing the result file (and the undo file) as the matches are met.

#include <string>
#include <string_view>

#include "reged/RegWriter.h"
#include "reged/RegedHost.h"
#include "reged/SnapshotNotes.h"

namespace vsk::reged {

struct Counts {
  unsigned long keys = 0;
  unsigned long values = 0;
  // Key sections left out because the snapshot does not hold them as the
  // registry does (see SnapshotNotes), by reason.
  unsigned long lostCharacters = 0;
  unsigned long endOfFileByte = 0;

  bool Found() const { return keys != 0 || values != 0; }
  void LeftOut(Unfaithful why) { ++(why == Unfaithful::LostCharacters ? lostCharacters : endOfFileByte); }
};

// One pass over a snapshot each. needle is the prepared search string;
// blockSize is the reader's block (tests make it small).
Counts ScanExport(InputFile& snapshot, std::string_view needle, RegWriter& out, std::size_t blockSize = 1 << 20);
Counts ScanClean(InputFile& snapshot, std::string_view needle, const SnapshotNotes& notes, RegWriter& clean,
                 RegWriter& undo, std::size_t blockSize = 1 << 20);

// What a Replace scan leaves for the caller beside the two bodies it wrote:
// deletions that have to run before everything else in the file (a later
// deletion would take away what an earlier line wrote), kept apart and put
// right behind the header.
struct ReplaceResult {
  Counts counts;
  std::string replaceFront;
  std::string undoFront;
};

// typedReplacement is the replacement as typed. Key lines take it as it
// stands; value names and string data take it escaped. The bodies are
// written without the header. A second pass over the snapshot (which must
// be able to seek) finds the keys a rename lands on, for the undo file.
ReplaceResult ScanReplace(InputFile& snapshot, std::string_view needle, std::string_view typedReplacement,
                          const SnapshotNotes& notes, RegWriter& out, RegWriter& undo, std::size_t blockSize = 1 << 20);

}  // namespace vsk::reged
