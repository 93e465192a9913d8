// The launcher dialog's procedure: the lists of resolutions and aspect ratios, OK's settings for the
// demo, the info text opened with the shell and the soundtrack saved from the archive, a failed save told
// over the launcher.
#include "demos/quelfor/Launcher.h"
#include "demos/quelfor/Demo.h"
#include "demos/quelfor/FileSizeSignal.h"

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9Device.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan/io/FileSystem.h"
#include "korvan/io/SaveNativeFiles.h"
#include "korvan/io/Stream.h"

#include <cmath>
#include <cstdio>

using namespace Korvan;

// Opening the dialog fills each box together with its global array, so a line's index in the box
// is also its index in the array. OK relies on that: Accept reads the selections and turns them
// into settings on CurrentDemo, lowering the antialiasing to what the adapter makes. Saving the
// soundtrack is a separate path that leaves the dialog open; its failures travel as exceptions up
// to SaveSoundtrack, which shows them in a box. Cancel and close end the whole process from inside
// the dialog procedure, so only OK lets the caller go on.
Array<Math::Vector2t<int>> LauncherResolutions;
Array<Math::Vector2t<int>> LauncherAspectRatios;
Demo* CurrentDemo = nullptr;
Managed<Graphics::Device::Factory> LauncherBackend;

namespace
{
const Math::Vector2t<int> AspectRatios[] = {{4, 3}, {5, 4}, {16, 9}, {16, 10}, {2, 1}, {3, 2},
                                            {3, 4}, {4, 5}, {9, 16}, {10, 16}, {1, 2}, {2, 3}};
// A line's index times two is its sample count, and Accept divides back to find the text, so the
// lines must rise in steps of two from zero.
const char* const AntialiasingLines[] = {"No FSAA", "2x FSAA", "4x FSAA", "6x FSAA", "8x FSAA"};

// Gives -1 when the box has no selection, which is why Accept tests for values below zero.
int Selection(HWND dialog, int id)
{
    return (int)SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
}

void AddLine(HWND dialog, int id, const String& line)
{
    SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, (LPARAM)line.GetCString());
}

void InitDialog(HWND dialog)
{
    // LoadIconA gives a shared icon, so nothing has to destroy it afterwards.
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(LauncherIconId));
    SendMessageA(dialog, WM_SETICON, ICON_BIG, (LPARAM)icon);
    SendMessageA(dialog, WM_SETICON, ICON_SMALL, (LPARAM)icon);
    SetWindowTextA(dialog, CurrentDemo->GetTitle().GetCString());

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    Array<String> lines;
    const int resolution = CollectResolutions(EnumDisplaySettingsA, screenWidth, screenHeight, lines);
    for (int i = 0; i < lines.GetCount(); ++i)
        AddLine(dialog, LauncherResolutionId, lines[i]);

    for (const Math::Vector2t<int>& ratio : AspectRatios)
    {
        LauncherAspectRatios.Add(ratio);
        AddLine(dialog, LauncherAspectRatioId, String(ratio.x) + ":" + String(ratio.y));
    }
    // This searches the array just filled, so it has to come after the loop.
    const int aspect = ClosestAspectRatio(screenWidth, screenHeight);

    SendDlgItemMessageA(dialog, LauncherResolutionId, CB_SETCURSEL, resolution, 0);
    SendDlgItemMessageA(dialog, LauncherAspectRatioId, CB_SETCURSEL, aspect, 0);
    AddLine(dialog, LauncherBackendId, "Direct3D 9");
    SendDlgItemMessageA(dialog, LauncherBackendId, CB_SETCURSEL, 0, 0);
    for (const char* line : AntialiasingLines)
        AddLine(dialog, LauncherAntialiasingId, line);
    SendDlgItemMessageA(dialog, LauncherAntialiasingId, CB_SETCURSEL, 2, 0);
    CheckDlgButton(dialog, LauncherFullscreenId, BST_CHECKED);
    CheckDlgButton(dialog, LauncherVSyncId, BST_CHECKED);
    CheckDlgButton(dialog, LauncherBassBoostId, BST_CHECKED);
}

