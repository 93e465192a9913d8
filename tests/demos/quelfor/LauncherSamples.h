// The antialiasing the launcher's OK takes on this GL driver, asked of GL itself: the level of a chosen
// line, and the line OK writes on stderr when the driver does not make the chosen one.
#pragma once

#include "tests/compat/d3d9/GlSampleCounts.h"

#include <string>

namespace LauncherSamples
{
// The highest antialiasing line at or below the chosen level that the GL driver makes the show's colour
// surfaces (the framebuffer's and the back buffer's) and its depth-stencil buffer with; 0 where it
// multisamples neither.
inline int Taken(int chosen)
{
    static const GLint most = GlSampleCounts::MostOfAll({GL_RGBA8, GL_DEPTH24_STENCIL8});
    for (int level = chosen; level >= 2; level -= 2)
        if (level <= most)
            return level;
    return 0;
}

// The line OK writes on stderr for the chosen level, empty where the driver makes it.
inline std::string Said(int chosen)
{
    const char* const lines[] = {"No FSAA", "2x FSAA", "4x FSAA", "6x FSAA", "8x FSAA"};
    const int taken = Taken(chosen);
    if (taken == chosen)
        return "";
    return std::string("Antialiasing: the graphics adapter does not make \"") + lines[chosen / 2] +
           "\"; the show runs with \"" + lines[taken / 2] + "\"\n";
}
} // namespace LauncherSamples
