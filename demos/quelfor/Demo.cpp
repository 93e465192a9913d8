// The demo's application: its fixed settings, and the start of the show.
#include "demos/quelfor/Demo.h"

const char* const Demo::Title = "quelfor";

Demo::Demo() : parts(6), tempo(140.0), physicalAspectRatio(1.0f), studioMode(false), started(false)
{
    SetTitle(Title);
    SetNativeBorder(false);
    SetInputEnabled(true);
    SetQuitOnEscape(true);
}

// The fields go in reverse order: the music, the part table's storage, the studio root.
Demo::~Demo() {}

void Demo::Run()
{
    Start();
}
