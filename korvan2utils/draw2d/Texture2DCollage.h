// Texture2DCollage: a packed atlas uploaded as a texture, with the tiles of the bitmap collage it came from.
#pragma once

#include "korvan/graphics/Device.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan2utils/draw2d/Bitmap2DCollage.h"
#include "korvan2utils/draw2d/Collage2D.h"

namespace Korvan
{
namespace Utils
{

class Texture2DCollage : public Collage2D
{
public:
    // Creates a texture of the atlas's size and format, uploads the pixels as level 0 with its mip chain
    // and copies every tile. Device failures propagate.
    Texture2DCollage(Graphics::Device* device, Bitmap2DCollage* collage);
    virtual ~Texture2DCollage();

    // No reference added.
    Graphics::Texture2D* GetTexture() const { return texture; }

private:
    Graphics::Texture2D* texture;
};

} // namespace Utils
} // namespace Korvan
