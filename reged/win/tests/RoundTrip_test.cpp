// Round trips through Wine's real registry editor, one table: each case
// imports its key tree, runs Clean or Replace through the dialog, lets the
// editor import the result file, compares the tree with what it must be,
// imports the undo file and compares the tree with the one it had. Trees are
// compared as the registry holds them, type and bytes of every value (the
// registry editor's export does not carry every value exactly). All cases
// share one editor and one snapshot of the registry, made by the first
// command: no case's search string meets another case's keys.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "reged/Editor.h"
#include "reged/RegFileForm.h"
#include "reged/Settings.h"
#include "reged/Snapshot.h"
#include "reged/Text.h"
#include "reged/win/EditorSink.h"
#include "reged/win/RegedDialog.h"
#include "reged/win/WinHost.h"
#include "reged/win/WinText.h"
#include "reged/win/tests/TestRegistry.h"
#include "reged/win/tests/TestSupport.h"

namespace vsk::reged::win {
namespace {

using test::BoxWatcher;
using test::ReadAll;
using test::SeenBox;
using test::TempWorkDir;
using test::UnicodeRegFile;
using test::UniqueToken;
using test::Wide;
using test::WriteFileBytes;

enum class Command { Clean, Replace };

// Trees are written as REG text with key lines relative to the case's own
// key ("[]" is that key) and "~" for the case's token, "+" for a second
// one; "^" stands for the token's bytes as hexadecimal text ("5a,71,..."),
// "%" for the bytes of the token in UTF-16 ("5a,00,71,00,..."), "&" for a
// name of 253 characters that begins with the token.
struct RoundTrip {
  const char* name;
  Command command;
  std::string tree;
  std::string search;
  std::string replacement = {};
  std::string after = {};   // the tree after the import
  std::string counts = {};  // a part of the first box to look for
  bool imports = true;      // false: nothing to import, the first box is the only one
  // Lines the tree's dump holds before the command: values whose bytes the
  // registry editor's export does not carry.
  std::string holds = {};
  // Written into the tree by the registry editor once the shared snapshot
  // exists, before the command.
  std::string later = {};
  // The form of the result file when it is shown: the Unicode form (true)
  // or REGEDIT4 (false); not looked at when empty.
  std::optional<bool> unicodeFile = {};
  // Keys made through the registry's own functions beside the tree, with
  // names no REG file holds ("<LF>" and "<CR>" in a key line stand for a
  // line feed and a carriage return; values are strings). The command
  // leaves them as they are: they belong to the tree after it too.
  std::string made = {};
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

std::string HexBytes(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    if (!out.empty()) out += ',';
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

// The bytes of a string as the registry holds it in UTF-16.
std::string Utf16Bytes(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) out += {c, '\0'};
  return out;
}

// A long binary value: the registry editor continues it over several lines.
std::string LongBinary() {
  std::string bytes;
  for (int i = 0; i < 120; ++i) bytes += static_cast<char>(i * 7);
  return HexBytes(bytes);
}

// Values of every kind, one of them continued over several lines, and
// umlauts in names and data; below `top` ("" or "[...]\").
std::string FullTree(const std::string& top, const std::string& name) {
  return "[" + top + "]\n@=\"Standard\"\n\"Text\"=\"Hallo " + name + " Grüße\"\n\"Pfad" + name +
         "\"=hex(2):" + HexBytes(Utf16Bytes("%SystemRoot%\\vsk") + std::string(2, '\0')) + "\n\"Liste" + name +
         "\"=hex(7):" + HexBytes(Utf16Bytes(std::string("eins\0zwei\0\0", 11))) + "\n\"Zahl\"=dword:0000002a\n\"Daten" +
         name + "\"=hex:" + LongBinary() + "\n\"Kurz\"=hex:01,02,ff\n[" + top + (top.empty() ? "" : "\\") + "Alt" +
         name + "]\n\"A\"=\"1\"\n\"Lang\"=hex:" + LongBinary() + "\n[" + top + (top.empty() ? "" : "\\") + "Alt" +
         name + "\\Über]\n\"Ort\"=\"c:\\\\tools\\\\x\"\n";
}

// A binary value whose second line (from byte 23 on, as the registry
// editor lays it out) holds the token's bytes, and a string holding them as
// text.
std::string ContinuedTree() {
  return "[c]\n\"bin\"=hex:" + HexBytes(std::string(26, '\0')) + ",^," + HexBytes(std::string(4, '\0')) +
         "\n\"txt\"=\"^\"\n";
}

std::string EofTree() {
  return "[~z]\n\"v\"=\"a\x1A"
         "b\"\n\"w\"=\"" +
         std::string(120, 'x') + "\"\n[~zOk]\n\"c\"=\"3\"\n";
}

const std::string kLost = " Schlüssel ausgelassen: Namen oder Daten mit unvollständigen Unicode-Zeichen";

const std::string kCut = " Schlüssel ausgelassen: Dateiende-Zeichen (1A hex) in der Export-Basis";

const std::string kBreak = " Schlüssel ausgelassen: Namen mit Zeilenumbruch, den keine REG-Datei wiedergeben kann";

// A value whose data holds a 0x1A: the skip of the reading rules ends on
// the line feed in front of the key line of the next key, ~Probe, so the
// skip passes over that key line whole.
std::string SwallowedTree() {
  return "[~a]\n\"v\"=\"a\x1A" + std::string(95, 'f') + "\"\n[~Probe]\n\"p\"=\"1\"\n[~ProbeOk]\n\"q\"=\"2\"\n";
}

const std::string kInexact = " Werte ausgelassen: Daten, die eine REG-Datei nicht genau wiedergeben kann";
const std::string kTooLong = " Schlüssel ausgelassen: ein neuer Name wäre länger als 255 Zeichen";
const std::string kNoMatch = "Es gibt keinen Registry-Eintrag mit ";

// A string holding a NUL (the export writes it up to the NUL) and a double
// word of two bytes (the export writes four).
const std::string kNulString = "hex(1):61,00,00,00,62,00,00,00";
const std::string kShortDword = "hex(4):01,02";
const std::string kLossy = "\"nul\"=" + kNulString + "\n\"dw\"=" + kShortDword + "\n";

std::vector<RoundTrip> Cases() {
  const std::string demo =
      "[Demo]\n\"Path\"=\"c:\\\\tools\\\\~old\"\n\"Size\"=dword:00000010\n[~OldApp]\n\"A\"=\"1\"\n";
  const std::string brackets =
      "[k]~w]\n\"v\"=\"1\"\n[k\"~w]\n\"q\"=\"2\"\n[o]\n\"a]~w\"=\"3\"\n\"b\\\"~w\"=\"4\"\n\"c\\\\~w\"=\"5\"\n\"keep\"="
      "\"6\"\n";
  const std::string full = FullTree("", "~");
  const std::string onto =
      full + "[Alt+]\n\"A\"=\"vorher\"\n\"Eigen\"=dword:00000007\n[Alt+\\Kind]\n\"K\"=hex:" + LongBinary() +
      "\n[]\n\"Daten+\"=\"schon da\"\n";
  const auto renamed = [](std::string tree, const std::string& to) {
    for (std::size_t at = tree.find('~'); at != std::string::npos; at = tree.find('~', at + to.size()))
      tree.replace(at, 1, to);
    return tree;
  };
  return {
      // Clean
      {"CleanWorkedExample", Command::Clean, demo, "~old", "", "[Demo]\n\"Size\"=dword:00000010\n"},
      {"CleanValuesAndASubKey", Command::Clean, full, "~", "",
       "[]\n@=\"Standard\"\n\"Zahl\"=dword:0000002a\n\"Kurz\"=hex:01,02,ff\n"},
      {"CleanTheWholeTree", Command::Clean, FullTree("~Top", "~"), "~top", "", ""},
      {"CleanAKeyTakesEverythingBelowIt", Command::Clean,
       "[My~App]\n\"v\"=\"1\"\n[My~App\\Sub]\n\"w\"=\"2\"\n[My~App\\Sub\\Deep]\n[My~AppX]\n\"x\"=\"3\"\n", "~app]", "",
       "[My~AppX]\n\"x\"=\"3\"\n"},
      {"CleanValueNamesAreReadWhole", Command::Clean,
       "[k]\n\"~e=Old\"=\"1\"\n\"x=~e\"=\"2\"\n\"q\\\"~e\"=\"3\"\n\"b\\\\~e\"=\"4\"\n\"keep\"=\"5\"\n", "~e", "",
       "[k]\n\"keep\"=\"5\"\n"},
      // U+E000 stands for a lone surrogate (see UnicodeRegFile).
      {"CleanLeavesNamesNoTextHolds", Command::Clean,
       "[~nA\uE000]\n\"v\"=\"1\"\n[~nPlain]\n\"x\uE000\"=\"~n\"\n\"k\"=\"2\"\n[~nOk]\n\"b\"=\"3\"\n", "~n", "",
       "[~nA\uE000]\n\"v\"=\"1\"\n[~nPlain]\n\"x\uE000\"=\"~n\"\n\"k\"=\"2\"\n", " 2" + kLost},
      {"CleanLeavesAKeyWithSuchANameBelowIt", Command::Clean, "[~tTree]\n\"a\"=\"1\"\n[~tTree\\A\uE000]\n[~tTree\\Ok]\n",
       "~t", "", "[~tTree]\n\"a\"=\"1\"\n[~tTree\\A\uE000]\n[~tTree\\Ok]\n", " 1" + kLost, false},
      {"CleanLeavesAContinuationLineAlone", Command::Clean, ContinuedTree(), "^", "",
       "[c]\n\"bin\"=hex:" + HexBytes(std::string(26, '\0')) + ",^," + HexBytes(std::string(4, '\0')) + "\n"},
      {"CleanLeavesASectionWithAnEndOfFileCharacter", Command::Clean, EofTree(), "~z", "",
       "[~z]\n\"v\"=\"a\x1A"
       "b\"\n\"w\"=\"" +
           std::string(120, 'x') + "\"\n",
       " 1" + kCut},
      {"CleanNamesWithBracketsQuotesAndBackslashes", Command::Clean, brackets, "~w", "", "[o]\n\"keep\"=\"6\"\n"},
      // Replace
      {"ReplaceWorkedExample", Command::Replace, demo + "\"~OldName\"=\"x\"\n", "~old", "~new",
       "[Demo]\n\"Path\"=\"c:\\\\tools\\\\~new\"\n\"Size\"=dword:00000010\n[~newApp]\n\"A\"=\"1\"\n\"~newName\"="
       "\"x\"\n"},
      {"ReplaceByOtherText", Command::Replace, full, "~", "+", renamed(full, "+")},
      {"ReplaceByTextHoldingTheSearch", Command::Replace, full, "~", "~Neu", renamed(full, "~Neu")},
      {"ReplaceOntoKeysAndValuesThatExist", Command::Replace, onto, "~", "+",
       "[]\n@=\"Standard\"\n\"Text\"=\"Hallo + Grüße\"\n\"Pfad+\"=hex(2):" +
           HexBytes(Utf16Bytes("%SystemRoot%\\vsk") + std::string(2, '\0')) +
           "\n\"Liste+\"=hex(7):" + HexBytes(Utf16Bytes(std::string("eins\0zwei\0\0", 11))) +
           "\n\"Zahl\"=dword:0000002a\n\"Daten+\"=hex:" + LongBinary() +
           "\n\"Kurz\"=hex:01,02,ff\n[Alt+]\n\"A\"=\"1\"\n\"Eigen\"=dword:00000007\n\"Lang\"=hex:" + LongBinary() +
           "\n[Alt+\\Kind]\n\"K\"=hex:" + LongBinary() + "\n[Alt+\\Über]\n\"Ort\"=\"c:\\\\tools\\\\x\"\n"},
      {"ReplaceValueNamesAreReadWhole", Command::Replace, "[k]\n\"~e=Old\"=\"1\"\n\"x=~e\"=\"2\"\n", "~e", "~f",
       "[k]\n\"~f=Old\"=\"1\"\n\"x=~f\"=\"2\"\n"},
      {"ReplaceByTextWithAQuoteAndABackslash", Command::Replace, "[k]\n\"V\"=\"~q one\"\n[~qKey]\n\"a\"=\"1\"\n", "~q",
       "+\"b\\x", "[k]\n\"V\"=\"+\\\"b\\\\x one\"\n[+\"b]\n[+\"b\\xKey]\n\"a\"=\"1\"\n"},
      {"ReplaceChainedKeyRenames", Command::Replace, "[~oOld]\n\"a\"=\"1\"\n[~oOlder]\n\"b\"=\"2\"\n", "~oold",
       "~oOlder", "[~oOlder]\n\"a\"=\"1\"\n[~oOlderer]\n\"b\"=\"2\"\n"},
      {"ReplaceAValueRenamedOntoOneWrittenBefore", Command::Replace, "[~ab]\n\"~abcc\"=\"1\"\n[~ABC]\n\"~ABc\"=\"2\"\n",
       "~abc", "~ab", "[~ab]\n\"~abc\"=\"1\"\n\"~ab\"=\"2\"\n"},
      {"ReplaceOntoAKeyOfAnotherLetterCase", Command::Replace, "[ä~u]\n\"a\"=\"1\"\n[Ä~V]\n\"b\"=\"2\"\n", "~u", "~v",
       "[Ä~V]\n\"a\"=\"1\"\n\"b\"=\"2\"\n"},
      {"ReplaceOntoAValueOfAnotherLetterCase", Command::Replace, "[k]\n\"ä~u\"=\"1\"\n\"Ä~V\"=\"2\"\n", "~u", "~v",
       "[k]\n\"Ä~V\"=\"1\"\n"},
      {"ReplaceByAPathMakesKeysTheUndoTakesAway", Command::Replace, "[~dOld]\n\"v\"=\"1\"\n", "~dold", "~dNew\\Sub",
       "[~dNew]\n[~dNew\\Sub]\n\"v\"=\"1\"\n"},
      {"ReplaceLeavesAContinuationLineAlone", Command::Replace, ContinuedTree(), "^", "00",
       "[c]\n\"bin\"=hex:" + HexBytes(std::string(26, '\0')) + ",^," + HexBytes(std::string(4, '\0')) +
           "\n\"txt\"=\"00\"\n"},
      {"ReplaceAKeyWhereItsLineEndsTakesItsSubKeys", Command::Replace,
       "[My~App]\n\"v\"=\"1\"\n[My~App\\Sub]\n\"w\"=\"2\"\n[My~AppX]\n", "~app]", "~zz]",
       "[My~zz]\n\"v\"=\"1\"\n[My~zz\\Sub]\n\"w\"=\"2\"\n[My~AppX]\n"},
      {"ReplaceLeavesNamesNoTextHolds", Command::Replace,
       "[~nA\uE000]\n\"v\"=\"1\"\n[~nTree]\n[~nTree\\A\uE000]\n[~nOk]\n\"b\"=\"~n\"\n", "~n", "~m",
       "[~nA\uE000]\n\"v\"=\"1\"\n[~nTree]\n[~nTree\\A\uE000]\n[~mOk]\n\"b\"=\"~m\"\n", " 2" + kLost},
      // Every script within reach.
      {"CleanATypedCyrillicString", Command::Clean,
       "[~Жуки]\n\"v\"=\"1\"\n[k]\n\"Frage\"=\"Wer???\"\n\"~Жук\"=\"x\"\n\"zwei\"=\"~жук\"\n", "~жук", "",
       "[k]\n\"Frage\"=\"Wer???\"\n"},
      {"ReplaceLodzByKrakowInAKeyNameAndInData", Command::Replace,
       "[~Łódź]\n\"Stadt\"=\"~łódź\"\n[Other]\n\"Ort\"=\"in ~ŁÓDŹ\"\n", "~łódź", "~Kraków",
       "[~Kraków]\n\"Stadt\"=\"~Kraków\"\n[Other]\n\"Ort\"=\"in ~Kraków\"\n"},
      {"CleanAKeyNamedWithAnEmojiAndItsSubKey", Command::Clean,
       "[~App😀]\n\"v\"=\"1\"\n[~App😀\\Sub]\n\"w\"=\"2\"\n[~App]\n\"x\"=\"3\"\n", "~app😀", "",
       "[~App]\n\"x\"=\"3\"\n"},
      {"ReplaceInACyrillicValueNameAndItsData", Command::Replace, "[k]\n\"~Привет\"=\"~привет мир\"\n", "~привет",
       "~Здравствуй", "[k]\n\"~Здравствуй\"=\"~Здравствуй мир\"\n"},
      {"ReplaceOntoAKeyOfAnotherCyrillicLetterCase", Command::Replace,
       "[~мирa]\n\"a\"=\"1\"\n[~МИРB]\n\"b\"=\"2\"\n", "~мирa", "~мирb", "[~МИРB]\n\"a\"=\"1\"\n\"b\"=\"2\"\n"},
      {.name = "CleanAFileThatFitsTheCodePageStaysRegedit4",
       .command = Command::Clean,
       .tree = "[~Grüße]\n\"v\"=\"ä €\"\n[k]\n\"w\"=\"1\"\n",
       .search = "~grüße",
       .after = "[k]\n\"w\"=\"1\"\n",
       .unicodeFile = false},
      {"CleanLukaszBesideItsBestFitTwin", Command::Clean,
       "[~Łukasz]\n\"v\"=\"1\"\n[~Lukasz]\n\"v\"=\"2\"\n[k]\n\"~Łukasz\"=\"3\"\n\"~Lukasz\"=\"4\"\n", "~łukasz", "",
       "[~Lukasz]\n\"v\"=\"2\"\n[k]\n\"~Lukasz\"=\"4\"\n"},
      {"ReplaceDropsASectionWithAnEndOfFileCharacter", Command::Replace, EofTree(), "~z", "~y",
       "[~z]\n\"v\"=\"a\x1A"
       "b\"\n\"w\"=\"" +
           std::string(120, 'x') + "\"\n[~yOk]\n\"c\"=\"3\"\n"},
      // Key names with a line feed or a carriage return: left out with the
      // keys above them, the rest done; nothing ends up under another key.
      {.name = "ReplaceBesideAKeyWithALineFeed",
       .command = Command::Replace,
       .tree = "[k ~]\n\"a\"=\"1\"\n",
       .search = "~",
       .replacement = "+",
       .after = "[k +]\n\"a\"=\"1\"\n",
       .counts = " 1" + kBreak,
       .made = "[m<LF>~]\n\"moved\"=\"x\"\n"},
      {.name = "ReplaceBesideAKeyWithACarriageReturn",
       .command = Command::Replace,
       .tree = "[k ~]\n\"a\"=\"1\"\n",
       .search = "~",
       .replacement = "+",
       .after = "[k +]\n\"a\"=\"1\"\n",
       .counts = " 1" + kBreak,
       .made = "[c<CR>~]\n\"moved\"=\"x\"\n"},
      {.name = "CleanAboveAKeyWithALineFeed",
       .command = Command::Clean,
       .tree = "[~Top]\n\"t\"=\"1\"\n[~Other]\n\"o\"=\"2\"\n",
       .search = "~",
       .after = "[~Top]\n\"t\"=\"1\"\n",
       .counts = " 1" + kBreak,
       .made = "[~Top\\m<LF>x]\n\"moved\"=\"x\"\n"},
      {.name = "CleanAboveAKeyWithACarriageReturn",
       .command = Command::Clean,
       .tree = "[~Top]\n\"t\"=\"1\"\n[~Other]\n\"o\"=\"2\"\n",
       .search = "~",
       .after = "[~Top]\n\"t\"=\"1\"\n",
       .counts = " 1" + kBreak,
       .made = "[~Top\\c<CR>x]\n\"moved\"=\"x\"\n"},
      // A key line the skip of a stray 0x1A passes over is left out and
      // counted; the key behind it is done.
      {"CleanCountsAKeyLineASkipPassesOver", Command::Clean, SwallowedTree(), "~probe", "",
       "[~a]\n\"v\"=\"a\x1A" + std::string(95, 'f') + "\"\n[~Probe]\n\"p\"=\"1\"\n", " 1" + kCut},
      {"ReplaceCountsAKeyLineASkipPassesOver", Command::Replace, SwallowedTree(), "~probe", "~Sonde",
       "[~a]\n\"v\"=\"a\x1A" + std::string(95, 'f') + "\"\n[~Probe]\n\"p\"=\"1\"\n[~SondeOk]\n\"q\"=\"2\"\n",
       " 1" + kCut},
      {"ReplaceNamesWithBracketsQuotesAndBackslashes", Command::Replace, brackets, "~w", "+",
       "[k]+]\n\"v\"=\"1\"\n[k\"+]\n\"q\"=\"2\"\n[o]\n\"a]+\"=\"3\"\n\"b\\\"+\"=\"4\"\n\"c\\\\+\"=\"5\"\n\"keep\"="
       "\"6\"\n"},
      // Bytes the export does not carry: the undo file holds them as the
      // registry does, a renamed key takes them along, and a value whose
      // data would change where its text is not what the registry holds is
      // left alone.
      {.name = "CleanAKeyWithValuesTheExportChanges",
       .command = Command::Clean,
       .tree = "[~b]\n" + kLossy + "\"ok\"=\"x\"\n",
       .search = "~b",
       .after = "",
       .holds = kLossy},
      {.name = "CleanSuchValuesByTheirNames",
       .command = Command::Clean,
       .tree = "[k]\n\"nul~\"=" + kNulString + "\n\"dw~\"=" + kShortDword + "\n\"keep\"=\"1\"\n",
       .search = "~",
       .after = "[k]\n\"keep\"=\"1\"\n",
       .holds = "\"nul~\"=" + kNulString + "\n\"dw~\"=" + kShortDword + "\n"},
      {.name = "ReplaceRenamesAKeyWithValuesTheExportChanges",
       .command = Command::Replace,
       .tree = "[~r]\n" + kLossy,
       .search = "~",
       .replacement = "+",
       .after = "[+r]\n" + kLossy,
       .holds = kLossy},
      {.name = "ReplaceLeavesAStringWithANulAlone",
       .command = Command::Replace,
       .tree = "[k]\n\"nul\"=hex(1):%,00,00,62,00,00,00\n\"w\"=\"~\"\n",
       .search = "~",
       .replacement = "+",
       .after = "[k]\n\"nul\"=hex(1):%,00,00,62,00,00,00\n\"w\"=\"+\"\n",
       .counts = " 1" + kInexact,
       .holds = "\"nul\"=hex(1):%,00,00,62,00,00,00\n"},
      // Matches are made on the text: "\n" in the file is a line feed.
      {.name = "CleanNeverSplitsAnEscape",
       .command = Command::Clean,
       .tree = "[k]\n\"v\"=\"Hallo\\nWelt~\"\n",
       .search = "nwelt~",
       .counts = kNoMatch,
       .imports = false},
      {.name = "ReplaceNeverSplitsAnEscape",
       .command = Command::Replace,
       .tree = "[k]\n\"v\"=\"Hallo\\nWelt~\"\n",
       .search = "nwelt~",
       .replacement = "Erde",
       .counts = kNoMatch,
       .imports = false},
      {.name = "CleanTextAfterALineFeed",
       .command = Command::Clean,
       .tree = "[k]\n\"v\"=\"Hallo\\nWelt~\"\n\"w\"=\"1\"\n",
       .search = "welt~",
       .after = "[k]\n\"w\"=\"1\"\n",
       .holds = "\"v\"=hex(1):" + HexBytes(Utf16Bytes("Hallo\nWelt")) + ",%,00,00\n"},
      {.name = "CleanTextAroundALineFeed",
       .command = Command::Clean,
       .tree = "[k]\n\"v\"=\"Hallo\\nWelt~\"\n\"w\"=\"1\"\n",
       .search = "o\nwelt~",
       .after = "[k]\n\"w\"=\"1\"\n"},
      // A quote before the match: a replacement must not form an escape
      // ("\0" the registry editor refuses, "\n" a line feed).
      {.name = "ReplaceAfterAnEscapedQuote",
       .command = Command::Replace,
       .tree = "[Zq\"~kk]\n\"v\"=\"a\\\"~kk\"\n\"a\\\"~kk\"=\"1\"\n",
       .search = "\"~kk",
       .replacement = "0x",
       .after = "[Zq0x]\n\"v\"=\"a0x\"\n\"a0x\"=\"1\"\n"},
      {.name = "ReplaceAfterAnEscapedQuoteByTextBeginningWithN",
       .command = Command::Replace,
       .tree = "[Zq\"~kk]\n\"v\"=\"a\\\"~kk\"\n\"a\\\"~kk\"=\"1\"\n",
       .search = "\"~kk",
       .replacement = "nx",
       .after = "[Zqnx]\n\"v\"=\"anx\"\n\"anx\"=\"1\"\n"},
      // Names stay within the registry's limits.
      {.name = "ReplaceLeavesAKeyWhoseNameWouldGrowTooLong",
       .command = Command::Replace,
       .tree = "[&]\n\"v\"=\"1\"\n",
       .search = "~",
       .replacement = "~BBBB",
       .counts = " 1" + kTooLong,
       .imports = false},
      {.name = "ReplaceLeavesAKeyWithASubKeyWhoseNameWouldGrowTooLong",
       .command = Command::Replace,
       .tree = "[~Top]\n\"v\"=\"1\"\n[~Top\\&]\n\"w\"=\"2\"\n[~Other]\n\"o\"=\"3\"\n",
       .search = "~",
       .replacement = "~BBBB",
       .after = "[~Top]\n\"v\"=\"1\"\n[~Top\\&]\n\"w\"=\"2\"\n[~BBBBOther]\n\"o\"=\"3\"\n",
       .counts = " 1" + kTooLong},
      // The registry has changed since the snapshot: the command makes it
      // anew, without a question, and moves what was added too.
      {.name = "ReplaceAfterTheSnapshotGrewOld",
       .command = Command::Replace,
       .tree = "[~]\n\"a\"=\"1\"\n",
       .search = "~",
       .replacement = "+",
       .after = "[+]\n\"a\"=\"1\"\n\"b\"=\"2\"\n[+\\New]\n\"n\"=\"3\"\n",
       .counts = " 2 Schlüssel",
       .later = "[~]\n\"b\"=\"2\"\n[~\\New]\n\"n\"=\"3\"\n"},
  };
}

struct CaseNames {
  std::string token;
  std::string second;
  std::string path;  // the case's own key below HKEY_CURRENT_USER
};

std::string Expand(const std::string& text, const CaseNames& names) {
  std::string out;
  for (const char c : text) {
    if (c == '~') {
      out += names.token;
    } else if (c == '+') {
      out += names.second;
    } else if (c == '^') {
      out += HexBytes(names.token);
    } else if (c == '%') {
      out += HexBytes(Utf16Bytes(names.token));
    } else if (c == '&') {
      out += names.token + std::string(253 - names.token.size(), 'k');
    } else {
      out += c;
    }
  }
  return out;
}

// Calls each with every line of text (lines ended by LF).
template <typename Each>
void ForEachLine(const std::string& text, Each&& each) {
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    each(text.substr(pos, end - pos));
    pos = end + 1;
  }
}

// Makes a tree (key lines relative to path) through the registry's wide
// functions, "<LF>" and "<CR>" in its key lines standing for a line feed and
// a carriage return; its values are strings. How many values it made.
std::size_t MakeTree(const std::string& tree, const std::string& path) {
  std::string key;
  std::size_t values = 0;
  ForEachLine(tree, [&](const std::string& line) {
    if (line.starts_with("[")) {
      key = path + "\\" + ReplaceAll(ReplaceAll(line.substr(1, line.size() - 2), "<LF>", "\n"), "<CR>", "\r");
      return;
    }
    const std::size_t eq = line.find("\"=\"");
    if (eq == std::string::npos) return;
    test::WriteUserValue(key, line.substr(1, eq - 1), {REG_SZ, line.substr(eq + 3, line.size() - eq - 4)});
    ++values;
  });
  return values;
}

// What the registry editor made of a tree is what the table says: every
// key line names a key and every value line a value; extra values were made
// beside it.
void ExpectImportedAsWritten(const std::string& tree, const std::string& dump, std::size_t extra = 0) {
  std::size_t values = extra, dumped = 0;
  bool continues = false;
  ForEachLine(tree, [&](const std::string& line) {
    if (!line.empty() && line[0] == '[') {
      EXPECT_NE(dump.find(line + "\n"), std::string::npos) << line;
    } else if (!line.empty() && !continues) {
      ++values;
    }
    continues = !line.empty() && line.back() == '\\';
  });
  ForEachLine(dump, [&](const std::string& line) { dumped += !line.empty() && line[0] != '['; });
  EXPECT_EQ(dumped, values) << dump;
}

// What an import reports: its undo file, and those of the earlier imports
// (given oldest first) in the order to undo them in: the ten newest by
// name, the rest counted.
std::wstring ImportedText(const std::string& result, const std::string& undo, const std::vector<std::string>& earlier) {
  std::wstring text =
      WideFromUtf8(result) + Wide(" wurde importiert.\r\rRückgängig machen: ") + WideFromUtf8(undo) + L" importieren.";
  if (earlier.empty()) return text;
  text += Wide("\rFrühere Importe danach, vom neuesten zum ältesten: ");
  const std::size_t named = std::min<std::size_t>(earlier.size(), 10);
  for (std::size_t n = 0; n < named; ++n) {
    if (n != 0) text += L", ";
    text += WideFromUtf8(earlier[earlier.size() - 1 - n]);
  }
  if (earlier.size() > named) text += WideFromUtf8(" und " + std::to_string(earlier.size() - named) + " ältere");
  return text;
}

const char kSuiteKey[] = "Software\\vsk-tests\\";

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {
 public:
  static void SetUpTestSuite() {
    dir_ = new TempWorkDir();
    suite_ = std::string(kSuiteKey) + UniqueToken("Rt");
    // The editor imports without questions of the registry editor's own and
    // keeps its one snapshot: the cases never meet each other's keys.
    WriteFileBytes("vskReged.ini", "/SILENT=1\r\n/KEEPUNTILQUIT=1\r\n");
    host_ = new WinHost();
    editor_ = new Editor(*host_, LoadSettings(*host_));
    names_ = new std::map<std::string, CaseNames>();
    imported_ = new std::vector<std::string>();
    std::string all;
    for (const RoundTrip& c : Cases()) {
      CaseNames n{UniqueToken("Zq"), UniqueToken("Zw"), suite_ + "\\" + c.name};
      all += RegFileBody(UnicodeRegFile(Expand(c.tree, n), "HKEY_CURRENT_USER\\" + n.path), all.empty());
      (*names_)[c.name] = n;
    }
    WriteFileBytes("trees.reg", all);
    host_->Run("regedit.exe /s trees.reg", WindowState::Normal, true);
    for (const RoundTrip& c : Cases()) {
      const CaseNames& n = names_->at(c.name);
      MakeTree(Expand(c.made, n), n.path);
    }
  }

  static void TearDownTestSuite() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, WideFromUtf8(suite_).c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, WideFromUtf8(suite_).c_str());
    delete imported_;
    delete names_;
    delete editor_;
    delete host_;
    delete dir_;
  }

