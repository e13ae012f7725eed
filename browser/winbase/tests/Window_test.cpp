/*
 * Checks with real windows that an object follows its window from creation to destruction and that
 * a handler's exception becomes an error box, then that text survives the way between UTF-8 and
 * wide characters. Probe records what reaches it, and ScriptedUi stands in for the message box, so
 * no test waits for a click.
 */
#include "browser/winbase/Window.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "browser/winbase/UiServices.h"
#include "browser/winbase/WinText.h"
#include "browser/winbase/testing/ScriptedUi.h"

namespace vsk::win {
namespace {

class Probe final : public Window {
 public:
  HWND Make() {
    RegisterClass(L"vskProbe");
    return Create(L"vskProbe", 0, L"Über", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr);
  }
  int created = 0;
  bool destroyed = false;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_CREATE) ++created;
    if (msg == WM_APP) throw std::runtime_error("Fehler ü \u041f");  // UTF-8, as the core raises it
    return Default(msg, wp, lp);
  }
  void OnDestroyed() override { destroyed = true; }
};

TEST(Window, AttachesAtCreationAndDetachesWhenDestroyed) {
  Probe probe;
  HWND h = probe.Make();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(probe.hwnd(), h);
  EXPECT_EQ(probe.created, 1);
  wchar_t title[16]{};
  ::GetWindowTextW(h, title, 16);
  EXPECT_STREQ(title, L"Über");
  ::DestroyWindow(h);
  // DestroyWindow sends WM_NCDESTROY before it returns, so the result can be checked without
  // pumping messages.
  EXPECT_TRUE(probe.destroyed);
  EXPECT_EQ(probe.hwnd(), nullptr);
}

TEST(Window, ExceptionFromAHandlerEndsInTheErrorBox) {
  // Declared before the probe and so destroyed after it: boxes are recorded for the window's whole
  // life.
  test::ScriptedUi ui;
  Probe probe;
  HWND h = probe.Make();
  ::SendMessageW(h, WM_APP, 0, 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, L"Fehler ü \u041f");
  EXPECT_EQ(ui.boxes[0].caption, L"vskRegistryBrowser");
  EXPECT_EQ(ui.boxes[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
}

TEST(WinText, ConvertsBetweenUtf8AndTheWideCharactersOfWindows) {
  // wchar_t is the 16-bit unit here; the conversions are the registry
  // layer's, tested there in full.
  for (const std::wstring& wide :
       {std::wstring(L"Lesezeichen hinzufügen"), std::wstring(L"\u0141ukasz \U0001F600"), std::wstring(L"x\xD800y")}) {
    // The lone surrogate in the third text has to come back too, which a strict UTF-8 conversion
    // would not allow.
    EXPECT_EQ(WideFromUtf8(Utf8FromWide(wide)), wide);
  }
  EXPECT_EQ(Utf8FromWide(L"Über \u041f"), "Über П");
}

}  // namespace
}  // namespace vsk::win
