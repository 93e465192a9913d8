// The executable's resources, which a resource compiler would link in on Windows: dialog templates,
// bitmaps and icons, as tables compiled into the program and installed once at start-up. Dialog
// geometry is in dialog units of the template's font.
#pragma once

#include "compat/win32/windef.h"

namespace compat
{
// What a control of a dialog template is; the style adds WS_DISABLED and WS_TABSTOP.
enum DialogControlKind
{
    // A static picture; its text names the bitmap as "#" and the id, scaled to the rectangle.
    DialogControlPicture,
    DialogControlGroupBox,
    // A drop-down list: the rectangle's height includes the list, the closed box is one line high.
    DialogControlDropDownList,
    // A check box that toggles itself when clicked.
    DialogControlCheckBox,
    DialogControlPushButton,
    // The push button that Return presses when no other push button has the focus.
    DialogControlDefaultButton,
    // One line of static text.
    DialogControlText,
};

struct DialogControl
{
    DialogControlKind kind;
    int id;
    const char* text;
    int x, y, width, height;
    DWORD style;
};

struct DialogTemplate
{
    int id;
    const char* caption;
    const char* fontName;
    int fontPoints;
    int width, height;
    const DialogControl* controls;
    int controlCount;
};

// Pixels in rows from the top, four bytes each: red, green, blue, alpha.
struct ResourcePicture
{
    int id;
    int width, height;
    const BYTE* pixels;
};

struct ModuleResources
{
    const DialogTemplate* dialogs;
    int dialogCount;
    const ResourcePicture* bitmaps;
    int bitmapCount;
    const ResourcePicture* icons;
    int iconCount;
};

// Installs the tables of the executable's module (GetModuleHandleA(nullptr)); they must outlive their use.
void SetModuleResources(const ModuleResources* resources);

// The resource of the module with the id, or null; any other instance has none.
const DialogTemplate* FindDialogTemplate(HINSTANCE instance, int id);
const ResourcePicture* FindBitmap(HINSTANCE instance, int id);
const ResourcePicture* FindIcon(HINSTANCE instance, int id);
// The icon behind a handle of LoadIconA, or null for a predefined or unknown one.
const ResourcePicture* IconOfHandle(HICON icon);
} // namespace compat
