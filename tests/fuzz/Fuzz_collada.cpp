// libFuzzer target: the XML reader and the COLLADA importer on arbitrary bytes, parsed and built into a
// scene on a CPU device, with textures that only stand in.
#include "../korvan2utils/importers/CpuDevice.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan2utils/importers/collada/Parser.h"
#include "korvan2utils/loaders/XmlLoader.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/scenegraph/Scene.h"

#include <cstddef>
#include <cstdint>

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

Utils::ResourceProxy* MakeProxy()
{
    Utils::ResourceProxy* proxy = new Utils::ResourceProxy();
    proxy->SetGlobal();
    Managed<KorvanTest::CpuDevice> device(new KorvanTest::CpuDevice());
    proxy->SetGraphicsDevice(device.Get());
    Managed<StandInTextures> textures(new StandInTextures());
    proxy->AddService(textures.Get());
    return proxy;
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
    }
    catch (Exception&)
    {
    }
    // Textures named by the input stay cached otherwise.
    proxy->Collect();
    return 0;
}
