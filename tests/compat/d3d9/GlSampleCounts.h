// What the GL driver offers of multisampling, asked of GL itself, for the tests that hold the stand-in's
// answers, surfaces and devices to it: drivers differ (llvmpipe makes 4 samples, softpipe none).
#pragma once

#include "compat/d3d9/d3d9.h"

#include <epoxy/gl.h>

#include <algorithm>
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
