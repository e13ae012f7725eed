// Round trips through Wine's real registry editor, one table: each case
// imports its key tree, runs Clean or Replace through the dialog, lets the
// editor import the result file, compares the tree with what it must be,
// imports the undo file and compares the tree with the one it had, byte for
// byte. All cases share one snapshot of the registry, made by the first
// command: no case's search string meets another case's keys.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "reged/Editor.h"
#include "reged/Settings.h"
#include "reged/Snapshot.h"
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
using test::UniqueToken;
using test::WriteFileBytes;

enum class Command { Clean, Replace };

// Trees are written as REG text with key lines relative to the case's own
// key ("[]" is that key) and "~" for the case's token, "+" for a second
// one; "^" stands for the token's bytes as hexadecimal text ("5a,71,...").
struct RoundTrip {
  const char* name;
  Command command;
  std::string tree;
  std::string search;
  std::string replacement;
  std::string after;        // the tree after the import
  std::string counts = {};  // a part of the count message to look for
  bool imports = true;      // false: everything found is left out, nothing to import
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

const std::string kLost = " Schlüssel ausgelassen: Namen oder Daten mit Zeichen außerhalb des ANSI-Zeichensatzes";
const std::string kCut = " Schlüssel ausgelassen: Dateiende-Zeichen (1A hex) in der Export-Basis";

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
      {"CleanLeavesNamesOutsideTheCodePage", Command::Clean,
       "[~nŁukasz]\n\"v\"=\"1\"\n[~nPlain]\n\"Ł\"=\"~n\"\n\"k\"=\"2\"\n[~nOk]\n\"b\"=\"3\"\n", "~n", "",
       "[~nŁukasz]\n\"v\"=\"1\"\n[~nPlain]\n\"Ł\"=\"~n\"\n\"k\"=\"2\"\n", " 2" + kLost},
      {"CleanLeavesAKeyWithSuchANameBelowIt", Command::Clean, "[~tTree]\n\"a\"=\"1\"\n[~tTree\\Привет]\n[~tTree\\Ok]\n",
       "~t", "", "[~tTree]\n\"a\"=\"1\"\n[~tTree\\Привет]\n[~tTree\\Ok]\n", " 1" + kLost, false},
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
      {"ReplaceLeavesNamesOutsideTheCodePage", Command::Replace,
       "[~nŁukasz]\n\"v\"=\"1\"\n[~nTree]\n[~nTree\\Привет]\n[~nOk]\n\"b\"=\"~n\"\n", "~n", "~m",
       "[~nŁukasz]\n\"v\"=\"1\"\n[~nTree]\n[~nTree\\Привет]\n[~mOk]\n\"b\"=\"~m\"\n", " 2" + kLost},
      {"ReplaceDropsASectionWithAnEndOfFileCharacter", Command::Replace, EofTree(), "~z", "~y",
       "[~z]\n\"v\"=\"a\x1A"
       "b\"\n\"w\"=\"" +
           std::string(120, 'x') + "\"\n[~yOk]\n\"c\"=\"3\"\n"},
      {"ReplaceNamesWithBracketsQuotesAndBackslashes", Command::Replace, brackets, "~w", "+",
       "[k]+]\n\"v\"=\"1\"\n[k\"+]\n\"q\"=\"2\"\n[o]\n\"a]+\"=\"3\"\n\"b\\\"+\"=\"4\"\n\"c\\\\+\"=\"5\"\n\"keep\"="
       "\"6\"\n"},
  };
}

// What a case's tree holds: every key below the case's own key, with its
// value lines (a continued value joined into one line) in sorted order.
using Tree = std::map<std::string, std::vector<std::string>>;

std::string Utf8FromUtf16File(const std::string& bytes) {
  if (bytes.size() < 2) return {};
  std::wstring text((bytes.size() - 2) / 2, L'\0');
  std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
  return Utf8FromWide(text);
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
    } else {
      out += c;
    }
  }
  return out;
}

// Reads a tree in the form of the table, or the registry editor's export
// of the case's key (as UTF-8, lines ended by CR LF).
// Calls each with every line of text (lines ended by LF or CR LF).
template <typename Each>
void ForEachLine(const std::string& text, Each&& each) {
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    each(line);
  }
}

Tree ParseTree(const std::string& text, const std::string& root) {
  Tree tree;
  std::vector<std::string>* values = nullptr;
  std::string pending;
  ForEachLine(text, [&](std::string line) {
    if (!pending.empty()) {
      line = pending + line.substr(line.find_first_not_of(' '));
      pending.clear();
    }
    if (!line.empty() && line.back() == '\\' && line[0] != '[') {
      line.pop_back();
      pending = line;
      return;
    }
    if (line.empty() || line.starts_with("Windows Registry Editor")) return;
    if (line[0] == '[') {
      std::string path = line.substr(1, line.size() - 2);
      if (path.starts_with(root)) path.erase(0, root.size());
      if (path.starts_with("\\")) path.erase(0, 1);
      values = &tree[path];
      return;
    }
    if (values) values->push_back(line);
  });
  for (auto& [path, lines] : tree) std::sort(lines.begin(), lines.end());
  // The case's own key is always there; it counts when it holds values.
  if (auto it = tree.find(""); it != tree.end() && it->second.empty()) tree.erase(it);
  return tree;
}

std::string Print(const Tree& tree) {
  std::string out;
  for (const auto& [path, values] : tree) {
    out += "[" + path + "]\n";
    for (const std::string& v : values) out += "  " + v + "\n";
  }
  return out;
}

