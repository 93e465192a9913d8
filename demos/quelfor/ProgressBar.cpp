// ProgressBar: the loading bar as a loader service that only draws.
#include "demos/quelfor/ProgressBar.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan2utils/render/State.h"

using namespace Korvan;
using namespace Korvan::Utils;

namespace
{

const float FrameLeft = -0.625f, FrameRight = 0.625f, FrameBottom = -0.0625f, FrameTop = 0.0625f;

void Rectangle(GeoStream* stream, float left, float bottom, float right, float top)
{
    stream->Vertex(left, bottom, 0, 1);
    stream->Vertex(right, bottom, 0, 1);
    stream->Vertex(right, top, 0, 1);
    stream->Vertex(left, bottom, 0, 1);
    stream->Vertex(right, top, 0, 1);
    stream->Vertex(left, top, 0, 1);
}

} // namespace

ProgressBar::ProgressBar(Application* application, const bool* started)
    : started(started), total(0), done(0), quitRequested(false)
{
    application->AddRef();
    this->application = application;

    ResourceProxy* proxy = application->GetResourceProxy();
    // Held without the proxy: the proxy keeps this service until it is destroyed itself, so a handle that
    // held the proxy too would keep both alive for ever.
    Managed<Graphics::Program> loaded(
        static_cast<Graphics::Program*>(proxy->Get(ResourceTypeProgram, String("progressbar.cg"))));
    program = Resource<Graphics::Program, ResourceTypeProgram>(loaded.Get());

    quad = new GeoStream(application->GetGraphicsDevice(), 12);

    try
    {
        Resource<IO::Stream, ResourceTypeInputStream> file(proxy, String("progressbar.bin"));
        ReadCosts(file.Get(), costs, total);
    }
    catch (const Exception&)
    {
        // A missing or short file is no error: the bar works with the costs read so far.
    }
}

ProgressBar::~ProgressBar() {}

void ProgressBar::ReadCosts(IO::Stream* stream, Queue<double>& costs, double& total)
{
    const int32_t count = stream->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        const double cost = stream->ReadDouble();
        costs.Enqueue(cost);
        total += cost;
    }
}

double ProgressBar::GetProgress() const
{
    double p = 0;
    if (total > 0)
    {
        p = done / total;
        if (p > 1)
            p = 1;
    }
    return p;
}

Object* ProgressBar::Load(ResourceType, String, ResourceProxy*)
{
    if (*started)
        throw Exception("ProgressBar not updated: Demo is running");
    if (!costs.IsEmpty())
        done += costs.Dequeue();
    const double p = GetProgress();

    application->GetGraphicsDevice()->Clear(Graphics::ClearFlagColor | Graphics::ClearFlagDepth |
                                                Graphics::ClearFlagStencil,
                                            0, 0, 0, 0, 1.0f, 0);

    // Set in place: later drawing sets what it needs itself.
    State* state = application->GetState();
    state->DepthStencilState.Peek().depthTest = false;
    state->GraphicsProgram.SetTop(program.Get());

    state->Begin();
    try
    {
        quad->Begin(Graphics::PrimitiveTypeTriangles);
        quad->Color(0.2f, 0.2f, 0.2f, 1);
        Rectangle(quad.Get(), FrameLeft, FrameBottom, FrameRight, FrameTop);
        quad->Color(1, 1, 1, 1);
        const float x = static_cast<float>(p * 1.25 - 0.625);
        Rectangle(quad.Get(), FrameLeft, FrameBottom, x, FrameTop);
        quad->End(true);
    }
    catch (const Exception&)
    {
        state->End();
        throw;
    }
    state->End();

    // The result matters to the playback loop: a close request is reported once only.
    if (!application->Update())
        quitRequested = true;

    throw Exception("ProgressBar updated!");
}

void ProgressBar::GetSupportedTypes(Array<ResourceType>* types)
{
    static const ResourceType supported[] = {
        ResourceTypeInputStream,     ResourceTypeBuffer,    ResourceTypeBitmap2D,     ResourceTypeTexture2D,
        ResourceTypeScene,           ResourceTypeProgram,   ResourceTypeVertexShader, ResourceTypePixelShader,
        ResourceTypeSceneController, ResourceTypeSceneNode, ResourceTypeAudioStream,
    };
    for (ResourceType type : supported)
        types->Add(type);
}

String ProgressBar::GetName()
{
    return String("ProgressBar");
}