 protected:
  void SetUp() override {
    sink_ = std::make_unique<EditorSink>(*editor_);
    dialog_ = std::make_unique<RegedDialog>(*sink_);
    ASSERT_TRUE(dialog_->Create(::GetModuleHandleW(nullptr)));
    dialog_->Show();
    // The import question comes while the result file is shown: it is read
    // then, before the import deletes it.
    watcher_ = std::make_unique<BoxWatcher>(
        [this](HWND box, const SeenBox&) {
          if (!::GetDlgItem(box, IDYES)) return IDOK;
          std::lock_guard<std::mutex> lock(shownMutex_);
          if (!questionFile_.empty()) shownFile_ = ReadAll(questionFile_);
          return IDYES;
        },
        std::vector<HWND>{dialog_->Handle()});
  }

  void TearDown() override {
    watcher_.reset();
    host_->Run("taskkill.exe /f /im notepad.exe", WindowState::Minimized, true);
  }

  // A file joined to others: all but the first lose their byte-order mark
  // and first line.
  static std::string RegFileBody(const std::string& file, bool first) {
    return first ? file : file.substr(2 + 2 * std::string_view("Windows Registry Editor Version 5.00\r\n").size());
  }

  static void Import(const std::string& tree, const std::string& path) {
    WriteFileBytes("tree.reg", UnicodeRegFile(tree, "HKEY_CURRENT_USER\\" + path));
    host_->Run("regedit.exe /s tree.reg", WindowState::Normal, true);
  }

