// Draw2D::Painter: one textured rectangle as two triangles through the default 2D effect.
#include "korvan2utils/draw2d/Painter.h"

#include "korvan/math/Rect.h"

namespace Korvan
{
namespace Utils
{
namespace Draw2D
{

// Draws one textured rectangle at a time by refilling a small vertex stream with six vertices and
// handing it to the effect together with the render state. The constructor reads the viewport once
// and pushes its size as the resolution, so a later viewport change does not reach the state by
// itself. Each draw puts its texture on the state's diffuse map and takes it off again.
Painter::Painter(Graphics::Device* device)
    : stream(new GeoStream(device, 12)), effect(new Effects::Default2DEffect(device)), state(new State)
{
    state->GraphicsDevice.Push(device);
    Math::Rect viewport(0, 0, 0, 0);
    device->GetViewports(1, &viewport);
    state->Resolution.Push(Math::Vector2t<int>(viewport.GetWidth(), viewport.GetHeight()));
}

Painter::~Painter() {}

void Painter::DrawTexturedRect(Graphics::Texture2D* texture, float x, float y, float width, float height)
{
    const float right = x + width, bottom = y + height;
    stream->Begin(Graphics::PrimitiveTypeTriangles);
    // The clip rectangle is the rectangle itself.
    stream->TexCoord1(x, y, right, bottom);
    stream->Color(1.0f, 1.0f, 1.0f, 1.0f);
    // Two triangles share the diagonal from top left to bottom right, so both of those corners are
    // written twice.
    stream->TexCoord(0.0f, 0.0f);
    stream->Vertex(x, y, 0.0f, 1.0f);
    stream->TexCoord(1.0f, 0.0f);
    stream->Vertex(right, y, 0.0f, 1.0f);
    stream->TexCoord(1.0f, 1.0f);
    stream->Vertex(right, bottom, 0.0f, 1.0f);
    stream->TexCoord(0.0f, 0.0f);
    stream->Vertex(x, y, 0.0f, 1.0f);
    stream->TexCoord(1.0f, 1.0f);
    stream->Vertex(right, bottom, 0.0f, 1.0f);
    stream->TexCoord(0.0f, 1.0f);
    stream->Vertex(x, bottom, 0.0f, 1.0f);
    stream->End(false);
    state->DiffuseMap.Push(texture);
    try
    {
        effect->ApplyToDrawable(stream.Get(), state.Get());
    }
    catch (...)
    {
        // Popped on failure too, or the texture would stay on the state for later draws.
        state->DiffuseMap.Pop();
        throw;
    }
    state->DiffuseMap.Pop();
}

} // namespace Draw2D
} // namespace Utils
} // namespace Korvan
