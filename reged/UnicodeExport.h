#pragma once
// The registry editor's "/e" writes the Unicode form of a REG file
// ("Windows Registry Editor Version 5.00", UTF-16LE with a byte-order mark)
// where it has one, REGEDIT4 in the code page where it has not. The editor
// holds its snapshot as UTF-8 REG text, in which the byte lists of the
// string types (hex(1), hex(2), hex(7)) are UTF-8 text as well: this turns
// either form into that, losing nothing a text can hold.

#include "reged/RegedHost.h"
#include "reged/SnapshotNotes.h"

namespace vsk::reged {

// True when the file begins with the UTF-16LE byte-order mark.
bool IsUnicodeExport(InputFile& file);

// Writes the held form of an export; false when writing failed. notes,
// when given, learns the sections a 0x1A reaches and those with what no
// text holds (a lone surrogate, a string list of an odd length).
bool ConvertExport(InputFile& export_, OutputFile& held, SnapshotNotes* notes = nullptr);

}  // namespace vsk::reged
