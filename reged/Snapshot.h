#pragma once
// The registry snapshot's names and the rules every searching command shares:
// search string preparation and result file names.

#include <optional>
#include <string>
#include <string_view>

namespace vsk::reged {

// Made and deleted under this name; looked for and opened as "!all.reg".
inline constexpr char kSnapshotFile[] = "!ALL.REG";
inline constexpr char kSnapshotOpenName[] = "!all.reg";

// Upper-cased, accepted at 3 to 127 characters (code points, whatever their
// script), backslashes doubled so that it meets the escaped backslashes of
// value lines.
std::optional<std::string> PrepareSearchString(std::string_view field);

// The name of a result file for a prepared search string and a suffix such
// as ".Export.REG": characters a file name cannot hold are replaced.
std::string ResultFileName(std::string_view searchString, std::string_view suffix);

}  // namespace vsk::reged
