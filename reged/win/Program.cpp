#include "reged/win/Program.h"

#include <commctrl.h>

#include "reged/Editor.h"
#include "reged/Settings.h"
#include "reged/win/EditorSink.h"
#include "reged/win/RegedDialog.h"
#include "reged/win/SystemLetterCase.h"
#include "reged/win/WinHost.h"

namespace vsk::reged::win {

int RunProgram(HINSTANCE instance) {
  // Loads the common controls the manifest asks for, so that the dialog's
  // buttons and edit fields are drawn in the system's current look.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);

  UseSystemLetterCase();
  WinHost host;
  Editor editor(host, LoadSettings(host));
  EditorSink sink(editor);
  RegedDialog dialog(sink);
  if (!dialog.Create(instance)) return 1;
  host.SetMainWindow(dialog.Handle());
  dialog.Show();
  dialog.Run();
  // Run has destroyed the dialog.
  host.SetMainWindow(nullptr);
  return 0;
}

}  // namespace vsk::reged::win
