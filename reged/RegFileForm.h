#pragma once
// The REG files the editor writes are held as UTF-8 while they are made:
// that is the form the scans write and the check and the verification of an
// import read. Given to the user (shown in the text editor, imported), a
// file whose text fits Windows-1252 takes the REGEDIT4 form, byte for byte
// the single-byte text it is, so that older tools read it as before; any
// other takes the registry editor's Unicode form ("Windows Registry Editor
// Version 5.00", UTF-16LE after its byte-order mark), which every registry
// editor since Windows 2000 imports exactly. The byte lists of the string
// types (UTF-8 text while held) are turned into the form's own encoding and
// laid out anew.

#include <string>
#include <string_view>

#include "reged/RegedHost.h"

namespace vsk::reged {

enum class RegForm { Regedit4, Unicode };

// Writes the file held in from as the file to, in its form; false when it
// could not be read or written whole. form, when given, learns which.
bool PublishRegFile(Host& host, const std::string& from, const std::string& to, RegForm* form = nullptr);

// The same for a file's whole text in memory; its lines end in CR LF.
std::string RegFileBytes(std::string_view text, RegForm* form = nullptr);

// A REG file as the editor holds it: the REGEDIT4 form read as the single-
// byte text it is, the Unicode form from its UTF-16; both in UTF-8, the
// byte lists of the string types as UTF-8 text. Nothing when it is neither.
std::optional<std::string> HeldRegText(std::string_view file);

}  // namespace vsk::reged
