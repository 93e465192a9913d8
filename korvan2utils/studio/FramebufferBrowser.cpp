// Studio::FramebufferBrowser: watching the pool and sizing the pictures.
#include "korvan2utils/studio/FramebufferBrowser.h"

#include "korvan2utils/render/FramebufferProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

// The rebuild flag starts set, so the first Update fills the list; the constructor itself makes no
// pictures.
FramebufferBrowser::FramebufferBrowser(GUI::Skin* skin, ToolHost* root)
    : GUI::Applet(skin), root(root), list(nullptr), painter(nullptr), rebuild(true)
{
    SetTitle("Framebuffer Browser");
    list = new GUI::ListBox(skin);
    list->SetPosition(0, 0);
    list->SetSize(GetContentPanel()->GetSize() - Math::Vector2t<int>(2, 2));
    list->SetAnchor(15);
    GetContentPanel()->AddChild(list);
    // One painter is handed to every picture, and the browser releases it in its destructor.
    painter = new Draw2D::Painter(root->GetGraphicsDevice());
}

FramebufferBrowser::~FramebufferBrowser()
{
    painter->Release();
}

// Only marks the work: the next Update resizes the pictures, whose widths depend on the window's
// width. A call made for another widget leaves the flag alone.
void FramebufferBrowser::Invalidate(GUI::Widget* self)
{
    GUI::Applet::Invalidate(self);
    if (self == this)
        rebuild = true;
}

void FramebufferBrowser::Update(GUI::Widget* self)
{
    GUI::Applet::Update(self);
    if (self != this)
        return;
    FramebufferProxy* pool = FramebufferProxy::GetGlobal();
    int count = pool->GetInstanceCount();
    // The counts are compared first, so the loop below runs only when both lists have the same
    // length and no index can pass the end of texturesShown.
    if (count != texturesShown.GetCount())
        rebuild = true;
    else
        for (int j = 0; j < count && !rebuild; ++j)
            if (pool->GetInstanceTexture(j) != texturesShown[j])
                rebuild = true;
    if (rebuild)
        Rebuild();
}

// Goes through the pool by index, appends a picture where one is missing and then sizes and
// captions all of them, old and new. No picture is ever removed.
void FramebufferBrowser::Rebuild()
{
    FramebufferProxy* pool = FramebufferProxy::GetGlobal();
    for (int j = 0; j < pool->GetInstanceCount(); ++j)
    {
        Graphics::Texture2D* texture = pool->GetInstanceTexture(j);
        if (j >= textureWidgets.GetCount())
        {
            TextureWidget* widget = new TextureWidget(GetBlitter(), root, painter, texture);
            GUI::Label* size = new GUI::Label(GetBlitter());
            GUI::Label* shadow = new GUI::Label(GetBlitter());
            // The shadow is a black copy of the caption, offset by one pixel on both axes; both
            // labels get the same text below.
            shadow->SetColor(Math::Vector4t<unsigned char>(0, 0, 0, 255));
            shadow->SetPosition(1, 1);
            list->AddChild(widget);
            widget->AddChild(shadow);
            widget->AddChild(size);
            // The four arrays grow together, so that one pool index finds the picture, both labels
            // and the texture.
            textureWidgets.Add(widget);
            sizeLabels.Add(size);
            shadowLabels.Add(shadow);
            texturesShown.Add(texture);
        }
        // Each widget shows the texture its pool index had when the widget was made: the pool only grows.
        float aspect = static_cast<float>(texture->GetWidth()) / static_cast<float>(texture->GetHeight());
        // Pictures shrink to fit but are never enlarged. In a window 412 wide the limit is 400: a
        // 1024 x 512 texture has aspect 2 and is shown as 400 x 200, while a 256 x 256 one keeps
        // its size.
        float width = static_cast<float>(GetSize().x - 12);
        if (static_cast<float>(texture->GetWidth()) < width)
            width = static_cast<float>(texture->GetWidth());
        float height = width / aspect;
        textureWidgets[j]->SetSize(static_cast<int>(width), static_cast<int>(height));
        String caption = String(texture->GetWidth()) + String("x") + String(texture->GetHeight());
        sizeLabels[j]->SetText(caption);
        shadowLabels[j]->SetText(caption);
    }
    // Cleared only after all pictures are sized, so the request stands if a step above throws.
    rebuild = false;
}

Xml::Element* FramebufferBrowser::SaveToXml()
{
    return CreateToolElement("framebuffer_browser", this);
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
