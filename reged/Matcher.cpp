#include "reged/Matcher.h"

#include <vector>

#include "reged/RegFormat.h"
#include "reged/Text.h"

namespace vsk::reged {
namespace {

// The parts of a line's text a match may lie in.
enum Part : char { kStructure, kName, kStringData, kOtherData };

// The line's text, and for each of its characters the part it belongs to.
void TextWithParts(std::string_view raw, const ValueLineParts* parts, std::string& text, std::vector<char>* partOf) {
  bool inString = false;
  std::size_t end = raw.size();
  const auto put = [&](char c, std::size_t at) {
    text += c;
    if (!partOf) return;
    Part part = kStructure;
    if (parts) {
      if (at >= parts->nameBegin && at < parts->nameEnd) {
        part = kName;
      } else if (at >= parts->dataBegin && at < parts->dataEnd) {
        part = parts->stringData ? kStringData : kOtherData;
      }
    }
    partOf->push_back(part);
  };
  for (std::size_t i = 0; i < end; ++i) {
    const char c = raw[i];
    if (!inString) {
      if (c == '\\' && i + 1 == end) break;  // continues a byte list
      if (c == '"') inString = true;
      put(c, i);
      continue;
    }
    if (c == '\\' && i + 1 < end) {
      const std::size_t at = i;
      char e = raw[++i];
      if (e == 'n') e = '\n';
      if (e == 'r') e = '\r';
      put(e, at);
      continue;
    }
    if (c == '"') inString = false;
    put(c, i);
  }
}

}  // namespace

std::string LineText(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  TextWithParts(raw, nullptr, text, nullptr);
  return text;
}

Matcher::Matcher(std::string_view searchString)
    : keyNeedle_(searchString), text_(ReplaceAll(searchString, "\\\\", "\\")) {
  // A line whose text holds the string holds it escaped where it stands in
  // a quoted string; escaping doubles backslashes as the preparation does.
  if (text_.find_first_of("\"\r\n") == std::string::npos) {
    prefilter_ = keyNeedle_;
    prefilterIsKeyNeedle_ = true;
    return;
  }
  // A quote may be one of the format's own or an escaped one: the longest
  // stretch without quotes, escaped, stands in the line either way.
  std::size_t from = 0;
  for (;;) {
    const std::size_t quote = text_.find('"', from);
    const std::size_t to = quote == std::string::npos ? text_.size() : quote;
    std::string escaped = Upper(EscapeRegString(std::string_view(text_).substr(from, to - from)));
    if (escaped.size() > prefilter_.size()) prefilter_ = std::move(escaped);
    if (quote == std::string::npos) break;
    from = quote + 1;
  }
}

bool Matcher::KeyLineMatches(std::string_view upperKeyLine) const { return Contains(upperKeyLine, keyNeedle_); }

bool Matcher::LineMatches(std::string_view raw) const { return Contains(Upper(LineText(raw)), text_); }

bool Matcher::Matches(LineReader& reader) const {
  if (!prefilter_.empty() && !reader.Matches()) return false;
  const std::string_view upper = reader.Upper();
  if (IsKeyLine(upper)) return prefilterIsKeyNeedle_ || KeyLineMatches(upper);
  const std::string_view raw = reader.Raw();
  // Without escapes or quotes the text is the line itself.
  if (prefilterIsKeyNeedle_ && raw.find('\\') == std::string_view::npos) return true;
  return LineMatches(raw);
}

bool Matcher::ReplaceInValueLine(std::string_view raw, std::string_view typedReplacement, std::string& out) const {
  ValueLineParts parts;
  if (!SplitValueLine(raw, parts)) return false;
  std::string text;
  std::vector<char> partOf;
  TextWithParts(raw, &parts, text, &partOf);
  const std::string upper = Upper(text);
  for (std::size_t at = upper.find(text_); at != std::string::npos; at = upper.find(text_, at + 1)) {
    const char part = partOf[at];
    if (part == kStructure) return false;
    for (std::size_t i = at; i < at + text_.size(); ++i)
      if (partOf[i] != part) return false;
  }
  const auto replaced = [&](std::size_t begin, std::size_t end, bool quoted) {
    // The backslash that continues a byte list is no part of the data.
    std::string_view tail;
    if (!quoted && end == raw.size() && end > begin && raw[end - 1] == '\\') tail = raw.substr(--end);
    const std::string_view field = raw.substr(begin, end - begin);
    const std::string plain = quoted ? UnescapeRegString(field) : std::string(field);
    const std::string upperPlain = Upper(plain);
    if (!Contains(upperPlain, text_)) return std::string(field) + std::string(tail);
    std::string result;
    ReplaceInRaw(plain, upperPlain, text_, typedReplacement, result);
    return (quoted ? EscapeRegString(result) : result) + std::string(tail);
  };
  out.assign(raw.substr(0, parts.nameBegin));
  out += replaced(parts.nameBegin, parts.nameEnd, raw[0] == '"');
  out.append(raw.substr(parts.nameEnd, parts.dataBegin - parts.nameEnd));
  out += replaced(parts.dataBegin, parts.dataEnd, parts.stringData);
  out.append(raw.substr(parts.dataEnd));
  return true;
}

void Matcher::ReplaceInPlainLine(std::string_view raw, std::string_view typedReplacement, std::string& out) const {
  ReplaceInRaw(raw, Upper(raw), text_, typedReplacement, out);
}

}  // namespace vsk::reged
