// What the GL driver offers of multisampling, asked of GL itself, for the tests that hold the stand-in's
// answers, surfaces and devices to it: drivers differ (llvmpipe makes 4 samples, softpipe none).
#pragma once

#include "compat/d3d9/d3d9.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <vector>

namespace GlSampleCounts
{
// The most samples GL makes renderbuffers of the internal format with. A driver without multisampling
// lists 1 (or nothing): 0 and 1 both mean single-sampled only. A GL context must be current.
inline GLint Most(GLenum internalFormat)
{
    GLint n = 0;
    glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &n);
    if (n <= 0)
        return 0;
    std::vector<GLint> counts(static_cast<size_t>(n), 0);
    glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_SAMPLES, n, counts.data());
    return *std::max_element(counts.begin(), counts.end());
}

// The most samples GL makes renderbuffers of every one of the internal formats with, asked without a current
// context of one's own: in a GL 3.3 core context (the stand-in's) made for the question on a hidden window of
// SDL's video driver, the current context kept and the video driver left running. 0 when no context can be
// made.
inline GLint MostOfAll(std::initializer_list<GLenum> internalFormats)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return 0;
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = probe ? SDL_GL_CreateContext(probe) : nullptr;
    GLint most = 0;
    if (context)
    {
        SDL_GL_MakeCurrent(probe, context);
        most = INT_MAX;
        for (GLenum format : internalFormats)
            most = std::min(most, Most(format));
        SDL_GL_MakeCurrent(previousWindow, previousContext);
        SDL_GL_DeleteContext(context);
    }
    if (probe)
        SDL_DestroyWindow(probe);
    // The video driver stays for the rest of the process. Its end would close the display and with it unload
    // the GL driver, and the few bytes the driver keeps for the process would be found by LeakSanitizer in a
    // module that has no name by then, which no suppression of the driver's can match.
    return most;
}

// True when GL makes renderbuffers of more than one sample out of that many.
inline bool Multisampled(GLint most)
{
    return most >= 2;
}

// The Direct3D type of the most samples: none where GL makes single-sampled renderbuffers only.
inline D3DMULTISAMPLE_TYPE MostType(GLint most)
{
    return Multisampled(most) ? static_cast<D3DMULTISAMPLE_TYPE>(std::min(most, 16)) : D3DMULTISAMPLE_NONE;
}

// The smallest sample count above the most that Direct3D can ask for: 2 without multisampling, beyond 16
// where GL offers every count.
inline int FirstLacking(GLint most)
{
    return Multisampled(most) ? most + 1 : 2;
}
} // namespace GlSampleCounts
