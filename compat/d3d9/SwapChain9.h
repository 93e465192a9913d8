// The device's swap chain: the back buffer (a framebuffer surface of the window's size), its single-sampled
// copy when it is multisampled, and Present, which shows it in the window with one y-flipping blit.
#pragma once

#include "compat/d3d9/FormatTable.h"
#include "compat/d3d9/d3d9.h"

struct SDL_Window;

namespace compat
{
class Blitter;
class Device9;
class Surface9;

class SwapChain9
{
public:
    // Makes the back buffer; the Direct3D result of the failure, D3D_OK on success.
    HRESULT Create(Device9* device, UINT width, UINT height, const FormatInfo* colour, UINT samples);
    void Destroy();

    Surface9* BackBuffer() const { return backBuffer; }
    // Resolves a multisampled back buffer, copies it to the window's framebuffer and swaps.
    void Present(SDL_Window* window, Blitter& blitter);

private:
    Surface9* backBuffer = nullptr;
    Surface9* resolveBuffer = nullptr; // single-sampled copy of a multisampled back buffer
};
} // namespace compat
