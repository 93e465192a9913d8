// The launcher's dialog template (in dialog units of its font) and the table of the executable's
// resources.
#include "demos/quelfor/LauncherResources.h"
#include "demos/quelfor/Launcher.h"
#include "demos/quelfor/LauncherPictures.h"

namespace
{
using compat::DialogControl;

// Constant tables hold everything the launcher's window is built from, and a single exported
// object at the end gathers them for the rest of the program. The dialog entry points to the
// control table, and the picture entries point to pixel arrays declared in the generated pictures'
// header. It is all data, with no code to run.
const DWORD Stop = WS_TABSTOP;

// Columns after the text are x, y, width, height and extra style bits; -1 stands where a control
// has no id. Each label's top is two units below that of its list, for example 150 beside 148.
const DialogControl LauncherControls[] = {
    {compat::DialogControlPicture, -1, "#1005", 7, 7, 303, 119, 0},
    {compat::DialogControlGroupBox, -1, "Demo Configuration", 7, 135, 202, 95, 0},
    {compat::DialogControlDropDownList, LauncherBackendId, "", 17, 148, 129, 80, Stop},
    {compat::DialogControlText, -1, "Backend", 151, 150, 50, 8, 0},
    {compat::DialogControlDropDownList, LauncherResolutionId, "", 17, 164, 129, 80, Stop},
    {compat::DialogControlText, -1, "Resolution", 151, 166, 50, 8, 0},
    {compat::DialogControlDropDownList, LauncherAspectRatioId, "", 17, 180, 129, 80, Stop},
    {compat::DialogControlText, -1, "Aspect Ratio", 151, 182, 50, 8, 0},
    {compat::DialogControlDropDownList, LauncherAntialiasingId, "", 17, 196, 129, 80, Stop},
    {compat::DialogControlText, -1, "Antialiasing", 151, 198, 50, 8, 0},
    {compat::DialogControlCheckBox, LauncherFullscreenId, "Fullscreen", 17, 215, 48, 10, Stop},
    {compat::DialogControlCheckBox, LauncherVSyncId, "Vertical Sync", 78, 215, 57, 10, Stop},
    {compat::DialogControlCheckBox, LauncherBassBoostId, "BASS Boost\u2122", 146, 215, 59, 10,
     Stop | WS_DISABLED},
    {compat::DialogControlGroupBox, -1, "Miscellaneous", 214, 135, 96, 52, 0},
    {compat::DialogControlPushButton, LauncherOpenNfoId, "Open NFO", 223, 148, 77, 14, Stop},
    {compat::DialogControlPushButton, LauncherSaveSoundtrackId, "Save Soundtrack", 223, 164, 77, 14, Stop},
    {compat::DialogControlDefaultButton, IDOK, "AWSUM THX", 214, 191, 95, 23, Stop},
    {compat::DialogControlPushButton, IDCANCEL, "O NOES", 214, 216, 95, 23, Stop},
    {compat::DialogControlText, -1, "Powered by the Korvan engine", 7, 233, 145, 8, WS_DISABLED},
};

// The control count comes from the array's size, so new rows need no change here. The widest
// controls end at 310 of 317 units, leaving the same margin of 7 as on the left.
const compat::DialogTemplate Dialogs[] = {
    {LauncherDialogId, "PLZ OPEN DEMO", "MS Shell Dlg", 8, 317, 246, LauncherControls,
     (int)(sizeof LauncherControls / sizeof LauncherControls[0])},
};

const compat::ResourcePicture Bitmaps[] = {
    {LauncherPictureId, LauncherTitleWidth, LauncherTitleHeight, LauncherTitlePixels}};
const compat::ResourcePicture Icons[] = {
    {LauncherIconId, LauncherIconWidth, LauncherIconHeight, LauncherIconPixels}};
} // namespace

// Each 1 is the length of the table before it, written by hand, so a second entry needs its count
// raised too.
const compat::ModuleResources QuelforResources = {Dialogs, 1, Bitmaps, 1, Icons, 1};
