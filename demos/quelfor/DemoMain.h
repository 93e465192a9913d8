// Where the program starts: the Windows entry point, the demo's main and the exception box.
#pragma once

#include "compat/win32/windows.h"
#include "korvan/core/Exception.h"

// Builds the demo on the archive, shows the launcher and runs the demo; 0 when the show ended or the
// launcher was cancelled, 1 when a failure ended the program or the launcher could not open.
int DemoMain();
// The message in a box titled "Korvan Exception", with the mouse cursor shown.
void ShowException(Korvan::Exception exception);

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
