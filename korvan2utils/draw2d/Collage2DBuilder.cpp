// Collage2DBuilder: the greedy pairing pass and the atlas it places the tree into.
#include "korvan2utils/draw2d/Collage2DBuilder.h"

#include "korvan/core/Managed.h"
#include "korvan2utils/draw2d/DoubleTileNode.h"
#include "korvan2utils/draw2d/SingleTileNode.h"

#include <cstring>
#include <memory>

namespace Korvan
{
namespace Utils
{

namespace
{

// Nodes are kept largest first: a new node goes before the first one that is smaller than it, after all
// that are larger or equal.
void InsertDescending(Array<TileNode*>& list, TileNode* node)
{
    // Stays at the end of the list when no node is smaller, which also covers the empty list.
    int position = list.GetCount();
    for (int i = 0; i < list.GetCount(); ++i)
    {
        if (list[i]->IsSmallerThan(node))
        {
            position = i;
            break;
        }
    }
    // Adding grows the list by one place; the loop then shifts the smaller nodes up from the back,
    // so none is overwritten before it has been copied.
    list.Add(node);
    for (int i = list.GetCount() - 1; i > position; --i)
        list[i] = list[i - 1];
    list[position] = node;
}

Bitmap2D* ClearedBitmap(int width, int height, Graphics::PixelFormat format)
{
    Bitmap2D* bitmap = new Bitmap2D(width, height, format);
    std::memset(bitmap->GetData(), 0,
                Bitmap2D::GetBlockSize(width, height, Bitmap2D::GetBytesPerPixel(format)));
    return bitmap;
}

} // namespace

Collage2DBuilder::Collage2DBuilder() {}

Collage2DBuilder::~Collage2DBuilder()
{
    for (int i = 0; i < tiles.GetCount(); ++i)
        tiles[i].bitmap->Release();
}

// The builder takes a reference of its own and drops it in its destructor, so the caller may let
// go of the bitmap. The stored index equals the returned one, which ties a tile to its entry in
// the finished collage.
int Collage2DBuilder::Add(Resource<Bitmap2D, ResourceTypeBitmap2D> bitmap, int components, int premultiply)
{
    Bitmap2D* b = bitmap.Get();
    Tile tile = {b, components, premultiply, tiles.GetCount()};
    b->AddRef();
    return tiles.Add(tile);
}

Bitmap2DCollage* Collage2DBuilder::BuildBitmapCollage(Graphics::PixelFormat format, int border)
{
    if (tiles.GetCount() == 0)
    {
        // With no tiles there is no tree to measure, so a 1 x 1 atlas with an empty tile table is
        // returned.
        Managed<Bitmap2D> atlas(ClearedBitmap(1, 1, format));
        return new Bitmap2DCollage(atlas.Get(), 0);
    }

    Array<TileNode*> list;
    std::unique_ptr<TileNode> root;
    try
    {
        for (int i = 0; i < tiles.GetCount(); ++i)
        {
            std::unique_ptr<TileNode> node(new SingleTileNode(tiles[i], border));
            InsertDescending(list, node.get());
            // From here the list owns the node; until the insertion has succeeded the unique_ptr
            // frees it.
            node.release();
        }
        while (list.GetCount() > 1)
        {
            // The list is sorted largest first, so two pops from the end give the two smallest
            // nodes. Each round removes two and inserts their pair: four tiles need three rounds
            // to leave one root.
            TileNode* a = list.Pop();
            TileNode* b = list.Pop();
            TileNode* pair = new DoubleTileNode(a, b);
            InsertDescending(list, pair);
        }
        root.reset(list.Pop());
    }
    catch (...)
    {
        for (int i = 0; i < list.GetCount(); ++i)
            delete list[i];
        throw;
    }

    // The root's size is the exact atlas size, borders and gaps included, so it must be known
    // before the bitmap is made and the tree placed.
    Math::Vector2t<int> size = root->GetSize();
    Managed<Bitmap2D> atlas(ClearedBitmap(size.x, size.y, format));
    Managed<Bitmap2DCollage> collage(new Bitmap2DCollage(atlas.Get(), tiles.GetCount()));
    root->Place(collage.Get(), 0, 0);
    Bitmap2DCollage* result = collage.Get();
    // The local holder gives up its reference on return; this one goes to the caller.
    result->AddRef();
    return result;
}

Texture2DCollage* Collage2DBuilder::Build(Graphics::Device* device, Graphics::PixelFormat format, int border)
{
    Managed<Bitmap2DCollage> collage(BuildBitmapCollage(format, border));
    return new Texture2DCollage(device, collage.Get());
}

} // namespace Utils
} // namespace Korvan
