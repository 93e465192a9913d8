// 100000 quads of 4 x 4 pixels in 1000 groups at 800 x 600 on the Direct3D 9 backend: the blitter with
// nothing changed against the same 20-byte vertices drawn from static buffers in one indexed draw, and the
// blitter with every quad rewritten each frame against the same quads emitted into a GeoStream each frame.
// Each frame ends with glFinish. Run with SDL_VIDEODRIVER=offscreen where there is no display.
#include "korvan/core/Managed.h"
#include "korvan2utils/draw2d/Default2DEffect.h"
#include "korvan2utils/draw2d/GraphicsDeviceBlitter.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/render/State.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <vector>

using namespace Korvan;
using namespace Korvan::Graphics;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Draw2D;

namespace
{

const int kWidth = 800, kHeight = 600;
// Gives 100000 quads. Group g owns the slice of the quad array that starts at g * kPerGroup, so
// group 3 covers quads 300 to 399.
const int kGroups = 1000, kPerGroup = 100, kQuads = kGroups * kPerGroup;

// Everything a benchmark draws with, built anew by each benchmark function and released when it
// returns. The constructor sets the render state once, and after that only DiffuseMap is pushed
// and popped for each draw.
struct Stand
{
    Window* window = TestWindows::Make(kWidth, kHeight);
    Device* device = nullptr;
    GraphicsDeviceBlitter* blitter = nullptr;
    Effects::Default2DEffect* effect = nullptr;
    State* state = new State;
    std::vector<Quad> quads;
    std::vector<Blitter::Quads*> groups;

    Stand()
    {
        Managed<Device::Factory> factory(DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, DepthStencilFormatD24S8, 0, 0);
        blitter = new GraphicsDeviceBlitter(device, kQuads);
        effect = new Effects::Default2DEffect(device);
        state->GraphicsDevice.Push(device);
        state->Resolution.Push(Math::Vector2t<int>(kWidth, kHeight));
        // Duplicate puts a copy on top of the stack and Peek edits that copy in place. Nothing
        // pops it here, so these sampler and blend settings hold for every later frame.
        state->DiffuseMapSampler.Duplicate();
        SamplerStateDescriptor& sampler = state->DiffuseMapSampler.Peek();
        sampler.magFilter = sampler.minFilter = FilterModeLinear;
        sampler.mipFilter = FilterModeNone;
        state->BlendState.Duplicate();
        BlendStateDescriptor& blend = state->BlendState.Peek();
        blend.enabled = true;
        // Premultiplied blending: the source is added as it is and the destination is scaled by
        // one minus the source alpha. The quads' alpha of 160 therefore keeps 95/255 of what lies
        // beneath.
        blend.srcOperand = blend.srcAlphaOperand = BlendOperandOne;
        blend.dstOperand = blend.dstAlphaOperand = BlendOperandOneMinusSrcAlpha;
        quads.resize(kQuads);
        // Has to come after the resize, since Layout writes by index, and before CreateQuads,
        // which is handed pointers into the filled array.
        Layout(0);
        for (int g = 0; g < kGroups; ++g)
            groups.push_back(blitter->CreateQuads(kPerGroup, &quads[g * kPerGroup]));
    }
    ~Stand()
    {
        // The groups go before the blitter that made them, and below, the device goes after the
        // objects created on it and before its window.
        for (Blitter::Quads* g : groups)
            g->Release();
        for (Object* o : std::initializer_list<Object*>{state, effect, blitter, device, window})
            o->Release();
    }

    // Quads in rows over the screen, wrapping round it; shift moves all of them.
    void Layout(int shift)
    {
        for (int i = 0; i < kQuads; ++i)
        {
            // The screen holds 200 x 150 = 30000 cells of 4 x 4 pixels, so 100000 quads cover the
            // first 10000 cells four times and the others three times. Quad 30201 falls in cell
            // 201, which is column 1 of row 1, at x = 4 and y = 4.
            const int cell = i % (kWidth / 4 * kHeight / 4);
            // With a shift of 1 the last column spans x = 797 to 801, one pixel past the clip edge
            // at 800.
            const int x = (cell % (kWidth / 4)) * 4 + shift, y = (cell / (kWidth / 4)) * 4;
            quads[i] = {static_cast<int16_t>(x),
                        static_cast<int16_t>(y),
                        4,
                        4,
                        0,
                        0,
                        kWidth,
                        kHeight,
                        Math::Vector4t<unsigned char>(static_cast<unsigned char>(i),
                                                      static_cast<unsigned char>(i >> 8), 200, 160),
                        0};
        }
    }

