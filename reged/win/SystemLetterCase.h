#pragma once
// The registry folds letter case with the system's own table (the upper
// case of every UTF-16 character): the editor takes the same table, so that
// names it holds for one are the names the registry holds for one.

namespace vsk::reged::win {

// Installs the system's table for the editor's comparisons; once is enough.
void UseSystemLetterCase();

}  // namespace vsk::reged::win
