// Panels, labels, images and the default controls on a recording blitter: the quads they write, when they
// rewrite them, and the values and layouts of slider, gauge and scroll bar driven through the root.
#include "korvan/platform/Clock.h"
#include "korvan2utils/gui/Button.h"
#include "korvan2utils/gui/DefaultButton.h"
#include "korvan2utils/gui/DefaultGauge.h"
#include "korvan2utils/gui/DefaultScrollBar.h"
#include "korvan2utils/gui/DefaultSlider.h"
#include "korvan2utils/gui/Image.h"
#include "korvan2utils/gui/Label.h"
#include "tests/korvan2utils/gui/RecordingHost.h"

using namespace GuiTesting;

namespace
{

using ControlsTest = RecordingHost;

std::vector<int> Widths(const std::vector<Draw2D::Quad>& quads)
{
    std::vector<int> v;
    for (const Draw2D::Quad& q : quads)
        v.push_back(q.width);
    return v;
}

TEST_F(ControlsTest, APanelsNineQuadsFollowTheMarginsAndRecolouringRewritesThem)
{
    GUI::Panel* panel = Attach(skin->CreatePanel(), 5, 7);
    panel->SetSize(100, 25);
    Frame();
    ASSERT_EQ(1u, blitter->queued.size());
    std::vector<Draw2D::Quad> q = blitter->queued[0]->quads;
    ASSERT_EQ(9u, q.size());
    for (int k = 0; k < 9; ++k)
    {
        const int widths[3] = {2, 96, 2}, heights[3] = {2, 21, 2}, xs[3] = {5, 7, 103}, ys[3] = {7, 9, 30};
        EXPECT_EQ(widths[k % 3], q[k].width) << k;
        EXPECT_EQ(heights[k / 3], q[k].height) << k;
        EXPECT_EQ(xs[k % 3], q[k].x) << k;
        EXPECT_EQ(ys[k / 3], q[k].y) << k;
        EXPECT_EQ(0, q[k].clipLeft);
        EXPECT_EQ(32767, q[k].clipRight);
    }
    int created = blitter->createdQuads;
    panel->SetColor(Rgba(255, 255, 255, 128));
    Frame();
    EXPECT_EQ(created, blitter->createdQuads) << "no new slots";
    for (const Draw2D::Quad& quad : blitter->queued[0]->quads)
        EXPECT_EQ(128, quad.color.w);
    // Narrower than its margins: a middle column of -1, passed on as it is.
    panel->SetSize(3, 25);
    Frame();
    EXPECT_EQ(std::vector<int>({2, -1, 2, 2, -1, 2, 2, -1, 2}), Widths(blitter->queued[0]->quads));

    // Without a parent it clips by the whole coordinate range; without its segments it refuses.
    GUI::Panel* alone = skin->CreatePanel();
    blitter->Begin();
    alone->Render();
    EXPECT_EQ(32767, blitter->queued[0]->quads[0].clipBottom);
    GUI::Panel* bare = new GUI::Panel(blitter);
    root->AddChild(bare);
    try
    {
        Frame();
        ADD_FAILURE() << "built without segments";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(String("GUI::Panel::Build(): All segment bitmaps not set"), e.GetMessage());
    }
    bare->Close();
    alone->Release();
}

TEST_F(ControlsTest, LabelsAlignByIntegerOffsetsAndRebuildOnlyOnChange)
{
    struct Case
    {
        const char* text;
        int horizontal, vertical;
        int x, y;
    };
    // A 100 x 15 label at (10, 20); glyphs hang from the line's top.
    const std::string wide = "W" + std::string(19, 'A');
    const Case cases[] = {
        {"AAAAAAAA", GUI::Label::AlignCenter, GUI::Label::AlignTop, 40, 20},
        {wide.c_str(), GUI::Label::AlignCenter, GUI::Label::AlignTop, 10, 20},
        {"AAAAAAAA", GUI::Label::AlignRight, GUI::Label::AlignCenter, 70, 22},
        {"AAAAAAAA", GUI::Label::AlignLeft, GUI::Label::AlignBottom, 10, 25},
    };
    for (const Case& c : cases)
    {
        GUI::Label* label = Attach(new GUI::Label(blitter, c.text), 10, 20);
        label->SetAlignment(c.horizontal, c.vertical);
        Frame();
        ASSERT_EQ(1u, blitter->queued.size());
        EXPECT_EQ(c.x, blitter->queued[0]->quads[0].x) << c.text;
        EXPECT_EQ(c.y, blitter->queued[0]->quads[0].y) << c.text;
        label->Close();
        Frame();
    }

    GUI::Label* label = Attach(new GUI::Label(blitter, "AAAAAAAA"), 10, 20);
    Frame();
    int made = blitter->created;
    label->SetText("AAAAAAAA");
    label->SetColor(Rgba(255, 255, 255, 255));
    Frame();
    EXPECT_EQ(made, blitter->created) << "nothing changed";
    label->SetColor(Rgba(255, 255, 255, 254));
    Frame();
    EXPECT_EQ(made + 1, blitter->created) << "alpha alone rebuilds";
    EXPECT_EQ(254, blitter->queued[0]->quads[0].color.w);
    EXPECT_EQ(Math::Vector2t<int>(40, 10), label->GetTextSize());
    label->FitToText();
    EXPECT_EQ(Math::Vector2t<int>(40, 10), label->GetSize());

    // A label at the root clips by the whole range.
    GUI::Label* alone = new GUI::Label(blitter, "A");
    alone->SetFont(MakeTestFont());
    blitter->Begin();
    alone->Render();
    EXPECT_EQ(32767, blitter->queued[0]->quads[0].clipRight);
    alone->Release();
}

TEST_F(ControlsTest, ImagesTakeTheirBitmapsSizeAndStretchItRectanglesKeepTheWhitePin)
{
    Managed<Bitmap2D> picture(new Bitmap2D(16, 8, Graphics::PixelFormatRGBA8));
    GUI::Image* image = Attach(new GUI::Image(blitter), 3, 4);
    image->SetBitmap(GUI::BitmapResource(picture.Get()));
    EXPECT_EQ(Math::Vector2t<int>(16, 8), image->GetSize());
    Frame();
    Draw2D::Quad q = blitter->queued[0]->quads[0];
    EXPECT_EQ(16, q.width);
    EXPECT_EQ(8, q.height);
    image->SetSize(32, 32);
    Frame();
    q = blitter->queued[0]->quads[0];
    EXPECT_EQ(32, q.width);
    EXPECT_EQ(32, q.height);
    EXPECT_EQ(3, q.x);

    GUI::Rectangle* block = Attach(new GUI::Rectangle(blitter), 0, 0);
    Frame();
    EXPECT_EQ(0, blitter->queued[1]->quads[0].bitmap);
    // Replacing the white bitmap of a rectangle gives back no pin that the rectangle never took.
    int whitePins = blitter->pins[0];
    block->SetBitmap(GUI::BitmapResource(picture.Get()));
    EXPECT_EQ(whitePins, blitter->pins[0]);
}

TEST_F(ControlsTest, SliderDragsBySensitivityWithinItsRangeAndTheMinimumWins)
{
    GUI::Slider* slider = Attach(skin->CreateSlider(), 10, 10);
    slider->SetSensitivity(0.5f);
    slider->SetValue(10);
    Frame();
    GUI::Widget* thumb = static_cast<GUI::DefaultSlider*>(slider)->GetThumb();
    EXPECT_EQ(Math::Vector2t<int>(15, 1), thumb->GetPosition());
    EXPECT_EQ(Math::Vector2t<int>(10, 18), thumb->GetSize());
    Drag(27, 20, 67, 20);
    EXPECT_FLOAT_EQ(30.0f, slider->GetValue());
    Frame();
    EXPECT_EQ(45, thumb->GetPosition().x);
    Drag(50, 20, 500, 20);
    EXPECT_FLOAT_EQ(100.0f, slider->GetValue());
    // The pointer went on moving after the release: nothing follows it.
    Move(10, 20);
    EXPECT_FLOAT_EQ(100.0f, slider->GetValue());

    slider->SetValue(10);
    slider->SetMin(50);
    EXPECT_FLOAT_EQ(50.0f, slider->GetValue());
    slider->SetMax(20);
    EXPECT_FLOAT_EQ(50.0f, slider->GetValue());
    // An empty range lays out at its start instead of making a number of nothing.
    slider->SetMin(5);
    slider->SetMax(5);
    Frame();
    EXPECT_EQ(1, thumb->GetPosition().x);
}

TEST_F(ControlsTest, GaugeBarIsItsShareOfTheWidthAndEmptyForAnEmptyRange)
{
    GUI::Gauge* gauge = Attach(skin->CreateGauge(), 0, 0);
    gauge->SetValue(25);
    Frame();
    GUI::Widget* bar = static_cast<GUI::DefaultGauge*>(gauge)->GetBar();
    EXPECT_EQ(Math::Vector2t<int>(37, 18), bar->GetSize());
    EXPECT_EQ(Math::Vector2t<int>(1, 1), bar->GetPosition());
    gauge->SetMax(0);
    Frame();
    // A width of 0 is raised to the widget minimum of 2.
    EXPECT_EQ(2, bar->GetSize().x);
}

TEST_F(ControlsTest, ScrollBarThumbShowsThePageAndThePositionIsAStep)
{
    GUI::ScrollBar* bar = Attach(skin->CreateScrollBar(), 20, 0);
    GUI::Widget* thumb = static_cast<GUI::DefaultScrollBar*>(bar)->GetThumb();
    bar->SetSize(10, 108);
    bar->SetPageSize(10);
    struct Case
    {
        int steps;
        int thumb;
    };
    for (Case c : {Case{91, 10}, Case{991, 8}, Case{10, 54}})
    {
        bar->SetStepCount(c.steps);
        Frame();
        EXPECT_EQ(Math::Vector2t<int>(6, c.thumb), thumb->GetSize()) << c.steps;
    }
    // Position 0 stands a tenth into the thumb's room of 50.
    bar->SetScrollPosition(0);
    Frame();
    EXPECT_EQ(Math::Vector2t<int>(2, 7), thumb->GetPosition());
    EXPECT_EQ(0, bar->GetScrollPosition());
    bar->SetScrollPosition(99);
    EXPECT_EQ(9, bar->GetScrollPosition());
    bar->SetStepCount(0);
    EXPECT_EQ(1, bar->GetStepCount());
    bar->SetStepCount(10);

    // Dragged by its thumb to the far end of the track.
    bar->SetScrollPosition(0);
    Frame();
    Drag(25, 10, 25, 300);
    Frame();
    EXPECT_EQ(9, bar->GetScrollPosition());
    EXPECT_EQ(52, thumb->GetPosition().y);
}

TEST_F(ControlsTest, AClickOnTheButtonsLabelIsOneClickOfTheButton)
{
    GUI::Button* button = Attach(skin->CreateButton(), 10, 60);
    button->SetText("Go");
    Frame();
    EXPECT_EQ(String("Go"), button->GetText());
    EXPECT_FALSE(button->WasClicked());
    Click(20, 70);
    EXPECT_TRUE(button->WasClicked());
    EXPECT_FALSE(button->WasClicked());
    // Pressed here, released elsewhere: no click.
    Mouse(Input::MouseEventDown, 1, 20, 70);
    Mouse(Input::MouseEventUp, 1, 300, 200);
    EXPECT_FALSE(button->WasClicked());
}

} // namespace

