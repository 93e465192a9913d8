// The demo's application: its fixed settings, the loading of the show and its end.
#include "demos/quelfor/Demo.h"

#include "demos/quelfor/Balls.h"
#include "demos/quelfor/Corridor.h"
#include "demos/quelfor/CubePixels.h"
#include "demos/quelfor/Cubes.h"
#include "demos/quelfor/FileSizeSignal.h"
#include "demos/quelfor/Part.h"
#include "demos/quelfor/Playback.h"
#include "demos/quelfor/Postproc.h"
#include "demos/quelfor/ProgressBar.h"
#include "demos/quelfor/Slime.h"
#include "demos/quelfor/Tavlerom.h"
#include "demos/quelfor/Typewriter.h"

#include "korvan/graphics/Enumerations.h"
#include "korvan/graphics/Program.h"
#include "korvan/input/Context.h"
#include "korvan/input/Mouse.h"
#include "korvan/math/Vector4t.h"
#include "korvan2utils/audio/Outlet.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/probes/ProbeVector.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/render/State.h"

using namespace Korvan;
using namespace Korvan::Utils;

const char* const Demo::Title = "quelfor";

namespace
{

// Length of the show in seconds of studio time.
const double ShowLength = 230.0;
const int FramesPerBlock = 4096;

// The music's outlet, handed to the studio root for as long as it lives: the root seeks and starts it, so
// it is taken back from the root before the outlet stops its thread and goes.
class RootOutlet
{
public:
    RootOutlet(Studio::Root* root, Audio::Outlet* outlet) : root(root), outlet(outlet)
    {
        root->SetOutlet(outlet);
    }
    ~RootOutlet()
    {
        root->SetOutlet(nullptr);
        outlet->Release();
    }
    RootOutlet(const RootOutlet&) = delete;
    RootOutlet& operator=(const RootOutlet&) = delete;

    Audio::Outlet* operator->() const { return outlet; }

private:
    Studio::Root* root;
    Audio::Outlet* outlet;
};

// Whether the studio loop has loaded the project once.
bool StudioLoaded = false;

} // namespace

Demo::Demo() : parts(6), tempo(140.0), physicalAspectRatio(1.0f), studioMode(false), started(false)
{
    SetTitle(Title);
    SetNativeBorder(false);
    SetInputEnabled(true);
    SetQuitOnEscape(true);
}

Demo::~Demo()
{
    music = Resource<Audio::Stream, ResourceTypeAudioStream>();
    // The parts hold buffers, framebuffers and resource handles that must go before the devices do. One
    // object may stand under two keys; it is released once.
    Array<Part*> owned;
    {
        Managed<Iterator<Pair<int, Part*>>> it = parts.GetIterator();
        while (it->MoveNext())
        {
            Part* part = it->GetCurrent().value;
            bool seen = part == nullptr;
            for (int i = 0; i < owned.GetCount() && !seen; ++i)
                seen = owned[i] == part;
            if (!seen)
                owned.Add(part);
        }
    }
    parts.Clear();
    for (int i = 0; i < owned.GetCount(); ++i)
        owned[i]->Release();
    // The typewriter, the post-processor, the loading bar's handle and the studio root follow as fields; the
    // resource proxy lets go of the loading bar itself inside the application's destructor. The root's
    // handles (its font, its data folder) hold the proxy, so the proxy lets go of the root first: else each
    // keeps the other, and the proxy with the devices outlives the program.
    if (studioRoot.IsValid())
    {
        GetResourceProxy()->SetStudioRoot(nullptr);
        GetResourceProxy()->SetSkin(nullptr);
    }
}

void Demo::AddPart(int key, Part* part)
{
    parts.Add(key, part);
}

void Demo::Run()
{
    Start();
    GetInputContext()->GetMouse()->HideCursor();

    // From here on every uncached load of the bar's types first draws a frame of it.
    loadingBar = new ProgressBar(this, &started);
    GetResourceProxy()->AddService(loadingBar.Get());

    music = "music.ogg";
    // Held while the show runs, so that it is loaded behind the loading bar.
    Resource<Graphics::Program, ResourceTypeProgram> framebufferProgram("fbprog.cg");

    studioRoot = new Studio::Root(this);
    studioRoot->SetFont(GUI::FontResource("arial.ttf:12"));
    studioRoot->SetDataFolder(Studio::FolderResource("studio"));
    studioRoot->SetBPM(tempo);

    typewriter = new Typewriter(this);

    // The parts in key order; the device comes through the studio root's application.
    Graphics::Device* device = studioRoot->GetApplication()->GetGraphicsDevice();
    AddPart(1, new Tavlerom(device));
    AddPart(2, new Slime(this, studioRoot.Get()));
    AddPart(3, new Corridor());
    AddPart(4, new Cubes(this));
    AddPart(5, new CubePixels(this));
    AddPart(6, new Balls(this));
    AddPart(7, new Tavlerom(device));

    started = true;

    if (studioMode)
        RunStudio();
    else
        RunPlayback();
}

