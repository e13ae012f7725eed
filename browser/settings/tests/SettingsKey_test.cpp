/*
 * Checks how typed settings are written to one registry key and how doubtful data is read back,
 * all against an in-memory registry. Tests either write through the key and compare the raw bytes,
 * or plant raw bytes and read them through the key. Reads answer with the caller's default or with
 * no value when the data cannot be used, and writes report failure by returning false; neither may
 * leave a handle open.
 */
#include "browser/settings/SettingsKey.h"

#include <gtest/gtest.h>

#include <climits>

#include "browser/registry/StringData.h"
#include "browser/registry/testing/MemoryRegistry.h"

namespace vsk::settings {
namespace {

using reg::MemoryRegistry;

// Must be the path of the fixture's key with the hive in front, since values are planted here and
// read through that key.
constexpr const char* kFull = "HKCU\\Software\\VOSKARA\\vskRegistryBrowser\\frmTest";

class SettingsKeyTest : public ::testing::Test {
 protected:
  MemoryRegistry registry;
  reg::ScopedApi scoped{registry};
  SettingsKey key{std::string(kSettingsRoot) + "\\frmTest"};
};

TEST_F(SettingsKeyTest, WrittenValuesReadBack) {
  EXPECT_TRUE(key.WriteInt("tvRegistry.Width", 180));
  EXPECT_TRUE(key.WriteInt("Neg", -5));
  EXPECT_TRUE(key.WriteString("edtSearch.Text", "Schlüssel Привет 中文"));
  EXPECT_TRUE(key.WriteBool("CheckBox1.Checked", true));
  EXPECT_TRUE(key.WriteBool("CheckBox2.Checked", false));
  EXPECT_EQ(key.ReadInt("tvRegistry.Width", 0, 0, 1000), 180);
  EXPECT_EQ(key.ReadInt("Neg", 0, -10, 10), -5);
  EXPECT_EQ(key.ReadString("edtSearch.Text"), std::optional<std::string>("Schlüssel Привет 中文"));
  // The defaults are the opposite of what was stored, so the right answer can only come from the
  // registry.
  EXPECT_TRUE(key.ReadBool("CheckBox1.Checked", false));
  EXPECT_FALSE(key.ReadBool("CheckBox2.Checked", true));
  EXPECT_EQ(registry.ReadValue(kFull, "tvRegistry.Width")->type, reg::kRegDword);
  auto stored = registry.ReadValue(kFull, "CheckBox1.Checked");
  EXPECT_EQ(stored->data, reg::StringData("TRUE"));
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

TEST_F(SettingsKeyTest, IntegersOutOfRangeAreClampedAndGarbageGivesTheDefault) {
  // The default 42 differs from both limits, so the result tells which way a value went. Bytes are
  // little-endian: 0x2C, 0x01 is 0x012C, or 300. A number too big for an int still counts as a
  // number and is clamped to 500, while text with anything after the digits gives 42.
  struct Case {
    const char* what;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    int expected;  // read with def 42, range [0, 500]
  } cases[] = {
      {"wider than the window", reg::kRegDword, {0x10, 0x27, 0, 0}, 500},  // 10000
      {"negative", reg::kRegDword, {0xFB, 0xFF, 0xFF, 0xFF}, 0},           // -5
      {"in range", reg::kRegDword, {0x2C, 0x01, 0, 0}, 300},
      {"decimal text", reg::kRegSz, reg::StringData("250"), 250},
      {"text out of range", reg::kRegSz, reg::StringData("-7"), 0},
      {"huge text", reg::kRegSz, reg::StringData("999999999999"), 500},
      {"not a number", reg::kRegSz, reg::StringData("wide"), 42},
      {"number and more", reg::kRegSz, reg::StringData("12x"), 42},
      {"digits of another script", reg::kRegSz, reg::StringData("\u0662\u0665"), 42},
      {"empty text", reg::kRegSz, reg::StringData(""), 42},
      {"short dword", reg::kRegDword, {1, 0}, 42},
      {"binary", reg::kRegBinary, {1, 0, 0, 0}, 42},
  };
  for (auto& c : cases) {
    registry.SetValue(kFull, "v", c.type, c.data);
    EXPECT_EQ(key.ReadInt("v", 42, 0, 500), c.expected) << c.what;
  }
  EXPECT_EQ(key.ReadInt("missing", 42, 0, 500), 42);
}

TEST_F(SettingsKeyTest, BooleansAcceptTheListedWordsOnly) {
  // Case and surrounding blanks do not matter. The text 1 is listed with both defaults to show
  // that it is no known word and simply hands back the default.
  struct Case {
    const char* text;
    bool def;
    bool expected;
  } cases[] = {
      {"TRUE", false, true},  {"yes", false, true}, {"y", false, true},       {" True ", false, true},
      {"FALSE", true, false}, {"No", true, false},  {"n", true, false},       {"1", false, false},
      {"1", true, true},      {"", true, true},     {"truest", false, false},
  };
  for (auto& c : cases) {
    registry.SetString(kFull, "b", c.text);
    EXPECT_EQ(key.ReadBool("b", c.def), c.expected) << '"' << c.text << '"';
  }
  // A number is not taken for a boolean, even when it is 1.
  registry.SetDword(kFull, "b", 1);
  EXPECT_FALSE(key.ReadBool("b", false));
}

TEST_F(SettingsKeyTest, StringsOfOtherTypesAreNotTrustedAndStopAtTheZero) {
  registry.SetValue(kFull, "s", reg::kRegBinary, {'a', 'b'});
  EXPECT_EQ(key.ReadString("s"), std::nullopt);
  // Four bytes are two UTF-16 units, and the end of the data ends the text as well. In the next
  // value the zero after the first letter ends it, and what follows is ignored.
  registry.SetValue(kFull, "s", reg::kRegSz, {'a', 0, 'b', 0});  // no terminating zero
  EXPECT_EQ(key.ReadString("s"), std::optional<std::string>("ab"));
  registry.SetValue(kFull, "s", reg::kRegSz, {'a', 0, 0, 0, 'b', 0, 0, 0});
  EXPECT_EQ(key.ReadString("s"), std::optional<std::string>("a"));
  EXPECT_EQ(key.ReadString("missing"), std::nullopt);
}

TEST_F(SettingsKeyTest, FailuresAreReported) {
  registry.FailOn(MemoryRegistry::Op::CreateKeyEx, kFull, reg::kAccessDenied);
  EXPECT_FALSE(key.WriteInt("w", 1));
  registry.ClearFaults();
  // The key has to exist before the next fault is set, so that the failure is that of writing the
  // value and not of creating the key.
  registry.CreateKey(kFull);
  registry.FailOn(MemoryRegistry::Op::SetValueEx, kFull, reg::kAccessDenied);
  EXPECT_FALSE(key.WriteString("s", "x"));
  EXPECT_FALSE(key.WriteBool("b", true));
  registry.ClearFaults();
  // A usable 7 is stored first, so the 3 read below can only be the default given because the key
  // does not open.
  registry.SetDword(kFull, "w", 7);
  registry.FailOn(MemoryRegistry::Op::OpenKeyEx, kFull, reg::kAccessDenied);
  EXPECT_EQ(key.ReadInt("w", 3, 0, 10), 3);
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

TEST(SameText, FoldsLettersAsTheRegistryDoes) {
  EXPECT_TRUE(SameText("HKCU\\Über\\Привет", "hkcu\\üBER\\пРИВЕТ"));
  EXPECT_FALSE(SameText("HKCU\\Łukasz", "HKCU\\Lukasz"));
  // Their codes, D7 and F7, are 0x20 apart like the upper and lower case letters around them, so
  // folding by a fixed distance would wrongly make them equal.
  EXPECT_FALSE(SameText("×", "÷"));  // multiplication and division signs
  EXPECT_FALSE(SameText("abc", "abcd"));
}

}  // namespace
}  // namespace vsk::settings
