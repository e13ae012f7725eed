#pragma once
// What the commands know of the REG format beyond its lines: where a value
// line's name ends, which lines the registry editor takes, and how the
// registry itself compares names. Clean, Replace, their undo files and the
// conversion of a Unicode export all read value names through these.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vsk::reged {

// The registry compares key and value names ignoring the case of every
// letter it folds ("ä" and "Ä", "ł" and "Ł" name one key); the search
// folds the same letters.
std::string RegistryFold(std::string_view name);
bool SameRegistryName(std::string_view a, std::string_view b);

// The index of the "=" that ends the value name at the start of a line:
// behind "@" (the default value) or behind the quoted name, in which a
// backslash escapes the character after it. npos when the line does not
// begin with a value name and "=".
std::size_t ValueNameEnd(std::string_view line);
// The name with its quotes (or "@"); empty when the line holds none.
inline std::string_view ValueNameOf(std::string_view line) {
  const std::size_t end = ValueNameEnd(line);
  return end == std::string_view::npos ? std::string_view() : line.substr(0, end);
}

// The key path of a key line: what stands between "[" and the last "]".
std::string_view KeyPath(std::string_view keyLine);

// The folded path of a key line, for comparing keys as the registry does.
inline std::string FoldedKeyPath(std::string_view keyLine) { return RegistryFold(KeyPath(keyLine)); }

// True when path (folded) is root (folded) or lies below it.
bool IsAtOrBelow(std::string_view path, std::string_view root);
// True when path (folded) lies below root (folded).
bool IsBelow(std::string_view path, std::string_view root);

// A key line the registry editor imports as the key it names: "[", one of
// the five long root names in any letter case, "\" and names that are not
// empty, "]".
bool IsWellFormedKeyLine(std::string_view line);

// The lines of one value as the registry editor reads them: the first line
// with its name, "=" and data (a string in quotes, dword: or a hex byte
// list), then the continuation lines of a byte list that ends in a
// backslash. A line the registry editor would refuse makes the value
// malformed.
class ValueForm {
 public:
  // Starts a value; false when the line is no well-formed value line.
  bool First(std::string_view line);
  // A continuation line; false when it is no well-formed byte list line.
  bool Continuation(std::string_view line);
  // True when the last line given ended in a backslash.
  bool Continues() const { return continues_; }

 private:
  bool continues_ = false;
};

// A text as a quoted string of the REG format holds it: backslashes and
// double quotes escaped, line feeds and carriage returns as \n and \r.
std::string EscapeRegString(std::string_view text);
// The text of a quoted string (without its quotes) as the registry editor
// reads it: \n, \r, \\ and \" stand for their characters, and a backslash
// before any other character is dropped.
std::string UnescapeRegString(std::string_view escaped);

// Where the parts of a value line stand: the name between its quotes (or
// the "@" of the default value), the "=", and the data; for string data,
// the text between its quotes. Offsets into the line.
struct ValueLineParts {
  std::size_t nameBegin = 0, nameEnd = 0;  // the name's text, quotes excluded ("@": empty)
  std::size_t equals = 0;                  // the "=" behind the name
  bool stringData = false;
  std::size_t dataBegin = 0, dataEnd = 0;  // the string's text, or everything behind "="
};
// False when the line is no value line: no name and "=", or string data
// without its closing quote or with anything behind it.
bool SplitValueLine(std::string_view line, ValueLineParts& parts);

// A value as the registry holds it.
struct ValueBytes {
  std::uint32_t type = 0;
  std::string data;
  bool operator==(const ValueBytes&) const = default;
};

// The registry's value types the REG format names.
inline constexpr std::uint32_t kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4, kRegMultiSz = 7;

// What the registry editor makes of the lines of one value (the first with
// name and data, then the continuation lines of a byte list), as the
// editor holds them: REG text in UTF-8, in which the byte lists of the
// string types (hex(1), hex(2), hex(7)) are UTF-8 text too, as a REGEDIT4
// file holds them in its code page. Strings become UTF-16 with their
// terminating NUL; the byte lists of the string types get the terminating
// NUL the registry editor adds when they lack one. Nothing when the lines
// are no value it takes.
std::optional<ValueBytes> ImportedValue(const std::vector<std::string_view>& lines);

// The value whose lines these are, when its data is a byte list of a string
// type (hex(1), hex(2), hex(7)): its head (name, "=" and the type tag) and
// the list's bytes.
struct StringTypeList {
  std::string head;
  std::string bytes;
};
std::optional<StringTypeList> StringTypeListOf(const std::vector<std::string_view>& lines);

// A byte list in the registry editor's layout: head, then the bytes, lines
// of at most 77 characters before the backslash that continues them,
// continuation lines indented by two blanks.
std::vector<std::string> HexValueLines(std::string_view head, std::string_view bytes);

// The lines that make the registry editor import exactly these bytes, as
// the editor holds them, behind rawName (the name as a value line holds it,
// quotes included, or "@"), laid out as the registry editor lays out byte
// lists. Nothing when no such lines exist: data of a string type that is
// no text (an odd length, a lone surrogate) or without its terminating NUL
// (the registry editor adds one).
std::optional<std::vector<std::string>> ExactValueLines(std::string_view rawName, const ValueBytes& value);

}  // namespace vsk::reged
