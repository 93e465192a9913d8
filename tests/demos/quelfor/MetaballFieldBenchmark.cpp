// The metaball field's polygonisation against the plain polygoniser, on the balls part's field (40 x 40 x 60
// points, kernel 8, 25000 vertices) and the metaballs effect's (10^3 points, kernel 5, 50000 vertices), with
// the balls of a typical frame. Run: bench_demos_quelfor --benchmark_filter=Polygonise
#include "PlainPolygoniser.h"

#include "demos/quelfor/MetaballField.h"
#include "tests/korvan2utils/importers/CpuDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

struct Scene
{
    int x, y, z, n, maxVertices, balls;
};

const Scene kScenes[] = {{40, 40, 60, 8, 25000, 24}, {10, 10, 10, 5, 50000, 20}};

// The balls of a frame: a cluster wandering on sine paths around the field's middle.
void Fill(MetaballField& field, const Scene& scene)
{
    field.Clear();
    for (int b = 0; b < scene.balls; ++b)
    {
        const float spread = scene.x / 5.0f;
        field.AddBall(scene.x / 2.0f - scene.n / 2.0f + std::sin(b * 1.3f) * spread,
                      scene.y / 2.0f - scene.n / 2.0f + std::sin(b * 0.7f + 1) * spread,
                      scene.z / 2.0f - scene.n / 2.0f + std::sin(b * 2.1f + 2) * spread);
    }
}

void BM_FieldPolygonise(benchmark::State& state)
{
    const Scene& scene = kScenes[state.range(0)];
    KorvanTest::CpuDevice* device = new KorvanTest::CpuDevice();
    {
        MetaballField field(device, scene.x, scene.y, scene.z, scene.n, scene.maxVertices);
        Fill(field, scene);
        for (auto _ : state)
        {
            field.Polygonise();
            benchmark::DoNotOptimize(field.GetVertexCount());
        }
        state.counters["vertices"] = field.GetVertexCount();
    }
    device->Release();
}

void BM_PlainPolygonise(benchmark::State& state)
{
    const Scene& scene = kScenes[state.range(0)];
    KorvanTest::CpuDevice* device = new KorvanTest::CpuDevice();
    {
        MetaballField field(device, scene.x, scene.y, scene.z, scene.n, scene.maxVertices);
        Fill(field, scene);
        size_t count = 0;
        for (auto _ : state)
        {
            auto vertices =
                DemoTest::PlainPolygonise(field.GetValues(), scene.x, scene.y, scene.z, scene.maxVertices);
            count = vertices.size();
            benchmark::DoNotOptimize(vertices.data());
        }
        state.counters["vertices"] = static_cast<double>(count);
    }
    device->Release();
}

// A whole frame of the field: clearing, adding the balls and polygonising.
void BM_FieldFrame(benchmark::State& state)
{
    const Scene& scene = kScenes[state.range(0)];
    KorvanTest::CpuDevice* device = new KorvanTest::CpuDevice();
    {
        MetaballField field(device, scene.x, scene.y, scene.z, scene.n, scene.maxVertices);
        for (auto _ : state)
        {
            Fill(field, scene);
            field.Polygonise();
            benchmark::DoNotOptimize(field.GetVertexCount());
        }
    }
    device->Release();
}

} // namespace

BENCHMARK(BM_FieldPolygonise)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPolygonise)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
