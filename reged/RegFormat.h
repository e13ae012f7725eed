#pragma once
// What the commands know of the REG format beyond its lines: where a value
// line's name ends, which lines the registry editor takes, and how the
// registry itself compares names. Clean, Replace, their undo files and the
// conversion of a Unicode export all read value names through these.

#include <cstddef>
#include <string>
#include <string_view>

namespace vsk::reged {

// The registry compares key and value names ignoring case for every letter
// the ANSI code page holds in both cases ("ä" and "Ä" name one key), not
// only for a to z as the search does.
char RegistryFoldChar(char c);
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
// double quotes escaped.
std::string EscapeRegString(std::string_view text);

}  // namespace vsk::reged
