#include "reged/LineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reged/Text.h"
#include "reged/tests/FakeHost.h"

namespace vsk::reged {
namespace {

using test::StringInput;

struct Read {
  std::vector<std::string> lines;
  std::vector<bool> skipped;
};

Read ReadAll(const std::string& data, LineReader::Mode mode, std::size_t block, std::size_t maxRead = -1) {
  StringInput in(data, maxRead);
  LineReader reader(in, mode, block);
  Read r;
  while (reader.Next()) {
    r.lines.emplace_back(reader.Raw());
    r.skipped.push_back(reader.Skipped());
    EXPECT_EQ(Upper(reader.Raw()), reader.Upper());
  }
  EXPECT_FALSE(reader.Next()) << "stays at its end";
  return r;
}

using Lines = std::vector<std::string>;

struct LineCase {
  const char* name;
  std::string data;
  LineReader::Mode mode;
  Lines expected;
};

class LineRules : public ::testing::TestWithParam<LineCase> {};

// Every block size, down to one that splits each line end, gives the same lines.
TEST_P(LineRules, SplitsLinesAsTheFormatSays) {
  const LineCase& c = GetParam();
  for (std::size_t block : {16u, 17u, 64u, 1u << 20}) {
    for (std::size_t maxRead : {std::size_t(1), std::size_t(3), std::size_t(-1)}) {
      EXPECT_EQ(ReadAll(c.data, c.mode, block, maxRead).lines, c.expected)
          << c.name << " block " << block << " read " << maxRead;
    }
  }
}

const std::string kLong(5000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, LineRules,
    ::testing::Values(
        LineCase{"crlf", "A\r\nB\r\n\r\n", LineReader::Mode::Snapshot, {"A", "B", ""}},
        LineCase{"lone cr and stray lf", "A\rB\nC\r\r\nD", LineReader::Mode::Snapshot, {"A", "B\nC", "", "D"}},
        LineCase{"lf cr is no line end pair", "A\n\rB", LineReader::Mode::Snapshot, {"A\n", "B"}},
        LineCase{"empty snapshot yields one empty line", "", LineReader::Mode::Snapshot, {""}},
        LineCase{"empty text file has no lines", "", LineReader::Mode::Text, {}},
        LineCase{"text: ctrl-z ends the content",
                 "A\r\nB\x1A"
                 "C\r\nD\r\n",
                 LineReader::Mode::Text,
                 {"A", "B"}},
        LineCase{"plain: ctrl-z is a byte",
                 "A\x1A"
                 "B\r\n",
                 LineReader::Mode::Plain,
                 {"A\x1A"
                  "B"}},
        LineCase{"ctrl-z as last byte ends the scan", "A\r\nB\r\n\x1A", LineReader::Mode::Snapshot, {"A", "B"}},
        LineCase{"ctrl-z as last byte inside a line", "A\r\nB\x1A", LineReader::Mode::Snapshot, {"A", "B"}},
        LineCase{
            "a line longer than the block", "a\r\n" + kLong + "\r\nb", LineReader::Mode::Snapshot, {"a", kLong, "b"}}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// A 0x1A at offset p inside the file: bytes p to p+99 and the rest of the line
// in which byte p+100 lies are not read; reading goes on after that line.
TEST(LineReaderRecovery, SkipsHundredBytesAndTheLineTailBehindThem) {
  std::string data = "KEEP1\r\nCUT";
  data += '\x1A';
  data += std::string(120, 'z');  // p+1 .. p+120: skipped and the tail thrown away
  data += "\r\nNEXT\r\nLAST\r\n";
  for (std::size_t block : {16u, 64u, 1u << 20}) {
    const Read r = ReadAll(data, LineReader::Mode::Snapshot, block);
    EXPECT_EQ(r.lines, (Lines{"KEEP1", "CUT", "NEXT", "LAST"})) << block;
    EXPECT_EQ(r.skipped, (std::vector<bool>{false, false, true, false}));
  }
  // The tail line begins inside the skipped stretch: its first bytes are gone.
  std::string exact = "A\r\n\x1A" + std::string(99, 's') + "TAIL\r\nB\r\n";
  EXPECT_EQ(ReadAll(exact, LineReader::Mode::Snapshot, 32).lines, (Lines{"A", "B"}));
}

TEST(LineReaderRecovery, LandingBehindTheEndEndsTheScan) {
  // Fewer than 100 bytes after the 0x1A: the skip lands past the end.
  const Read r = ReadAll(
      "A\r\n\x1A\x1A\x1A"
      "BC\r\n",
      LineReader::Mode::Snapshot, 64);
  EXPECT_EQ(r.lines, (Lines{"A", ""}));
}

TEST(LineReaderRecovery, SecondCtrlZInsideTheDroppedTailRecoversAgain) {
  std::string data = "A\r\n\x1A" + std::string(100, 'x') + "tail\x1A" + std::string(100, 'y') + "t2\r\nB\r\n";
  const Read r = ReadAll(data, LineReader::Mode::Snapshot, 64);
  EXPECT_EQ(r.lines, (Lines{"A", "", "B"}));
  EXPECT_EQ(r.skipped, (std::vector<bool>{false, true, true}));
}

TEST(LineReaderMatch, FindsTheNeedleOnlyWithinTheCurrentLine) {
  std::string data;
  std::vector<bool> expected;
  for (int i = 0; i < 300; ++i) {
    const bool hit = i % 7 == 3;
    data += hit ? "xx old Old\r\n" : (i % 5 == 0 ? "ol\r\nd\r\n" : "nothing here\r\n");
    if (hit)
      expected.push_back(true);
    else if (i % 5 == 0)
      expected.insert(expected.end(), {false, false});
    else
      expected.push_back(false);
  }
  for (std::size_t block : {16u, 40u, 1u << 20}) {
    StringInput in(data);
    LineReader reader(in, LineReader::Mode::Snapshot, block);
    reader.SetNeedle("OLD");
    std::vector<bool> got;
    while (reader.Next()) got.push_back(reader.Matches());
    EXPECT_EQ(got, expected) << block;
  }
}

// Every letter the registry folds, also where a block ends inside it.
TEST(LineReaderMatch, IgnoresTheCaseOfEveryLetterTheRegistryFolds) {
  for (const std::size_t block : {std::size_t(16), std::size_t(17), std::size_t(1) << 20}) {
    StringInput in("Änderung\r\nänderung\r\nSCHLÜSSEL\r\n........мир\r\n.........мир\r\nМИР\r\n");
    LineReader reader(in, LineReader::Mode::Snapshot, block);
    std::vector<bool> got;
    reader.SetNeedle("ÄNDERUNG");
    for (int i = 0; i < 3 && reader.Next(); ++i) got.push_back(reader.Matches());
    reader.SetNeedle("МИР");
    while (reader.Next()) got.push_back(reader.Matches());
    EXPECT_EQ(got, (std::vector<bool>{true, true, false, true, true, true})) << block;
  }
}

// The block-wise upper-casing against the byte rule, for every byte value
// at every offset of a word: a to z fold, and bytes that form no UTF-8
// character (in this text none does) stay as they are.
TEST(UpperCopy, FoldsAToZInBulkAndLeavesWhatIsNoUtf8) {
  std::string all;
  for (int rep = 0; rep < 9; ++rep)
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (std::size_t offset = 0; offset < 17; ++offset) {
    const std::string part = all.substr(offset);
    std::string upper(part.size(), '\0');
    UpperCopy(part.data(), upper.data(), part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
      const char c = part[i];
      ASSERT_EQ(upper[i], (c >= 'a' && c <= 'z') ? c - 32 : c) << "byte " << int(static_cast<unsigned char>(c));
    }
  }
}

// The search the scans run over every block: against the plain search, on
// texts where the needle's first or last byte (or both) recur everywhere,
// with hits at every place relative to the sixteen-byte steps.
TEST(FindBytes, FindsWhatAPlainSearchFinds) {
  unsigned seed = 11;
  auto rnd = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const std::string alphabet = "PRODUCT1[]\\";
  for (int round = 0; round < 3000; ++round) {
    std::string text(rnd(80), ' ');
    for (char& c : text) c = alphabet[rnd(static_cast<unsigned>(alphabet.size()))];
    std::string needle(1 + rnd(9), ' ');
    for (char& c : needle) c = alphabet[rnd(static_cast<unsigned>(alphabet.size()))];
    if (rnd(2) != 0 && text.size() > needle.size())
      text.replace(rnd(static_cast<unsigned>(text.size() - needle.size())), needle.size(), needle);
    const std::size_t plain = text.find(needle);
    const char* found = FindBytes(text.data(), text.size(), needle);
    ASSERT_EQ(found ? static_cast<std::size_t>(found - text.data()) : std::string::npos, plain)
        << "text " << text << " needle " << needle;
  }
}

}  // namespace
}  // namespace vsk::reged

namespace vsk::reged {
namespace {

using Pieces = std::vector<RecoveryTracker::Piece>;

// The lines a snapshot reader hands out, as where they begin and how long.
Pieces ReaderPieces(const std::string& data, std::size_t block) {
  StringInput in(data);
  LineReader reader(in, LineReader::Mode::Snapshot, block);
  Pieces out;
  while (reader.Next()) out.push_back({reader.Offset(), reader.Raw().size()});
  return out;
}

// The same told by the tracker from the plain lines; also how many skips.
Pieces TrackerPieces(const std::string& data, bool sizeKnown, std::size_t* recoveries = nullptr) {
  StringInput in(data);
  LineReader plain(in, LineReader::Mode::Plain, 64);
  RecoveryTracker tracker(sizeKnown ? data.size() : 0);
  Pieces out;
  while (plain.Next()) {
    const Pieces& p = tracker.Line(plain.Offset(), plain.Raw());
    out.insert(out.end(), p.begin(), p.end());
  }
  if (sizeKnown) {
    const Pieces end = tracker.Finish();
    out.insert(out.end(), end.begin(), end.end());
  }
  if (recoveries) *recoveries = tracker.Recoveries();
  return out;
}

std::string Describe(const Pieces& pieces) {
  std::string out;
  for (const auto& p : pieces) out += std::to_string(p.offset) + "+" + std::to_string(p.size) + " ";
  return out;
}

// A 0x1A whose skip lands on every byte around two line ends, one of them a
// lone carriage return and one a line feed that follows a carriage return:
// the tracker and the reader agree on every line, and on how many skips.
TEST(RecoveryTracker, AgreesWithTheReaderWhereverTheSkipLands) {
  for (std::size_t filler = 0; filler < 140; ++filler) {
    for (const char* second : {"", "\x1A", "q\x1A"}) {
      std::string data = "REGEDIT4\r\n\r\n[HKEY_USERS\\A]\r\n\"v\"=\"a\x1A\"\r\n" + std::string(filler, 'f') +
                         "\r\n[HKEY_USERS\\B]\r" + second + "\"w\"=\"1\"\r\n\r\n[HKEY_USERS\\C]\r\n\r\n";
      std::size_t recoveries = 0;
      const Pieces tracked = TrackerPieces(data, true, &recoveries);
      for (const std::size_t block : {std::size_t(16), std::size_t(37), std::size_t(1) << 20}) {
        ASSERT_EQ(Describe(ReaderPieces(data, block)), Describe(tracked)) << "filler " << filler << " block " << block;
      }
      StringInput in(data);
      LineReader reader(in, LineReader::Mode::Snapshot, 64);
      std::size_t skips = 0;
      while (reader.Next()) skips += reader.Skipped();
      EXPECT_EQ(skips, recoveries) << "filler " << filler;
    }
  }
}

// On random text holding 0x1A bytes anywhere, the end of the data among
// them; without the data's size (a snapshot still being written) the lines
// before the end are the same.
TEST(RecoveryTracker, AgreesWithTheReaderOnRandomData) {
  const std::vector<std::string> pieces = {
      "\r\n",    "\r", "\n", "\x1A", "[HKEY_USERS\\k]", "\"v\"=\"x\"", std::string(30, 'a'), std::string(61, 'b'),
      "\r\n\r\n"};
  unsigned seed = 17;
  auto rnd = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string data;
    for (unsigned i = 0, n = rnd(40); i < n; ++i) data += pieces[rnd(static_cast<unsigned>(pieces.size()))];
    const Pieces tracked = TrackerPieces(data, true);
    ASSERT_EQ(Describe(ReaderPieces(data, 16)), Describe(tracked)) << round;
    if (data.size() >= 2 && data.ends_with("\r\n") && data.find('\x1A') != std::string::npos) {
      const Pieces unsized = TrackerPieces(data, false);
      const std::size_t n = std::min(unsized.size(), tracked.size());
      ASSERT_EQ(Describe(Pieces(unsized.begin(), unsized.begin() + n)),
                Describe(Pieces(tracked.begin(), tracked.begin() + n)));
    }
  }
}

}  // namespace
}  // namespace vsk::reged