  // The case's expected tree, imported by the same route as its tree (and
  // its keys made beside it), as the registry holds it.
  static std::string ExpectedDump(const std::string& tree, const std::string& made) {
    const std::string scratch = suite_ + "\\Expected";
    Import("[]\n" + tree, scratch);
    MakeTree(made, scratch);
    const std::string dump = test::DumpUserTree(scratch);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, WideFromUtf8(scratch).c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, WideFromUtf8(scratch).c_str());
    return dump;
  }

  void Type(int id, const std::string& utf8) { ::SetDlgItemTextW(dialog_->Handle(), id, WideFromUtf8(utf8).c_str()); }
  void Click(int id) { ::SendMessageW(::GetDlgItem(dialog_->Handle(), id), BM_CLICK, 0, 0); }

  static TempWorkDir* dir_;
  static std::string suite_;
  static WinHost* host_;
  static Editor* editor_;
  static std::map<std::string, CaseNames>* names_;
  static std::vector<std::string>* imported_;  // undo files of the editor's imports, oldest first

  std::unique_ptr<EditorSink> sink_;
  std::unique_ptr<RegedDialog> dialog_;
  std::unique_ptr<BoxWatcher> watcher_;
  std::mutex shownMutex_;
  std::string questionFile_;  // the result file to read at the import question
  std::string shownFile_;     // its bytes then
};

