// The blitter on the recording device: what is uploaded when (index data only when the sequence of queued
// groups changes or one of them was destroyed, vertices only after quads changed, the atlas only after a
// pin it lacks), quad slots up to the capacity, pin counts, font tables, releasing unpinned bitmaps, and
// every failure message.
#include "korvan2utils/draw2d/GraphicsDeviceBlitter.h"
#include "korvan/core/Managed.h"
#include "tests/korvan2utils/draw2d/BlitterDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Draw2D;
using Testing::BlitterDevice;
using Vertex = GraphicsDeviceBlitter::Vertex;

namespace
{

// The clip and colour values are fixed and all differ, so a vertex field filled from the wrong
// source is noticed. The casts are needed because braces do not allow narrowing from int to
// int16_t.
Quad MakeQuad(int x, int y, int w, int h, int bitmap = 0)
{
    return {static_cast<int16_t>(x),
            static_cast<int16_t>(y),
            static_cast<int16_t>(w),
            static_cast<int16_t>(h),
            -100,
            -50,
            700,
            650,
            Math::Vector4t<unsigned char>(10, 20, 30, 40),
            bitmap};
}

// Turns the outcome of a call into text that can be compared. Only Exception is caught; anything
// else escapes and fails the test.
std::string Message(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const Exception& e)
    {
        return e.GetMessage().GetCString();
    }
    return "no exception";
}

// Fills every byte with the same value, so one call serves any pixel format. The caller has to
// release the bitmap.
Bitmap2D* Solid(int w, int h, Graphics::PixelFormat format = Graphics::PixelFormatRGBA8)
{
    Bitmap2D* b = new Bitmap2D(w, h, format);
    std::memset(b->GetData(), 200, Bitmap2D::GetBlockSize(w, h, Bitmap2D::GetBytesPerPixel(format)));
    return b;
}

// Gives each test a recording device and a blitter for 16 quads, and afterwards checks that no
// device resource is left, so every test here is a leak check as well.
class BlitterTest : public ::testing::Test
{
protected:
    void SetUp() override { blitter = new GraphicsDeviceBlitter(&device, 16); }
    void TearDown() override
    {
        // Groups are released before the blitter. A test that releases a group itself must set its
        // entry to null or clear the list, or the group would be released twice here.
        for (Blitter::Quads* g : groups)
            if (g)
                g->Release();
        blitter->Release();
        EXPECT_EQ(device.liveResources, 0);
    }

    // The list keeps the group for TearDown; callers get a plain pointer and do not have to
    // release it.
    Blitter::Quads* Group(std::vector<Quad> quads)
    {
        groups.push_back(blitter->CreateQuads(static_cast<int>(quads.size()), quads.data()));
        return groups.back();
    }

    void Frame(std::initializer_list<Blitter::Quads*> queued)
    {
        blitter->Begin();
        for (Blitter::Quads* g : queued)
            blitter->DrawQuads(g);
        blitter->End();
    }

    // Reads just what the last upload wrote, not the whole buffer, which has room for 96 indices.
    // lastUpload counts bytes, hence the division by 4.
    std::vector<int> Indices() const
    {
        const int* p = device.indices->As<int>();
        return std::vector<int>(p, p + device.indices->lastUpload / 4);
    }

    // The expected indices for quad slots in drawing order. A slot has four vertices and makes two
    // triangles that share a diagonal: slot 2 gives 8, 9, 10 and 8, 10, 11.
    static std::vector<int> SixOf(std::initializer_list<int> slots)
    {
        std::vector<int> out;
        for (int s : slots)
            for (int k : {0, 1, 2, 0, 2, 3})
                out.push_back(4 * s + k);
        return out;
    }

    BlitterDevice device;
    GraphicsDeviceBlitter* blitter = nullptr;
    std::vector<Blitter::Quads*> groups;
};

} // namespace

