// libFuzzer target: the XML reader and the COLLADA importer on arbitrary bytes, parsed and built into a
// scene on a CPU device, with textures that only stand in. A scene that builds is traversed with a
// recording effect at two times, every light's and camera's controller evaluated and every geometry drawn:
// its indices and sub-meshes must lie inside its buffers, and once the scene goes no buffer may be left.
#include "../korvan2utils/importers/CpuDevice.h"
#include "GeometryCheck.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan2utils/importers/collada/Parser.h"
#include "korvan2utils/loaders/XmlLoader.h"
#include "korvan2utils/render/Geometry.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/scenegraph/Camera.h"
#include "korvan2utils/scenegraph/Light.h"
#include "korvan2utils/scenegraph/Scene.h"
#include "tests/korvan2utils/scenegraph/RecordingEffect.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

using namespace Korvan;

class StandInTexture : public Graphics::Texture2D
{
public:
    Graphics::PixelFormat GetFormat() override { return Graphics::PixelFormatRGBA8; }
    Graphics::TextureType GetType() override { return Graphics::TextureType2D; }
    void SetData(int, const void*, bool) override {}
    void GenerateMips() override {}
    Graphics::Surface* GetSurface(int) override { return nullptr; }
    int GetWidth() override { return 1; }
    int GetHeight() override { return 1; }
};

class StandInTextures : public Utils::ResourceProxy::Service
{
public:
    Object* Load(Utils::ResourceType, String, Utils::ResourceProxy*) override { return new StandInTexture(); }
    void GetSupportedTypes(Array<Utils::ResourceType>* types) override
    {
        types->Add(Utils::ResourceTypeTexture);
    }
    String GetName() override { return "StandInTextures"; }
};

KorvanTest::CpuDevice* device = nullptr;

Utils::ResourceProxy* MakeProxy()
{
    Utils::ResourceProxy* proxy = new Utils::ResourceProxy();
    proxy->SetGlobal();
    device = new KorvanTest::CpuDevice();
    proxy->SetGraphicsDevice(device);
    Managed<StandInTextures> textures(new StandInTextures());
    proxy->AddService(textures.Get());
    return proxy;
}

void Evaluate(Utils::SceneGraph::Controller* controller, Utils::State* state)
{
    if (!controller)
        return;
    float values[256];
    controller->Evaluate(state, 256, values);
}

void Traverse(Utils::Scene* scene, double time)
{
    Utils::State state;
    state.Time.Push(time);
    Testing::RecordingEffect effect;
    effect.hook = [](const std::string& kind, Utils::Target* target, Utils::State* s)
    {
        if (kind == "drawable")
        {
            CheckGeometryRanges(static_cast<Utils::Geometry*>(target));
            static_cast<Utils::Geometry*>(target)->Draw();
        }
        else if (kind == "light")
        {
            auto* light = static_cast<Utils::SceneGraph::Light*>(target);
            for (Utils::SceneGraph::Controller* c :
                 {light->GetColor(), light->GetConstantAttenuation(), light->GetLinearAttenuation(),
                  light->GetQuadraticAttenuation(), light->GetNearAttenuationStart(),
                  light->GetFarAttenuationStart()})
                Evaluate(c, s);
        }
        else if (kind == "camera")
        {
            auto* camera = static_cast<Utils::SceneGraph::Camera*>(target);
            for (Utils::SceneGraph::Controller* c : {camera->GetXFov(), camera->GetAspect(),
                                                     camera->GetZNear(), camera->GetZFar(), camera->GetUp()})
                Evaluate(c, s);
        }
    };
    state.TargetEffect.Push(&effect);
    try
    {
        scene->Traverse(&state);
    }
    catch (Exception&)
    {
        // A skeleton node, or a material parameter of no value.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Utils::ResourceProxy* proxy = MakeProxy();
    try
    {
        Managed<Utils::Xml::Document> document(
            Utils::Loaders::XmlLoader::Parse(data, static_cast<int>(size)));
        Managed<Utils::Loaders::COLLADA::Parser> parser(
            new Utils::Loaders::COLLADA::Parser(document->GetRoot()));
        Managed<Utils::Scene> scene(parser->BuildScene(proxy));
        Traverse(scene.Get(), 0.5);
        Traverse(scene.Get(), 2.0);
    }
    catch (Exception&)
    {
    }
    // Textures named by the input stay cached otherwise.
    proxy->Collect();
    device->draws.clear();
    if (device->alive != 0)
        std::abort();
    return 0;
}