    // Takes any Drawable, so the blitter, the static buffers and the stream are all drawn with the
    // same effect and state. The pop keeps the DiffuseMap stack from growing with each frame.
    void DrawWithAtlas(Drawable* drawable, Texture* atlas)
    {
        state->DiffuseMap.Push(atlas);
        effect->ApplyToDrawable(drawable, state);
        state->DiffuseMap.Pop();
    }

    // The groups are queued between Begin and End before anything is drawn, and the atlas is
    // fetched only after End. glFinish blocks until the drawing is done, so a timed frame includes
    // the GPU's work and not just the submission.
    void Frame()
    {
        blitter->Begin();
        for (Blitter::Quads* g : groups)
            blitter->DrawQuads(g);
        blitter->End();
        device->Clear(ClearFlagColor, 0, 0, 0, 1, 1, 0);
        DrawWithAtlas(blitter, blitter->GetTexture().Get());
        glFinish();
    }
};

// The blitter's own vertices and indices, put once into static buffers and drawn with one DrawIndexed.
class StaticQuads : public Drawable
{
public:
    // Reads the quads once, here, so a later Layout does not move what this draws. The device
    // pointer is borrowed, and the Stand must outlive this object.
    StaticQuads(Stand& s) : device(s.device)
    {
        // Only the white bitmap is pinned: its tile spans texels 2 to 3 of a 5 x 5 atlas.
        const int16_t lo = static_cast<int16_t>(2.0f / 5 * 32767),
                      hi = static_cast<int16_t>(3.0f / 5 * 32767);
        std::vector<GraphicsDeviceBlitter::Vertex> vertices;
        std::vector<int> indices;
        for (int i = 0; i < kQuads; ++i)
        {
            const Quad& q = s.quads[i];
            const int16_t r = q.x + q.width, b = q.y + q.height;
            // Corners run top-left, bottom-left, bottom-right, top-right, and the top ones take hi
            // because v grows upwards in the atlas. A quad at (4, 4) gives (4, 4), (4, 8), (8, 8),
            // (8, 4).
            const int16_t corners[4][4] = {
                {q.x, q.y, lo, hi}, {q.x, b, lo, lo}, {r, b, hi, lo}, {r, q.y, hi, hi}};
            for (auto& c : corners)
                vertices.push_back({c[0], c[1], c[2], c[3], q.clipLeft, q.clipTop, q.clipRight, q.clipBottom,
                                    q.color.x, q.color.y, q.color.z, q.color.w});
            // Two triangles sharing the diagonal from corner 0 to corner 2; quad 1 adds 4, 5, 6,
            // 4, 6, 7.
            for (int k : {0, 1, 2, 0, 2, 3})
                indices.push_back(4 * i + k);
        }
        // Each quad takes 80 bytes, four vertices of 20. Below, it takes 24 bytes of indices, six
        // of 4 bytes; 16-bit indices could not reach all 400000 vertices.
        vertexBuffer = device->CreateVertexBuffer(BufferModeStatic, kQuads * 80, 20);
        vertexBuffer->SetData(vertices.data(), 0, kQuads * 80);
        indexBuffer = device->CreateIndexBuffer(BufferModeStatic, kQuads * 24, 4);
        indexBuffer->SetData(indices.data(), 0, kQuads * 24);
        // The offsets must match the 20-byte vertex: position at 0, atlas coordinate at 4, clip
        // rectangle at 8, colour at 16. Normalising turns the stored 13106 back into about 0.4,
        // while position and clip stay in pixels.
        const InputElementDescriptor elements[] = {
            InputElementDescriptor(SemanticPosition, 0, 2, 0, DataTypeInt16, false),
            InputElementDescriptor(SemanticTexcoord0, 0, 2, 4, DataTypeInt16, true),
            InputElementDescriptor(SemanticTexcoord1, 0, 4, 8, DataTypeInt16, false),
            InputElementDescriptor(SemanticColor, 0, 4, 16, DataTypeUInt8, true)};
        layout = device->CreateInputLayout(elements, 4);
    }
    void Draw() override
    {
        device->SetPrimitiveType(PrimitiveTypeTriangles);
        device->SetVertexBuffer(0, vertexBuffer.Get());
        device->SetIndexBuffer(indexBuffer.Get());
        device->SetInputLayout(layout.Get());
        device->DrawIndexed(0, kQuads * 6, 0, kQuads * 4);
    }

private:
    Device* device;
    Managed<VertexBuffer> vertexBuffer;
    Managed<IndexBuffer> indexBuffer;
    Managed<InputLayout> layout;
};

} // namespace

