// The toolkit in a real window under xvfb-run, driven by real X input through an Application whose input
// listener is the root widget: a tool window dragged, held at its parent's edge, collapsed, expanded,
// resized and closed; a button clicked, a slider dragged and a text box focused by a click and typed into.
// Each frame is Update (which presents the last picture and hands the input over), then the host's frame;
// every step is checked by state and by reading the picture back.
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan/platform/StaticTables.h"
#include "korvan/platform/Window.h"
#include "korvan/platform/WindowProc.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/draw2d/Default2DEffect.h"
#include "korvan2utils/draw2d/GraphicsDeviceBlitter.h"
#include "korvan2utils/gui/Applet.h"
#include "korvan2utils/gui/DefaultSkin.h"
#include "korvan2utils/gui/Slider.h"
#include "korvan2utils/gui/TextBox.h"
#include "korvan2utils/render/State.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan2utils/gui/TestFont.h"

// Last: the X headers define macros (None, Bool) that would break the headers above.
#include "tests/compat/win32/XTestInput.h"

#include <chrono>
#include <functional>
#include <thread>

namespace
{
using namespace Korvan;
using namespace Korvan::Graphics;
using namespace Korvan::Utils;

class Tool : public GUI::Applet
{
public:
    Tool(GUI::Skin* skin, bool& destroyed) : GUI::Applet(skin), destroyed(destroyed) {}
    ~Tool() override { destroyed = true; }
    bool& destroyed;
};

class WidgetsXvfbTest : public ::testing::Test
{
protected:
    static const int kWidth = 320, kHeight = 240;

    void SetUp() override
    {
        app.SetGraphicsBackend(&backend);
        app.SetTitle("Korvan Widgets Xvfb");
        app.SetResolution(kWidth, kHeight);
        app.SetInputEnabled(true);
        app.Start();
        device = app.GetGraphicsDevice();
        blitter = new Draw2D::GraphicsDeviceBlitter(device, 4000);
        effect = new Effects::Default2DEffect(device);
        state = new State;
        state->GraphicsDevice.Push(device);
        state->Resolution.Push(Math::Vector2t<int>(kWidth, kHeight));
        skin = new GUI::DefaultSkin(blitter);
        root = new GUI::Widget(blitter);
        root->SetSize(kWidth, kHeight);
        root->SetFont(GuiTesting::MakeTestFont());
        app.SetInputListener(root);
        HWND handle = app.GetWindow()->GetHandle();
        ASSERT_TRUE(app.GetWindow()->SetPosition(200, 150));
        ASSERT_TRUE(x.Attach(handle));
        ASSERT_TRUE(x.WaitUntilViewable([this] { Frame(); }));
        x.MoveTo(300, 230);
        x.Focus();
        for (int i = 0; i < 10; ++i)
            Frame();
    }

    void TearDown() override
    {
        ClosedWindow = nullptr;
        app.SetInputListener(nullptr);
        GUI::Widget::CollectGarbage();
        EXPECT_EQ(0, GlobalWidgets.GetCount());
        for (Object* o : std::initializer_list<Object*>{skin, state, effect, blitter})
            o->Release();
    }

    // One frame: the application's update, then the widgets drawn as the studio root draws them.
    bool Frame()
    {
        bool running = app.Update();
        blitter->Begin();
        root->Render();
        blitter->End();
        device->Clear(ClearFlagColor, 0, 0, 0, 0, 1, 0);
        Resource<Texture2D, ResourceTypeTexture2D> atlas = blitter->GetTexture();
        state->DiffuseMap.Push(atlas.Get());
        state->DiffuseMapSampler.Duplicate();
        SamplerStateDescriptor& sampler = state->DiffuseMapSampler.Peek();
        sampler.magFilter = sampler.minFilter = FilterModeLinear;
        sampler.mipFilter = FilterModeNone;
        state->BlendState.Duplicate();
        BlendStateDescriptor& blend = state->BlendState.Peek();
        blend.enabled = true;
        blend.srcOperand = blend.srcAlphaOperand = BlendOperandOne;
        blend.dstOperand = blend.dstAlphaOperand = BlendOperandOneMinusSrcAlpha;
        effect->ApplyToDrawable(blitter, state);
        state->BlendState.Pop();
        state->DiffuseMapSampler.Pop();
        state->DiffuseMap.Pop();
        GUI::Widget::CollectGarbage();
        return running;
    }

