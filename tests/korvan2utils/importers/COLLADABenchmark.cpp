// The COLLADA importer on a document of 100,000 textured, lit triangles (positions, normals and texture
// coordinates at three offsets), and on documents of many nodes as exporters write them: the whole load on
// a CPU device against TinyXML's parse of the same bytes.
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
#include <ctime>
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

// Nodes side by side, each with an id, a name, a translate and a rotate with sids.
std::string NodesDocument(int count)
{
    std::string nodes;
    for (int i = 0; i < count; i++)
    {
        const std::string id = "node" + std::to_string(i);
        nodes += "<node id=\"" + id + "\" name=\"" + id + "\" type=\"NODE\"><translate sid=\"translate\">" +
                 std::to_string(i % 97) + " 0 " + std::to_string(i % 13) +
                 "</translate><rotate sid=\"rotateZ\">0 0 1 " + std::to_string(i % 360) +
                 "</rotate></node>\n";
    }
    return KorvanTest::Doc(KorvanTest::Scenes(nodes));
}

// Answers every buffer request with the bytes of one document.
class OneFile : public ResourceProxy::Service
{
public:
    explicit OneFile(const std::string& text) : text(text) {}

    Object* Load(ResourceType, String, ResourceProxy*) override
    {
        Buffer* buffer = new Buffer(static_cast<int>(text.size()));
        std::memcpy(buffer->GetData(), text.data(), text.size());
        return buffer;
    }
    void GetSupportedTypes(Array<ResourceType>* types) override { types->Add(ResourceTypeBuffer); }
    String GetName() override { return "OneFile"; }

private:
    const std::string& text;
};

// The whole load of the document through the loader service, on a CPU device.
class Importer
{
public:
    explicit Importer(const std::string& text)
        : proxy(new ResourceProxy()), device(new KorvanTest::CpuDevice()), file(new OneFile(text)),
          xml(new Loaders::XmlLoader())
    {
        proxy->SetGlobal();
        proxy->SetGraphicsDevice(device.Get());
        proxy->AddService(file.Get());
        proxy->AddService(xml.Get());
    }

    void Load()
    {
        Managed<Object> scene(loader.Load(ResourceTypeScene, "document.dae", proxy.Get()));
        benchmark::DoNotOptimize(scene.Get());
        // The document and its bytes are cached otherwise: every round reads them anew.
        scene = nullptr;
        proxy->Collect();
    }

private:
    Managed<ResourceProxy> proxy;
    Managed<KorvanTest::CpuDevice> device;
    Managed<ResourceProxy::Service> file;
    Managed<ResourceProxy::Service> xml;
    Loaders::COLLADALoader loader;
};

void ParseWithTinyXml(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    benchmark::DoNotOptimize(document.RootElement());
}

void COLLADALoad(benchmark::State& state)
{
    Importer importer(Grid());
    for (auto _ : state)
        importer.Load();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Grid().size()));
}

void TinyXmlParse(benchmark::State& state)
{
    const std::string& text = Grid();
    for (auto _ : state)
        ParseWithTinyXml(text);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(COLLADALoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TinyXmlParse)->Unit(benchmark::kMillisecond)->Iterations(5);

// The import of state.range(0) nodes. The counter ParseRatio is the import's processor time over that of
// TinyXML's parse of the same bytes, both measured in every round (processor time, so that other work on
// the machine counts less); it stays the same at every size when the import grows as the parse does. The
// benchmark's own time is the import's: its timer stands still over the parse.
void COLLADANodes(benchmark::State& state)
{
    const std::string text = NodesDocument(static_cast<int>(state.range(0)));
    Importer importer(text);
    std::clock_t import = 0, parse = 0;
    for (auto _ : state)
    {
        const std::clock_t start = std::clock();
        importer.Load();
        const std::clock_t imported = std::clock();
        state.PauseTiming();
        const std::clock_t parsing = std::clock();
        ParseWithTinyXml(text);
        parse += std::clock() - parsing;
        state.ResumeTiming();
        import += imported - start;
    }
    state.counters["ParseRatio"] = static_cast<double>(import) / static_cast<double>(parse);
    state.counters["ImportCpuMs"] =
        1000.0 * static_cast<double>(import) / CLOCKS_PER_SEC / static_cast<double>(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(COLLADANodes)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(5);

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
