// Studio::TextureWidget: the flush, the scissored picture and the new batch.
#include "korvan2utils/studio/TextureWidget.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

// Draws one texture in the midst of the GUI's own drawing. Update ends the open blitter batch, has
// the host render it, and draws with the painter under a scissor rectangle, so quads queued
// earlier are on screen before the picture and those queued later go into the batch begun after
// it. The texture stays referenced from construction to destruction.
TextureWidget::TextureWidget(Draw2D::Blitter* blitter, ToolHost* root, Draw2D::Painter* painter,
                             Graphics::Texture2D* texture)
    : GUI::Widget(blitter), root(root), texture(texture), state(new State), painter(painter)
{
    texture->AddRef();
}

TextureWidget::~TextureWidget()
{
    texture->Release();
}

void TextureWidget::Update(GUI::Widget* self)
{
    GUI::Widget::Update(self);
    if (self != this)
        return;
    Draw2D::Blitter* blitter = GetBlitter();
    blitter->End();
    root->RenderBlitter();
    Math::Rect clip = GetClipRect();
    root->GetGraphicsDevice()->SetScissorRects(1, &clip);
    State* painterState = painter->GetState();
    // The scissor flag goes into a duplicate on the state stack, so the Pop on either way out
    // brings back the caller's rasterizer state.
    painterState->RasterizerState.Duplicate();
    painterState->RasterizerState.Peek().scissorTest = true;
    painterState->DiffuseMapSampler.Peek().mipFilter = Graphics::FilterModeNone;
    Math::Vector2t<int> at = GetParentOrigin() + GetPosition();
    Math::Vector2t<int> size = GetSize();
    try
    {
        painter->DrawTexturedRect(texture, static_cast<float>(at.x), static_cast<float>(at.y),
                                  static_cast<float>(size.x), static_cast<float>(size.y));
    }
    catch (...)
    {
        painterState->RasterizerState.Pop();
        blitter->Begin();
        throw;
    }
    painterState->RasterizerState.Pop();
    blitter->Begin();
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