static void BlitterUnchanged(benchmark::State& run)
{
    Stand s;
    // One frame outside the timed loop, so that first-frame work is not measured.
    s.Frame();
    for (auto _ : run)
        s.Frame();
    run.SetItemsProcessed(run.iterations() * kQuads);
}
// Wall time is what counts, because time spent blocked in glFinish need not show up as CPU time.
BENCHMARK(BlitterUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

static void StaticBuffersOneDraw(benchmark::State& run)
{
    Stand s;
    s.Frame();
    // Taken after the untimed frame, which has run the blitter through Begin and End. The loop
    // below then never calls the blitter.
    Resource<Texture2D, ResourceTypeTexture2D> atlas = s.blitter->GetTexture();
    // Declared after the Stand and so destroyed before it, while the device still exists.
    Managed<StaticQuads> drawable(new StaticQuads(s));
    for (auto _ : run)
    {
        s.device->Clear(ClearFlagColor, 0, 0, 0, 1, 1, 0);
        s.DrawWithAtlas(drawable.Get(), atlas.Get());
        glFinish();
    }
    run.SetItemsProcessed(run.iterations() * kQuads);
}
BENCHMARK(StaticBuffersOneDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BlitterEveryQuadRewritten(benchmark::State& run)
{
    Stand s;
    s.Frame();
    int frame = 0;
    for (auto _ : run)
    {
        // The shift goes 1, 0, 1, 0, so every iteration differs from the one before, including the
        // first, which follows a frame laid out with 0. The cost of Layout is timed here and in
        // the GeoStream benchmark alike, which keeps the two comparable.
        s.Layout(++frame & 1);
        for (int g = 0; g < kGroups; ++g)
            s.blitter->SetQuads(s.groups[g], 0, kPerGroup, &s.quads[g * kPerGroup]);
        s.Frame();
    }
    run.SetItemsProcessed(run.iterations() * kQuads);
}
BENCHMARK(BlitterEveryQuadRewritten)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same quads as two triangles each, emitted into a stream every frame and drawn with the same effect.
static void GeoStreamEveryQuadEmitted(benchmark::State& run)
{
    Stand s;
    s.Frame();
    Resource<Texture2D, ResourceTypeTexture2D> atlas = s.blitter->GetTexture();
    // Room for 600000 vertices: the stream has no indices, so each quad's two shared corners are
    // emitted twice.
    Managed<GeoStream> stream(new GeoStream(s.device, kQuads * 6));
    const float lo = 2.0f / 5, hi = 3.0f / 5;
    int frame = 0;
    for (auto _ : run)
    {
        s.Layout(++frame & 1);
        stream->Begin(PrimitiveTypeTriangles);
        for (const Quad& q : s.quads)
        {
            const float x = q.x, y = q.y, r = q.x + q.width, b = q.y + q.height;
            // Clip rectangle and colour are set once and serve all six vertices of the quad; only
            // the atlas coordinate changes, and it is set ahead of the Vertex call it belongs to.
            stream->TexCoord1(q.clipLeft, q.clipTop, q.clipRight, q.clipBottom);
            stream->Color(q.color.x / 255.0f, q.color.y / 255.0f, q.color.z / 255.0f, q.color.w / 255.0f);
            stream->TexCoord(lo, hi);
            stream->Vertex(x, y, 0, 1);
            stream->TexCoord(lo, lo);
            stream->Vertex(x, b, 0, 1);
            stream->TexCoord(hi, lo);
            stream->Vertex(r, b, 0, 1);
            stream->TexCoord(lo, hi);
            stream->Vertex(x, y, 0, 1);
            stream->TexCoord(hi, lo);
            stream->Vertex(r, b, 0, 1);
            stream->TexCoord(hi, hi);
            stream->Vertex(r, y, 0, 1);
        }
        stream->End(false);
        s.device->Clear(ClearFlagColor, 0, 0, 0, 1, 1, 0);
        s.DrawWithAtlas(stream.Get(), atlas.Get());
        glFinish();
    }
    run.SetItemsProcessed(run.iterations() * kQuads);
}
BENCHMARK(GeoStreamEveryQuadEmitted)->Unit(benchmark::kMillisecond)->UseRealTime();
