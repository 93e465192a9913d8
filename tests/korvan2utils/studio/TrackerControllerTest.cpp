// Joystick 0 editing in the tracker, on SDL virtual controllers read through an application on a stub
// device: nothing without a controller; buttons 0 to 5 at a row; the camera flown by the axes into the
// keyed tracks, in both edit modes, on a block of seven tracks and on one of three.
#include "korvan2utils/application/Application.h"
#include "korvan2utils/render/Camera.h"
#include "korvan2utils/studio/Tracker.h"
#include "tests/korvan/input/VirtualJoysticks.h"
#include "tests/korvan2utils/application/StubDevice.h"
#include "tests/korvan2utils/studio/ToolTesting.h"

#include <cmath>
#include <memory>

using namespace ToolTesting;

namespace
{

class TrackerControllerTest : public RecordingToolHost
{
public:
    void SetUp() override
    {
        RecordingToolHost::SetUp();
        ASSERT_TRUE(joysticks.Init());
    }
    void TearDown() override
    {
        app.reset();
        joysticks.Quit();
        RecordingToolHost::TearDown();
    }

    // A block of that many tracks at qtick 1000, 512 long, in a tracker on an application started with or
    // without a controller.
    void Start(int tracks, bool controller)
    {
        if (controller)
        {
            pad = joysticks.Attach(6, 10, 0);
            // The triggers of a virtual controller rest at one end: every axis starts centred.
            for (int axis = 0; axis < 6; ++axis)
                Axis(axis, 0);
        }
        app.reset(new Application);
        app->SetGraphicsBackend(&factory);
        app->SetInputEnabled(true);
        app->Start();
        application = app.get();
        Studio::TrackGroup* group = syncData->GetGroup(syncData->AddGroup("Camera"));
        for (int i = 0; i < tracks; ++i)
            group->tracks.Add(syncData->GetTrack(syncData->AddTrack(String("Cam.T") + String(i))));
        block = syncData->GetBlock(syncData->CreateBlock(1000, 512, group));
        tracker = Attach(new Studio::Tracker(this), 0, 0);
        tracker->SetBlock(block);
    }

    // One application update with the button pressed (or -1), then the controller's work at the row.
    bool Edit(int row, int button = -1)
    {
        if (button >= 0)
            SDL_JoystickSetVirtualButton(pad, button, SDL_PRESSED);
        EXPECT_TRUE(app->Update());
        bool changed = tracker->EditWithController(row);
        if (button >= 0)
        {
            // The release is seen before the next press.
            SDL_JoystickSetVirtualButton(pad, button, SDL_RELEASED);
            EXPECT_TRUE(app->Update());
        }
        return changed;
    }
    void Axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(pad, axis, value); }

    static Studio::Key MakeKey(int time, float left, float right, int mode)
    {
        Studio::Key key;
        key.time = time;
        key.leftValue = left;
        key.rightValue = right;
        key.interpolation = mode;
        return key;
    }
    Studio::Key KeyAt(int track, int time)
    {
        Studio::Key key;
        EXPECT_TRUE(block->patterns[track]->GetKeyAt(time, key)) << "track " << track << " at " << time;
        return key;
    }
    static float Curve(float a) { return std::pow(a - 0.25f, 3.0f); }

    apptest::StubFactory factory;
    std::unique_ptr<Application> app;
    testing_joysticks::VirtualJoysticks joysticks;
    SDL_Joystick* pad = nullptr;
    Studio::Block* block = nullptr;
    Studio::Tracker* tracker = nullptr;
};

TEST_F(TrackerControllerTest, NothingHappensWithoutAController)
{
    Start(3, false);
    block->patterns[0]->SetKey(MakeKey(0, 1, 1, Studio::InterpolationModeLinear));
    EXPECT_FALSE(Edit(4));
    EXPECT_EQ(1, block->patterns[0]->GetKeyCount());
    EXPECT_EQ(0, block->patterns[1]->GetKeyCount());
}