TEST_F(BlitterTest, MakesItsBuffersAndLayoutAndPinsWhiteFirst)
{
    // 16 quads x 4 vertices x 20 bytes = 1280, and 16 quads x 6 indices x 4 bytes = 384.
    EXPECT_EQ(device.Count("CreateVertexBuffer(2, 1280, 20)"), 1);
    EXPECT_EQ(device.Count("CreateIndexBuffer(2, 384, 4)"), 1);
    ASSERT_EQ(device.layout.size(), 4u);
    // The fields fill the 20-byte vertex without gaps: position at 0, texture coordinate at 4,
    // clip at 8, colour at 16. Texture coordinate and colour are normalised to fractions; position
    // and clip stay whole pixels.
    struct Expect
    {
        Graphics::Semantic semantic;
        int components, offset;
        Graphics::DataType type;
        bool normalised;
    } expected[] = {{Graphics::SemanticPosition, 2, 0, Graphics::DataTypeInt16, false},
                    {Graphics::SemanticTexcoord0, 2, 4, Graphics::DataTypeInt16, true},
                    {Graphics::SemanticTexcoord1, 4, 8, Graphics::DataTypeInt16, false},
                    {Graphics::SemanticColor, 4, 16, Graphics::DataTypeUInt8, true}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(device.layout[i].semantic, expected[i].semantic) << i;
        EXPECT_EQ(device.layout[i].slot, 0) << i;
        EXPECT_EQ(device.layout[i].componentCount, expected[i].components) << i;
        EXPECT_EQ(device.layout[i].offset, expected[i].offset) << i;
        EXPECT_EQ(device.layout[i].componentType, expected[i].type) << i;
        EXPECT_EQ(device.layout[i].normalized, expected[i].normalised) << i;
    }
    EXPECT_EQ(blitter->GetPinCount(0), 1);
    Managed<Bitmap2D> b(Solid(2, 2));
    // Index 0 is already taken by the white bitmap, so the first one pinned by a caller gets 1.
    EXPECT_EQ(blitter->PinBitmap(b.Get()), 1);
}

TEST_F(BlitterTest, IndexDataIsRebuiltOnlyWhenTheQueuedGroupsChange)
{
    Blitter::Quads* a = Group({MakeQuad(0, 0, 1, 1), MakeQuad(1, 0, 1, 1)});
    Blitter::Quads* b = Group({MakeQuad(2, 0, 1, 1)});
    Frame({a, b});
    EXPECT_EQ(device.indices->uploads, 1);
    // Slots are handed out in order of creation: a holds 0 and 1, b holds 2.
    EXPECT_EQ(Indices(), SixOf({0, 1, 2}));
    device.calls.clear();
    blitter->Draw();
    // Three quads need 3 x 6 = 18 indices and 3 x 4 = 12 vertices, drawn in a single call for both
    // groups.
    EXPECT_EQ(device.Count("DrawIndexed(0, 18, 0, 12)"), 1);

    Frame({a, b});
    EXPECT_EQ(device.indices->uploads, 1) << "same groups in the same order";
    Frame({b, a});
    EXPECT_EQ(device.indices->uploads, 2);
    // Indices follow the order of queueing, not of slots, because that order decides which quad
    // covers which.
    EXPECT_EQ(Indices(), SixOf({2, 0, 1}));

    // Nothing queued: nothing is drawn.
    Frame({});
    device.calls.clear();
    blitter->Draw();
    EXPECT_EQ(device.Count("DrawIndexed"), 0);
    // The empty frame in between replaced the remembered sequence, so b, a counts as changed
    // although it was the last one drawn.
    Frame({b, a});
    EXPECT_EQ(device.indices->uploads, 3);

    // A group among the last ones destroyed and a new one made, quite possibly at the same address.
    groups[1]->Release();
    groups[1] = nullptr;
    // Takes slot 2, freed by b, and then the next unused one, 3, so a group's slots may come from
    // different places.
    Blitter::Quads* c = Group({MakeQuad(0, 5, 1, 1), MakeQuad(1, 5, 1, 1)});
    SCOPED_TRACE(c == b ? "the new group took the old address" : "the new group has an address of its own");
    int uploads = device.indices->uploads;
    // If c has the old address of b, the queued pointers look the same as last time. The index
    // data must be rebuilt even so, since comparing pointers alone would keep drawing slot 2 only.
    Frame({c, a});
    EXPECT_EQ(device.indices->uploads, uploads + 1);
    EXPECT_EQ(Indices(), SixOf({2, 3, 0, 1}));

    // A group destroyed after it was queued is not drawn.
    Blitter::Quads* d = Group({MakeQuad(9, 9, 1, 1)});
    blitter->Begin();
    blitter->DrawQuads(a);
    blitter->DrawQuads(d);
    // Destroyed between DrawQuads and End, so the queue has to drop it before the index data is
    // built.
    groups.back()->Release();
    groups.back() = nullptr;
    blitter->End();
    EXPECT_EQ(Indices(), SixOf({0, 1}));
}

