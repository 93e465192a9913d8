// Conversion of a mesh with positions, normals and texture coordinates indexed separately to one index per
// vertex, on a 224 x 224 grid of quads (100,352 triangles), against the same de-duplication with
// std::unordered_map: with shared corners (50,625 vertices) and with one normal per triangle (301,056).
#include "korvan/core/Managed.h"
#include "korvan2utils/render/Mesh.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;

namespace
{

// Times the mesh conversion and a hash-map reference on the same generated grid, so that their
// results can be compared argument by argument. Grid builds a mesh with three indices per corner,
// and both benchmarks build it once before their timed loop. The reference numbers each distinct
// index triple in order of first use and copies that corner's values. Both report a vertex
// counter, which should agree between them for the same argument.
const int kQuads = 224;
const int kSide = kQuads + 1;

// Values repeat every 97 floats, from 0 to 48, so many vertices have equal contents. The reference
// still keeps them apart because its key holds indices, not values. The returned pointer is
// borrowed: the creator's reference is released here, and the mesh keeps the attribute alive.
Mesh::Attribute* AddAttribute(Mesh& mesh, int semantic, int offset, int components, int count)
{
    Mesh::Attribute* a = new Mesh::Attribute;
    a->semantic = semantic;
    a->offset = offset;
    a->components = components;
    a->values.SetCount(count * components);
    for (int i = 0; i < count * components; i++)
        a->values[i] = static_cast<float>(i % 97) * 0.5f;
    mesh.AddAttribute(a);
    a->Release();
    return a;
}

// Corner c of triangle t at grid vertex v: (v, v or t, v).
Mesh* Grid(bool normalPerTriangle)
{
    Mesh* mesh = new Mesh;
    const int vertices = kSide * kSide;
    const int triangles = kQuads * kQuads * 2;
    AddAttribute(*mesh, Graphics::SemanticPosition, 0, 3, vertices);
    AddAttribute(*mesh, Graphics::SemanticNormal, 1, 3, normalPerTriangle ? triangles : vertices);
    AddAttribute(*mesh, Graphics::SemanticTexcoord0, 2, 2, vertices);
    mesh->SetIndicesPrVertex(3);
    mesh->SetIndexCount(triangles * 9);
    int position = 0;
    int triangle = 0;
    for (int y = 0; y < kQuads; y++)
        for (int x = 0; x < kQuads; x++)
        {
            // The first quad has a = 0, b = 1, c = 225 and d = 226, giving triangles (0, 1, 225)
            // and (225, 1, 226), which share the diagonal b-c.
            const int a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
            const int tris[2][3] = {{a, b, c}, {c, b, d}};
            for (const auto& t : tris)
            {
                for (int v : t)
                {
                    mesh->SetIndex(position++, v);
                    mesh->SetIndex(position++, normalPerTriangle ? triangle : v);
                    mesh->SetIndex(position++, v);
                }
                triangle++;
            }
        }
    // The range counts separate indices, nine per triangle: 903,168 for 301,056 corners.
    mesh->AddSubMesh(0, triangles * 9, 0, vertices, Graphics::PrimitiveTypeTriangles);
    return mesh;
}

struct Key
{
    int a, b, c;
    // All three indices must match, otherwise two corners with colliding hashes would become one
    // vertex.
    bool operator==(const Key& o) const { return a == o.a && b == o.b && c == o.c; }
};

struct KeyHash
{
    size_t operator()(const Key& k) const
    {
        std::uint64_t h = static_cast<std::uint32_t>(k.a);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.b);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.c);
        // Multiplication carries differences only towards higher bits, so the shift folds those
        // back into the low bits.
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// The same conversion with the standard library's map: values appended per new vertex, one index per corner.
size_t Reference(Mesh& mesh)
{
    // The key reads three indices per corner, so the mesh must have at least three.
    const int k = mesh.GetIndicesPrVertex();
    const int n = mesh.GetIndexCount() / k;
    std::vector<std::vector<float>> values(static_cast<size_t>(mesh.GetAttributeCount()));
    for (size_t a = 0; a < values.size(); a++)
        values[a].reserve(2 * static_cast<size_t>(mesh.GetAttribute(static_cast<int>(a))->values.GetCount()));
    std::vector<int> indices;
    indices.reserve(2 * static_cast<size_t>(mesh.GetIndexCount()));
    // Starting at 64 buckets makes the map's growth part of the measured time.
    std::unordered_map<Key, int, KeyHash> map(64);
    int next = 0;
    for (int c = 0; c < n; c++)
    {
        Key key{mesh.GetIndex(c * k), mesh.GetIndex(c * k + 1), mesh.GetIndex(c * k + 2)};
        // One lookup serves both cases: a known key keeps its number, and a new one takes next,
        // which equals the vertex's place in the value arrays.
        auto found = map.emplace(key, next);
        if (found.second)
        {
            for (int a = 0; a < mesh.GetAttributeCount(); a++)
            {
                const Mesh::Attribute* attribute = mesh.GetAttribute(a);
                const int i = mesh.GetIndex(c * k + attribute->offset);
                const float* from = attribute->values.GetData() + i * attribute->components;
                values[static_cast<size_t>(a)].insert(values[static_cast<size_t>(a)].end(), from,
                                                      from + attribute->components);
            }
            next++;
        }
        indices.push_back(found.first->second);
    }
    // The sum depends on both outputs; subtracting the corner count gives the vertices back, as in
    // 351,681 - 301,056 = 50,625.
    return static_cast<size_t>(next) + indices.size();
}

void BM_Convert(benchmark::State& state)
{
    Managed<Mesh> mesh(Grid(state.range(0) != 0));
    int vertices = 0;
    for (auto _ : state)
    {
        // The result is released at the end of each pass, so freeing it is timed too.
        Managed<Mesh> single(mesh->ConvertToSingleIndexPrVertex());
        vertices = single->GetVertexCount();
        benchmark::DoNotOptimize(single.Get());
    }
    state.counters["vertices"] = vertices;
}

void BM_ReferenceUnorderedMap(benchmark::State& state)
{
    Managed<Mesh> mesh(Grid(state.range(0) != 0));
    size_t result = 0;
    for (auto _ : state)
    {
        result = Reference(*mesh.Get());
        benchmark::DoNotOptimize(result);
    }
    state.counters["vertices"] = static_cast<double>(result - static_cast<size_t>(mesh->GetIndexCount() / 3));
}

} // namespace

// Argument 0: shared corners; 1: one normal per triangle.
BENCHMARK(BM_Convert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceUnorderedMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
