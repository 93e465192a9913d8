// The launcher dialog: the choices it offers and the dialog procedure that hands them to the demo.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "compat/win32/windows.h"
#include "korvan/core/Array.h"
#include "korvan/core/Managed.h"
#include "korvan/core/String.h"
#include "korvan/graphics/Device.h"
#include "korvan/math/Vector2t.h"

class Demo;

// The dialog template's resource id and its controls.
enum LauncherResource
{
    LauncherDialogId = 101,
    LauncherIconId = 1,
    LauncherPictureId = 1005,
    LauncherOpenNfoId = 3,
    LauncherSaveSoundtrackId = 4,
    LauncherBackendId = 1001,
    LauncherResolutionId = 1002,
    LauncherAspectRatioId = 1003,
    LauncherAntialiasingId = 1004,
    LauncherFullscreenId = 1005,
    LauncherVSyncId = 1006,
    LauncherBassBoostId = 1007,
};

// The lines of the resolution and aspect-ratio boxes, by line index.
extern Korvan::Array<Korvan::Math::Vector2t<int>> LauncherResolutions;
extern Korvan::Array<Korvan::Math::Vector2t<int>> LauncherAspectRatios;

// The demo the dialog procedure configures; set before the dialog opens.
extern Demo* CurrentDemo;
// The graphics backend that OK chooses; the application does not own it. Released at exit.
extern Korvan::Managed<Korvan::Graphics::Device::Factory> LauncherBackend;

// Index of the size in LauncherResolutions, -1 when absent.
int FindResolution(int width, int height);

// Appends to LauncherResolutions each mode of at least 640 x 480 not yet there, in the order given, with its
// line ("800x600") in lines; returns the line of the screen's size, 0 when it is not among them.
typedef BOOL(WINAPI* DisplayModeEnumerator)(LPCSTR device, DWORD mode, DEVMODEA* settings);
int CollectResolutions(DisplayModeEnumerator enumerate, int screenWidth, int screenHeight,
                       Korvan::Array<Korvan::String>& lines);

// The line of LauncherAspectRatios closest to the screen's width / height (the earlier on a tie).
int ClosestAspectRatio(int screenWidth, int screenHeight);

// The multisample level of the highest antialiasing line at or below the given level that the default
// adapter makes for every surface the show multisamples: the back buffer in the display's format, the
// framebuffer (A8R8G8B8) and its depth-stencil buffer (D24S8); 0 when it makes none. Without a Direct3D
// object the level stays as it is, for the device's creation to refuse.
int MadeMultiSamples(IDirect3D9* direct3d, int level);

INT_PTR CALLBACK LauncherDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
