#pragma once
// How a search string meets the lines of a snapshot.
//
// A key line holds no escapes: it matches when its upper-cased copy holds
// the search string as prepared (backslashes doubled), so a typed backslash
// never meets a key line, whose backslashes stand single. Every other line
// is matched on its text: the escapes of its quoted strings (\\, \", \n,
// \r) undone, the backslash that continues a byte list left out. A match
// therefore never begins or ends inside an escape, and a replacement is
// escaped again as the line needs it.

#include <string>
#include <string_view>

#include "reged/LineReader.h"

namespace vsk::reged {

class Matcher {
 public:
  // searchString as prepared: upper-cased, backslashes doubled.
  explicit Matcher(std::string_view searchString);

  // A text that the upper-cased copy of every matching line holds, for the
  // line reader to skip by; empty when there is none (no skipping then).
  const std::string& Prefilter() const { return prefilter_; }
  // The search string as typed, upper-cased: what the text of a line holds.
  const std::string& Text() const { return text_; }

  bool KeyLineMatches(std::string_view upperKeyLine) const;
  bool LineMatches(std::string_view raw) const;
  // The current line of a reader whose needle is Prefilter().
  bool Matches(LineReader& reader) const;

  // The value line with every match in its name and string data replaced
  // by typedReplacement (escaped as a quoted string needs it), and in other
  // data by typedReplacement as it stands. False when the line is no value
  // line or a match does not lie within one of these parts: such a line
  // cannot be rewritten as the text asks.
  bool ReplaceInValueLine(std::string_view raw, std::string_view typedReplacement, std::string& out) const;
  // A line without quoted strings (a continuation line of a byte list).
  void ReplaceInPlainLine(std::string_view raw, std::string_view typedReplacement, std::string& out) const;

 private:
  std::string keyNeedle_;
  std::string text_;
  std::string prefilter_;
  bool prefilterIsKeyNeedle_ = false;
};

// The text of a line that is no key line, as the matcher sees it: the
// escapes of quoted strings undone, a trailing backslash outside them
// (which continues a byte list) left out.
std::string LineText(std::string_view raw);

}  // namespace vsk::reged
