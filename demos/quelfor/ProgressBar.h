// ProgressBar: the loading bar. Registered with the resource proxy as one more loader of the asset types
// that loading goes through, it is asked first on every uncached load of them: it advances the bar by the
// expected cost of one load, draws and presents a frame and then fails, so that the proxy goes on to the
// real loader. The expected costs come from "progressbar.bin" (an int32 count, then that many doubles).
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/core/Queue.h"
#include "korvan/graphics/Program.h"
#include "korvan/io/Stream.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/ResourceProxy.h"

class ProgressBar : public Korvan::Utils::ResourceProxy::Service
{
public:
    // Holds a reference on the application. started is the demo's flag that ends loading: once it is set,
    // the bar no longer draws. It must outlive the bar.
    ProgressBar(Korvan::Utils::Application* application, const bool* started);
    virtual ~ProgressBar();

    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Never returns an object.
    Korvan::Object* Load(Korvan::Utils::ResourceType type, Korvan::String descriptor,
                         Korvan::Utils::ResourceProxy* proxy) override;
    void GetSupportedTypes(Korvan::Array<Korvan::Utils::ResourceType>* types) override;
    Korvan::String GetName() override;

    // Whether a frame's Update asked the program to end (the window closed, Escape). The close request is
    // reported only once, so the playback loop asks here too before it starts.
    bool IsQuitRequested() const { return quitRequested; }
    // The progress between 0 and 1 that the last frame drew.
    double GetProgress() const;

    // Reads the costs of "progressbar.bin" from the stream: each one is appended to costs and added to total
    // as it is read, so a stream that ends early throws with the costs before it kept.
    static void ReadCosts(Korvan::IO::Stream* stream, Korvan::Queue<double>& costs, double& total);

private:
    Korvan::Managed<Korvan::Utils::Application> application;
    const bool* started;
    Korvan::Managed<Korvan::Utils::GeoStream> quad;
    Korvan::Queue<double> costs;
    Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram> program;
    double total;
    double done;
    bool quitRequested;
};
