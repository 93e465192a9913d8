// Playback: the parts of the playback loop that do not depend on the studio clock. The picture rectangle
// that fits the 16:9 picture into the window for the display's physical aspect ratio, the quad that shows
// it, and one frame drawn at a studio time: the part chosen by the probe "Part" into the off-screen
// framebuffer cleared to "ClearColor", post-processing, the typewriter, and the framebuffer shown on the
// back buffer.
#pragma once

#include "demos/quelfor/Part.h"
#include "demos/quelfor/Postproc.h"
#include "demos/quelfor/Typewriter.h"

#include "korvan/core/HashMap.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/Program.h"
#include "korvan/math/Vector2t.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/Resource.h"

class Playback
{
public:
    // Where the picture lies in the window, in pixels.
    struct Picture
    {
        int x;
        int y;
        int width;
        int height;
    };

    // The 16:9 picture in a window of the resolution on a display of the physical aspect ratio: full width
    // with bands above and below on a narrower display, full height with bands left and right on a wider one.
    static Picture FitPicture(Korvan::Math::Vector2t<int> resolution, float physicalAspectRatio);

    // Two triangles over the picture, positions as fractions of the window's size and texture coordinates
    // upright, uploaded without drawing.
    static Korvan::Utils::GeoStream* MakePictureQuad(Korvan::Graphics::Device* device,
                                                     Korvan::Math::Vector2t<int> resolution,
                                                     const Picture& picture);

    // One frame at the studio time on the application's state, into the locked framebuffer and then onto
    // the back buffer through the program. An empty post-processor or typewriter throws.
    static void RenderFrame(
        Korvan::Utils::State* state, Korvan::Utils::Framebuffer* framebuffer,
        const Korvan::HashMap<int, Part*>& parts, const Korvan::Utils::ProbeValue<int>& partProbe,
        const Korvan::Managed<Postproc>& postproc, const Korvan::Managed<Typewriter>& typewriter,
        Korvan::Utils::GeoStream* quad,
        const Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram>& program,
        double time);
};
