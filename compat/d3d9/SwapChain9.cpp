// The swap chain of the device.
#include "compat/d3d9/SwapChain9.h"

#include "compat/d3d9/Blitter.h"
#include "compat/d3d9/Device9.h"
#include "compat/d3d9/PresentHooks.h"
#include "compat/d3d9/Surface9.h"

#include <SDL.h>

namespace compat
{
HRESULT SwapChain9::Create(Device9* device, UINT width, UINT height, const FormatInfo* colour, UINT samples)
{
    // The device is the container of its own surfaces: their references count on it.
    HRESULT made = D3D_OK;
    backBuffer = Surface9::CreateRenderbuffer(device, device, width, height, colour, samples,
                                              D3DUSAGE_RENDERTARGET, made);
    if (backBuffer && samples)
        resolveBuffer = Surface9::CreateRenderbuffer(device, device, width, height, colour, 0,
                                                     D3DUSAGE_RENDERTARGET, made);
    return made;
}

void SwapChain9::Destroy()
{
    for (Surface9* s : {backBuffer, resolveBuffer})
        if (s)
            s->Destroy();
    backBuffer = resolveBuffer = nullptr;
}

void SwapChain9::Present(SDL_Window* window, Blitter& blitter)
{
    Surface9* source = backBuffer;
    const LONG w = static_cast<LONG>(backBuffer->Width()), h = static_cast<LONG>(backBuffer->Height());
    const RECT whole{0, 0, w, h};
    blitter.BeginBlit(true);
    if (resolveBuffer)
    {
        blitter.Copy(backBuffer, whole, resolveBuffer, whole, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = resolveBuffer;
    }
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    blitter.BindSource(source, false);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Surfaces hold row 0 at the top; the window's row 0 is at the bottom.
    glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                      (w == dw && h == dh) ? GL_NEAREST : GL_LINEAR);
    RunPresentHooks(static_cast<int>(w), static_cast<int>(h));
    SDL_GL_SwapWindow(window);
}
} // namespace compat
