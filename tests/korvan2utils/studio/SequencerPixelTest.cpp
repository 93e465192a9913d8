// The sequencer on the device: a selected block reads back red, the others in their own light colours.
#include "korvan2utils/studio/Sequencer.h"
#include "korvan2utils/studio/SyncData.h"
#include "tests/korvan2utils/studio/DeviceToolHost.h"

using namespace ToolTesting;

namespace
{

// Draws sequencers on a device and checks single pixels of the picture read back. The fixture is
// itself the host that the sequencer asks for its model, so a test fills data, adds a sequencer to
// the root and turns invalidated frames until the view is built. Only then are pixel positions
// worked out, from the places of the widgets. A picture read is a copy: after a change the view
// has to be invalidated, drawn and read again.
class SequencerPixelTest : public DeviceToolHost
{
public:
    Studio::SyncData* GetSyncData() const override { return data; }
    // The base goes first, as its widgets may still ask for the model while they are taken down;
    // then the reference from new is given up.
    void TearDown() override
    {
        DeviceToolHost::TearDown();
        data->Release();
    }

    // Made with the fixture, so it exists before SetUp runs.
    Studio::SyncData* data = new Studio::SyncData;
};

TEST_F(SequencerPixelTest, SelectedBlocksReadBackRed)
{
    Studio::TrackGroup* group = data->GetGroup(data->AddGroup("G"));
    group->tracks.Add(data->GetTrack(data->AddTrack(".G.T")));
    int selected = data->CreateBlock(0, 256, group);
    // At zoom 1 a qtick is 1.1 * 6 / 64 = 0.103 pixels wide, so this block starts about 53 pixels
    // after the first and is in the window too.
    int other = data->CreateBlock(512, 256, group);
    Studio::Sequencer* sequencer = new Studio::Sequencer(this, skin);
    root->AddChild(sequencer);
    // The timeline starts in the window.
    sequencer->SetPosition(-190, 0);
    sequencer->GetZoomSlider()->SetValue(1.0f);
    for (int i = 0; i < 3; ++i)
    {
        sequencer->Invalidate(sequencer);
        Frame();
    }
    Studio::BlockWidget* widget = sequencer->FindBlockWidget(selected);
    ASSERT_NE(nullptr, widget);
    // 13 pixels down is below the black letters of the name, so the pixel shows the block's own
    // colour.
    Math::Vector2t<int> at = widget->GetParentOrigin() + widget->GetPosition() + Math::Vector2t<int>(5, 13);
    Mouse(Input::MouseEventDown, 1, at.x, at.y);
    Mouse(Input::MouseEventUp, 1, at.x, at.y);
    ASSERT_EQ(1, sequencer->GetSelection().GetCount());
    sequencer->Invalidate(sequencer);
    Frame();
    std::vector<uint32_t> pixels = Read();
    // The panel's bevel shades the colour a little.
    uint32_t red = At(pixels, at.x, at.y);
    EXPECT_GE((red >> 16) & 255, 200u) << std::hex << red;
    EXPECT_LE((red >> 8) & 255, 100u) << std::hex << red;
    EXPECT_LE(red & 255, 100u) << std::hex << red;
    Studio::BlockWidget* unselected = sequencer->FindBlockWidget(other);
    ASSERT_NE(nullptr, unselected);
    Math::Vector2t<int> there =
        unselected->GetParentOrigin() + unselected->GetPosition() + Math::Vector2t<int>(5, 13);
    ASSERT_LT(there.x, static_cast<int>(kWidth));
    uint32_t light = At(pixels, there.x, there.y);
    // 110 leaves 17 levels below 127 for the bevel's shading. Every channel is checked, so a red
    // block would fail by its green and blue.
    for (int shift : {0, 8, 16})
        EXPECT_GE((light >> shift) & 255, 110u)
            << std::hex << light << " a colour of at least 127 in each channel";
}

} // namespace

TEST_F(SequencerPixelTest, EnlargedItShowsTheLastRowAndThePlayLineBelowItsOldBottom)
{
    Studio::TrackGroup* groups[3];
    for (int i = 0; i < 3; ++i)
    {
        groups[i] = data->GetGroup(data->AddGroup(String("G") + String(i)));
        groups[i]->tracks.Add(data->GetTrack(data->AddTrack(String(".G.T") + String(i))));
    }
    // Lies in the third row, the one that the small window cuts off.
    int last = data->CreateBlock(0, 256, groups[2]);
    Studio::Sequencer* sequencer = new Studio::Sequencer(this, skin);
    root->AddChild(sequencer);
    sequencer->SetPosition(-190, 0);
    // The timeline ends at y 75, within the last row (y 74 to 91).
    sequencer->SetSize(960, 100);
    for (int i = 0; i < 3; ++i)
    {
        sequencer->Invalidate(sequencer);
        Frame();
    }
    Studio::BlockWidget* widget = sequencer->FindBlockWidget(last);
    ASSERT_NE(nullptr, widget);
    // The first letter of the block's name, black in the test font's 4 x 8 blocks from the box at (2, 2).
    Math::Vector2t<int> name = widget->GetParentOrigin() + widget->GetPosition() + Math::Vector2t<int>(3, 7);
    Studio::MarkerWidget* marker = sequencer->GetMarker();
    Math::Vector2t<int> line = marker->GetParentOrigin() + marker->GetPosition() + Math::Vector2t<int>(6, 0);
    // Below the timeline's old end at 75, yet still within the last row, which runs to 91.
    line.y = 90;
    ASSERT_GT(name.y, 75);
    auto black = [](uint32_t p) { return ((p >> 16) & 255) < 60 && ((p >> 8) & 255) < 60 && (p & 255) < 60; };
    std::vector<uint32_t> pixels = Read();
    // Neither pixel may be black before the window grows, so that black afterwards comes from the
    // greater height.
    EXPECT_FALSE(black(At(pixels, name.x, name.y))) << std::hex << At(pixels, name.x, name.y);
    EXPECT_FALSE(black(At(pixels, line.x, line.y))) << std::hex << At(pixels, line.x, line.y);

    sequencer->SetSize(960, 150);
    sequencer->Invalidate(sequencer);
    Frame();
    pixels = Read();
    EXPECT_TRUE(black(At(pixels, name.x, name.y)))
        << std::hex << At(pixels, name.x, name.y) << " the last row's block name";
    EXPECT_TRUE(black(At(pixels, line.x, line.y)))
        << std::hex << At(pixels, line.x, line.y) << " the play line";
}
