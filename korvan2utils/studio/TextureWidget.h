// Studio::TextureWidget: a texture drawn inside the GUI. The GUI is one batch of blitter quads, so the
// widget flushes the batch so far, paints its texture cut to its clip rectangle and starts a new batch.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan2utils/draw2d/Painter.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/studio/ToolHost.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class TextureWidget : public GUI::Widget
{
public:
    // Holds a reference to the texture; the painter is not owned.
    TextureWidget(Draw2D::Blitter* blitter, ToolHost* root, Draw2D::Painter* painter,
                  Graphics::Texture2D* texture);
    ~TextureWidget() override;

    Graphics::Texture2D* GetTexture() { return texture; }

    void Update(GUI::Widget* self) override;

private:
    ToolHost* root;
    Graphics::Texture2D* texture;
    Managed<State> state;
    Draw2D::Painter* painter;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
