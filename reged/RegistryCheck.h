#pragma once
// Before a result file may be imported, the keys it changes must still be
// what the snapshot says, or the undo file would give back an older state
// (and lose what was written since). The undo file holds the snapshot's
// sections of every key the import changes (for a key deleted or renamed
// whole, of every key below it too); each is read back from the registry:
//  - it must be there, and not written since the snapshot was made;
//  - below a key deleted whole (by the result file or, for what the import
//    makes, by the undo file) it must hold as many values and sub keys as
//    the undo file gives it;
//  - a key the undo file deletes without giving it back must not be there.
// One read of each key. Where a value's text would not import as the bytes
// the registry holds, those bytes are learnt, for the undo file to hold
// instead.

#include <cstdint>
#include <string>
#include <vector>

#include "reged/KnownFacts.h"
#include "reged/RegedHost.h"

namespace vsk::reged {

struct CheckResult {
  // False when a key is not as the snapshot says: it must be made anew.
  bool current = true;
  // Values whose text is not what the registry holds, and for each key with
  // one whether the files delete it whole (then only the exact bytes can
  // give it back).
  ExactValues exact;
  std::vector<std::string> exactInWhole;  // key paths
  // Keys the registry does not let be read.
  std::vector<std::string> unreadable;
};

// resultFile and undoFile are REG files as the scans write them; keys named
// in them are read through host. snapshotTime is when the snapshot was begun.
CheckResult CheckAgainstRegistry(Host& host, InputFile& resultFile, InputFile& undoFile, std::uint64_t snapshotTime);

}  // namespace vsk::reged
