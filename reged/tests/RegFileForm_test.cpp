// The form a REG file takes when it is given to the user: REGEDIT4 where
// its text fits Windows-1252, byte for byte as before, the Unicode form
// otherwise; and the way back to the text the editor holds.
#include "reged/RegFileForm.h"

#include <gtest/gtest.h>

#include "reged/RegFormat.h"
#include "reged/Unicode.h"
#include "reged/tests/FakeHost.h"

namespace vsk::reged {
namespace {

using test::Lines;

std::string Unicode(const std::u16string& text) { return test::Utf16(text); }

TEST(RegFileForm, TextThatFitsTheCodePageStaysRegedit4ByteForByte) {
  struct Case {
    std::string held;
    RegForm form;
    std::string file;
  };
  const std::vector<Case> cases = {
      {Lines({"REGEDIT4", "", "[HKEY_USERS\\T]", "\"a\"=\"1\""}), RegForm::Regedit4,
       Lines({"REGEDIT4", "", "[HKEY_USERS\\T]", "\"a\"=\"1\""})},
      {Lines({"REGEDIT4", "", "[HKEY_USERS\\Bär]", "\"Grüße\"=\"5 €\"", "\"p\"=hex(2):c3,a4,00"}), RegForm::Regedit4,
       Lines({"REGEDIT4", "", "[HKEY_USERS\\B\xE4r]", "\"Gr\xFC\xDF" "e\"=\"5 \x80\"", "\"p\"=hex(2):e4,00"})},
      {Lines({"REGEDIT4", "", "[HKEY_USERS\\Łódź]", "\"p\"=hex(2):c3,a4,00", "\"b\"=hex:c3,a4"}), RegForm::Unicode,
       Unicode(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\\u0141\u00f3d\u017a]\r\n"
               u"\"p\"=hex(2):e4,00,00,00\r\n\"b\"=hex:c3,a4\r\n")},
      // A string list alone can need the Unicode form.
      {Lines({"REGEDIT4", "", "[HKEY_USERS\\T]", "\"m\"=hex(7):d0,bc,00,00"}), RegForm::Unicode,
       Unicode(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\T]\r\n\"m\"=hex(7):3c,04,00,00,00,00\r\n")},
  };
  for (const Case& c : cases) {
    RegForm form = RegForm::Regedit4;
    EXPECT_EQ(RegFileBytes(c.held, &form), c.file) << c.held;
    EXPECT_EQ(form, c.form) << c.held;
    EXPECT_EQ(HeldRegText(c.file), c.held) << "and back";
  }
}

// For random names and data in every script: the form is REGEDIT4 exactly
// when the text fits the code page, and the way back gives the text.
TEST(RegFileForm, TheWayBackGivesTheHeldTextInEitherForm) {
  static const std::vector<std::string> kPieces = {"a", "Z", "ä", "€", "Ł", "м", "中", "😀", "\\\\", "\\\"", " ", "=", "]"};
  unsigned seed = 3;
  const auto rnd = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const auto word = [&] {
    std::string w;
    for (unsigned i = 0, n = 1 + rnd(6); i < n; ++i) w += kPieces[rnd(static_cast<unsigned>(kPieces.size()))];
    return w;
  };
  for (int round = 0; round < 500; ++round) {
    std::string held = "REGEDIT4\r\n\r\n[HKEY_USERS\\" + word() + "]\r\n";
    std::string text = held;
    for (unsigned v = 0, n = rnd(4); v < n; ++v) {
      const std::string name = word(), data = word();
      text += name + data;
      if (rnd(2) == 0) {
        held += "\"" + name + "\"=\"" + data + "\"\r\n";
      } else {
        const std::string unescaped = UnescapeRegString(data);
        text += unescaped;
        for (const std::string& line : HexValueLines("\"" + name + "\"=hex(2):", unescaped + std::string(1, '\0')))
          held += line + "\r\n";
      }
    }
    RegForm form = RegForm::Regedit4;
    const std::string file = RegFileBytes(held, &form);
    EXPECT_EQ(form, AnsiFromUtf8(text) ? RegForm::Regedit4 : RegForm::Unicode) << held;
    EXPECT_EQ(HeldRegText(file), held) << round;
  }
}

// The byte list of a string type that is no UTF-16 text (an odd length, a
// lone surrogate) keeps its line as it stands: read as text it would name
// other bytes than the file gives.
TEST(RegFileForm, AStringListThatIsNoTextIsReadBackAsItStands) {
  for (const char16_t* list : {u"hex(1):41,00,42", u"hex(7):41,00,00", u"hex(2):00,d8,41,00,00,00"}) {
    const std::u16string line = std::u16string(u"\"v\"=") + list;
    const std::string file =
        Unicode(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\T]\r\n" + line + u"\r\n\"w\"=hex(1):41,00,00,00\r\n");
    std::string held;
    for (const char16_t c : line) held += static_cast<char>(c);
    EXPECT_EQ(HeldRegText(file), Lines({"REGEDIT4", "", "[HKEY_USERS\\T]", held, "\"w\"=hex(1):41,00"})) << held;
  }
}

TEST(RegFileForm, APublishedFileIsWholeOrReported) {
  test::FakeHost host;
  const std::string held = Lines({"REGEDIT4", "", "[HKEY_USERS\\Мир]", "\"a\"=\"1\""});
  host.Put("held.tmp", held);
  RegForm form = RegForm::Regedit4;
  EXPECT_TRUE(PublishRegFile(host, "held.tmp", "X.REG", &form));
  EXPECT_EQ(form, RegForm::Unicode);
  EXPECT_EQ(host.Get("X.REG"), RegFileBytes(held));
  host.failCreate.insert("Y.REG");
  EXPECT_FALSE(PublishRegFile(host, "held.tmp", "Y.REG"));
  host.readsShort.insert("HELD.TMP");
  EXPECT_FALSE(PublishRegFile(host, "held.tmp", "Z.REG")) << "a read that ends early";
}

}  // namespace
}  // namespace vsk::reged