TEST_F(TrackerControllerTest, ButtonsBakeClearRetypeAndJump)
{
    Start(3, true);
    ASSERT_EQ(1, app->GetJoystickCount());
    Studio::Pattern** p = block->patterns.GetData();
    p[0]->SetKey(MakeKey(0, 1, 1, Studio::InterpolationModeHold));
    p[0]->SetKey(MakeKey(70, 9, 9, Studio::InterpolationModeLinear));
    p[1]->SetKey(MakeKey(0, 0, 0, Studio::InterpolationModeLinear));
    p[1]->SetKey(MakeKey(128, 10, 10, Studio::InterpolationModeLinear));

    // Button 0 at row 4 (qtick 64): every track keyed with its value and the mode of the key before.
    EXPECT_TRUE(Edit(4, 0));
    struct Baked
    {
        int track;
        float value;
        int mode;
    };
    for (const Baked& b :
         {Baked{0, 1.0f, Studio::InterpolationModeHold}, Baked{1, 5.0f, Studio::InterpolationModeLinear},
          Baked{2, 0.0f, Studio::InterpolationModeCosine}})
    {
        Studio::Key key = KeyAt(b.track, 64);
        EXPECT_EQ(b.value, key.leftValue) << b.track;
        EXPECT_EQ(b.value, key.rightValue) << b.track;
        EXPECT_EQ(b.mode, key.interpolation) << b.track;
    }
    Studio::Key key;
    EXPECT_FALSE(p[0]->GetKeyAt(70, key)) << "the rest of the row is cleared";
    EXPECT_FALSE(Edit(4)) << "a held button acts once";

    // Button 2 cycles linear, cosine, hold.
    EXPECT_TRUE(Edit(4, 2));
    EXPECT_EQ(Studio::InterpolationModeLinear, KeyAt(0, 64).interpolation);
    EXPECT_EQ(Studio::InterpolationModeCosine, KeyAt(1, 64).interpolation);
    EXPECT_EQ(Studio::InterpolationModeHold, KeyAt(2, 64).interpolation);

    // Button 3 toggles the edit mode.
    Edit(4, 3);
    EXPECT_TRUE(tracker->IsRightOnly());
    Edit(4, 3);
    EXPECT_FALSE(tracker->IsRightOnly());

    // Buttons 4 and 5 jump the song to the neighbouring keys, or to the block's ends.
    struct Jump
    {
        int row, button;
        double time;
    };
    for (const Jump& j : {Jump{4, 4, 1000.0}, Jump{4, 5, 1128.0}, Jump{8, 5, 1512.0}, Jump{9, 4, 1128.0}})
    {
        qticks = -1.0;
        EXPECT_TRUE(Edit(j.row, j.button));
        EXPECT_EQ(j.time, qticks) << j.row << " " << j.button;
    }

    // Button 1 clears the row in every track.
    EXPECT_TRUE(Edit(4, 1));
    for (int t = 0; t < 3; ++t)
        EXPECT_FALSE(p[t]->GetKeyAt(64, key)) << t;
    EXPECT_EQ(2, p[1]->GetKeyCount());
}

