// The engine's window interface and its factory.
#include "korvan/platform/Window.h"

#include "korvan/platform/Win32Window.h"

namespace Korvan
{

Window* Window::Create(int width, int height, String title, bool border)
{
    return new Win32Window(width, height, title.GetCString(), border);
}

Window::~Window() {}

} // namespace Korvan