// The case's tree as a Unicode REG file, as the registry editor imports it.
std::string UnicodeRegFile(const std::string& tree, const std::string& rootPath) {
  std::string text = "Windows Registry Editor Version 5.00\r\n";
  ForEachLine(tree, [&](const std::string& line) {
    if (!line.empty() && line[0] == '[') {
      const std::string rel = line.substr(1, line.size() - 2);
      text += "\r\n[" + rootPath + (rel.empty() ? "" : "\\" + rel) + "]\r\n";
    } else {
      text += line + "\r\n";
    }
  });
  const std::wstring wide = WideFromUtf8(text);
  std::string bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  return bytes + std::string("\r\0\n\0", 4);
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
    names_ = new std::map<std::string, CaseNames>();
    std::string all;
    for (const RoundTrip& c : Cases()) {
      CaseNames n{UniqueToken("Zq"), UniqueToken("Zw"), suite_ + "\\" + c.name};
      const std::string file = UnicodeRegFile(Expand(c.tree, n), "HKEY_CURRENT_USER\\" + n.path);
      all +=
          all.empty() ? file : file.substr(2 + 2 * std::string_view("Windows Registry Editor Version 5.00\r\n").size());
      (*names_)[c.name] = n;
    }
    WriteFileBytes("trees.reg", all);
    WinHost host;
    host.Run("regedit.exe /s trees.reg", WindowState::Normal, true);
  }

  static void TearDownTestSuite() {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, suite_.c_str());
    ::RegDeleteKeyA(HKEY_CURRENT_USER, suite_.c_str());
    delete names_;
    delete dir_;
  }

 protected:
  void SetUp() override {
    editor_ = std::make_unique<Editor>(host_, LoadSettings(host_));
    sink_ = std::make_unique<EditorSink>(*editor_);
    dialog_ = std::make_unique<RegedDialog>(*sink_);
    ASSERT_TRUE(dialog_->Create(::GetModuleHandleW(nullptr)));
    dialog_->Show();
    watcher_ =
        std::make_unique<BoxWatcher>([](HWND box, const SeenBox&) { return ::GetDlgItem(box, IDYES) ? IDYES : IDOK; },
                                     std::vector<HWND>{dialog_->Handle()});
  }

  void TearDown() override {
    watcher_.reset();
    host_.Run("taskkill.exe /f /im notepad.exe", WindowState::Minimized, true);
  }

  // The registry editor's own export of the case's key, as UTF-8.
  std::string ExportCase(const CaseNames& n) {
    ::DeleteFileA("case.reg");
    host_.Run("regedit.exe /e case.reg HKEY_CURRENT_USER\\" + n.path, WindowState::Normal, true);
    return Utf8FromUtf16File(ReadAll("case.reg"));
  }

  void Type(int id, const std::string& utf8) {
    ::SetDlgItemTextA(dialog_->Handle(), id, AnsiFromWide(WideFromUtf8(utf8)).c_str());
  }
  void Click(int id) { ::SendMessageW(::GetDlgItem(dialog_->Handle(), id), BM_CLICK, 0, 0); }

  static TempWorkDir* dir_;
  static std::string suite_;
  static std::map<std::string, CaseNames>* names_;

  WinHost host_;
  std::unique_ptr<Editor> editor_;
  std::unique_ptr<EditorSink> sink_;
  std::unique_ptr<RegedDialog> dialog_;
  std::unique_ptr<BoxWatcher> watcher_;
};

TempWorkDir* RoundTripTest::dir_ = nullptr;
std::string RoundTripTest::suite_;
std::map<std::string, CaseNames>* RoundTripTest::names_ = nullptr;

TEST_P(RoundTripTest, TheImportDoesWhatItMustAndTheUndoFileGivesBackTheTree) {
  const RoundTrip& c = GetParam();
  const CaseNames& n = names_->at(c.name);
  const std::string root = "HKEY_CURRENT_USER\\" + n.path;
  // The registry editor's second line of a byte list holds bytes 23 to 47.
  if (c.tree.find('^') != std::string::npos) {
    ASSERT_LE(26 + n.token.size(), 48u) << "the token's bytes fit there";
  }
  const std::string before = ExportCase(n);
  ASSERT_EQ(ParseTree(before, root), ParseTree(Expand(c.tree, n), "")) << "the tree was imported as written";

  const std::string typed = Expand(c.search, n);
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
  const std::string search = *PrepareSearchString(AnsiFromWide(WideFromUtf8(typed)));
  const std::string command = c.command == Command::Clean ? "Clean" : "Replace";
  if (!c.imports) {
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(ParseTree(ExportCase(n), root), ParseTree(Expand(c.tree, n), ""));
    return;
  }
  ASSERT_EQ(seen.size(), 2u) << Utf8FromWide(seen.back().text);
  EXPECT_EQ(seen[0].title, WideFromAnsi("vskReged 1.0: " + command + " " + search));
  EXPECT_EQ(seen[1].title, WideFromAnsi("vskRegEdit 1.0: " + command + " " + search));

  const Tree after = ParseTree(ExportCase(n), root);
  const Tree expected = ParseTree(Expand(c.after, n), "");
  EXPECT_EQ(after, expected) << "after the import:\n" << Print(after) << "must be:\n" << Print(expected);

  const std::string undo = ResultFileName(search, ".Backup.REG");
  ASSERT_TRUE(host_.Exists(undo)) << undo;
  host_.Run("regedit.exe /s " + undo, WindowState::Normal, true);
  EXPECT_EQ(ExportCase(n), before) << "the undo file gives back the tree";
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTripTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vsk::reged::win
