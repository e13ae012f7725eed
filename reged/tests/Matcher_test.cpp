// Matching and replacing on the text of a line, never on its escapes.
#include "reged/Matcher.h"

#include <gtest/gtest.h>

#include "reged/RegFormat.h"
#include "reged/Scans.h"
#include "reged/Snapshot.h"
#include "reged/Text.h"
#include "reged/tests/FakeHost.h"

namespace vsk::reged {
namespace {

using test::StringInput;
using test::StringOutput;

Matcher For(const std::string& typed) {
  const std::optional<std::string> search = PrepareSearchString(typed);
  EXPECT_TRUE(search) << typed;
  return Matcher(search.value_or("???"));
}

TEST(Matcher, MatchesTheTextOfALineNeverItsEscapes) {
  struct Case {
    std::string line;
    std::string typed;
    bool match;
  };
  const std::vector<Case> cases = {
      {"\"v\"=\"Hallo\\nWelt\"", "nwelt", false},      // the n of \n is no letter of the text
      {"\"v\"=\"Hallo\\nWelt\"", "o\nwe", true},       // the line feed is
      {"\"v\"=\"a\\\"zqkk\"", "\"zqkk", true},         // an escaped quote is a quote
      {"\"v\"=\"a\\\\zqkk\"", "\\zqkk", true},         // an escaped backslash a backslash
      {"\"v\"=\"a\\\\zqkk\"", "\\\\zqkk", false},      // and only one
      {"\"v\"=\"c:\\\\tools\\\\old\"", "tools\\old", true},
      {"\"a\"=\"b\"", "a\"=\"b", true},                // the format's own quotes are text too
      {"\"x\"=hex:01,02,\\", "02,\\", false},          // the backslash that continues a list is not
      {"  4f,4c,44", "4f,4c", true},
      {"REGEDIT4", "edit", true},
      {"\"Qnx\"=\"1\"", "QNX", true},
  };
  for (const Case& c : cases) EXPECT_EQ(For(c.typed).LineMatches(c.line), c.match) << c.line << " / " << c.typed;
}

TEST(Matcher, KeyLinesAreTakenAsTheyStand) {
  EXPECT_TRUE(For("zq\"zqkk").KeyLineMatches(Upper("[HKEY_USERS\\T\\Zq\"zqkk]")));
  EXPECT_TRUE(For("t\\zq").KeyLineMatches(Upper("[HKEY_USERS\\T\\Zq]")) == false) << "a typed backslash";
  EXPECT_TRUE(For("users\\t").LineMatches("\"p\"=\"HKEY_USERS\\\\T\""));
}

TEST(Matcher, ReplacesInTheNameAndTheDataAndEscapesAgain) {
  struct Case {
    std::string line;
    std::string typed;
    std::string replacement;
    std::optional<std::string> result;  // nothing: cannot be rewritten
  };
  const std::vector<Case> cases = {
      {"\"v\"=\"a\\\"zqkk\"", "\"zqkk", "0x", "\"v\"=\"a0x\""},
      {"\"v\"=\"a\\\"zqkk\"", "\"zqkk", "nope", "\"v\"=\"anope\""},
      {"\"v\"=\"Hallo\\nWelt\"", "welt", "Erde", "\"v\"=\"Hallo\\nErde\""},
      {"\"zqw\\\"q\"=\"zqw\\\\q\"", "zqw", "a\"b\\", "\"a\\\"b\\\\\\\"q\"=\"a\\\"b\\\\\\\\q\""},
      {"\"k\"=\"x\\qzqw\"", "zqw", "y", "\"k\"=\"xqy\""},
      {"\"Zqn\"=dword:00000001", "zqn", "Neu", "\"Neu\"=dword:00000001"},
      {"\"b\"=hex:01,02,\\", "01,02", "03,04", "\"b\"=hex:03,04,\\"},
      {"@=\"zqd\"", "zqd", "x", "@=\"x\""},
      {"\"a\"=\"b\"", "a\"=\"b", "x", std::nullopt},  // across the name and the data
      {"\"zqw\"=\"1\"", "zqw\"", "x", std::nullopt},     // into the format's own quote
      {"  01,02", "01,", "x", std::nullopt},             // no value line
  };
  for (const Case& c : cases) {
    std::string out;
    const bool ok = For(c.typed).ReplaceInValueLine(c.line, c.replacement, out);
    ASSERT_EQ(ok, c.result.has_value()) << c.line;
    if (ok) {
      EXPECT_EQ(out, *c.result) << c.line;
    }
  }
}

// For random names, data and search strings: a line matches exactly when its
// text (escapes undone) holds the search string, a scan finds exactly those
// lines, and a replacement gives the text with the string replaced.
TEST(Matcher, AgreesWithThePlainTextOnRandomLines) {
  static constexpr char kAlphabet[] = "aAnNrRqQ\\\"\n\r=[] z";
  unsigned seed = 11;
  const auto rnd = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const auto word = [&](unsigned min, unsigned max) {
    std::string s;
    for (unsigned i = 0, n = min + rnd(max - min + 1); i < n; ++i) s += kAlphabet[rnd(sizeof kAlphabet - 1)];
    return s;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string name = word(0, 8);
    const std::string data = word(0, 10);
    const std::string text = "\"" + name + "\"=\"" + data + "\"";
    const std::string line = "\"" + EscapeRegString(name) + "\"=\"" + EscapeRegString(data) + "\"";
    std::string typed = word(3, 5);
    if (rnd(2) == 0 && text.size() >= 4) {
      const unsigned at = rnd(static_cast<unsigned>(text.size() - 3));
      typed = text.substr(at, 3 + rnd(std::min<unsigned>(3, static_cast<unsigned>(text.size() - at - 3)) + 1));
    }
    const std::string upperTyped = Upper(typed);
    const bool expected = Contains(Upper(text), upperTyped);
    ASSERT_GE(typed.size(), 3u) << "text " << text;
    const Matcher matcher = For(typed);
    ASSERT_EQ(matcher.LineMatches(line), expected) << line << " / " << typed;

    // The scan's skipping never passes over such a line.
    StringInput in("[HKEY_USERS\\k]\r\n" + line + "\r\n\r\n");
    std::string exported;
    RegWriter out(std::make_unique<StringOutput>(exported));
    const Counts counts = ScanExport(in, *PrepareSearchString(typed), out, 16);
    ASSERT_EQ(counts.values, expected ? 1u : 0u) << ::testing::PrintToString(line) << " / "
                                                 << ::testing::PrintToString(typed);

    std::string replaced;
    const std::string upperName = Upper(name), upperData = Upper(data);
    const bool inParts = [&] {
      const std::string upperText = Upper(text);
      for (std::size_t at = upperText.find(upperTyped); at != std::string::npos; at = upperText.find(upperTyped, at + 1)) {
        const bool inName = at >= 1 && at + typed.size() <= 1 + name.size();
        const bool inData = at >= name.size() + 4 && at + typed.size() <= name.size() + 4 + data.size();
        if (!inName && !inData) return false;
      }
      return true;
    }();
    ASSERT_EQ(matcher.ReplaceInValueLine(line, "R\\\"n", replaced), inParts) << line << " / " << typed;
    if (!inParts) continue;
    std::string newName, newData;
    ReplaceInRaw(name, upperName, upperTyped, "R\\\"n", newName);
    ReplaceInRaw(data, upperData, upperTyped, "R\\\"n", newData);
    EXPECT_EQ(replaced, "\"" + EscapeRegString(newName) + "\"=\"" + EscapeRegString(newData) + "\"") << line;
    ValueLineParts parts;
    ASSERT_TRUE(SplitValueLine(replaced, parts)) << replaced;
    EXPECT_EQ(UnescapeRegString(std::string_view(replaced).substr(parts.dataBegin, parts.dataEnd - parts.dataBegin)),
              newData);
  }
}

}  // namespace
}  // namespace vsk::reged
