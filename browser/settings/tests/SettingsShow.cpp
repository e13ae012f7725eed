// Shows the owner-drawn menus ("menu") or the about box ("about") on the
// screen and stays until closed, for looking at them (screenshots under
// Xvfb). Not a test of its own.

#include <windows.h>
// commctrl.h needs the types of windows.h first.
#include <commctrl.h>

#include <cstring>

#include "browser/settings/About.h"
#include "browser/settings/ajAlterMenu.h"
#include "browser/settings/tests/MenuFixture.h"

using namespace vsk;

namespace {

// Three small pictures: a green tree, a page with arrows, a door.
win::UniqueImageList Pictures() {
  // The list has a mask, so the part of a picture painted in the mask colour is left transparent.
  // It starts with room for the three pictures and does not grow in steps.
  win::UniqueImageList list(ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 0));
  win::WindowDc screen(nullptr);
  for (int i = 0; i < 3; ++i) {
    win::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.Get(), 16, 16));
    {
      // The inner block ends before the picture is added: a bitmap must not be selected into a
      // device context while the image list reads it, and leaving the block takes it out again.
      win::MemoryDc dc(::CreateCompatibleDC(screen.Get()));
      win::SelectGuard select(dc.Get(), bitmap.Get());
      RECT all{0, 0, 16, 16};
      // Fills the whole picture with the colour given to ImageList_AddMasked below, so only the
      // shapes painted over it stay visible.
      win::UniqueBrush magenta(::CreateSolidBrush(RGB(255, 0, 255)));
      ::FillRect(dc.Get(), &all, magenta.Get());
      COLORREF colours[3] = {RGB(30, 140, 50), RGB(40, 150, 40), RGB(150, 90, 40)};
      win::UniqueBrush b(::CreateSolidBrush(colours[i]));
      // Right and bottom are not painted, so the tree's crown covers rows 1 to 10 and its stem
      // goes on from row 11 without a gap.
      RECT shape = i == 0 ? RECT{3, 1, 13, 11} : i == 1 ? RECT{3, 1, 13, 15} : RECT{4, 1, 12, 15};
      ::FillRect(dc.Get(), &shape, b.Get());
      if (i == 0) {
        RECT stem{7, 11, 9, 15};
        win::UniqueBrush brown(::CreateSolidBrush(RGB(120, 70, 20)));
        ::FillRect(dc.Get(), &stem, brown.Get());
      }
    }
    ImageList_AddMasked(list.Get(), bitmap.Get(), RGB(255, 0, 255));
  }
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  if (argc > 1 && std::strcmp(argv[1], "about") == 0) {
    settings::TfrmAbout about;
    about.SetCaption(L"vskRegistryBrowser");
    // The exit code tells how the box was closed: 0 for OK, 1 for anything else.
    return about.ShowModal() == IDOK ? 0 : 1;
  }
  // The popups appended to the bar belong to it, and the bar belongs to the window once the form
  // is made, so none of them is destroyed here.
  HMENU bar = ::CreateMenu();
  HMENU registry = ::CreatePopupMenu();
  ::AppendMenuW(registry, MF_STRING, 8, L"&Beenden");
  HMENU edit = ::CreatePopupMenu();
  ::AppendMenuW(edit, MF_STRING, 20, L"&Suchen\tStrg+F");
  HMENU options = ::CreatePopupMenu();
  ::AppendMenuW(options, MF_STRING, 12, L"&Ansicht aktualisieren\tF5");
  ::AppendMenuW(options, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(options, MF_STRING | MF_CHECKED, 30, L"&Markiert");
  ::AppendMenuW(options, MF_STRING | MF_GRAYED, 31, L"&Gesperrt");
  ::AppendMenuW(options, MF_STRING, 32, L"&Vorgabe");
  ::SetMenuDefaultItem(options, 32, FALSE);
  ::AppendMenuW(options, MF_STRING, 33, L"&0 HKCU\\Software\\Schl\u00fcssel");
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(registry), L"&Registry");
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"Bearbeiten");
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(options), L"&Optionen");
  ::AppendMenuW(bar, MF_STRING, 40, L"&\u00dcber");

  settings::test::MenuForm form;
  form.Make(bar);
  // Made after the form because it needs the window, and known to the form before the menus are
  // switched on, since the measuring and drawing messages arrive there.
  settings::TajAlterMenu alter(form.hwnd());
  form.alterMenu = &alter;
  auto pictures = Pictures();
  alter.SetImages(pictures.Get());
  alter.RegisterMenu(bar, true);
  // The last argument is the index in the picture list: the tree goes to the Registry entry, the
  // page to command 12 and the door to command 8. A sub menu has no command id and is therefore
  // named by its handle.
  alter.SetSubMenuPicture(registry, 0);
  alter.SetItemPicture(12, 1);
  alter.SetItemPicture(8, 2);
  // Switched on last, after the menus are registered and the pictures set.
  alter.SetActive(true);
  ::ShowWindow(form.hwnd(), SW_SHOW);
  ::UpdateWindow(form.hwnd());

  // Open "&Optionen" under its bar entry with the first item selected.
  RECT item;
  ::GetMenuItemRect(form.hwnd(), bar, 2, &item);
  ::SetForegroundWindow(form.hwnd());
  ::PostMessageW(form.hwnd(), WM_KEYDOWN, VK_DOWN, 0);
  ::TrackPopupMenu(options, TPM_LEFTALIGN | TPM_TOPALIGN, item.left, item.bottom, 0, form.hwnd(), nullptr);
  // Reached only when the popup has been closed, as TrackPopupMenu waits for that. The menu object
  // is destroyed before the form, so the form must stop passing messages to it.
  form.alterMenu = nullptr;
  return 0;
}
