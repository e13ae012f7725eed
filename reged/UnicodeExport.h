#pragma once
// The registry editor's "/e" writes the Unicode form of a REG file
// ("Windows Registry Editor Version 5.00", UTF-16LE with a byte-order mark);
// the scans work on the single-byte REGEDIT4 form that "/a" writes. This
// turns the one into the other: text into the ANSI code page, and the byte
// lists of expandable strings (hex(2)) and string lists (hex(7)) from UTF-16
// to ANSI bytes, so that a copied line imports to the same data.

#include "reged/RegedHost.h"
#include "reged/SnapshotNotes.h"

namespace vsk::reged {

// True when the file begins with the UTF-16LE byte-order mark.
bool IsUnicodeExport(InputFile& file);

// Writes the REGEDIT4 form of a Unicode export; false when writing failed.
// notes, when given, learns the sections that lost characters on the way or
// that a 0x1A reaches.
bool ConvertUnicodeExport(InputFile& unicode, OutputFile& ansi, SnapshotNotes* notes = nullptr);

}  // namespace vsk::reged
