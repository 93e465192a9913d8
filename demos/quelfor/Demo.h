// The demo's application: the settings the launcher chooses, and what it owns for the show.
#pragma once

#include "korvan/core/HashMap.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/audio/Stream.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/ResourceType.h"
#include "korvan2utils/studio/Root.h"

class Part;
class Postproc;
class ProgressBar;
class Typewriter;

class Demo : public Korvan::Utils::Application
{
public:
    // The window's title.
    static const char* const Title;

    Demo();
    virtual ~Demo();

    // Starts the application on the launcher's settings, loads every asset behind the loading bar and
    // plays the show (or runs the studio when the studio mode is set).
    void Run();
    // The show: until 230 seconds of studio time, Escape or the window's close.
    void RunPlayback();
    // The studio's editing tools on a picture of 800 x 450, until Escape or the window's close.
    void RunStudio();

    // The studio root's sync data and time; both throw while there is no studio root.
    Korvan::Utils::Studio::SyncData* GetSyncData();
    double GetTimeInQticks();

    // Adds the part to the part table under the key, taking over the caller's reference.
    void AddPart(int key, Part* part);

    // Width / height of the display, which the launcher's OK button sets.
    void SetPhysicalAspectRatio(float ratio) { physicalAspectRatio = ratio; }
    float GetPhysicalAspectRatio() const { return physicalAspectRatio; }

private:
    Korvan::Managed<Korvan::Utils::Studio::Root> studioRoot;
    Korvan::Managed<ProgressBar> loadingBar;
    Korvan::Managed<Postproc> postproc;
    Korvan::Managed<Typewriter> typewriter;
    // The parts by key; the table holds plain pointers, and the destructor releases each part once.
    Korvan::HashMap<int, Part*> parts;
    Korvan::Utils::Resource<Korvan::Utils::Audio::Stream, Korvan::Utils::ResourceTypeAudioStream> music;
    // Beats per minute of the music.
    double tempo;
    // Width / height of the display.
    float physicalAspectRatio;
    bool studioMode;
    // Set once every asset is created.
    bool started;
};
