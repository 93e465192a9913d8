// The tracker's cells drawn on the device: the row shades, the status backgrounds and the interpolation
// strips read back from the back buffer.
#include "korvan/platform/Clock.h"
#include "korvan2utils/studio/SyncData.h"
#include "korvan2utils/studio/Tracker.h"
#include "tests/korvan2utils/studio/DeviceToolHost.h"

#include <cstdlib>

using namespace ToolTesting;

namespace
{

// Draws a tracker over a block with hand-placed keys, then compares two pixels in each of four
// cells with the expected background and strip colours. The test builds its own sync data, lets
// frames run until the cells have their width, and reads the back buffer once, so the checks share
// one picture.
class TrackerPixelTest : public DeviceToolHost
{
public:
    void TearDown() override
    {
        DeviceToolHost::TearDown();
        // The data is null when the test body never ran, since TearDown also follows a failed or
        // skipped SetUp. It is released after the base has finished with the widgets.
        if (data)
            data->Release();
    }

    static Studio::Key MakeKey(int time, float value, int mode)
    {
        Studio::Key key;
        key.time = time;
        key.leftValue = key.rightValue = value;
        key.interpolation = mode;
        return key;
    }
    static void ExpectNear(uint32_t expected, uint32_t actual, const char* what)
    {
        // Compares the three low bytes and ignores the top one. Each channel may be off by 2: 209
        // passes for 207, 210 does not.
        for (int shift : {0, 8, 16})
            EXPECT_LE(std::abs(static_cast<int>((expected >> shift) & 255) -
                               static_cast<int>((actual >> shift) & 255)),
                      2)
                << what << std::hex << " expected " << expected << " read " << actual;
    }

    Studio::SyncData* data = nullptr;
};

TEST_F(TrackerPixelTest, ShadesStatusesAndStripsReadBack)
{
    data = new Studio::SyncData;
    Studio::TrackGroup* group = data->GetGroup(data->AddGroup("G"));
    group->tracks.Add(data->GetTrack(data->AddTrack(".G.T")));
    Studio::Block* block = data->GetBlock(data->CreateBlock(0, 512, group));
    Studio::Pattern* pattern = block->patterns[0];
    // At 16 qticks a row, 20 falls inside row 1 but off its first qtick, 32 and 40 share row 2,
    // and 64 starts row 4. Row 0 stays empty.
    pattern->SetKey(MakeKey(20, 1.0f, Studio::InterpolationModeLinear));
    pattern->SetKey(MakeKey(32, 2.0f, Studio::InterpolationModeLinear));
    pattern->SetKey(MakeKey(40, 3.0f, Studio::InterpolationModeCosine));
    pattern->SetKey(MakeKey(64, 4.0f, Studio::InterpolationModeHold));

    Studio::Tracker* tracker = new Studio::Tracker(this);
    root->AddChild(tracker);
    tracker->SetSize(kWidth, kHeight);
    tracker->SetBlock(block);
    // The cells take their table cells' sizes with the timed relayout.
    double deadline = GetClockTime() + 30.0;
    // The deadline ends the wait if the cell never reaches 40 pixels; the pixel checks then decide
    // the result.
    while (tracker->GetCell(0, 4)->GetSize().x < 40 && GetClockTime() < deadline)
        Frame();
    Frame();
    Frame();
    std::vector<uint32_t> pixels = Read();
    struct Row
    {
        int row;
        uint32_t background, strip;
        const char* what;
    };
    const Row rows[] = {
        {0, GuiTesting::Argb(207, 207, 207, 255), GuiTesting::Argb(207, 207, 207, 255), "bar row, no key"},
        {1, GuiTesting::Argb(255, 255, 0, 255), GuiTesting::Argb(0, 0, 255, 255), "off its row, linear"},
        {2, GuiTesting::Argb(255, 127, 0, 255), GuiTesting::Argb(0, 255, 0, 255),
         "two keys, the later cosine"},
        {4, GuiTesting::Argb(239, 239, 239, 255), GuiTesting::Argb(255, 0, 0, 255), "beat row, hold"},
    };
    for (const Row& r : rows)
    {
        Studio::TrackerCell* cell = tracker->GetCell(0, r.row);
        Math::Vector2t<int> at = cell->GetParentOrigin() + cell->GetPosition();
        Math::Vector2t<int> size = cell->GetSize();
        // Both samples lie left of the cell's right edge, so this keeps their columns inside the
        // picture.
        ASSERT_LT(at.x + size.x, static_cast<int>(kWidth));
        // Twelve pixels in from the right edge is background, three pixels in is the strip. A cell
        // at x 100, 80 wide, is sampled at 168 and 177, halfway down.
        ExpectNear(r.background, At(pixels, at.x + size.x - 12, at.y + size.y / 2), r.what);
        ExpectNear(r.strip, At(pixels, at.x + size.x - 3, at.y + size.y / 2), r.what);
    }
}

} // namespace
