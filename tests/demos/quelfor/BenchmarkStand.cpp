/*
 * Prepares what a benchmark needs to draw the show's frames without a window. StartApplication
 * comes first, because FrameStand takes the graphics device and the resolution from the
 * application it is given. SetWholeChain touches neither: it writes values to probes found by
 * name. Each Render then hands the same members to the playback code, with only the time changing.
 */
#include "BenchmarkStand.h"

#include "demos/quelfor/Playback.h"
#include "demos/quelfor/Postproc.h"
#include "demos/quelfor/Typewriter.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/resources/ZipFileSystem.h"

#include <cstdlib>

using namespace Korvan;
using namespace Korvan::Utils;

namespace DemoBench
{

Application* StartApplication(Managed<Graphics::Device::Factory>& factory)
{
    // The last argument 0 keeps a driver already named in the environment. SDL reads both
    // variables when it initialises, so they are set before the application exists.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    factory = Graphics::DX9DeviceFactory::Create();
    Application* app = new Application();
    app->SetGraphicsBackend(factory.Get());
    app->SetResolution(800, 600);
    {
        Managed<IO::FileSystem> archive(Loaders::ZipFileSystem::Create(String(QUELFOR_ARCHIVE)));
        app->SetFileSystem(archive.Get());
    }
    app->Start();
    return app;
}

void SetWholeChain()
{
    ProbeValue<float>("Postproc.Fuckup").SetValue(0.2f);
    ProbeValue<float>("Postproc.Glow").SetValue(0.5f);
    ProbeValue<float>("Postproc.Lines").SetValue(1);
    ProbeValue<float>("Saturation").SetValue(0.5f);
    ProbeValue<float>("Value").SetValue(-0.2f);
}

namespace
{
// A window of 800 x 600 on a display of its own shape: the picture is 800 x 450, as in the show.
Playback::Picture PictureOf(Application* app)
{
    return Playback::FitPicture(app->GetResolution(), 4.0f / 3.0f);
}
} // namespace

// Postproc, framebuffer and quad are all sized from one fitted picture, 800 x 450 at 800 x 600,
// and must stay in step.
FrameStand::FrameStand(Application* app)
    : app(app), parts(6),
      postproc(new Postproc(app->GetGraphicsDevice(), static_cast<float>(PictureOf(app).width),
                            static_cast<float>(PictureOf(app).height))),
      typewriter(new Typewriter(app)),
      framebuffer(PictureOf(app).width, PictureOf(app).height, 0, Graphics::PixelFormatRGBA8, true, true),
      partProbe("Part")
{
    framebuffer.Lock();
    quad = Playback::MakePictureQuad(app->GetGraphicsDevice(), app->GetResolution(), PictureOf(app));
    program = "fbprog.cg";
}

// Defaulted here because the header only forward-declares Postproc and Typewriter, whose full
// types are known in this file.
FrameStand::~FrameStand() = default;

void FrameStand::Render(double time)
{
    Playback::RenderFrame(app->GetState(), &framebuffer, parts, partProbe, postproc, typewriter, quad.Get(),
                          program, time);
}

} // namespace DemoBench
