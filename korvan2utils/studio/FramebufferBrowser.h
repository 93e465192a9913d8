// Studio::FramebufferBrowser: the tool window that shows every render target of the framebuffer pool as a
// live picture captioned with its size, in a scrolling list.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan2utils/draw2d/Painter.h"
#include "korvan2utils/gui/Applet.h"
#include "korvan2utils/gui/Label.h"
#include "korvan2utils/gui/ListBox.h"
#include "korvan2utils/studio/TextureWidget.h"
#include "korvan2utils/studio/ToolHost.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class FramebufferBrowser : public GUI::Applet
{
public:
    FramebufferBrowser(GUI::Skin* skin, ToolHost* root);
    ~FramebufferBrowser() override;

    GUI::ListBox* GetList() { return list; }
    int GetPictureCount() const { return textureWidgets.GetCount(); }
    TextureWidget* GetPicture(int index) { return textureWidgets[index]; }
    GUI::Label* GetSizeLabel(int index) { return sizeLabels[index]; }
    GUI::Label* GetShadowLabel(int index) { return shadowLabels[index]; }

    void Update(GUI::Widget* self) override;
    void Invalidate(GUI::Widget* self) override;
    Xml::Element* SaveToXml() override;

private:
    void Rebuild();

    ToolHost* root;
    Array<Graphics::Texture2D*> texturesShown;
    Array<TextureWidget*> textureWidgets;
    Array<GUI::Label*> sizeLabels;
    Array<GUI::Label*> shadowLabels;
    GUI::ListBox* list;
    Draw2D::Painter* painter;
    bool rebuild;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