TempWorkDir* RoundTripTest::dir_ = nullptr;
std::string RoundTripTest::suite_;
WinHost* RoundTripTest::host_ = nullptr;
Editor* RoundTripTest::editor_ = nullptr;
std::map<std::string, CaseNames>* RoundTripTest::names_ = nullptr;
std::vector<std::string>* RoundTripTest::imported_ = nullptr;

TEST_P(RoundTripTest, TheImportDoesWhatItMustAndTheUndoFileGivesBackTheTree) {
  const RoundTrip& c = GetParam();
  const CaseNames& n = names_->at(c.name);
  // The registry editor's second line of a byte list holds bytes 23 to 47.
  if (c.tree.find('^') != std::string::npos) {
    ASSERT_LE(26 + n.token.size(), 48u) << "the token's bytes fit there";
  }
  if (c.tree.find('&') != std::string::npos) {
    ASSERT_LT(n.token.size(), 253u);
  }
  if (!c.later.empty()) {
    ASSERT_TRUE(editor_->EnsureSnapshot(true)) << "the shared snapshot";
    Import(Expand(c.later, n), n.path);
  }
  const std::string before = test::DumpUserTree(n.path);
  std::size_t made = 0;
  ForEachLine(c.made, [&](const std::string& line) { made += line.starts_with("\""); });
  ExpectImportedAsWritten(Expand(c.tree + c.later, n), before, made);
  ForEachLine(Expand(c.holds, n), [&](const std::string& line) {
    EXPECT_NE(before.find("\n" + line + "\n"), std::string::npos) << line << " in\n" << before;
  });

  const std::string typed = Expand(c.search, n);
  {
    std::lock_guard<std::mutex> lock(shownMutex_);
    questionFile_ = ResultFileName(*PrepareSearchString(typed), c.command == Command::Clean ? ".Clean.REG" : ".Replace.REG");
  }
  if (c.command == Command::Clean) {
    Type(kIdCleanText, typed);
    Click(kIdClean);
  } else {
    Type(kIdReplaceSearch, typed);
    Type(kIdReplaceWith, Expand(c.replacement, n));
    Click(kIdReplace);
  }
  const std::vector<SeenBox> seen = watcher_->Seen();
  ASSERT_FALSE(seen.empty());
  if (!c.counts.empty()) {
    EXPECT_NE(seen[0].text.find(WideFromUtf8(c.counts)), std::wstring::npos) << Utf8FromWide(seen[0].text);
  }
  const std::string search = *PrepareSearchString(typed);
  const std::string command = c.command == Command::Clean ? "Clean" : "Replace";
  if (!c.imports) {
    EXPECT_EQ(seen.size(), 1u) << Utf8FromWide(seen.back().text);
    EXPECT_EQ(test::DumpUserTree(n.path), before);
    return;
  }
  const std::string result = ResultFileName(search, "." + command + ".REG");
  const std::string undo = ResultFileName(search, ".Backup.REG");
  const std::vector<std::string> earlier = *imported_;
  if (seen.size() >= 3 && seen[2].text.find(Wide("Rückgängig machen: ") + WideFromUtf8(undo)) != std::wstring::npos)
    imported_->push_back(undo);
  ASSERT_EQ(seen.size(), 3u) << Utf8FromWide(seen.back().text);
  EXPECT_EQ(seen[0].title, WideFromUtf8("vskReged 1.0: " + command + " " + search));
  EXPECT_EQ(seen[1].title, WideFromUtf8("vskRegEdit 1.0: " + command + " " + search));
  EXPECT_EQ(seen[2].title, L"vskRegEdit 1.0");
  EXPECT_EQ(seen[2].text, ImportedText(result, undo, earlier));

  EXPECT_EQ(test::DumpUserTree(n.path), ExpectedDump(Expand(c.after, n), Expand(c.made, n))) << "after the import";
  {
    std::lock_guard<std::mutex> lock(shownMutex_);
    const bool unicode = shownFile_.starts_with("\xFF\xFE");
    if (c.unicodeFile) {
      EXPECT_EQ(unicode, *c.unicodeFile) << "the form of the file shown";
    }
    // Whatever its form, the file holds the names as they are.
    const std::optional<std::string> held = HeldRegText(shownFile_);
    ASSERT_TRUE(held) << "a REG file in one of its forms";
    EXPECT_EQ(unicode, !AnsiFromUtf8(*held).has_value()) << "the Unicode form only where it is needed";
  }

  ASSERT_TRUE(host_->Exists(undo)) << undo;
  host_->Run("regedit.exe /s " + undo, WindowState::Normal, true);
  EXPECT_EQ(test::DumpUserTree(n.path), before) << "the undo file gives back the tree";
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTripTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vsk::reged::win
