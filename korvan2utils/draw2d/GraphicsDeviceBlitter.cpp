// Draw2D::GraphicsDeviceBlitter: pinning, quad slots, the atlas rebuild and the one indexed draw.
#include "korvan2utils/draw2d/GraphicsDeviceBlitter.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/InputElementDescriptor.h"
#include "korvan2utils/draw2d/Collage2DBuilder.h"

#include <cstring>

namespace Korvan
{
namespace Utils
{
namespace Draw2D
{

// Keeps quads in fixed slots of four vertices and draws the queued groups with one indexed call.
// Pinning and quad changes only mark work as due; Update does it in the order atlas, texture
// coordinates, vertex upload. End rebuilds the index list when the queued groups differ from those
// of the last frame and then calls Update, so a frame runs Begin, DrawQuads, End, Draw. Bitmap
// indices are positions in arrays that grow together, and they stay valid because released entries
// are emptied, not removed.
static_assert(sizeof(GraphicsDeviceBlitter::Vertex) == 20, "the input layout reads 20-byte vertices");

namespace
{

// Scales 1.0 to 32767 and cuts off the fraction, so 0.5 becomes 16383. The input layout marks
// these values as normalised, which turns them back into fractions in the shader.
int16_t Normalised(float value)
{
    return static_cast<int16_t>(value * 32767.0f);
}

} // namespace

GraphicsDeviceBlitter::GDQuads::GDQuads(GraphicsDeviceBlitter* blitter) : blitter(blitter)
{
    // Each group keeps the blitter alive, since its destructor must hand the slots back.
    blitter->AddRef();
}

GraphicsDeviceBlitter::GDQuads::~GDQuads()
{
    // The slots go back first: the release may destroy the blitter.
    blitter->FreeGroup(this);
    blitter->Release();
}

GraphicsDeviceBlitter::GraphicsDeviceBlitter(Graphics::Device* device, int maxQuads)
    : bitmapLookup(11), verticesDirty(false), texcoordsDirty(false), insideFrame(false), atlasDirty(false),
      lastGroupsStale(false), device(device), lowestFree(0)
{
    if (maxQuads < 0)
        maxQuads = 0;
    // A quad takes 4 vertices of 20 bytes, 80 in all, and 6 indices of 4 bytes, 24 in all.
    vertexBuffer = device->CreateVertexBuffer(Graphics::BufferModeVolatile, maxQuads * 80, 20);
    indexBuffer = device->CreateIndexBuffer(Graphics::BufferModeVolatile, maxQuads * 24, 4);
    // The offsets 0, 4, 8 and 16 must follow the fields of Vertex. Position and clip rectangle
    // arrive as plain pixel numbers, texture coordinates and colour as normalised fractions.
    const Graphics::InputElementDescriptor elements[] = {
        Graphics::InputElementDescriptor(Graphics::SemanticPosition, 0, 2, 0, Graphics::DataTypeInt16, false),
        Graphics::InputElementDescriptor(Graphics::SemanticTexcoord0, 0, 2, 4, Graphics::DataTypeInt16, true),
        Graphics::InputElementDescriptor(Graphics::SemanticTexcoord1, 0, 4, 8, Graphics::DataTypeInt16,
                                         false),
        Graphics::InputElementDescriptor(Graphics::SemanticColor, 0, 4, 16, Graphics::DataTypeUInt8, true)};
    inputLayout = device->CreateInputLayout(elements, 4);

    slotInUse.SetCount(maxQuads);
    quadBitmap.SetCount(maxQuads);
    texcoordsStale.SetCount(maxQuads);
    for (int i = 0; i < maxQuads; ++i)
    {
        slotInUse[i] = false;
        // No bitmap yet, so the first quad that names one differs from this and gets its texture
        // coordinates written.
        quadBitmap[i] = -1;
        texcoordsStale[i] = false;
    }
    vertices.Reserve(4 * maxQuads);
    indices.Reserve(6 * maxQuads);

    Managed<Bitmap2D> white(new Bitmap2D(1, 1, Graphics::PixelFormatRGBA8));
    std::memset(white->GetData(), 255, 4);
    // Pinned before anything else, so white gets index 0 and a quad with bitmap 0 shows its plain
    // colour.
    PinBitmap(white.Get());
}

GraphicsDeviceBlitter::~GraphicsDeviceBlitter()
{
    for (int i = 0; i < pinnedBitmaps.GetCount(); ++i)
        if (pinnedBitmaps[i])
            pinnedBitmaps[i]->Release();
    for (int i = 0; i < pinnedFonts.GetCount(); ++i)
        pinnedFonts[i]->Release();
    // Frees the forgotten tables too, which ReleaseUnpinned leaves in this list.
    for (int i = 0; i < fontTables.GetCount(); ++i)
        delete[] fontTables[i];
}

void GraphicsDeviceBlitter::Draw()
{
    if (insideFrame)
        throw Exception("GraphicsDeviceBlitter::Draw(): Can not draw between Begin()/End()");
    // Nothing was queued in the last frame, so no device state is touched.
    if (indices.GetCount() == 0)
        return;
    device->SetPrimitiveType(Graphics::PrimitiveTypeTriangles);
    device->SetVertexBuffer(0, vertexBuffer.Get());
    device->SetIndexBuffer(indexBuffer.Get());
    device->SetInputLayout(inputLayout.Get());
    device->DrawIndexed(0, indices.GetCount(), 0, vertices.GetCount());
}

int GraphicsDeviceBlitter::PinBitmap(Bitmap2D* bitmap)
{
    if (!bitmap)
        throw Exception("GraphicsDeviceBlitter::PinBitmap(): Null bitmap");
    int index;
    if (!bitmapLookup.TryGetValue(bitmap, index))
    {
        index = pinnedBitmaps.IndexOf(bitmap);
        if (index == -1)
        {
            bitmap->AddRef();
            index = pinnedBitmaps.Add(bitmap);
            // The per-bitmap arrays grow in step with pinnedBitmaps, so one index serves them all.
            // The count starts at zero because the common increment below adds the first pin.
            pinCounts.Add(0);
            tileOfBitmap.Add(0);
            placedInAtlas.Add(false);
            atlasDirty = true;
        }
        bitmapLookup[bitmap] = index;
    }
    // A bitmap that dropped out of the atlas while unpinned needs a rebuild to show again.
    if (pinCounts[index] <= 0 && !placedInAtlas[index])
        atlasDirty = true;
    pinCounts[index]++;
    return index;
}

int* GraphicsDeviceBlitter::PinFont(Typography::FontFace* font, int mode)
{
    int* table = nullptr;
    // The font alone is the key: a later call ignores its mode and adds no pins.
    if (fontPins.TryGetValue(font, table))
        return table;
    table = new int[256];
    int pinned = 0;
    try
    {
        for (; pinned < 256; ++pinned)
        {
            int code = pinned;
            if (mode == 1 && (code < 32 || code > 126))
                code = 63;
            table[pinned] = PinBitmap(font->GetGlyphBitmap(code));
        }
        // Done inside the try block, so that a failure here also gives back the pins and the
        // table.
        fontTables.Add(table);
    }
    catch (...)
    {
        // A face without some glyph bitmap: give back what was pinned for it.
        for (int i = 0; i < pinned; ++i)
            pinCounts[table[i]]--;
        delete[] table;
        throw;
    }
    // The reference keeps the font alive while its address is a key in fontPins.
    font->AddRef();
    pinnedFonts.Add(font);
    fontPins[font] = table;
    return table;
}

void GraphicsDeviceBlitter::UnpinBitmap(int index)
{
    if (index < 0 || index >= pinCounts.GetCount() || pinCounts[index] <= 0)
        throw Exception("GraphicsDeviceBlitter::UnpinBitmap(): Pin/Unpin mismatch");
    // Only the count drops. The bitmap stays referenced and keeps its place in the atlas, so
    // pinning it again before the next rebuild costs nothing.
    pinCounts[index]--;
}

void GraphicsDeviceBlitter::Update()
{
    if (atlasDirty || !atlas.IsValid())
    {
        // Built aside: a failing build leaves the current atlas and tiles as they are.
        Managed<Collage2DBuilder> builder(new Collage2DBuilder);
        const int count = pinnedBitmaps.GetCount();
        Array<int> tiles;
        Array<bool> placed;
        tiles.SetCount(count);
        placed.SetCount(count);
        for (int i = 0; i < count; ++i)
        {
            Bitmap2D* bitmap = pinnedBitmaps[i];
            tiles[i] = 0;
            placed[i] = false;
            // Tiles are numbered only for pinned bitmaps, so tile and bitmap indices drift apart:
            // with bitmap 1 of 0, 1 and 2 unpinned, bitmap 2 becomes tile 1. Skipped bitmaps keep
            // tile 0.
            if (!bitmap || pinCounts[i] <= 0)
                continue;
            int components;
            switch (bitmap->GetPixelFormat())
            {
            case Graphics::PixelFormatRGBA8:
                components = ComponentsRGBA;
                break;
            case Graphics::PixelFormatLuminance8:
                components = Components111R;
                break;
            default:
                throw Exception("Draw2D::Blitter: Unsupported bitmap format");
            }
            tiles[i] = builder->Add(bitmap, components, 1);
            placed[i] = true;
        }
        atlas = builder->Build(device, Graphics::PixelFormatRGBA8, 2);
        tileOfBitmap = std::move(tiles);
        placedInAtlas = std::move(placed);
        // A new packing can move any tile, so no slot may keep its old coordinates.
        for (int s = 0; s < texcoordsStale.GetCount(); ++s)
            texcoordsStale[s] = true;
        texcoordsDirty = true;
        atlasDirty = false;
    }
    if (texcoordsDirty)
    {
        const int slots = vertices.GetCount() / 4;
        for (int s = 0; s < slots; ++s)
        {
            // A free slot keeps its stale mark. A later group may reuse it with the same bitmap,
            // which SetQuads does not see as a change, and the mark then still gets the
            // coordinates rewritten.
            if (!texcoordsStale[s] || !slotInUse[s])
                continue;
            int bitmap = quadBitmap[s];
            // -1 shows no bitmap; an index the blitter never gave out is treated alike.
            if (bitmap < 0 || bitmap >= tileOfBitmap.GetCount())
                continue;
            WriteTexcoords(s, tileOfBitmap[bitmap]);
            texcoordsStale[s] = false;
        }
        texcoordsDirty = false;
    }
    // Comes after the texture step, so quads changed by SetQuads are uploaded with their final
    // coordinates.
    if (verticesDirty)
    {
        if (vertices.GetCount() > 0)
            vertexBuffer->SetData(vertices.GetData(), 0, vertices.GetCount() * 20);
        verticesDirty = false;
    }
}

void GraphicsDeviceBlitter::WriteTexcoords(int slot, int tile)
{
    // Top-left takes corner 3, bottom-left corner 0, bottom-right corner 1, top-right corner 2.
    const Math::Vector2t<float> corners[4] = {atlas->GetTileCorner3(tile), atlas->GetTileCorner0(tile),
                                              atlas->GetTileCorner1(tile), atlas->GetTileCorner2(tile)};
    Vertex* v = &vertices[4 * slot];
    for (int i = 0; i < 4; ++i)
    {
        v[i].u = Normalised(corners[i].x);
        v[i].v = Normalised(corners[i].y);
    }
}

Blitter::Quads* GraphicsDeviceBlitter::CreateQuads(int count, const Quad* quads)
{
    Managed<GDQuads> group(new GDQuads(this));
    const int maxQuads = slotInUse.GetCount();
    int next = 0;
    for (int i = 0; i < count; ++i)
    {
        // No slot below lowestFree is free, but lowestFree itself may be taken. With slots 0, 1
        // and 3 in use and lowestFree 2, two quads get slots 2 and 4, and lowestFree stops at 3.
        int slot = next > lowestFree ? next : lowestFree;
        while (slot < maxQuads && slotInUse[slot])
            ++slot;
        if (slot >= maxQuads)
        {
            // Destroying the group frees the slots it took.
            group = nullptr;
            throw Exception("Blitter::CreateQuads(): Maximum amount of quads reached");
        }
        slotInUse[slot] = true;
        if (slot == lowestFree)
            lowestFree = slot + 1;
        group->slots.Add(slot);
        // The vertex array reaches up to the highest slot used so far: slot 5 needs 24 vertices,
        // so an array of 8 grows by 16 zeroed ones.
        const int needed = 4 * (slot + 1);
        if (vertices.GetCount() < needed)
        {
            const int old = vertices.GetCount();
            vertices.SetCount(needed);
            std::memset(static_cast<void*>(vertices.GetData() + old), 0,
                        static_cast<size_t>(needed - old) * sizeof(Vertex));
        }
        next = slot + 1;
    }
    SetQuads(group.Get(), 0, count, quads);
    GDQuads* result = group.Get();
    // The local holder drops its own reference on return, leaving this one to the caller.
    result->AddRef();
    return result;
}

void GraphicsDeviceBlitter::SetQuads(Quads* group, int first, int count, const Quad* quads)
{
    // The cast is unchecked, so the group must come from CreateQuads of this class.
    GDQuads* g = static_cast<GDQuads*>(group);
    if (count <= 0)
        return;
    if (first < 0 || first + count > g->slots.GetCount())
        throw Exception("Blitter::SetQuads(): Quads outside the group");
    for (int i = first; i < first + count; ++i)
    {
        const int s = g->slots[i];
        const Quad& q = quads[i - first];
        Vertex* v = &vertices[4 * s];
        // The far edges are stored as 16-bit positions, so x + width and y + height must fit that
        // range; x 10 and width 20 give 30.
        const int16_t right = static_cast<int16_t>(q.x + q.width);
        const int16_t bottom = static_cast<int16_t>(q.y + q.height);
        // The corner order is top-left, bottom-left, bottom-right, top-right. WriteTexcoords and
        // the index pattern in End rely on it.
        v[0].x = q.x, v[0].y = q.y;
        v[1].x = q.x, v[1].y = bottom;
        v[2].x = right, v[2].y = bottom;
        v[3].x = right, v[3].y = q.y;
        for (int k = 0; k < 4; ++k)
        {
            v[k].clipLeft = q.clipLeft;
            v[k].clipTop = q.clipTop;
            v[k].clipRight = q.clipRight;
            v[k].clipBottom = q.clipBottom;
            v[k].red = q.color.x;
            v[k].green = q.color.y;
            v[k].blue = q.color.z;
            v[k].alpha = q.color.w;
        }
        // Moving, clipping or tinting a quad leaves its texture coordinates valid; only another
        // bitmap makes them stale.
        if (q.bitmap != quadBitmap[s])
        {
            quadBitmap[s] = q.bitmap;
            texcoordsStale[s] = true;
        }
        texcoordsDirty = true;
    }
    verticesDirty = true;
}

void GraphicsDeviceBlitter::ReleaseUnpinned()
{
    bool released = false;
    // Index 0, the white bitmap, stands for every bitmap that is not placed: it stays.
    for (int i = 1; i < pinnedBitmaps.GetCount(); ++i)
    {
        Bitmap2D* bitmap = pinnedBitmaps[i];
        if (!bitmap || pinCounts[i] > 0)
            continue;
        // The lookup entry goes before the release, because a later bitmap could be created at the
        // same address and would be given this index.
        bitmapLookup.Remove(bitmap);
        // The emptied entry stays in the array, so the indices behind it do not shift.
        pinnedBitmaps[i] = nullptr;
        placedInAtlas[i] = false;
        bitmap->Release();
        released = true;
    }
    if (!released)
        return;
    // A font table naming a released bitmap is forgotten, so that the next PinFont makes a new one; the
    // old table stays readable until the blitter goes.
    for (int f = pinnedFonts.GetCount() - 1; f >= 0; --f)
    {
        Typography::FontFace* font = pinnedFonts[f];
        int* table = nullptr;
        fontPins.TryGetValue(font, table);
        bool stale = false;
        for (int c = 0; c < 256 && !stale; ++c)
            stale = pinnedBitmaps[table[c]] == nullptr;
        if (!stale)
            continue;
        fontPins.Remove(font);
        pinnedFonts.RemoveAt(f);
        font->Release();
    }
}

void GraphicsDeviceBlitter::Begin()
{
    insideFrame = true;
    // The queue lasts for one frame, so each visible group must be queued again after every Begin.
    queuedGroups.Clear();
}

void GraphicsDeviceBlitter::DrawQuads(Quads* group)
{
    if (!insideFrame)
        throw Exception("Blitter::DrawQuads(): Can not be called outside Begin()/End()");
    // The queue holds a plain pointer without a reference; FreeGroup removes it if the group is
    // destroyed before End. Groups are drawn in the order they were queued.
    queuedGroups.Add(static_cast<GDQuads*>(group));
}

void GraphicsDeviceBlitter::End()
{
    insideFrame = false;
    // A group's slots are fixed at creation, so the same groups in the same order need the same
    // indices, even after SetQuads has rewritten their quads.
    bool same = !lastGroupsStale && queuedGroups.GetCount() == lastGroups.GetCount();
    for (int i = 0; same && i < queuedGroups.GetCount(); ++i)
        same = queuedGroups[i] == lastGroups[i];
    if (!same)
    {
        indices.Clear();
        lastGroups.Clear();
        for (int g = 0; g < queuedGroups.GetCount(); ++g)
        {
            GDQuads* group = queuedGroups[g];
            lastGroups.Add(group);
            for (int i = 0; i < group->slots.GetCount(); ++i)
            {
                // Two triangles share the diagonal from top-left to bottom-right: slot 3 has base
                // 12 and gives 12, 13, 14 and 12, 14, 15.
                const int base = 4 * group->slots[i];
                indices.Add(base);
                indices.Add(base + 1);
                indices.Add(base + 2);
                indices.Add(base);
                indices.Add(base + 2);
                indices.Add(base + 3);
            }
        }
        lastGroupsStale = false;
        if (indices.GetCount() > 0)
            indexBuffer->SetData(indices.GetData(), 0, indices.GetCount() * 4);
    }
    Update();
}

Resource<Graphics::Texture2D, ResourceTypeTexture2D> GraphicsDeviceBlitter::GetTexture()
{
    // Makes sure an atlas exists and includes the latest pins. A later rebuild replaces the atlas,
    // so the texture should be fetched again after new pins.
    Update();
    return Resource<Graphics::Texture2D, ResourceTypeTexture2D>(atlas->GetTexture());
}

void GraphicsDeviceBlitter::FreeGroup(GDQuads* group)
{
    for (int i = 0; i < group->slots.GetCount(); ++i)
    {
        const int slot = group->slots[i];
        slotInUse[slot] = false;
        // Keeps the rule CreateQuads searches by, that no free slot lies below lowestFree.
        if (slot < lowestFree)
            lowestFree = slot;
    }
    // A new group could be allocated at this address and look unchanged to End while owning other
    // slots, so the next comparison is forced to fail.
    if (lastGroups.IndexOf(group) != -1)
        lastGroupsStale = true;
    // A group destroyed while queued is not drawn.
    for (int i = queuedGroups.GetCount() - 1; i >= 0; --i)
        if (queuedGroups[i] == group)
            queuedGroups.RemoveAt(i);
}

} // namespace Draw2D
} // namespace Utils
} // namespace Korvan
