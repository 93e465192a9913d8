// A volume texture.
#pragma once

#include "korvan/graphics/Surface.h"
#include "korvan/graphics/Texture.h"

namespace Korvan
{
namespace Graphics
{

// Declares the abstract interface through which a volume texture takes voxels for one mip level,
// builds its mip chain and hands out one slice of a level as a surface.
class Texture3D : public Texture
{
public:
    Texture3D() {}
    virtual ~Texture3D() {}

    virtual void SetData(int level, const void* voxels, bool generateMips) = 0;
    virtual void GenerateMips() = 0;
    virtual Surface* GetSurface(int level, int slice) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetDepth() = 0;
};

} // namespace Graphics
} // namespace Korvan
