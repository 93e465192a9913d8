// A cube texture: six square faces with their mip chains.
#pragma once

#include "korvan/graphics/Surface.h"
#include "korvan/graphics/Texture.h"

namespace Korvan
{
namespace Graphics
{

class TextureCube : public Texture
{
public:
    TextureCube() {}
    virtual ~TextureCube() {}

    virtual void SetData(CubeFace face, int level, const void* pixels, bool generateMips) = 0;
    virtual void GenerateMips() = 0;
    // The same surface for the same face and level every time; the texture owns it.
    virtual Surface* GetSurface(CubeFace face, int level) = 0;
    // The edge length of level 0.
    virtual int GetSize() = 0;
};

} // namespace Graphics
} // namespace Korvan
