// Until windows come from CreateWindowExA, the tests' window handles are their SDL windows.
#include "compat/win32/WindowObject.h"

namespace compat
{
SDL_Window* SdlWindowOf(HWND window)
{
    return reinterpret_cast<SDL_Window*>(window);
}
} // namespace compat
