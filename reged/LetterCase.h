#pragma once
// How the registry compares names, and how the editor matches text: each
// UTF-16 character taken as its upper case, for every letter the registry
// folds (ä and Ä, ł and Ł, м and М name one key). On Windows the program
// installs the system's own table at start, so that it agrees with the
// registry; without one, a table of the scripts most names are written in
// (Latin, Greek, Cyrillic, Armenian) serves, as in the native tests.
//
// The editor keeps a folded copy of every line beside the line, byte for
// byte at the same offsets: a letter whose upper case has another length in
// UTF-8 (the dotless ı, the long s) is taken as it stands.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vsk::reged {

// table holds the upper case of each of the 65,536 UTF-16 characters; an
// empty one brings back the table of the common scripts.
void UseUpperCaseTable(std::u16string table);
char16_t UpperOf(char16_t c);
// False for a letter whose upper case the folded copy cannot hold at its
// place (another length in UTF-8): it and its upper case meet as they stand.
bool FoldsInPlace(std::uint32_t cp);

// Folds the letters beyond ASCII of size bytes of UTF-8 from src into dst,
// where the ASCII bytes stand already. Returns how many bytes at the end
// begin a sequence the text cuts off: they are copied as they stand, to be
// folded once the rest is there.
std::size_t FoldNonAscii(const char* src, char* dst, std::size_t size);

}  // namespace vsk::reged
