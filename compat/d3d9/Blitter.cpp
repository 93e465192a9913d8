// Clears and blits of the device.
#include "compat/d3d9/Blitter.h"

#include "compat/d3d9/Surface9.h"

#include <algorithm>

namespace compat
{
namespace
{
// Gives the overlap of two rectangles. When they do not meet, the result has no width or no
// height, but it is never inverted.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // With a.right at 10 and b.left at 20, the overlap would run from 20 back to 10. Pulling right
    // up to 20 makes the width 0, where glScissor would reject a negative one.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

bool Inside(const RECT& r, const Surface9* s)
{
    // The signs are tested before the casts, as a negative edge cast to UINT would become a huge
    // number. An empty or inverted rectangle fails too, so a rectangle that passes has at least
    // one pixel.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<UINT>(r.right) <= s->Width() && static_cast<UINT>(r.bottom) <= s->Height();
}

void Detach(GLenum framebuffer)
{
    // The blit framebuffers are used again for surfaces of other kinds, so both points are emptied
    // first. An image left from the last blit could make the framebuffer incomplete. Attaching
    // renderbuffer 0 also drops a texture.
    glFramebufferRenderbuffer(framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
}
} // namespace

HRESULT Blitter::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    // Clearing depth or stencil needs a surface that has it. Both checks come before any GL state
    // changes, so a refused call leaves nothing to restore.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !state.depthStencil)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && !state.depthStencil->Format()->stencil)
        return D3DERR_INVALIDCALL;
    manager.ApplyTargets((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) ? StateManager::DepthUse::Needed
                                                                         : StateManager::DepthUse::Either);
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET)
    {
        // glClear obeys the colour mask, so it is opened here and marked for the next draw to set
        // again. The colour is packed as ARGB: 0x80FF0000 gives red 1.0 and alpha 128/255.
        bits |= GL_COLOR_BUFFER_BIT;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((color >> 16) & 0xff) / 255.0f, ((color >> 8) & 0xff) / 255.0f, (color & 0xff) / 255.0f,
                     ((color >> 24) & 0xff) / 255.0f);
        manager.Invalidate(D3DRS_COLORWRITEENABLE);
    }
    if (flags & D3DCLEAR_ZBUFFER)
    {
        bits |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        manager.Invalidate(D3DRS_ZWRITEENABLE);
    }
    if (flags & D3DCLEAR_STENCIL)
    {
        bits |= GL_STENCIL_BUFFER_BIT;
        glStencilMask(0xFFFFFFFF);
        glClearStencil(static_cast<GLint>(stencil));
        manager.Invalidate(D3DRS_STENCILWRITEMASK);
    }
    if (!bits)
        return D3D_OK;
    const D3DVIEWPORT9& v = state.viewport;
    RECT area{static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
              static_cast<LONG>(v.Y + v.Height)};
    if (state.renderStates[D3DRS_SCISSORTESTENABLE])
        area = Intersect(area, state.scissor);
    glEnable(GL_SCISSOR_TEST);
    manager.Invalidate(D3DRS_SCISSORTESTENABLE);
    // Without rectangles the loop still runs once, over the whole area.
    const DWORD n = rects && count ? count : 1;
    for (DWORD i = 0; i < n; ++i)
    {
        // A rectangle outside the area becomes empty here, and its scissor box of zero size lets
        // glClear touch no pixel.
        RECT r = rects && count ? Intersect(area, rects[i]) : area;
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(bits);
    }
    state.viewportDirty = true; // puts the scissor rectangle back
    if (bits & GL_COLOR_BUFFER_BIT)
        manager.MarkTargetsWritten();
    return D3D_OK;
}

void Blitter::BeginBlit(bool colourOnly)
{
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    manager.Invalidate(D3DRS_SCISSORTESTENABLE);
    manager.Invalidate(D3DRS_COLORWRITEENABLE);
    if (colourOnly)
        return;
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFF);
    manager.Invalidate(D3DRS_ZWRITEENABLE);
    manager.Invalidate(D3DRS_STENCILWRITEMASK);
}

void Blitter::BindSource(const Surface9* from, bool depth)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, manager.BlitReadFramebuffer());
    Detach(GL_READ_FRAMEBUFFER);
    from->Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    // A depth surface brings no colour image, so the read buffer is set to none; naming an empty
    // attachment would leave the framebuffer incomplete.
    glReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
}

void Blitter::Copy(const Surface9* from, const RECT& fr, const Surface9* to, const RECT& tr, GLbitfield bits,
                   GLenum filter)
{
    // Whatever has no colour bit counts as a depth copy, with colour reading and drawing both off.
    // Both framebuffer bindings stay changed on return.
    const bool depth = !(bits & GL_COLOR_BUFFER_BIT);
    BindSource(from, depth);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, manager.BlitDrawFramebuffer());
    Detach(GL_DRAW_FRAMEBUFFER);
    to->Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    GLenum drawBuffer = depth ? GL_NONE : GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &drawBuffer);
    glBlitFramebuffer(fr.left, fr.top, fr.right, fr.bottom, tr.left, tr.top, tr.right, tr.bottom, bits,
                      filter);
}

HRESULT Blitter::StretchRect(Surface9* src, const RECT* sourceRect, Surface9* dst, const RECT* destRect,
                             D3DTEXTUREFILTERTYPE filter)
{
    if (!src || !dst || src == dst || dst->Samples() > 1)
        return D3DERR_INVALIDCALL;
    if (!(dst->Usage() & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) ||
        src->Format()->depth != dst->Format()->depth)
        return D3DERR_INVALIDCALL;
    const RECT whole{0, 0, static_cast<LONG>(src->Width()), static_cast<LONG>(src->Height())};
    const RECT wholeDest{0, 0, static_cast<LONG>(dst->Width()), static_cast<LONG>(dst->Height())};
    RECT s = sourceRect ? *sourceRect : whole;
    RECT d = destRect ? *destRect : wholeDest;
    if (!Inside(s, src) || !Inside(d, dst))
        return D3DERR_INVALIDCALL;
    const bool depth = src->Format()->depth;
    const bool sameSize = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
    if (depth && !sameSize)
        return D3DERR_INVALIDCALL;
    // Stencil is copied only when both formats have it; otherwise depth goes alone.
    const GLbitfield bits =
        depth ? (GL_DEPTH_BUFFER_BIT |
                 (src->Format()->stencil && dst->Format()->stencil ? GL_STENCIL_BUFFER_BIT : 0))
              : GL_COLOR_BUFFER_BIT;
    // GL allows only nearest filtering for depth and stencil, and a copy at equal size needs no
    // filter.
    const GLenum glFilter = !depth && !sameSize && filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    BeginBlit(false);
    // GL cannot scale while it resolves samples. Depth never gets here, as a stretched depth copy
    // was refused above.
    if (src->Samples() > 1 && !sameSize)
    {
        // A multisampled source resolves at its own size first, then stretches.
        HRESULT result = D3D_OK;
        Surface9* resolved = Surface9::CreateRenderbuffer(device, nullptr, src->Width(), src->Height(),
                                                          src->Format(), 0, D3DUSAGE_RENDERTARGET, result);
        if (!resolved)
            return result;
        // The temporary surface is as large as the source, so the rectangle s addresses the same
        // pixels in it. A 4x source of 640x480 stretched to 320x240 is first resolved at 640x480.
        Copy(src, whole, resolved, whole, bits, GL_NEAREST);
        Copy(resolved, s, dst, d, bits, glFilter);
        resolved->Release();
    }
    else
        Copy(src, s, dst, d, bits, glFilter);
    dst->MarkWritten();
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
}
} // namespace compat
