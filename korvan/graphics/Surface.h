// A two-dimensional image on the GPU: a render target, a depth-stencil surface, a texture level or the back
// buffer.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan/math/Rect.h"

namespace Korvan
{
namespace Graphics
{

class Surface : public Object
{
public:
    Surface() {}
    virtual ~Surface() {}

    // Stretches the source rectangle of source into the destination rectangle of this surface.
    virtual void Copy(Surface* source, Math::Rect sourceRect, Math::Rect destRect, FilterMode filter) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
};

} // namespace Graphics
} // namespace Korvan