void Demo::RunPlayback()
{
    studioRoot->Load();
    GUI::Widget::CollectGarbage();

    const Math::Vector2t<int> resolution = GetResolution();
    const Playback::Picture picture = Playback::FitPicture(resolution, physicalAspectRatio);
    postproc = new Postproc(GetGraphicsDevice(), static_cast<float>(picture.width),
                            static_cast<float>(picture.height));
    Framebuffer framebuffer(picture.width, picture.height, GetMultiSamples(), Graphics::PixelFormatRGBA8,
                            true, true);
    framebuffer.Lock();
    ProbeValue<int> partProbe("Part");

    // Destroyed in reverse: the program handle, the quad, the outlet (its thread stopped), the probe.
    RootOutlet outlet(studioRoot.Get(), new Audio::Outlet(music.Get(), GetSoundDevice(), FramesPerBlock));
    outlet->Play();
    studioRoot->SetTime(0.0);
    Managed<GeoStream> quad(Playback::MakePictureQuad(GetGraphicsDevice(), resolution, picture));
    Resource<Graphics::Program, ResourceTypeProgram> framebufferProgram("fbprog.cg");

    // A close request during loading was reported to the loading bar's frame only.
    if (!Update() || (loadingBar.IsValid() && loadingBar->IsQuitRequested()))
        return;
    State* state = GetState();
    while (studioRoot->GetTime() < ShowLength)
    {
        studioRoot->Tick();
        Playback::RenderFrame(state, &framebuffer, parts, partProbe, postproc, typewriter, quad.Get(),
                              framebufferProgram, studioRoot->GetTime());
        if (!Update())
            break;
    }
}

void Demo::RunStudio()
{
    // Save Project beyond a file-size limit is a failure the studio reports and goes on from.
    FileSizeSignalIgnored fileSizeSignal;
    GetInputContext()->GetMouse()->ShowCursor();
    postproc = new Postproc(GetGraphicsDevice(), 800.0f, 450.0f);
    Framebuffer framebuffer(800, 450, 0, Graphics::PixelFormatRGBA8, true, true);
    framebuffer.Lock();
    Managed<State> own(new State());
    own->GraphicsDevice.Push(GetGraphicsDevice());

    studioRoot->AddRef();
    SetInputListener(studioRoot.Get());

    RootOutlet outlet(studioRoot.Get(), new Audio::Outlet(music.Get(), GetSoundDevice(), FramesPerBlock));
    studioRoot->SetBPM(tempo);
    outlet->Play();
    studioRoot->SetTime(0.0);

    const int all = Graphics::ClearFlagColor | Graphics::ClearFlagDepth | Graphics::ClearFlagStencil;
    while (Update())
    {
        ProbeValue<float>("Performance.FPS").SetValue(static_cast<float>(GetFPS()));
        ProbeValue<float>("Performance.FrameTime").SetValue(static_cast<float>(GetFrameTime()));
        ProbeValue<float>("Time").SetValue(static_cast<float>(studioRoot->GetTime()));

        const Math::Vector4t<float> clear = ProbeVector<Math::Vector4t<float>, 4>("ClearColor").GetValue();
        framebuffer.Clear(all, clear.x, clear.y, clear.z, clear.w, 1.0f, 0);
        own->Framebuffer.Push(&framebuffer);
        own->Time.SetTop(studioRoot->GetTime());
        Part* part = nullptr;
        if (parts.TryGetValue(ProbeValue<int>("Part").GetValue(), part))
            part->Render(own.Get());
        postproc->Apply(&framebuffer, &framebuffer, static_cast<float>(studioRoot->GetTime()));
        typewriter->Render(own.Get());
        own->Framebuffer.Pop();

        GetGraphicsDevice()->Clear(all, 0.1f, 0.25f, 0.3f, 1.0f, 1.0f, 0);
        studioRoot->Render();
        GUI::Widget::CollectGarbage();
        if (!StudioLoaded)
        {
            StudioLoaded = true;
            studioRoot->Load();
        }
    }
}

Studio::SyncData* Demo::GetSyncData()
{
    return studioRoot->GetSyncData();
}

double Demo::GetTimeInQticks()
{
    return studioRoot->GetTimeInQticks();
}
