/*
 * Builds a Windows dialog template in memory as a row of 16-bit words: the frame with its font
 * first, then one block per control in the order given.
 */
#include "reged/win/DialogTemplate.h"

#include "reged/win/WinText.h"

namespace vsk::reged::win {

DialogTemplate::DialogTemplate(const DialogFrame& frame, const std::vector<DialogControl>& controls) {
  // The style is forced on because the point size and face are written below, and Windows expects
  // them only with it.
  AddDword(frame.style | DS_SETFONT);
  AddDword(0);  // extended style
  Add(static_cast<WORD>(controls.size()));
  Add(static_cast<WORD>(frame.left));
  Add(static_cast<WORD>(frame.top));
  Add(static_cast<WORD>(frame.width));
  Add(static_cast<WORD>(frame.height));
  Add(0);  // no menu
  Add(0);  // the standard dialog class
  AddText(frame.title);
  Add(frame.pointSize);
  AddText(frame.face);

  for (const DialogControl& control : controls) {
    // Windows wants each control's block on a DWORD boundary, and the texts before it can have any
    // length.
    AlignToDword();
    AddDword(control.style);
    AddDword(control.exStyle);
    Add(static_cast<WORD>(control.left));
    Add(static_cast<WORD>(control.top));
    Add(static_cast<WORD>(control.width));
    Add(static_cast<WORD>(control.height));
    Add(control.id);
    Add(0xFFFF);  // class given as an atom
    Add(static_cast<WORD>(control.kind));
    AddText(control.caption);
    Add(0);  // no creation data
  }
}

void DialogTemplate::AddDword(DWORD value) {
  Add(LOWORD(value));
  Add(HIWORD(value));
}

void DialogTemplate::AddText(const char* utf8) {
  for (wchar_t c : WideFromUtf8(utf8)) Add(static_cast<WORD>(c));
  Add(0);
}

void DialogTemplate::AlignToDword() {
  // An odd count gets one zero word: 25 words become 26, which is 52 bytes.
  if (words_.size() % 2 != 0) Add(0);
}

}  // namespace vsk::reged::win