TEST_F(BlitterTest, VerticesAreUploadedOnlyAfterQuadsChanged)
{
    Managed<Bitmap2D> picture(Solid(3, 2));
    int index = blitter->PinBitmap(picture.Get());
    Blitter::Quads* a = Group({MakeQuad(5, 6, 3, 2, index), MakeQuad(0, 0, 4, 4, 0)});
    Frame({a});
    EXPECT_EQ(device.vertices->uploads, 1);
    // Two quads of four vertices with 20 bytes each.
    EXPECT_EQ(device.vertices->lastUpload, 8 * 20);
    Frame({a});
    EXPECT_EQ(device.vertices->uploads, 1) << "nothing changed";

    const Vertex* v = device.vertices->As<Vertex>();
    // Top-left, bottom-left, bottom-right, top-right; every vertex with the clip and the colour.
    const int corners[4][2] = {{5, 6}, {5, 8}, {8, 8}, {8, 6}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(v[k].x, corners[k][0]) << k;
        EXPECT_EQ(v[k].y, corners[k][1]) << k;
        EXPECT_EQ(v[k].clipLeft, -100);
        EXPECT_EQ(v[k].clipTop, -50);
        EXPECT_EQ(v[k].clipRight, 700);
        EXPECT_EQ(v[k].clipBottom, 650);
        EXPECT_EQ(v[k].red, 10);
        EXPECT_EQ(v[k].green, 20);
        EXPECT_EQ(v[k].blue, 30);
        EXPECT_EQ(v[k].alpha, 40);
    }
    // Along the top edge the tile spans the bitmap's 3 texels, down the left edge its 2, however the tile
    // lies in the atlas.
    const int W = blitter->GetTexture().Get()->GetWidth(), H = blitter->GetTexture().Get()->GetHeight();
    // Measures the distance between two vertices in atlas texels. Coordinates are stored as 16-bit
    // fractions where 32767 means 1. Taking the length of the whole vector makes the result the
    // same for a turned tile, where u and v change roles.
    auto texels = [&](const Vertex& from, const Vertex& to)
    { return std::hypot((to.u - from.u) / 32767.0 * W, (to.v - from.v) / 32767.0 * H); };
    EXPECT_NEAR(texels(v[0], v[3]), 3, 0.01);
    EXPECT_NEAR(texels(v[0], v[1]), 2, 0.01);
    // The diagonal, about 3.61 texels, shows that the two edges are perpendicular and do not lie
    // along the same direction.
    EXPECT_NEAR(texels(v[0], v[2]), std::hypot(3, 2), 0.01);

    Quad moved = MakeQuad(1, 1, 3, 2, index);
    blitter->SetQuads(a, 0, 1, &moved);
    Frame({a});
    EXPECT_EQ(device.vertices->uploads, 2);
    // Vertex 2 is the bottom-right corner: x 1 + width 3 = 4.
    EXPECT_EQ(device.vertices->As<Vertex>()[2].x, 4);
    // An index the blitter never gave out shows no bitmap, like -1.
    Quad stray = MakeQuad(1, 1, 3, 2, 999);
    blitter->SetQuads(a, 1, 1, &stray);
    Frame({a});
    // Starting at quad 1, two quads would need a third slot, but the group holds just two.
    EXPECT_EQ(Message([&] { blitter->SetQuads(a, 1, 2, &moved); }),
              "Blitter::SetQuads(): Quads outside the group");
}

