// Texture2DCollage: the upload of a bitmap collage.
#include "korvan2utils/draw2d/Texture2DCollage.h"

namespace Korvan
{
namespace Utils
{

// Turns a packed bitmap atlas into a texture of the same size, so that the tile corners can be
// copied unchanged, and holds the texture until destruction.
Texture2DCollage::Texture2DCollage(Graphics::Device* device, Bitmap2DCollage* collage)
    : Collage2D(collage->GetTileCount()), texture(nullptr)
{
    Bitmap2D* atlas = collage->GetBitmap();
    texture = device->CreateTexture2D(atlas->GetWidth(), atlas->GetHeight(), atlas->GetPixelFormat(), false);
    try
    {
        texture->SetData(0, atlas->GetData(), true);
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the texture has
        // to be released here.
        texture->Release();
        throw;
    }
    for (int i = 0; i < collage->GetTileCount(); ++i)
        SetTile(i, collage->GetTileCorner0(i), collage->GetTileCorner1(i), collage->GetTileCorner2(i),
                collage->GetTileCorner3(i), collage->IsTileRotated(i));
}

Texture2DCollage::~Texture2DCollage()
{
    if (texture)
        texture->Release();
}

} // namespace Utils
} // namespace Korvan