    // Runs frames until done() holds; bounded.
    testing::AssertionResult Until(const std::function<bool()>& done)
    {
        x.Sync();
        for (int i = 0; i < 400; ++i)
        {
            if (!Frame())
                return testing::AssertionFailure() << "the application stopped";
            if (done())
                return testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return testing::AssertionFailure() << "the input never arrived";
    }

    std::vector<uint32_t> Read() { return EngineDrawing::Read(device, device->GetBackBuffer()); }
    static uint32_t At(const std::vector<uint32_t>& p, int px, int py) { return p[py * kWidth + px]; }
    static int Red(uint32_t c) { return (c >> 16) & 255; }
    static int Blue(uint32_t c) { return c & 255; }
    // The focused title bar's blue over the bevel.
    static bool TitleBlue(uint32_t c) { return Blue(c) > Red(c) + 40; }

    DX9DeviceFactory backend;
    Application app;
    Device* device = nullptr;
    Draw2D::GraphicsDeviceBlitter* blitter = nullptr;
    Effects::Default2DEffect* effect = nullptr;
    State* state = nullptr;
    GUI::DefaultSkin* skin = nullptr;
    GUI::Widget* root = nullptr;
    testing_xinput::XTestInput x;
};

TEST_F(WidgetsXvfbTest, AToolWindowIsDraggedCollapsedResizedAndClosed)
{
    bool destroyed = false;
    Tool* tool = new Tool(skin, destroyed);
    tool->SetPosition(40, 40);
    tool->SetSize(200, 120);
    root->AddChild(tool);
    auto at = [tool] { return tool->GetPosition(); };
    auto size = [tool] { return tool->GetSize(); };

    // Dragged by its title by (15, -7).
    x.MoveTo(100, 45);
    x.Button(1, true);
    x.MoveTo(115, 38);
    ASSERT_TRUE(Until([&] { return at() == Math::Vector2t<int>(55, 33); }));
    std::vector<uint32_t> picture = Read();
    EXPECT_TRUE(TitleBlue(At(picture, 60, 40)));
    EXPECT_FALSE(TitleBlue(At(picture, 45, 150))) << "the old bottom-left corner is bare";
    // Held at the parent's top-left edge.
    x.MoveTo(5, 5);
    ASSERT_TRUE(Until([&] { return at() == Math::Vector2t<int>(0, 0); }));
    x.Button(1, false);
    ASSERT_TRUE(Until([&] { return !tool->GetTitleLabel()->IsMouseButtonDown(0); }));
    EXPECT_TRUE(TitleBlue(At(Read(), 5, 5)));

    // Collapsed to the title bar, its right edge kept, and expanded to its old place.
    x.MoveTo(200 - 38 + 9, 10);
    x.Click(1);
    ASSERT_TRUE(Until([&] { return tool->IsCollapsed(); }));
    EXPECT_EQ(Math::Vector2t<int>(100, 20), size());
    EXPECT_EQ(Math::Vector2t<int>(100, 0), at());
    EXPECT_EQ(String("<"), tool->GetCollapseButton()->GetText());
    ASSERT_TRUE(Until([&] { return !TitleBlue(At(Read(), 50, 10)); }));
    EXPECT_EQ(0u, At(Read(), 150, 60) & 0xffffff) << "nothing below the title bar";
    x.MoveTo(200 - 38 + 9, 10);
    x.Click(1);
    ASSERT_TRUE(Until([&] { return !tool->IsCollapsed(); }));
    EXPECT_EQ(Math::Vector2t<int>(200, 120), size());
    EXPECT_EQ(Math::Vector2t<int>(0, 0), at());
    EXPECT_EQ(String(">"), tool->GetCollapseButton()->GetText());

    // Resized from its corner, stopped at 100 x 35.
    x.MoveTo(199, 119);
    x.Button(1, true);
    x.MoveTo(10, 10);
    ASSERT_TRUE(Until([&] { return size() == Math::Vector2t<int>(100, 35); }));
    x.Button(1, false);
    ASSERT_TRUE(Until([&] { return !TitleBlue(At(Read(), 150, 10)); }));

    // Closed with "X": gone from the picture, then destroyed by the collection.
    x.MoveTo(100 - 19 + 9, 10);
    x.Click(1);
    ASSERT_TRUE(Until([&] { return destroyed; }));
    picture = Read();
    for (int py = 0; py < 40; ++py)
        for (int px = 0; px < 110; ++px)
            ASSERT_EQ(0u, At(picture, px, py)) << px << ", " << py;
}

TEST_F(WidgetsXvfbTest, AButtonIsClickedASliderDraggedAndATextBoxTypedInto)
{
    GUI::Button* button = skin->CreateButton();
    button->SetPosition(10, 10);
    root->AddChild(button);
    GUI::Slider* slider = skin->CreateSlider();
    slider->SetPosition(10, 50);
    slider->SetValue(10);
    root->AddChild(slider);
    GUI::TextBox* box = new GUI::TextBox(blitter);
    box->SetPosition(10, 100);
    box->SetSize(100, 15);
    box->SetColor(Math::Vector4t<unsigned char>(255, 255, 255, 255));
    root->AddChild(box);

    x.MoveTo(30, 20);
    x.Click(1);
    ASSERT_TRUE(Until([&] { return button->WasClicked(); }));
    EXPECT_FALSE(button->WasClicked());

    // The thumb stands at 15 + 10 of the slider; dragged 40 pixels right.
    x.MoveTo(30, 60);
    x.Button(1, true);
    x.MoveTo(70, 60);
    ASSERT_TRUE(Until([&] { return slider->GetValue() == 50.0f; }));
    x.Button(1, false);
    // At 50 the thumb is drawn from x 10 + 75.
    ASSERT_TRUE(Until([&] { return Blue(At(Read(), 90, 60)) > Red(At(Read(), 90, 60)) + 40; }));
    EXPECT_FALSE(Blue(At(Read(), 30, 60)) > Red(At(Read(), 30, 60)) + 40) << "not where it was";

    // Focused by a click first: a frame's keys are handed over before its mouse events.
    x.MoveTo(20, 105);
    x.Click(1);
    ASSERT_TRUE(Until([&] { return box->HasFocus(); }));
    x.Tap(XK_a);
    x.Tap(XK_b);
    x.Tap(XK_c);
    ASSERT_TRUE(Until([&] { return box->GetText() == "abc"; }));
    x.Key(XK_Shift_L, true);
    x.Tap(XK_Left);
    x.Tap(XK_Left);
    x.Key(XK_Shift_L, false);
    x.Tap(XK_BackSpace);
    ASSERT_TRUE(Until([&] { return box->GetText() == "a"; }));
    EXPECT_EQ(1, box->GetCaret());
    Frame();
    std::vector<uint32_t> picture = Read();
    // "a" is a white 4 x 8 block at the box's corner; where "b" and "c" stood is bare.
    EXPECT_GT(Red(At(picture, 11, 103)), 200);
    for (int px = 17; px < 25; ++px)
        EXPECT_EQ(0u, At(picture, px, 103) & 0xffffff) << px;
}

} // namespace
