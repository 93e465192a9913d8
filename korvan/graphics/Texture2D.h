// A two-dimensional texture with its mip chain. Pixel data is a block of rows without gaps, first row first.
#pragma once

#include "korvan/graphics/Surface.h"
#include "korvan/graphics/Texture.h"

namespace Korvan
{
namespace Graphics
{

class Texture2D : public Texture
{
public:
    Texture2D() {}
    virtual ~Texture2D() {}

    virtual void SetData(int level, const void* pixels, bool generateMips) = 0;
    virtual void GenerateMips() = 0;
    // The same surface for the same level every time; the texture owns it.
    virtual Surface* GetSurface(int level) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
};

} // namespace Graphics
} // namespace Korvan
