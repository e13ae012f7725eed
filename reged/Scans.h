#pragma once
// The scans of the three searching commands: one pass over a snapshot each,
// writing the result file (and the undo file) as the matches are met.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "reged/KnownFacts.h"
#include "reged/RegWriter.h"
#include "reged/RegedHost.h"
#include "reged/SnapshotNotes.h"

namespace vsk::reged {

struct Counts {
  unsigned long keys = 0;
  unsigned long values = 0;
  // Keys (with everything below them) and values left out, by reason.
  std::array<unsigned long, kUnfaithfulKinds> keysLeftOut{};
  std::array<unsigned long, kUnfaithfulKinds> valuesLeftOut{};

  bool Found() const { return keys != 0 || values != 0; }
  void LeftOut(Unfaithful why) { ++keysLeftOut[static_cast<std::size_t>(why)]; }
  void ValueLeftOut(Unfaithful why) { ++valuesLeftOut[static_cast<std::size_t>(why)]; }
  unsigned long KeysLeftOut(Unfaithful why) const { return keysLeftOut[static_cast<std::size_t>(why)]; }
  unsigned long ValuesLeftOut(Unfaithful why) const { return valuesLeftOut[static_cast<std::size_t>(why)]; }
};

// One pass over a snapshot each. needle is the prepared search string;
// blockSize is the reader's block (tests make it small).
Counts ScanExport(InputFile& snapshot, std::string_view needle, RegWriter& out, std::size_t blockSize = 1 << 20);
Counts ScanClean(InputFile& snapshot, std::string_view needle, const KnownFacts& known, RegWriter& clean,
                 RegWriter& undo, std::size_t blockSize = 1 << 20);

// What a Replace scan leaves for the caller beside the two bodies it wrote:
// deletions that have to run before everything else in the file (a later
// deletion would take away what an earlier line wrote), kept apart and put
// right behind the header.
struct ReplaceResult {
  Counts counts;
  std::string replaceFront;
  std::string undoFront;
  // Keys below a renamed key whose new name would be too long: the renamed
  // key must be left out, which only a new scan can do (it was written
  // before they were met).
  std::vector<std::string> tooLongBelow;
};

// typedReplacement is the replacement as typed. Key lines take it as it
// stands; value names and string data take it escaped. The bodies are
// written without the header. A second pass over the snapshot (which must
// be able to seek) finds the keys a rename lands on, for the undo file.
ReplaceResult ScanReplace(InputFile& snapshot, std::string_view needle, std::string_view typedReplacement,
                          const KnownFacts& known, RegWriter& out, RegWriter& undo, std::size_t blockSize = 1 << 20);

// The files of Clean and Replace as the editor writes them, each made anew:
// Clean's clean file and undo file; Replace's replace file and undo file,
// each with its front. What is left for the editor beside them.
struct WrittenFiles {
  Counts counts;
  bool written = false;    // every file complete
  std::string failedFile;  // the first that is not
  std::vector<std::string> tooLongBelow;
};
WrittenFiles WriteCleanFiles(Host& host, InputFile& snapshot, std::string_view needle, const KnownFacts& known,
                             const std::string& cleanName, const std::string& undoName);
WrittenFiles WriteReplaceFiles(Host& host, InputFile& snapshot, std::string_view needle,
                               std::string_view typedReplacement, const KnownFacts& known,
                               const std::string& replaceName, const std::string& undoName);

}  // namespace vsk::reged
