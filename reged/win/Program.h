#pragma once
// Start-up of vskReged: the settings file of the working directory, then
// the main dialog until it ends.

#include <windows.h>

namespace vsk::reged::win {

int RunProgram(HINSTANCE instance);

}  // namespace vsk::reged::win
