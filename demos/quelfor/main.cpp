// The program's start as a Windows toolchain would make it: the executable's resources, then WinMain.
#include "demos/quelfor/DemoMain.h"
#include "demos/quelfor/LauncherResources.h"

int main()
{
    compat::SetModuleResources(&QuelforResources);
    char commandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}
