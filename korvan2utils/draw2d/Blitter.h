// Draw2D::Blitter: the batched renderer of textured, tinted 2D rectangles through which every widget draws.
// Bitmaps are pinned into one texture atlas and named by small indices; groups of quads are allocated once,
// rewritten when their layout changes and queued every frame between Begin and End; the blitter is then
// drawn as one drawable.
#pragma once

#include "korvan/core/Object.h"
#include "korvan2utils/draw2d/Quad.h"
#include "korvan2utils/loaders/Bitmap2D.h"
#include "korvan2utils/render/Drawable.h"
#include "korvan2utils/typography/FontFace.h"

namespace Korvan
{
namespace Utils
{
namespace Draw2D
{

class Blitter : public Drawable
{
public:
    // A group of quads allocated in one blitter; destroying the handle frees its quads.
    class Quads : public Object
    {
    public:
        virtual ~Quads() {}
    };

    virtual ~Blitter() {}

    // The bitmap's index, the same for every pin of one bitmap; each pin counts.
    virtual int PinBitmap(Bitmap2D* bitmap) = 0;
    // The 256 bitmap indices of the font's glyphs, made by the first call for the font and returned by every
    // later one unchanged. Mode 1 shows codes below 32 and above 126 as '?'.
    virtual int* PinFont(Typography::FontFace* font, int mode) = 0;
    // Unpins each of the 256 indices of the table.
    virtual void UnpinFont(int* table);
    virtual void UnpinBitmap(int index) = 0;
    // Rebuilds the atlas after a new pin, refreshes texture coordinates and uploads changed quads.
    virtual void Update() = 0;
    virtual Quads* CreateQuads(int count, const Quad* quads) = 0;
    // Rewrites quads first .. first + count - 1 of the group.
    virtual void SetQuads(Quads* group, int first, int count, const Quad* quads) = 0;
    // Lets go of the bitmaps no longer pinned; their indices are not given out again.
    virtual void ReleaseUnpinned() = 0;
    virtual void Begin() = 0;
    // Queues the group for this frame; only between Begin and End.
    virtual void DrawQuads(Quads* group) = 0;
    virtual void End() = 0;
};

} // namespace Draw2D
} // namespace Utils
} // namespace Korvan
