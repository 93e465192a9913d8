// The base of the 2D, 3D and cube textures that programs sample.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/graphics/Enumerations.h"

namespace Korvan
{
namespace Graphics
{

class Texture : public Object
{
public:
    Texture() {}
    virtual ~Texture() {}

    virtual PixelFormat GetFormat() = 0;
    virtual TextureType GetType() = 0;
};

} // namespace Graphics
} // namespace Korvan