TEST_F(BlitterTest, TheAtlasIsRebuiltOnlyAfterAPinItLacks)
{
    Managed<Bitmap2D> first(Solid(3, 3)), second(Solid(4, 4)), third(Solid(5, 5));
    Frame({});
    // With nothing pinned by the test, the first frame still builds an atlas, which has the white
    // bitmap in it.
    EXPECT_EQ(device.textures, 1);
    int i1 = blitter->PinBitmap(first.Get());
    Frame({});
    EXPECT_EQ(device.textures, 2);
    EXPECT_EQ(blitter->PinBitmap(first.Get()), i1);
    Frame({});
    EXPECT_EQ(device.textures, 2) << "pinning a known bitmap keeps the atlas";
    // Unpinned twice because it was pinned twice; after a single call it would still count as
    // pinned and stay in the next atlas.
    blitter->UnpinBitmap(i1);
    blitter->UnpinBitmap(i1);
    blitter->PinBitmap(second.Get());
    Frame({});
    EXPECT_EQ(device.textures, 3);
    // first dropped out of that atlas while unpinned: pinning it again must bring it back.
    blitter->PinBitmap(first.Get());
    Frame({});
    EXPECT_EQ(device.textures, 4);
    // GetTexture brings the atlas up to date as well.
    blitter->PinBitmap(third.Get());
    Resource<Graphics::Texture2D, ResourceTypeTexture2D> texture = blitter->GetTexture();
    EXPECT_EQ(device.textures, 5);
    EXPECT_EQ(texture.Get()->GetWidth() * texture.Get()->GetHeight() > 0, true);
}

TEST_F(BlitterTest, MaxQuadsFitAndOneMoreThrowsAndFreesWhatItTook)
{
    std::vector<Quad> many(16, MakeQuad(0, 0, 1, 1));
    Blitter::Quads* all = Group(many);
    EXPECT_EQ(Message([&] { blitter->CreateQuads(1, many.data()); }),
              "Blitter::CreateQuads(): Maximum amount of quads reached");
    all->Release();
    // The list held only the group just released, so clearing it keeps TearDown from releasing it
    // again.
    groups.clear();

    Group(std::vector<Quad>(10, MakeQuad(0, 0, 1, 1)));
    // Ten slots are taken and six are free, so the seventh quad is the one that fails.
    EXPECT_EQ(Message([&] { blitter->CreateQuads(7, many.data()); }),
              "Blitter::CreateQuads(): Maximum amount of quads reached");
    // The six slots the failed group took are free again.
    Blitter::Quads* six = Group(std::vector<Quad>(6, MakeQuad(0, 0, 1, 1)));
    ASSERT_NE(six, nullptr);
    Frame({six});
    // Getting exactly slots 10 to 15 proves that all six came back, since losing even one would
    // have made this group fail too.
    EXPECT_EQ(Indices(), SixOf({10, 11, 12, 13, 14, 15}));
}

