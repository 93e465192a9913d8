// Reads a single-sampled colour surface of the stand-in back as 0xAARRGGBB pixels, row 0 (the top) first;
// the pixel tests of every layer read their results through it.
#pragma once

#include "compat/d3d9/Surface9.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace SurfacePixels
{
// The surface's device must be current. The read framebuffer binding is left as it was.
inline std::vector<uint32_t> Read(const compat::Surface9* surface)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(surface->Width()) * surface->Height());
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    surface->Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, surface->Width(), surface->Height(), GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}
} // namespace SurfacePixels
