// libFuzzer target: the bytes as a Wynml document in the standard proxy over an in-memory file system that
// also holds a small Wyn library, a picture and a program, on the CPU device. The document is asked for as
// a scene and as a node tree; a scene that loads is traversed with a recording effect.
#include "korvan2utils/loaders/DefaultResourceProxy.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/Scene.h"
#include "tests/korvan2utils/importers/CpuDevice.h"
#include "tests/korvan2utils/resources/ResourceTestSupport.h"
#include "tests/korvan2utils/scenegraph/RecordingEffect.h"
#include "tools/authoring/WynWriter.h"

#include <cstdlib>
#include <string>

namespace
{

// A geometry, a key-frame curve and a composite over it, for the document's imports.
std::string Library()
{
    Authoring::ZebGeometry quad;
    quad.vertexCount = 3;
    Authoring::ZebAttribute position;
    position.data = Authoring::FloatData({0, 0, 0, 1, 0, 0, 0, 1, 0});
    quad.attributes.push_back(position);
    quad.indices = {0, 1, 2};
    quad.subMeshes = {Authoring::ZebSubMesh{"triangles", 0, 3, 3, 0}};
    return Authoring::WynWriter()
        .Geometry("quad", quad)
        .Linear("walk", 3, {{0, {0, 0, 0}}, {2, {2, 4, 6}}})
        .Composite("pair", {Authoring::WynSource::Of("walk", 1), Authoring::WynSource::Constant(9)})
        .Bytes();
}

std::string Tga()
{
    std::string header(18, '\0');
    header[2] = 2;
    header[12] = 1;
    header[14] = 1;
    header[16] = 24;
    return header + "\x10\x20\x30";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Korvan;
    KorvanTest::CpuDevice* device = new KorvanTest::CpuDevice;
    {
        Utils::DefaultResourceProxy proxy;
        proxy.SetGlobal();
        KorvanTest::MemoryFileSystem* files = new KorvanTest::MemoryFileSystem;
        files->files["doc.wynml"] = std::string(reinterpret_cast<const char*>(data), size);
        static const std::string library = Library();
        files->files["lib.wyn"] = library;
        files->files["pic.tga"] = Tga();
        files->files["shader.cg"] =
            "float4 vsMain() : POSITION { return 0; } float4 psMain() : COLOR { return 1; }";
        proxy.SetFileSystem(files);
        files->Release();
        proxy.SetGraphicsDevice(device);
        try
        {
            Managed<Object> scene(proxy.Get(Utils::ResourceTypeScene, "doc.wynml"));
            Utils::State state;
            Testing::RecordingEffect effect;
            state.TargetEffect.Push(&effect);
            try
            {
                static_cast<Utils::Scene*>(scene.Get())->Traverse(&state);
            }
            catch (Exception&)
            {
                // An empty root or a controller id that named nothing.
            }
        }
        catch (Exception&)
        {
        }
        try
        {
            Managed<Object> node(proxy.Get(Utils::ResourceTypeSceneNode, "doc.wynml"));
        }
        catch (Exception&)
        {
        }
    }
    if (device->alive != 0)
        std::abort();
    device->Release();
    return 0;
}
