// Typewriter: the demo's captions and credits, typed character by character in the 3D space of a camera of
// its own. "Typewriter.String" picks a page of a fixed table (0 shows nothing), "Typewriter.Time" is the
// typing clock of the page in seconds. Every character takes a pseudo-random time to type, newlines longer;
// the text scrolls up a line as each newline is typed, the character being typed is drawn enlarged and
// fading, and once the clock has passed the page's last character the page disappears. The typing times
// come from a generator restarted on every call, so the same clock always gives the same frame.
#pragma once

#include "demos/quelfor/Part.h"

#include "korvan/core/Array.h"
#include "korvan/core/Managed.h"
#include "korvan/core/String.h"
#include "korvan/graphics/Program.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/draw2d/Texture2DCollage.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/render/PCamera.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/typography/FontFace.h"

class Typewriter : public Part
{
public:
    // Pages 0 to 14 of the table; page 0 is never drawn.
    static const int PageCount = 15;

    explicit Typewriter(Korvan::Utils::Application* application);
    virtual ~Typewriter();

    Typewriter(const Typewriter&) = delete;
    Typewriter& operator=(const Typewriter&) = delete;

    void Render(Korvan::Utils::State* state) override;

    // The text of a page, 0 to 14.
    static const Korvan::String& GetPage(int page);

private:
    Korvan::Utils::Resource<Korvan::Utils::Typography::FontFace, Korvan::Utils::ResourceTypeFontFace> font;
    Korvan::Utils::PCamera camera;
    Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram> program;
    Korvan::Utils::ProbeValue<int> pageProbe;
    Korvan::Utils::ProbeValue<float> timeProbe;
    Korvan::Managed<Korvan::Utils::Texture2DCollage> atlas;
    // The atlas tile of each character code; only 32 to 127 have one.
    Korvan::Array<unsigned int> tiles;
    Korvan::Managed<Korvan::Utils::GeoStream> quads;
};
