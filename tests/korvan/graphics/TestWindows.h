// Engine windows for the drawing tests: made with Window::Create as the application makes its own.
#pragma once

#include "compat/win32/WindowObject.h"
#include "korvan/platform/Window.h"

#include <SDL.h>

namespace TestWindows
{

// A borderless engine window of the given client size.
inline Korvan::Window* Make(int width, int height)
{
    return Korvan::Window::Create(width, height, "Korvan graphics test", false);
}

// The SDL window id behind an engine window, for injected window events.
inline Uint32 SdlId(Korvan::Window* window)
{
    return SDL_GetWindowID(compat::SdlWindowOf(window->GetHandle()));
}

} // namespace TestWindows
