// The demo's entry: the archive as the file system, the launcher, the show, and one box for whatever
// ends it early.
#include "demos/quelfor/DemoMain.h"
#include "demos/quelfor/Demo.h"
#include "demos/quelfor/Launcher.h"

#include "korvan/io/FileSystem.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/resources/ZipFileSystem.h"

#include <exception>

using namespace Korvan;

namespace
{
void ShowMessage(const char* message)
{
    ShowCursor(TRUE);
    MessageBoxA(nullptr, message, "Korvan Exception", MB_ICONERROR);
}
} // namespace

void ShowException(Exception exception)
{
    ShowMessage(exception.GetMessage().GetCString());
}

int DemoMain()
{
    // The shell, a script or CI reads the status: 1 when a failure ended the program, 0 when the show ended
    // (its end, Escape, the window closed) or the launcher was cancelled.
    int status = 0;
    try
    {
        Demo demo;
        Managed<IO::FileSystem> archive(Utils::Loaders::ZipFileSystem::Create("quelfor.vxq"));
        demo.SetFileSystem(archive.Get());
        CurrentDemo = &demo;
        // A launcher that cannot open (no display: the platform says why on stderr) ends the program there;
        // the start without its settings would only add that no graphics backend is set.
        if (DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(LauncherDialogId), nullptr,
                            LauncherDialogProc, 0) == -1)
            status = 1;
        else
            demo.Run();
    }
    catch (const Exception& e)
    {
        CurrentDemo = nullptr;
        ShowException(e);
        status = 1;
    }
    // Anything else (out of memory) is told the same way instead of ending without a word.
    catch (const std::exception& e)
    {
        CurrentDemo = nullptr;
        ShowMessage(e.what());
        status = 1;
    }
    CurrentDemo = nullptr;
    // The studio's layout container stays listed in the widget registry after the resource cache let go of
    // it with the demo; only a collection frees it.
    Utils::GUI::Widget::CollectGarbage();
    // The application does not own the backend: it goes after the demo.
    LauncherBackend = nullptr;
    return status;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    return DemoMain();
}
