#pragma once
// Text rules every command shares. All text is single-byte ANSI; only the
// letters a to z are folded, so umlauts keep their case and match only
// themselves.

#include <cstddef>
#include <string>
#include <string_view>

namespace vsk::reged {

constexpr char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper-cases size bytes from src into dst (which may be src).
void UpperCopy(const char* src, char* dst, std::size_t size);

// The first occurrence of part in the size bytes at text, or nullptr.
const char* FindBytes(const char* text, std::size_t size, std::string_view part);
std::string Upper(std::string_view text);

// Every occurrence of from, left to right and without overlap, becomes to.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Replaces every occurrence of needle (upper-cased) found in upper, the
// upper-cased copy of raw, by replacement; the rest keeps raw's letters.
void ReplaceInRaw(std::string_view raw, std::string_view upper, std::string_view needle, std::string_view replacement,
                  std::string& out);

// Blanks (only the blank character) removed at both ends.
std::string_view TrimBlanks(std::string_view text);

bool Contains(std::string_view text, std::string_view part);

// The length of a text in the UTF-16 characters the registry counts: one a
// byte of single-byte ANSI text.
inline std::size_t Utf16Units(std::string_view text) { return text.size(); }

// A key line begins with "[HK" in its upper-cased copy.
inline bool IsKeyLine(std::string_view upper) { return upper.size() >= 3 && upper.compare(0, 3, "[HK") == 0; }

// True when the line begins with "[" and one of the five long root names in
// any letter case, followed by a backslash or the closing bracket.
bool BeginsWithRootKey(std::string_view line);

inline bool EndsWithBackslash(std::string_view line) { return !line.empty() && line.back() == '\\'; }

}  // namespace vsk::reged