void Accept(HWND dialog)
{
    const int antialiasing = Selection(dialog, LauncherAntialiasingId);
    const bool fullscreen = IsDlgButtonChecked(dialog, LauncherFullscreenId) == BST_CHECKED;
    const bool vsync = IsDlgButtonChecked(dialog, LauncherVSyncId) == BST_CHECKED;
    const int resolution = Selection(dialog, LauncherResolutionId);
    const int aspect = Selection(dialog, LauncherAspectRatioId);
    const int backend = Selection(dialog, LauncherBackendId);
    // This does not leave the method: the settings below are still made before the dialog
    // procedure returns.
    EndDialog(dialog, IDOK);

    Demo* demo = CurrentDemo;
    demo->SetFullscreen(fullscreen);
    demo->SetNativeBorder(!fullscreen);
    demo->SetVSync(vsync);
    // Without any line (no mode of at least 640 x 480) the application keeps its resolution.
    if (resolution >= 0 && resolution < LauncherResolutions.GetCount())
        demo->SetResolution(LauncherResolutions[resolution].x, LauncherResolutions[resolution].y);
    // Read after the resolution is set, so it holds the chosen size or the one kept. In a window
    // the ratio follows from it, 800 x 600 giving 1.333, and the aspect box is ignored.
    const Math::Vector2t<int> size = demo->GetResolution();
    if (fullscreen && aspect >= 0 && aspect < LauncherAspectRatios.GetCount())
        demo->SetPhysicalAspectRatio((float)LauncherAspectRatios[aspect].x /
                                     (float)LauncherAspectRatios[aspect].y);
    else
        demo->SetPhysicalAspectRatio((float)size.x / (float)size.y);
    int samples = fullscreen && antialiasing >= 0 ? 2 * antialiasing : 0;
    if (backend == 0)
    {
        // A level the adapter does not make would refuse the device with nothing to say what to change.
        if (samples > 0)
        {
            const int made = MadeMultiSamples(Graphics::D3D9Device::GetDirect3D(), samples);
            if (made != samples)
                std::fprintf(
                    stderr,
                    "Antialiasing: the graphics adapter does not make \"%s\"; the show runs with \"%s\"\n",
                    AntialiasingLines[samples / 2], AntialiasingLines[made / 2]);
            samples = made;
        }
        // The factory is kept in the global because the demo gets a bare pointer that has to stay
        // valid after this method returns.
        LauncherBackend = Graphics::DX9DeviceFactory::Create();
        demo->SetGraphicsBackend(LauncherBackend.Get());
    }
    // Set last, since the check above may have lowered the number.
    demo->SetMultiSamples(samples);
}

// The archive's soundtrack saved whole at the path; a failure, the archive's too, throws an Exception that
// names the path and the reason.
void SaveSoundtrackAs(const String& path)
{
    // The soundtrack is read completely into memory before the target is touched, so a failure in
    // the archive leaves an existing file as it was.
    Managed<Buffer> data;
    int length = 0;
    try
    {
        Managed<IO::Stream> music(CurrentDemo->GetFileSystem()->OpenFile("music.ogg", IO::FileModeRead));
        length = music->GetLength();
        if (length < 0)
            throw Exception("the archive gives music.ogg no length");
        data = new Buffer(length);
        if (music->Read(data->GetData(), 1, length) != length)
            throw Exception("music.ogg could not be read whole from the archive");
    }
    catch (const Exception& failure)
    {
        // Only the archive's failures get the path added here; those of the write below pass
        // through as they are.
        throw Exception("Could not save " + path + ": " + failure.GetMessage());
    }
    // The engine's safe save: a file (or the file a link leads to) is replaced whole by one made like it,
    // or written in place over a copy of its old bytes, or stays as it was; a device is written in place.
    // A file-size limit is a failure it reports.
    FileSizeSignalIgnored fileSizeSignal;
    const IO::FileContents file = {path, reinterpret_cast<const char*>(data->GetData()), length};
    IO::SaveNativeFiles(&file, 1);
}

void TellFailure(HWND dialog, const String& text)
{
    MessageBoxA(dialog, text.GetCString(), CurrentDemo->GetTitle().GetCString(), MB_OK | MB_ICONERROR);
}

