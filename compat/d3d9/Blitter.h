// Clears and copies between surfaces: Clear of the bound targets, StretchRect, and the framebuffer blits
// that resolve and present use. Each overrides the scissor test and the write masks, which the state
// manager applies again at the next draw.
#pragma once

#include "compat/d3d9/DeviceState.h"
#include "compat/d3d9/StateManager.h"
#include "compat/d3d9/d3d9.h"

namespace compat
{
class Device9;
class Surface9;

class Blitter
{
public:
    Blitter(Device9* device, DeviceState& state, StateManager& manager)
        : device(device), state(state), manager(manager)
    {
    }

    // Clears the viewport of the bound targets (within the scissor rectangle when the test is on), and
    // within that the rectangles given.
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    HRESULT StretchRect(Surface9* source, const RECT* sourceRect, Surface9* dest, const RECT* destRect,
                        D3DTEXTUREFILTERTYPE filter);

    // Turns off the scissor test and opens every write mask, for blits that must reach every pixel.
    void BeginBlit(bool colourOnly);
    // Copies a rectangle of one surface onto a rectangle of another; bits as glBlitFramebuffer's.
    void Copy(const Surface9* from, const RECT& fromRect, const Surface9* to, const RECT& toRect,
              GLbitfield bits, GLenum filter);
    // Binds a surface as the source of a blit into the framebuffer drawn to now.
    void BindSource(const Surface9* from, bool depth);

private:
    Device9* device;
    DeviceState& state;
    StateManager& manager;
};
} // namespace compat
