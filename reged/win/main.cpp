#include <windows.h>

#include "reged/win/Program.h"

// The command line is not used.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return vsk::reged::win::RunProgram(instance); }