// A failure is told in a box over the launcher, which stays open for another save.
void SaveSoundtrack(HWND dialog)
{
    // Room for any path the platform can open.
    char path[PATH_MAX] = "music.ogg";
    OPENFILENAMEA save = {};
    save.lStructSize = sizeof save;
    save.hwndOwner = dialog;
    // The filter is a list of label and pattern pairs ended by two zeros: the written one and the
    // literal's own.
    save.lpstrFilter = "Soundtracks (.ogg)\0*.ogg\0";
    save.nFilterIndex = 1;
    save.lpstrFile = path;
    // The size counts the closing zero, so the message below names one byte less: 4095 for a
    // PATH_MAX of 4096.
    save.nMaxFile = sizeof path;
    save.lpstrTitle = "Save Soundtrack";
    // The dialog itself asks before an existing file is chosen, so the saving code does not ask
    // again.
    save.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameA(&save))
    {
        // Only a cancel leaves no extended error.
        const DWORD error = CommDlgExtendedError();
        if (error == FNERR_BUFFERTOOSMALL)
            TellFailure(dialog, "Could not save the soundtrack: the chosen path is longer than the " +
                                    String((int)sizeof path - 1) + " bytes a path may have");
        else if (error != 0)
            TellFailure(dialog, "Could not save the soundtrack: the save dialog failed with error " +
                                    String((int)error));
        return;
    }
    const String chosen(path);
    try
    {
        SaveSoundtrackAs(chosen);
    }
    catch (const Exception& failure)
    {
        TellFailure(dialog, failure.GetMessage());
        return;
    }
    MessageBoxA(dialog, ("Soundtrack saved as: " + chosen).GetCString(), CurrentDemo->GetTitle().GetCString(),
                MB_ICONINFORMATION);
}
} // namespace

int FindResolution(int width, int height)
{
    for (int i = 0; i < LauncherResolutions.GetCount(); ++i)
        if (LauncherResolutions[i].x == width && LauncherResolutions[i].y == height)
            return i;
    return -1;
}

// The enumerator is a parameter, so the list can be built from any source of modes with that
// signature.
int CollectResolutions(DisplayModeEnumerator enumerate, int screenWidth, int screenHeight,
                       Array<String>& lines)
{
    int found = 0;
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    for (DWORD index = 0; enumerate(nullptr, index, &mode); ++index)
    {
        const int width = (int)mode.dmPelsWidth, height = (int)mode.dmPelsHeight;
        // One size can come up several times with other colour depths or refresh rates; only its
        // first appearance gets a line.
        if (width < 640 || height < 480 || FindResolution(width, height) >= 0)
            continue;
        const int line = lines.Add(String(width) + "x" + String(height));
        if (width == screenWidth && height == screenHeight)
            found = line;
        LauncherResolutions.Add(Math::Vector2t<int>(width, height));
    }
    return found;
}

int ClosestAspectRatio(int screenWidth, int screenHeight)
{
    const float screen = (float)screenWidth / (float)screenHeight;
    float best = 1000.0f;
    int closest = 0;
    for (int i = 0; i < LauncherAspectRatios.GetCount(); ++i)
    {
        const float d =
            std::fabs(screen - (float)LauncherAspectRatios[i].x / (float)LauncherAspectRatios[i].y);
        if (d < best)
        {
            best = d;
            closest = i;
        }
    }
    return closest;
}

int MadeMultiSamples(IDirect3D9* direct3d, int level)
{
    if (!direct3d)
        return level;
    D3DDISPLAYMODE mode = {};
    // If the display's format cannot be read, its check is skipped and the other two formats
    // decide.
    const bool display = SUCCEEDED(direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode));
    // The antialiasing lines go by two samples; multisampling is asked for full screen only.
    for (; level >= 2; level -= 2)
    {
        // The type's values equal their sample counts, so the level converts directly.
        const D3DMULTISAMPLE_TYPE type = static_cast<D3DMULTISAMPLE_TYPE>(level);
        auto makes = [direct3d, type](D3DFORMAT format)
        {
            return SUCCEEDED(direct3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format,
                                                                  FALSE, type, nullptr));
        };
        // One refusal drops the level for all surfaces: if the depth format fails at 8 and 6 but
        // everything passes at 4, the result is 4.
        if ((!display || makes(mode.Format)) && makes(D3DFMT_A8R8G8B8) && makes(D3DFMT_D24S8))
            return level;
    }
    return 0;
}

INT_PTR CALLBACK LauncherDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        InitDialog(dialog);
        return FALSE;
    case WM_COMMAND:
        // The low word holds the control's id.
        switch (LOWORD(wParam))
        {
        case IDOK:
            Accept(dialog);
            return TRUE;
        case LauncherOpenNfoId:
            ShellExecuteA(dialog, "open", "file_id.diz", nullptr, nullptr, SW_SHOW);
            return FALSE;
        case LauncherSaveSoundtrackId:
            SaveSoundtrack(dialog);
            return FALSE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            // ExitProcess does not return, so a cancelled launcher never gets back to the code
            // that opened it.
            ExitProcess(0);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        EndDialog(dialog, LOWORD(wParam));
        ExitProcess(0);
        return TRUE;
    default:
        return FALSE;
    }
}
