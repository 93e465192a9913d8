// The COLLADA importer on a document of 100,000 textured, lit triangles (positions, normals and texture
// coordinates at three offsets): the whole load on a CPU device against TinyXML's parse of the same bytes.
#include "ColladaDocuments.h"
#include "CpuDevice.h"

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/importers/COLLADALoader.h"
#include "korvan2utils/importers/collada/Parser.h"
#include "korvan2utils/loaders/XmlLoader.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/scenegraph/Scene.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstring>
#include <string>

namespace
{

using namespace Korvan;
using namespace Korvan::Utils;

// A grid of quads, two triangles each, with one normal per vertex.
std::string GridDocument(int quads)
{
    const int n = quads + 1;
    std::string positions, normals, uvs, p;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++)
        {
            positions += std::to_string(x * 0.125f) + " " + std::to_string(y * 0.125f) + " 0.5 ";
            normals += "0 0.7071068 0.7071068 ";
            uvs += std::to_string(float(x) / quads) + " " + std::to_string(float(y) / quads) + " ";
        }
    for (int y = 0; y < quads; y++)
        for (int x = 0; x < quads; x++)
        {
            const int a = y * n + x, b = a + 1, c = a + n + 1, d = a + n;
            for (int corner : {a, b, c, a, c, d})
            {
                const std::string i = std::to_string(corner) + " ";
                p += i + i + i;
            }
        }
    const int vertices = n * n;
    return KorvanTest::Doc(
        "<library_geometries><geometry id=\"grid\"><mesh>" +
        KorvanTest::Source("grid-p", positions, 3, vertices) +
        KorvanTest::Source("grid-n", normals, 3, vertices) + KorvanTest::Source("grid-t", uvs, 2, vertices) +
        "<vertices id=\"grid-v\"><input semantic=\"POSITION\" source=\"#grid-p\"/></vertices><triangles "
        "count=\"" +
        std::to_string(2 * quads * quads) +
        "\"><input semantic=\"VERTEX\" source=\"#grid-v\" offset=\"0\"/><input semantic=\"NORMAL\" "
        "source=\"#grid-n\" "
        "offset=\"1\"/><input semantic=\"TEXCOORD\" source=\"#grid-t\" offset=\"2\" set=\"0\"/><p>" +
        p + "</p></triangles></mesh></geometry></library_geometries>" +
        KorvanTest::Scenes("<node><instance_geometry url=\"#grid\"/></node>"));
}

const std::string& Grid()
{
    // 224 x 224 quads: 100,352 triangles.
    static const std::string document = GridDocument(224);
    return document;
}

class OneFile : public ResourceProxy::Service
{
public:
    Object* Load(ResourceType, String, ResourceProxy*) override
    {
        const std::string& text = Grid();
        Buffer* buffer = new Buffer(static_cast<int>(text.size()));
        std::memcpy(buffer->GetData(), text.data(), text.size());
        return buffer;
    }
    void GetSupportedTypes(Array<ResourceType>* types) override { types->Add(ResourceTypeBuffer); }
    String GetName() override { return "OneFile"; }
};

void COLLADALoad(benchmark::State& state)
{
    Managed<ResourceProxy> proxy(new ResourceProxy());
    proxy->SetGlobal();
    Managed<KorvanTest::CpuDevice> device(new KorvanTest::CpuDevice());
    proxy->SetGraphicsDevice(device.Get());
    Managed<ResourceProxy::Service> file(new OneFile());
    proxy->AddService(file.Get());
    Managed<ResourceProxy::Service> xml(new Loaders::XmlLoader());
    proxy->AddService(xml.Get());
    Loaders::COLLADALoader loader;
    for (auto _ : state)
    {
        Managed<Object> scene(loader.Load(ResourceTypeScene, "grid.dae", proxy.Get()));
        benchmark::DoNotOptimize(scene.Get());
        // The document and its bytes are cached otherwise: every round reads them anew.
        scene = nullptr;
        proxy->Collect();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Grid().size()));
}

void TinyXmlParse(benchmark::State& state)
{
    const std::string& text = Grid();
    for (auto _ : state)
    {
        TiXmlDocument document;
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(COLLADALoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TinyXmlParse)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
namespace
{
void XmlOnly(benchmark::State& state)
{
    const std::string& text = Grid();
    for (auto _ : state)
    {
        Managed<Xml::Document> d(
            Loaders::XmlLoader::Parse(reinterpret_cast<const unsigned char*>(text.data()), int(text.size())));
        benchmark::DoNotOptimize(d.Get());
    }
}
void ParseOnly(benchmark::State& state)
{
    const std::string& text = Grid();
    Managed<Xml::Document> d(
        Loaders::XmlLoader::Parse(reinterpret_cast<const unsigned char*>(text.data()), int(text.size())));
    for (auto _ : state)
    {
        Managed<Loaders::COLLADA::Parser> p(new Loaders::COLLADA::Parser(d->GetRoot()));
        benchmark::DoNotOptimize(p.Get());
    }
}
BENCHMARK(XmlOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
