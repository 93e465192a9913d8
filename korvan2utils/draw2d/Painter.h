// Draw2D::Painter: draws single textured rectangles in window pixels through a small vertex stream, the
// default 2D effect and a render state of its own; the studio's texture previews use it.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/core/Object.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan2utils/draw2d/Default2DEffect.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace Draw2D
{

class Painter : public Object
{
public:
    // Window pixels are those of the device's viewport at construction.
    explicit Painter(Graphics::Device* device);
    virtual ~Painter();

    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // The whole texture in the rectangle, texture row 0 at its top, without blending.
    void DrawTexturedRect(Graphics::Texture2D* texture, float x, float y, float width, float height);
    // The render state the rectangles are drawn with: callers may change it between draws.
    State* GetState() { return state.Get(); }

private:
    Managed<GeoStream> stream;
    Managed<Effects::Default2DEffect> effect;
    Managed<State> state;
};

} // namespace Draw2D
} // namespace Utils
} // namespace Korvan
