// RegisterClassExA and the class table, and the frame sizes shared by AdjustWindowRectEx, window
// creation and the window rectangles.
#include "compat/win32/WindowClass.h"
#include "compat/win32/winbase.h"

#include <cctype>
#include <memory>
#include <vector>

namespace compat
{
namespace
{
// Never destroyed: windows may be created and destroyed from static destructors.
std::vector<std::unique_ptr<WindowClass>>& Classes()
{
    static auto* classes = new std::vector<std::unique_ptr<WindowClass>>;
    return *classes;
}

// An atom travels as a pointer whose value fits in 16 bits. Null passes this test too, so callers
// rule it out first.
bool IsAtom(LPCSTR name)
{
    return ((uintptr_t)name >> 16) == 0;
}

std::string Lowered(const char* text)
{
    std::string result(text);
    // tolower is undefined for negative values, which a plain char above 127 can have.
    for (char& c : result)
        c = (char)std::tolower((unsigned char)c);
    return result;
}

// Fixed sizes in pixels, so the frames do not depend on the desktop's real decorations.
constexpr int CaptionHeight = 23;
constexpr int FixedFrame = 3;
constexpr int SizingFrame = 8;
constexpr int ClientEdge = 2;
constexpr int MenuHeight = 20;
} // namespace

// The table keeps ownership. Classes are never removed and each is allocated on its own, so the
// pointer stays valid while the table grows.
const WindowClass* FindWindowClass(LPCSTR name)
{
    if (!name)
        return nullptr;
    if (IsAtom(name))
    {
        for (const auto& windowClass : Classes())
            if (windowClass->atom == (ATOM)(uintptr_t)name)
                return windowClass.get();
        return nullptr;
    }
    const std::string key = Lowered(name);
    for (const auto& windowClass : Classes())
        if (windowClass->name == key)
            return windowClass.get();
    return nullptr;
}

// With WS_THICKFRAME and WS_CAPTION the sides are 8 and the top is 8 + 23 = 31, or 51 with a menu.
RECT FrameOf(DWORD style, DWORD exStyle, bool menu)
{
    int edge = 0;
    // The widest frame wins. WS_CAPTION contains both WS_DLGFRAME and WS_BORDER, so the order
    // gives a captioned window 3, not 1.
    if (style & WS_THICKFRAME)
        edge = SizingFrame;
    else if (style & WS_DLGFRAME)
        edge = FixedFrame;
    else if (style & WS_BORDER)
        edge = 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        edge += ClientEdge;
    RECT frame = {edge, edge, edge, edge};
    // Both bits must be set; a plain border has just one of them and gets no caption.
    if ((style & WS_CAPTION) == WS_CAPTION)
        frame.top += CaptionHeight;
    if (menu)
        frame.top += MenuHeight;
    return frame;
}
} // namespace compat

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    // The name must be a real string: an atom is refused before its value could be read as an
    // address.
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpfnWndProc ||
        !windowClass->lpszClassName || ((uintptr_t)windowClass->lpszClassName >> 16) == 0 ||
        windowClass->lpszClassName[0] == '\0')
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (compat::FindWindowClass(windowClass->lpszClassName))
    {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto& classes = compat::Classes();
    auto entry = std::make_unique<compat::WindowClass>();
    entry->name = compat::Lowered(windowClass->lpszClassName);
    // The first class gets 0xC000, the next 0xC001. As none is removed, the count never repeats an
    // atom.
    entry->atom = (ATOM)(0xC000 + classes.size());
    entry->style = windowClass->style;
    entry->procedure = windowClass->lpfnWndProc;
    classes.push_back(std::move(entry));
    return classes.back()->atom;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A client area of 0, 0, 640, 480 with a sizing frame and caption grows to -8, -31, 648, 488.
    const RECT frame = compat::FrameOf(style, exStyle, menu != FALSE);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}
