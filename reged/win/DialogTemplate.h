#pragma once
// Builds a dialog template in memory: a DLGTEMPLATE header followed by one
// DLGITEMTEMPLATE record per control, each on a DWORD boundary, as
// CreateDialogIndirectParamW reads them.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vsk::reged::win {

// Predefined control classes, given in the template by their atoms.
enum class ControlClass : WORD { Button = 0x0080, Edit = 0x0081, Static = 0x0082 };

struct DialogControl {
  WORD id;
  ControlClass kind;
  const char* caption;             // UTF-8
  short left, top, width, height;  // dialog units
  DWORD style;
  DWORD exStyle;
};

struct DialogFrame {
  const char* title;  // UTF-8
  short left, top, width, height;
  DWORD style;
  WORD pointSize;
  const char* face;  // UTF-8
};

class DialogTemplate {
 public:
  DialogTemplate(const DialogFrame& frame, const std::vector<DialogControl>& controls);

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Add(WORD word) { words_.push_back(word); }
  void AddDword(DWORD value);
  void AddText(const char* utf8);
  void AlignToDword();

  // WORD storage keeps the records' WORD alignment; the allocator's own
  // alignment makes the start DWORD-aligned.
  std::vector<WORD> words_;
};

}  // namespace vsk::reged::win
