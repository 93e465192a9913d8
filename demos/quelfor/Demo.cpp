// The demo's application: its fixed settings, the loading of the show and its end.
#include "demos/quelfor/Demo.h"

#include "demos/quelfor/Part.h"
#include "demos/quelfor/Postproc.h"
#include "demos/quelfor/ProgressBar.h"
#include "demos/quelfor/Typewriter.h"

#include "korvan/graphics/Program.h"
#include "korvan/input/Context.h"
#include "korvan/input/Mouse.h"

using namespace Korvan;
using namespace Korvan::Utils;

const char* const Demo::Title = "quelfor";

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
    // resource proxy lets go of the loading bar itself inside the application's destructor.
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

    typewriter = new Typewriter(this);

    started = true;
}