// A group that fails for lack of slots still extends the used range to all 16, so the next upload
// includes slots that were never given a quad. Those have to hold zeros and not leftover memory.
TEST_F(BlitterTest, NewVertexSlotsStartZeroed)
{
    std::vector<Quad> many(16, MakeQuad(3, 3, 1, 1));
    Blitter::Quads* first = Group({MakeQuad(3, 3, 1, 1)});
    EXPECT_THROW(blitter->CreateQuads(17, many.data()), Exception);
    Frame({first});
    // A slot takes 4 x 20 = 80 bytes. The bytes from 80 on belong to slots 1 to 15, which no
    // successful group has filled.
    ASSERT_EQ(device.vertices->lastUpload, 16 * 80);
    const unsigned char* bytes = device.vertices->bytes.data();
    for (int i = 80; i < 16 * 80; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST_F(BlitterTest, PinCountsAndMismatchedUnpins)
{
    Managed<Bitmap2D> b(Solid(2, 2));
    int index = blitter->PinBitmap(b.Get());
    EXPECT_EQ(blitter->PinBitmap(b.Get()), index);
    EXPECT_EQ(blitter->GetPinCount(index), 2);
    // One reference is the test's own, the other the blitter's.
    EXPECT_EQ(b->GetReferenceCount(), 2) << "one reference for the blitter, however often pinned";
    blitter->UnpinBitmap(index);
    blitter->UnpinBitmap(index);
    EXPECT_EQ(blitter->GetPinCount(index), 0);
    const char* mismatch = "GraphicsDeviceBlitter::UnpinBitmap(): Pin/Unpin mismatch";
    EXPECT_EQ(Message([&] { blitter->UnpinBitmap(index); }), mismatch);
    // The refused call must not push the count below zero, or the next pin would leave the bitmap
    // at 0.
    EXPECT_EQ(blitter->GetPinCount(index), 0);
    blitter->PinBitmap(b.Get());
    EXPECT_EQ(blitter->GetPinCount(index), 1);
    // Indices outside the table give the same message as one unpin too many.
    EXPECT_EQ(Message([&] { blitter->UnpinBitmap(99); }), mismatch);
    EXPECT_EQ(Message([&] { blitter->UnpinBitmap(-1); }), mismatch);
}

TEST_F(BlitterTest, PinFontKeepsItsFirstTableAndModeOneShowsQuestionMarks)
{
    Managed<Typography::FontFace> plain(new Typography::FontFace), safe(new Typography::FontFace);
    for (int c = 0; c < 256; ++c)
    {
        Managed<Bitmap2D> g1(Solid(1 + c % 3, 2, Graphics::PixelFormatLuminance8));
        Managed<Bitmap2D> g2(Solid(2, 1 + c % 4, Graphics::PixelFormatLuminance8));
        plain->SetGlyphBitmap(static_cast<unsigned char>(c), g1.Get());
        safe->SetGlyphBitmap(static_cast<unsigned char>(c), g2.Get());
    }
    // Mode 0 takes the glyphs as they are, so code 200 has an entry of its own.
    int* table = blitter->PinFont(plain.Get(), 0);
    EXPECT_EQ(plain->GetReferenceCount(), 2) << "no other face can come to live at a pinned face's address";
    EXPECT_EQ(blitter->PinFont(plain.Get(), 1), table);
    EXPECT_EQ(blitter->GetPinCount(table[200]), 1) << "the second call pins nothing";
    EXPECT_NE(table[200], table['?']);

    int* questions = blitter->PinFont(safe.Get(), 1);
    EXPECT_NE(questions, table);
    // In mode 1, codes below 32 and above 126 share the question mark's entry; 32 and 126
    // themselves are the last ones kept.
    for (int c : {0, 31, 127, 200, 255})
        EXPECT_EQ(questions[c], questions['?']) << c;
    for (int c : {32, 65, 126})
        EXPECT_NE(questions[c], questions['?']) << c;
    // One pin for the question mark itself, 32 for codes 0 to 31 and 129 for codes 127 to 255.
    EXPECT_EQ(blitter->GetPinCount(questions['?']), 1 + 32 + 129);
    // Takes back one pin per table entry, so the shared glyph loses all 162 of its pins at once.
    blitter->UnpinFont(questions);
    EXPECT_EQ(blitter->GetPinCount(questions['?']), 0);
    EXPECT_EQ(blitter->GetPinCount(questions['A']), 0);

    // A hand-made face with a missing glyph: nothing stays pinned for it.
    Managed<Typography::FontFace> holes(new Typography::FontFace);
    Managed<Bitmap2D> one(Solid(1, 1, Graphics::PixelFormatLuminance8));
    holes->SetGlyphBitmap(0, one.Get());
    EXPECT_EQ(Message([&] { blitter->PinFont(holes.Get(), 0); }),
              "GraphicsDeviceBlitter::PinBitmap(): Null bitmap");
    // A count of 1 comes from this call alone. Had the failed PinFont left glyph 0 pinned, it
    // would be 2.
    int oneIndex = blitter->PinBitmap(one.Get());
    EXPECT_EQ(blitter->GetPinCount(oneIndex), 1);
}

TEST_F(BlitterTest, ReleaseUnpinnedLetsGoOfUnpinnedBitmapsAndKeepsTheOtherIndices)
{
    Managed<Bitmap2D> kept(Solid(2, 2)), dropped(Solid(3, 3));
    int d = blitter->PinBitmap(dropped.Get());
    int k = blitter->PinBitmap(kept.Get());
    blitter->UnpinBitmap(d);
    blitter->ReleaseUnpinned();
    // Back to the test's own reference: the blitter has let go of the bitmap, whereas UnpinBitmap
    // alone keeps it known.
    EXPECT_EQ(dropped->GetReferenceCount(), 1);
    EXPECT_EQ(kept->GetReferenceCount(), 2);
    // The surviving bitmap keeps its index, as quads and font tables store such numbers. This call
    // also raises its count to 2.
    EXPECT_EQ(blitter->PinBitmap(kept.Get()), k);
    int again = blitter->PinBitmap(dropped.Get());
    // The old index is not given to the returning bitmap, so a quad still holding it does not
    // suddenly show something else.
    EXPECT_NE(again, d);
    EXPECT_EQ(blitter->GetPinCount(again), 1);
    EXPECT_EQ(blitter->GetPinCount(0), 1) << "the white bitmap stays";
    Frame({});

    // A font whose glyphs were released gets a new table.
    Managed<Typography::FontFace> font(new Typography::FontFace);
    // All 256 codes share one bitmap, so a single release empties the whole font and its pin count
    // reveals how many entries were pinned.
    for (int c = 0; c < 256; ++c)
        font->SetGlyphBitmap(static_cast<unsigned char>(c), kept.Get());
    int* table = blitter->PinFont(font.Get(), 0);
    blitter->UnpinFont(table);
    // Two calls, for the two direct pins of kept above. With the font unpinned as well, the count
    // reaches 0 and ReleaseUnpinned can let the bitmap go.
    blitter->UnpinBitmap(k);
    blitter->UnpinBitmap(k);
    blitter->ReleaseUnpinned();
    int* fresh = blitter->PinFont(font.Get(), 0);
    // The old table holds the index of a released bitmap, so handing it out again would show the
    // wrong glyphs.
    EXPECT_NE(fresh, table);
    EXPECT_EQ(blitter->GetPinCount(fresh[0]), 256);
}

TEST_F(BlitterTest, FailureMessages)
{
    Blitter::Quads* a = Group({MakeQuad(0, 0, 1, 1)});
    EXPECT_EQ(Message([&] { blitter->DrawQuads(a); }),
              "Blitter::DrawQuads(): Can not be called outside Begin()/End()");
    blitter->Begin();
    EXPECT_EQ(Message([&] { blitter->Draw(); }),
              "GraphicsDeviceBlitter::Draw(): Can not draw between Begin()/End()");
    blitter->End();
    EXPECT_EQ(Message([&] { blitter->PinBitmap(nullptr); }),
              "GraphicsDeviceBlitter::PinBitmap(): Null bitmap");
    Managed<Bitmap2D> floats(Solid(1, 1, Graphics::PixelFormatRGBA32F));
    // Pinning accepts any format. The unsupported one is noticed only when End builds the atlas,
    // so the error appears in the frame and not here.
    blitter->PinBitmap(floats.Get());
    EXPECT_EQ(Message([&] { Frame({a}); }), "Draw2D::Blitter: Unsupported bitmap format");
}
