// The framebuffer browser on the device: pictures sized to the browser or kept at the target's width,
// captions, a new pool instance, and a picture that shows the target's pixels, cut by the list when it is
// scrolled half out.
#include "korvan2utils/studio/FramebufferBrowser.h"
#include "korvan2utils/gui/ScrollBar.h"
#include "korvan2utils/render/Framebuffer.h"
#include "tests/korvan2utils/studio/DeviceToolHost.h"

#include <memory>

using namespace ToolTesting;

namespace
{

class FramebufferBrowserTest : public DeviceToolHost
{
public:
    // A pool instance of that size, cleared to the colour.
    void Target(int width, int height, float r = 0, float g = 0, float b = 0)
    {
        targets.emplace_back(new Framebuffer(width, height, 0, PixelFormatRGBA8, false, false));
        targets.back()->Lock();
        targets.back()->Clear(ClearFlagColor, r, g, b, 1, 1, 0);
    }
    void TearDown() override
    {
        for (auto& t : targets)
            t->Unlock();
        targets.clear();
        DeviceToolHost::TearDown();
    }

    std::vector<std::unique_ptr<Framebuffer>> targets;
};

TEST_F(FramebufferBrowserTest, SizesOnePicturePerPoolInstance)
{
    Target(800, 600);
    Target(800, 600);
    Studio::FramebufferBrowser* browser = new Studio::FramebufferBrowser(skin, this);
    root->AddChild(browser);
    EXPECT_EQ(400, browser->GetSize().x);
    Frame();
    ASSERT_EQ(2, browser->GetPictureCount());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(Math::Vector2t<int>(388, 291), browser->GetPicture(i)->GetSize());
        EXPECT_EQ(String("800x600"), browser->GetSizeLabel(i)->GetText());
        EXPECT_EQ(String("800x600"), browser->GetShadowLabel(i)->GetText());
        EXPECT_EQ(Math::Vector2t<int>(1, 1), browser->GetShadowLabel(i)->GetPosition());
        EXPECT_EQ(browser->GetShadowLabel(i), browser->GetPicture(i)->GetChild(0))
            << "the shadow under the caption";
        EXPECT_EQ(browser->GetList()->GetContent(), browser->GetPicture(i)->GetParent());
    }
    EXPECT_EQ(pool->GetInstanceTexture(1), browser->GetPicture(1)->GetTexture());

    // A later, smaller target keeps its own width; a narrower browser shrinks the wide ones.
    Target(256, 64);
    Frame();
    ASSERT_EQ(3, browser->GetPictureCount());
    EXPECT_EQ(Math::Vector2t<int>(256, 64), browser->GetPicture(2)->GetSize());
    EXPECT_EQ(String("256x64"), browser->GetSizeLabel(2)->GetText());
    browser->SetSize(212, 300);
    Frame();
    EXPECT_EQ(Math::Vector2t<int>(200, 150), browser->GetPicture(0)->GetSize());
    EXPECT_EQ(Math::Vector2t<int>(200, 50), browser->GetPicture(2)->GetSize());

    Xml::Element* element = browser->SaveToXml();
    EXPECT_EQ(String("framebuffer_browser"), element->GetName());
    EXPECT_EQ(String("(212, 300)"), element->GetAttribute("size"));
    element->Release();
}

TEST_F(FramebufferBrowserTest, APictureShowsItsTargetCutToTheList)
{
    Target(64, 32, 0, 0, 1);
    Target(64, 32, 0, 1, 0);
    Studio::FramebufferBrowser* browser = new Studio::FramebufferBrowser(skin, this);
    root->AddChild(browser);
    browser->SetSize(150, 120);
    Frame();
    Frame();
    ASSERT_EQ(2, browser->GetPictureCount());
    Studio::TextureWidget* green = browser->GetPicture(1);
    Math::Vector2t<int> at = green->GetParentOrigin() + green->GetPosition();
    ASSERT_EQ(Math::Vector2t<int>(64, 32), green->GetSize());
    int before = flushes;
    Frame();
    EXPECT_EQ(3, flushes - before) << "one flush per picture and the frame's own";
    std::vector<uint32_t> pixels = Read();
    EXPECT_EQ(GuiTesting::Argb(0, 255, 0, 255), At(pixels, at.x + 40, at.y + 20));
    EXPECT_EQ(GuiTesting::Argb(0, 0, 255, 255), At(pixels, at.x + 40, at.y - 10)) << "the first picture";
    // The caption is drawn over the picture: a light glyph at its top-left corner.
    uint32_t glyph = At(pixels, at.x + 2, at.y + 4);
    for (int shift : {0, 8, 16})
        EXPECT_LE(0xF0u, (glyph >> shift) & 0xFF) << std::hex << glyph;

    // Scrolled so that the first picture is half above the list: the part above is not drawn.
    GUI::Widget* content = browser->GetList()->GetContent();
    Math::Rect clip = content->GetClipRect();
    browser->GetList()->GetScrollBar()->SetScrollPosition(16);
    Frame();
    Frame();
    Studio::TextureWidget* blue = browser->GetPicture(0);
    Math::Vector2t<int> top = blue->GetParentOrigin() + blue->GetPosition();
    ASSERT_EQ(clip.top - 16, top.y);
    pixels = Read();
    EXPECT_EQ(GuiTesting::Argb(0, 0, 255, 255), At(pixels, top.x + 40, clip.top + 4));
    EXPECT_NE(GuiTesting::Argb(0, 0, 255, 255), At(pixels, top.x + 40, clip.top - 4));
}

} // namespace
