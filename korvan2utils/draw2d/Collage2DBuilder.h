// Collage2DBuilder: collects bitmaps and packs them into one atlas, by a binary tree built by joining the
// two smallest pieces again and again. A builder is used once: add the tiles, build, destroy.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan2utils/draw2d/Bitmap2DCollage.h"
#include "korvan2utils/draw2d/Texture2DCollage.h"
#include "korvan2utils/loaders/Bitmap2D.h"
#include "korvan2utils/resources/Resource.h"

namespace Korvan
{
namespace Utils
{

class Collage2DBuilder : public Object
{
public:
    struct Tile
    {
        // One reference held by the builder.
        Bitmap2D* bitmap;
        // ComponentsRGBA or Components111R, as Bitmap2D::CopyTransformed takes it.
        int components;
        // Bit 0: the colour channels are multiplied by alpha while copying.
        int premultiply;
        // The position in the builder.
        int index;
    };

    Collage2DBuilder();
    // Releases the source bitmaps.
    virtual ~Collage2DBuilder();

    Collage2DBuilder(const Collage2DBuilder&) = delete;
    Collage2DBuilder& operator=(const Collage2DBuilder&) = delete;

    // Returns the new tile's index.
    int Add(Resource<Bitmap2D, ResourceTypeBitmap2D> bitmap, int components, int premultiply);
    int GetTileCount() const { return tiles.GetCount(); }

    // The atlas is cleared to zero first, so the gaps the packing leaves are transparent black.
    Bitmap2DCollage* BuildBitmapCollage(Graphics::PixelFormat format, int border);
    Texture2DCollage* Build(Graphics::Device* device, Graphics::PixelFormat format, int border);

private:
    Array<Tile> tiles;
};

} // namespace Utils
} // namespace Korvan
