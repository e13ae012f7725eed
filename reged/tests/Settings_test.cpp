/*
 * Runs LoadSettings against a FakeHost that holds vskReged.ini and checks the three options it
 * returns. A table of file contents goes through one parameterized body, which expects no message
 * box in any case. Two separate tests cover the quotation lines, which do show boxes, and a file
 * that is there but cannot be opened.
 */
#include "reged/Settings.h"

#include <gtest/gtest.h>

#include "reged/tests/FakeHost.h"

namespace vsk::reged {
namespace {

struct SettingsCase {
  const char* name;
  std::string ini;  // nullptr-like: "<none>" means no file
  std::string silent;
  bool keep;
  bool mute;
};

class SettingsFile : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, SwitchesOptionsOnAsTheLinesSay) {
  const SettingsCase& c = GetParam();
  test::FakeHost host;
  // An empty ini still puts a file, so "no file" and "empty file" are two different cases with the
  // same result.
  if (c.ini != "<none>") host.Put("vskReged.ini", c.ini);
  const Settings s = LoadSettings(host);
  EXPECT_EQ(s.silentSwitch, c.silent);
  EXPECT_EQ(s.keepUntilQuit, c.keep);
  EXPECT_EQ(s.countMute, c.mute);
  EXPECT_TRUE(host.Messages().empty());
}

// A line counts when it begins with the slash and the option's name and a 1 follows somewhere:
// /SILENT=10 switches on, /SILENT=0 does not. An off line does not undo an on line, so their order
// is free.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFile,
    ::testing::Values(SettingsCase{"no file", "<none>", "", false, false},
                      SettingsCase{"empty file", "", "", false, false},
                      SettingsCase{"lower case is upper-cased", "/silent=1\r\n", " /s ", false, false},
                      SettingsCase{"leading blank", " /SILENT=1\r\n", "", false, false},
                      SettingsCase{"no slash", "SILENT=1\r\n", "", false, false},
                      SettingsCase{"zero", "/SILENT=0\r\n", "", false, false},
                      SettingsCase{"ten holds a one", "/SILENT=10\r\n", " /s ", false, false},
                      SettingsCase{"only the beginning is compared", "/SILENTLY 1\r\n", " /s ", false, false},
                      SettingsCase{"on wins over off", "/COUNTMUTE=0\r\n/COUNTMUTE=1\r\n", "", false, true},
                      SettingsCase{"on wins over off, reversed", "/COUNTMUTE=1\r\n/COUNTMUTE=0\r\n", "", false, true},
                      SettingsCase{"all three, last line without line end",
                                   "/keepuntilquit yes 1\r\n/COUNTMUTE:1\r\n/Silent 1", " /s ", true, true},
                      SettingsCase{"alias pair whose name is an option", "/KEEPUNTILQUIT1\r\nHKLM\\SOFTWARE\r\n", "",
                                   true, false},
                      SettingsCase{"ctrl-z ends the content", "/COUNTMUTE\x1A=1\r\n/SILENT=1\r\n", "", false, false},
                      SettingsCase{"lone line feeds do not end lines", "x\n/SILENT=1\r\n", "", false, false}),
    [](const auto& info) {
      // Test names take only letters, digits and underscores and must be unique: "no file" becomes
      // "no_file", and no two cases may end up alike.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(SettingsFile, QuotationLineShowsOneBoxPerDigitInDigitOrder) {
  test::FakeHost host;
  // The 3 stands before the 1, yet the box for 1 comes first. The leading blank keeps the third
  // line from counting, so no box for 2 appears.
  host.Put("vskReged.ini", "/zi 3 and 1\r\n/ZI4\r\n /ZI2\r\n");
  LoadSettings(host);
  const auto messages = host.Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], test::Msg(std::string("Erst sichern, dann säubern."), "Zitat 1: Vorsicht"));
  EXPECT_EQ(messages[1].title, "Zitat 3: Weitsicht");
  EXPECT_EQ(messages[2].title, "Zitat 4: Gelassenheit");
}

TEST(SettingsFile, AFileThatCannotBeOpenedLeavesTheDefaults) {
  // OpenRead gives null for every name, so the file put below exists and its /SILENT=1 must still
  // not come through.
  struct NoOpen : test::FakeHost {
    std::unique_ptr<InputFile> OpenRead(const std::string&) override { return nullptr; }
  } host;
  host.Put("vskReged.ini", "/SILENT=1\r\n");
  EXPECT_EQ(LoadSettings(host).silentSwitch, "");
}

}  // namespace
}  // namespace vsk::reged