TEST_F(TrackerControllerTest, TheSticksFlyTheCameraIntoTheKeyedTracks)
{
    Start(7, true);
    Studio::Pattern** p = block->patterns.GetData();
    for (int t = 0; t < 7; ++t)
        p[t]->SetKey(MakeKey(16, 0, 0, Studio::InterpolationModeLinear));
    p[6]->SetKey(MakeKey(16, 60, 60, Studio::InterpolationModeLinear));
    p[2]->RemoveKeysInRange(0, 512);

    // Inside the dead zone nothing moves.
    Axis(0, 8000);
    EXPECT_FALSE(Edit(1));
    ASSERT_LE(app->GetJoystickAxis(0, 0), 0.25f);

    Axis(0, 24575);
    EXPECT_TRUE(Edit(1));
    float a = app->GetJoystickAxis(0, 0);
    float d = static_cast<float>(app->GetFrameTime());
    ASSERT_NEAR(0.75f, a, 0.01f);
    ASSERT_GT(d, 0.0f);
    EXPECT_NEAR(-Curve(a) * 1000.0f * d, KeyAt(1, 16).rightValue, 1e-4f) << "strafing runs along -Y";
    EXPECT_NEAR(0.0f, KeyAt(0, 16).rightValue, 1e-4f);
    EXPECT_EQ(0, p[2]->GetKeyCount()) << "an unkeyed track is never written";
    Axis(0, 0);
    Edit(1);
    ASSERT_LE(std::fabs(app->GetJoystickAxis(0, 0)), 0.25f);

    // Axis 1 moves forward, or up while button 9 is held.
    Managed<Camera> reference(new Camera);
    for (bool up : {false, true})
    {
        float x0 = KeyAt(0, 16).rightValue, y0 = KeyAt(1, 16).rightValue;
        if (up)
            SDL_JoystickSetVirtualButton(pad, 9, SDL_PRESSED);
        Axis(1, 24575);
        EXPECT_TRUE(Edit(1));
        a = app->GetJoystickAxis(0, 1);
        d = static_cast<float>(app->GetFrameTime());
        Math::Vector3t<float> way = up ? reference->GetUp() : reference->GetDirection();
        float s = Curve(a) * -1000.0f * d;
        EXPECT_NEAR(x0 + way.x * s, KeyAt(0, 16).rightValue, 1e-3f) << up;
        EXPECT_NEAR(y0 + way.y * s, KeyAt(1, 16).rightValue, 1e-3f) << up;
        Axis(1, 0);
        SDL_JoystickSetVirtualButton(pad, 9, SDL_RELEASED);
    }

    // Axes 3 and 4 turn and pitch, or roll and zoom while button 8 is held; "Right Only" keeps the left
    // values.
    struct Turn
    {
        int axis;
        bool held;
        int track;
        float speed;
        float start;
    };
    tracker->SetEditMode(true);
    for (const Turn& t : {Turn{3, false, 3, 360.0f, 0.0f}, Turn{4, false, 5, -360.0f, 0.0f},
                          Turn{3, true, 4, 360.0f, 0.0f}, Turn{4, true, 6, 120.0f, 60.0f}})
    {
        SDL_JoystickSetVirtualButton(pad, 8, t.held ? SDL_PRESSED : SDL_RELEASED);
        Axis(t.axis, 24575);
        EXPECT_TRUE(Edit(1));
        a = app->GetJoystickAxis(0, t.axis);
        d = static_cast<float>(app->GetFrameTime());
        Studio::Key key = KeyAt(t.track, 16);
        EXPECT_NEAR(t.start + Curve(a) * t.speed * d, key.rightValue, 1e-3f) << t.track;
        EXPECT_EQ(t.start, key.leftValue) << t.track;
        Axis(t.axis, 0);
    }
    tracker->SetEditMode(false);
    SDL_JoystickSetVirtualButton(pad, 8, SDL_RELEASED);
    Axis(3, 24575);
    Edit(1);
    Studio::Key key = KeyAt(3, 16);
    EXPECT_EQ(key.leftValue, key.rightValue) << "\"Both\" moves left and right together";
}

TEST_F(TrackerControllerTest, ABlockOfThreeTracksFliesAllTheSame)
{
    Start(3, true);
    Edit(2, 0);
    Axis(0, 24575);
    EXPECT_TRUE(Edit(2));
    float a = app->GetJoystickAxis(0, 0);
    float d = static_cast<float>(app->GetFrameTime());
    EXPECT_NEAR(-Curve(a) * 1000.0f * d, KeyAt(1, 32).rightValue, 1e-4f);
    EXPECT_EQ(3, block->patterns.GetCount());
}

} // namespace