namespace
{

class DoubleClicks : public GUI::Widget
{
public:
    explicit DoubleClicks(Draw2D::Blitter* blitter) : GUI::Widget(blitter) {}
    void OnDoubleClick(GUI::Widget* sender, Input::MouseEvent) override { senders.push_back(sender); }
    std::vector<GUI::Widget*> senders;
};

TEST_F(ControlsTest, TheButtonGlowsWhileHoveredFadesBackAndPassesDoubleClicksOn)
{
    DoubleClicks* owner = Attach(new DoubleClicks(blitter), 0, 0);
    owner->SetSize(400, 300);
    GUI::DefaultButton* button = static_cast<GUI::DefaultButton*>(skin->CreateButton());
    button->SetPosition(10, 60);
    owner->AddChild(button);
    Frame();
    GUI::Panel* background = button->GetBackground();
    EXPECT_EQ(255, background->GetColor().w);
    // Hovered: the glow starts at its middle, where it is cut to 1: alpha 255 - 50.
    Move(20, 70);
    Frame();
    EXPECT_EQ(205, background->GetColor().w);
    // Pressed: opaque.
    Mouse(Input::MouseEventDown, 1, 20, 70);
    Frame();
    EXPECT_EQ(255, background->GetColor().w);
    Mouse(Input::MouseEventUp, 1, 20, 70);
    // Away again, it is opaque white once a quarter second has passed since it was last active.
    Move(20, 70);
    Frame();
    Move(300, 200);
    double left = GetClockTime();
    while (GetClockTime() - left < 0.3)
        Frame();
    Frame();
    EXPECT_EQ(Rgba(255, 255, 255, 255), background->GetColor());

    Mouse(Input::MouseEventDoubleClick, 1, 20, 70);
    ASSERT_EQ(1u, owner->senders.size());
    EXPECT_EQ(button, owner->senders[0]);
}

} // namespace
