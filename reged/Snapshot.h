#pragma once
// The registry snapshot and the rules shared by its scans: file names,
// search string preparation, and the scans of the three searching commands.

#include <optional>
#include <string>
#include <string_view>

#include "reged/RegWriter.h"
#include "reged/RegedHost.h"

namespace vsk::reged {

// Made and deleted under this name; looked for and opened as "!all.reg".
inline constexpr char kSnapshotFile[] = "!ALL.REG";
inline constexpr char kSnapshotOpenName[] = "!all.reg";

// Upper-cased, accepted at 3 to 127 characters, backslashes doubled so that
// it meets the escaped backslashes of value lines.
std::optional<std::string> PrepareSearchString(std::string_view field);

// The name of a result file for a prepared search string and a suffix such
// as ".Export.REG": characters a file name cannot hold are replaced.
std::string ResultFileName(std::string_view searchString, std::string_view suffix);

struct Counts {
  unsigned long keys = 0;
  unsigned long values = 0;
};

// One pass over a snapshot each. needle is the prepared search string;
// blockSize is the reader's block (tests make it small).
Counts ScanExport(InputFile& snapshot, std::string_view needle, RegWriter& out, std::size_t blockSize = 1 << 20);
Counts ScanClean(InputFile& snapshot, std::string_view needle, RegWriter& clean, RegWriter& undo,
                 std::size_t blockSize = 1 << 20);
// replacementValue goes into value lines (backslashes doubled),
// replacementKey into key lines (backslashes single), both as typed.
Counts ScanReplace(InputFile& snapshot, std::string_view needle, std::string_view replacementValue,
                   std::string_view replacementKey, RegWriter& out, RegWriter& undo);

}  // namespace vsk::reged
