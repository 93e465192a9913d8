// A clipping widget that grows, read back on the real device: what its descendants draw beyond its old size
// shows at the next frame, whatever kind of widget draws it (an image clips to its own rectangle, a panel
// and a label to their parent's) and however deep it lies.
#include "korvan2utils/gui/DefaultSkin.h"
#include "korvan2utils/gui/Image.h"
#include "korvan2utils/gui/Label.h"
#include "tests/korvan2utils/gui/TestFont.h"
#include "tests/korvan2utils/gui/WidgetHost.h"

#include <functional>

using namespace GuiTesting;

namespace
{

using ClipPixelTest = WidgetHost;

int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 255);
}

TEST_F(ClipPixelTest, AGrowingClipShowsEveryDescendantBeyondItsOldEdges)
{
    root->SetFont(MakeTestFont());
    Managed<GUI::DefaultSkin> skin(new GUI::DefaultSkin(blitter));
    GUI::Widget* box = new GUI::Widget(blitter);
    box->SetPosition(10, 10);
    box->SetSize(40, 40);
    box->SetClipping(true);
    root->AddChild(box);

    // Each 150 pixels wide, far beyond the box, and not anchored: growing the box moves none of them.
    GUI::Rectangle* rectangle = new GUI::Rectangle(blitter);
    rectangle->SetColor(Rgba(255, 0, 0, 255));
    rectangle->SetSize(150, 20);
    box->AddChild(rectangle);
    GUI::Panel* panel = skin->CreatePanel();
    panel->SetColor(Rgba(0, 255, 0, 255));
    panel->SetPosition(0, 30);
    panel->SetSize(150, 20);
    box->AddChild(panel);
    // A label one level deeper, below a widget that clips nothing.
    GUI::Widget* holder = new GUI::Widget(blitter);
    holder->SetPosition(0, 60);
    holder->SetSize(150, 20);
    box->AddChild(holder);
    GUI::Label* label = new GUI::Label(blitter, String(std::string(30, 'x').c_str()));
    label->SetSize(150, 15);
    holder->AddChild(label);

    struct Shown
    {
        const char* what;
        int x, y;
        std::function<bool(uint32_t)> lit;
    };
    // Points right of the old edge (x 50) and, for the panel and the label, below the old bottom (y 50).
    const Shown shown[] = {
        {"the rectangle", 120, 20, [](uint32_t p) { return Channel(p, 16) > 240 && Channel(p, 8) == 0; }},
        {"the panel", 120, 55, [](uint32_t p) { return Channel(p, 8) > 150 && Channel(p, 16) == 0; }},
        // The test font's glyphs are 4 x 8 blocks every 5 pixels: column 1 of the 23rd.
        {"the label", 10 + 22 * 5 + 1, 74,
         [](uint32_t p) { return Channel(p, 16) > 240 && Channel(p, 0) > 240; }},
    };
    Frame();
    std::vector<uint32_t> pixels = Read();
    for (const Shown& s : shown)
        EXPECT_EQ(Argb(0, 0, 0, 0), At(pixels, s.x, s.y)) << s.what << " is clipped at first";

    box->SetSize(180, 130);
    Frame();
    pixels = Read();
    for (const Shown& s : shown)
        EXPECT_TRUE(s.lit(At(pixels, s.x, s.y))) << s.what << std::hex << " reads " << At(pixels, s.x, s.y);

    // Shrinking clips them again.
    box->SetSize(40, 40);
    Frame();
    pixels = Read();
    for (const Shown& s : shown)
        EXPECT_EQ(Argb(0, 0, 0, 0), At(pixels, s.x, s.y)) << s.what << " is clipped again";
}

} // namespace
