#pragma once
// The scan of Export: every key line becomes the current
// key; a matching key line hands on the rest of its key section unexamined;
// a matching value line hands on its continuation lines when it opens a
// value continued over several lines. Lines without a hit are skipped in
// bulk. What is written for each event is the sink's business:
//
//   KeyMatch(raw)                   a matching key line
//   SectionLine(raw)                each following line, up to the empty line
//   SectionCut()                    the data ended before that empty line
//   ValueMatch(raw, upper, header)  a matching other line; header is the
//                                   current key line when it differs from the
//                                   one last handed on with a value, else empty
//   ValueContinuation(raw)          a continuation line of that value
//   ValueEnd()                      after the value's last line

#include <string>
#include <string_view>

#include "reged/LineReader.h"
#include "reged/Matcher.h"
#include "reged/Scans.h"
#include "reged/Snapshot.h"
#include "reged/Text.h"

namespace vsk::reged {

template <typename Sink>
Counts ScanMatches(InputFile& snapshot, std::string_view needle, std::size_t blockSize, Sink& sink) {
  const Matcher matcher(needle);
  LineReader reader(snapshot, LineReader::Mode::Snapshot, blockSize);
  reader.SetNeedle(matcher.Prefilter());
  Counts counts;
  std::string currentKey;  // upper-cased, as written above matching values
  std::string lastWritten;
  bool copyingSection = false;  // the rest of a matching key's section
  bool copyingValue = false;    // the continuation lines of a matching value
  bool prevContinues = false;   // the line before ended in a backslash
  // Lines that hold no hit matter only for the key line above the next hit
  // and for whether it continues a value: the reader skips them in bulk.
  const bool canSkip =
      !matcher.Prefilter().empty() && matcher.Prefilter().find_first_of("\r\n") == std::string_view::npos;
  const auto endValue = [&]() {
    sink.ValueEnd();
    copyingValue = false;
  };
  for (;;) {
    if (canSkip && !copyingSection && !copyingValue && reader.SkipToMatch()) {
      if (!reader.SkippedKeyLine().empty()) currentKey.assign(reader.SkippedKeyLine());
      prevContinues = reader.SkippedContinues();
    }
    if (!reader.Next()) break;
    const std::string_view raw = reader.Raw();
    if (reader.Skipped()) {
      if (copyingValue) endValue();
      prevContinues = false;
    }
    const bool continuation = prevContinues;
    prevContinues = EndsWithBackslash(raw);
    if (copyingSection) {
      sink.SectionLine(raw);
      copyingSection = !raw.empty();
      continue;
    }
    const std::string_view upper = reader.Upper();
    const bool keyLine = IsKeyLine(upper);
    if (copyingValue) {
      if (continuation && !keyLine) {
        sink.ValueContinuation(raw);
        if (!prevContinues) endValue();
        continue;
      }
      endValue();
    }
    if (keyLine) currentKey.assign(upper);
    if (!matcher.Matches(reader)) continue;
    if (keyLine) {
      ++counts.keys;
      sink.KeyMatch(raw);
      copyingSection = true;
      continue;
    }
    ++counts.values;
    const bool newHeader = currentKey != lastWritten;
    if (newHeader) lastWritten = currentKey;
    sink.ValueMatch(raw, upper, newHeader ? std::string_view(currentKey) : std::string_view());
    if (!continuation && prevContinues) {
      copyingValue = true;
    } else {
      sink.ValueEnd();
    }
  }
  if (copyingValue) endValue();
  if (copyingSection) sink.SectionCut();
  return counts;
}

}  // namespace vsk::reged
