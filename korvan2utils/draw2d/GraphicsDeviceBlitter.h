// Draw2D::GraphicsDeviceBlitter: the blitter on a graphics device. Every allocated quad keeps four 20-byte
// vertices in one large volatile vertex buffer; the index buffer is rebuilt only when the sequence of
// queued groups changes, the vertices are uploaded only after quads changed and the atlas is rebuilt only
// after a bitmap that it lacks was pinned. Everything queued in a frame is one indexed draw.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/HashMap.h"
#include "korvan/core/Managed.h"
#include "korvan/core/Map.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/IndexBuffer.h"
#include "korvan/graphics/InputLayout.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan/graphics/VertexBuffer.h"
#include "korvan2utils/draw2d/Blitter.h"
#include "korvan2utils/draw2d/Texture2DCollage.h"
#include "korvan2utils/resources/Resource.h"

#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace Draw2D
{

class GraphicsDeviceBlitter : public Blitter
{
public:
    struct Vertex
    {
        // Window pixels.
        int16_t x;
        int16_t y;
        // Atlas coordinate times 32767, truncated; read normalised.
        int16_t u;
        int16_t v;
        // Left, top, right, bottom in window pixels.
        int16_t clipLeft;
        int16_t clipTop;
        int16_t clipRight;
        int16_t clipBottom;
        uint8_t red;
        uint8_t green;
        uint8_t blue;
        uint8_t alpha;
    };

    // The slots of one group, in the order of the quads given at creation. The group holds a reference
    // to its blitter, so that freeing its slots never reaches a blitter that is gone.
    class GDQuads : public Quads
    {
    public:
        explicit GDQuads(GraphicsDeviceBlitter* blitter);
        ~GDQuads() override;

        GDQuads(const GDQuads&) = delete;
        GDQuads& operator=(const GDQuads&) = delete;

        Array<int> slots;
        GraphicsDeviceBlitter* blitter;
    };

    // Creates the buffers and the input layout and pins the 1 x 1 opaque white bitmap as index 0.
    GraphicsDeviceBlitter(Graphics::Device* device, int maxQuads);
    ~GraphicsDeviceBlitter() override;

    GraphicsDeviceBlitter(const GraphicsDeviceBlitter&) = delete;
    GraphicsDeviceBlitter& operator=(const GraphicsDeviceBlitter&) = delete;

    // Draws the quads queued in the last frame with the device's current program and state.
    void Draw() override;
    int PinBitmap(Bitmap2D* bitmap) override;
    int* PinFont(Typography::FontFace* font, int mode) override;
    // Throws when the count is already 0; it stays 0.
    void UnpinBitmap(int index) override;
    void Update() override;
    // Out of free slots it frees what it took and throws.
    Quads* CreateQuads(int count, const Quad* quads) override;
    void SetQuads(Quads* group, int first, int count, const Quad* quads) override;
    void ReleaseUnpinned() override;
    void Begin() override;
    void DrawQuads(Quads* group) override;
    void End() override;

    // Runs Update and returns the atlas texture.
    Resource<Graphics::Texture2D, ResourceTypeTexture2D> GetTexture();

    int GetPinCount(int index) const { return pinCounts[index]; }
    int GetMaxQuads() const { return slotInUse.GetCount(); }

private:
    // Called by a group that is destroyed: frees its slots and forgets it wherever it is remembered.
    void FreeGroup(GDQuads* group);
    void WriteTexcoords(int slot, int tile);

    Managed<Graphics::VertexBuffer> vertexBuffer;
    Managed<Graphics::IndexBuffer> indexBuffer;
    Managed<Graphics::InputLayout> inputLayout;
    Array<bool> slotInUse;
    // 4 x (highest slot ever used + 1) vertices; never shrinks.
    Array<Vertex> vertices;
    // The index data last uploaded.
    Array<int> indices;
    Array<int> quadBitmap;
    Array<bool> texcoordsStale;
    // Every bitmap ever pinned, by index; one reference each. Released ones leave a null.
    Array<Bitmap2D*> pinnedBitmaps;
    Array<int> pinCounts;
    HashMap<Bitmap2D*, int> bitmapLookup;
    // One reference held on each font, so that no other font can come to live at its address.
    Map<Typography::FontFace*, int*> fontPins;
    Array<Typography::FontFace*> pinnedFonts;
    // Every table ever made, freed with the blitter: callers keep the pointers.
    Array<int*> fontTables;
    // Per bitmap index: its tile in the current atlas, and whether it was placed there at all.
    Array<int> tileOfBitmap;
    Array<bool> placedInAtlas;
    Managed<Texture2DCollage> atlas;
    bool verticesDirty;
    bool texcoordsDirty;
    bool insideFrame;
    bool atlasDirty;
    // A group among the last ones was destroyed: its address may come back as another group's.
    bool lastGroupsStale;
    Graphics::Device* device;
    Array<GDQuads*> lastGroups;
    Array<GDQuads*> queuedGroups;
    // Every slot below it is in use.
    int lowestFree;
};

} // namespace Draw2D
} // namespace Utils
} // namespace Korvan
