// The application frame on the Direct3D 9 device in a real window (under xvfb-run), driven by real X
// input: key and mouse maps, the input listener, the Escape latch and the window manager's close request,
// each seen through Update called once per frame as a program calls it.
#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan/input/Key.h"
#include "korvan/input/MouseEvent.h"
#include "korvan/platform/StaticTables.h"
#include "korvan/platform/Window.h"
#include "korvan/platform/WindowProc.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/gui/Widget.h"
#include "tests/compat/win32/XTestInput.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Korvan::Utils::Application;
namespace Input = Korvan::Input;

struct Seen
{
    int frame;
    std::string event;
};

// Notes every event with the frame that drained it and what the maps said at that moment.
class RecordingWidget : public Korvan::Utils::GUI::Widget
{
public:
    RecordingWidget(Application& app, const int& frame)
        : Korvan::Utils::GUI::Widget(nullptr), app(app), frame(frame)
    {
    }

    int HandleKeyEvent(int key, int kind) override
    {
        seen.push_back({frame, "key " + std::to_string(key) + " " + std::to_string(kind) + " down " +
                                   std::to_string(app.IsKeyDown(key))});
        return 0;
    }

    int HandleMouseEvent(Korvan::Math::Vector2t<int> position, Input::MouseEvent event) override
    {
        seen.push_back({frame, "mouse " + std::to_string(position.x) + "," + std::to_string(position.y) +
                                   " " + std::to_string(event.buttons) + " " + std::to_string(event.kind) +
                                   " down " + std::to_string(app.IsMouseButtonDown(event.buttons))});
        return 0;
    }

    std::vector<Seen> seen;

private:
    Application& app;
    const int& frame;
};

class ApplicationXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app.SetGraphicsBackend(&backend);
        app.SetTitle("Korvan Application Xvfb");
        app.SetResolution(320, 200);
        app.SetInputEnabled(true);
        listener = new RecordingWidget(app, frame);
        app.SetInputListener(listener);
        app.Start();
        handle = app.GetWindow()->GetHandle();
        // Away from the screen's corner, with the pointer inside and the keyboard focus on it.
        ASSERT_TRUE(app.GetWindow()->SetPosition(200, 150));
        ASSERT_TRUE(x.Attach(handle));
        ASSERT_TRUE(x.WaitUntilViewable([this] { Update(); }));
        x.MoveTo(160, 100);
        x.Focus();
        Settle();
        listener->seen.clear();
    }

    void TearDown() override
    {
        Korvan::ClosedWindow = nullptr;
        app.SetInputListener(nullptr);
        Korvan::Utils::GUI::Widget::CollectGarbage();
        EXPECT_EQ(0, Korvan::GlobalWidgets.GetCount());
    }

    bool Update()
    {
        ++frame;
        return app.Update();
    }

    // Runs frames until the input has arrived and nothing more comes for a while.
    void Settle()
    {
        x.Sync();
        size_t before = listener->seen.size();
        for (int quiet = 0, i = 0; quiet < 10 && i < 300; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Update();
            quiet = listener->seen.size() == before ? quiet + 1 : 0;
            before = listener->seen.size();
        }
    }

    // Runs frames until done() holds; every one of them must present successfully. Bounded.
    testing::AssertionResult UpdateUntil(const std::function<bool()>& done)
    {
        x.Sync();
        for (testing_xinput::Deadline deadline; !deadline.Passed();)
        {
            if (!Update())
                return testing::AssertionFailure() << "Update returned false at frame " << frame;
            if (done())
                return testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return testing::AssertionFailure() << "the input never arrived";
    }

    // Waits, without running a frame, until SDL holds a queued event of this type: the next present
    // then takes everything typed before it in one go.
    testing::AssertionResult WaitUntilQueued(Uint32 type)
    {
        x.Sync();
        for (testing_xinput::Deadline deadline; !deadline.Passed();)
        {
            SDL_PumpEvents();
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type) > 0)
                return testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return testing::AssertionFailure() << "SDL never queued the event";
    }

    // The frame that drained the event, or -1.
    int FrameOf(const std::string& event) const
    {
        for (const Seen& s : listener->seen)
            if (s.event == event)
                return s.frame;
        return -1;
    }

    std::function<bool()> Saw(const std::string& event)
    {
        return [this, event] { return FrameOf(event) >= 0; };
    }

    std::vector<std::string> Events() const
    {
        std::vector<std::string> events;
        for (const Seen& s : listener->seen)
            events.push_back(s.event);
        return events;
    }

    Korvan::Graphics::DX9DeviceFactory backend;
    Application app;
    RecordingWidget* listener = nullptr;
    int frame = 0;
    HWND handle = nullptr;
    testing_xinput::XTestInput x;
};

TEST_F(ApplicationXvfbTest, AHeldKeyIsDownAndItsReleaseIsReportedOnce)
{
    x.Key(XK_a, true);
    ASSERT_TRUE(UpdateUntil([this] { return app.IsKeyDown('A'); }));
    EXPECT_FALSE(app.WasKeyPressed('A'));
    ASSERT_TRUE(UpdateUntil(Saw("key 97 2 down 0")));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Update());
    EXPECT_TRUE(app.IsKeyDown('A'));
    EXPECT_FALSE(app.WasKeyPressed('A'));

    x.Key(XK_a, false);
    ASSERT_TRUE(UpdateUntil([this] { return !app.IsKeyDown('A'); }));
    EXPECT_TRUE(app.WasKeyPressed('A'));
    EXPECT_FALSE(app.WasKeyPressed('A'));
    ASSERT_TRUE(Update());
    EXPECT_FALSE(app.WasKeyPressed('A'));
    // The character changed no map.
    EXPECT_FALSE(app.IsKeyDown('a'));
    EXPECT_FALSE(app.WasKeyPressed('a'));
}

TEST_F(ApplicationXvfbTest, AKeyPressedAndReleasedWithinOneFrameIsUpAndPressed)
{
    x.Tap(XK_b);
    ASSERT_TRUE(WaitUntilQueued(SDL_KEYUP));
    // The first frame's present takes both from the window, the second drains them together.
    ASSERT_TRUE(Update());
    ASSERT_TRUE(Update());
    const int down = FrameOf("key 66 0 down 0");
    ASSERT_GT(down, 0);
    EXPECT_EQ(down, FrameOf("key 66 1 down 1"));
    EXPECT_FALSE(app.IsKeyDown('B'));
    EXPECT_TRUE(app.WasKeyPressed('B'));
    EXPECT_FALSE(app.WasKeyPressed('B'));
}

TEST_F(ApplicationXvfbTest, MouseButtonsAreKeyedByTheirBits)
{
    x.MoveTo(30, 40);
    Settle();
    // Left and right held at once: two entries, none for the pair.
    x.Button(1, true);
    x.Button(3, true);
    ASSERT_TRUE(UpdateUntil([this] { return app.IsMouseButtonDown(Input::MouseButtonRight); }));
    EXPECT_TRUE(app.IsMouseButtonDown(Input::MouseButtonLeft));
    EXPECT_FALSE(app.IsMouseButtonDown(Input::MouseButtonLeft | Input::MouseButtonRight));
    EXPECT_FALSE(app.WasMouseButtonPressed(Input::MouseButtonLeft));

    x.Button(1, false);
    ASSERT_TRUE(UpdateUntil([this] { return !app.IsMouseButtonDown(Input::MouseButtonLeft); }));
    EXPECT_TRUE(app.IsMouseButtonDown(Input::MouseButtonRight));
    EXPECT_TRUE(app.WasMouseButtonPressed(Input::MouseButtonLeft));
    EXPECT_FALSE(app.WasMouseButtonPressed(Input::MouseButtonLeft));
    EXPECT_FALSE(app.WasMouseButtonPressed(Input::MouseButtonRight));
    x.Button(3, false);
    ASSERT_TRUE(UpdateUntil([this] { return !app.IsMouseButtonDown(Input::MouseButtonRight); }));
    EXPECT_TRUE(app.WasMouseButtonPressed(Input::MouseButtonRight));
    EXPECT_FALSE(app.WasMouseButtonPressed(Input::MouseButtonRight));

    // Each release is reported once more.
    const size_t clicks = listener->seen.size();
    x.Click(1);
    ASSERT_TRUE(UpdateUntil([&] { return listener->seen.size() >= clicks + 2; }));
    EXPECT_TRUE(app.WasMouseButtonPressed(Input::MouseButtonLeft));
    EXPECT_FALSE(app.WasMouseButtonPressed(Input::MouseButtonLeft));

    // X's button 8, the first side button, arrives as the first X button.
    x.Button(8, true);
    ASSERT_TRUE(UpdateUntil([this] { return app.IsMouseButtonDown(Input::MouseButtonX1); }));
    EXPECT_FALSE(app.IsMouseButtonDown(Input::MouseButtonX2));
    x.Button(8, false);
    ASSERT_TRUE(UpdateUntil([this] { return !app.IsMouseButtonDown(Input::MouseButtonX1); }));
    EXPECT_TRUE(app.WasMouseButtonPressed(Input::MouseButtonX1));
    EXPECT_FALSE(app.WasMouseButtonPressed(Input::MouseButtonX1));
    EXPECT_FALSE(app.WasMouseButtonPressed(Input::MouseButtonX2));

    const std::vector<std::string> expected = {
        "mouse 30,40 1 1 down 0", "mouse 30,40 2 1 down 0", "mouse 30,40 1 2 down 1",
        "mouse 30,40 2 2 down 1", "mouse 30,40 1 1 down 0", "mouse 30,40 1 2 down 1",
        "mouse 30,40 8 1 down 0", "mouse 30,40 8 2 down 1",
    };
    std::vector<std::string> presses;
    for (const std::string& event : Events())
        if (event.find(" 0 down ") == std::string::npos) // not a move
            presses.push_back(event);
    EXPECT_EQ(expected, presses);
}

TEST_F(ApplicationXvfbTest, TheListenerGetsEveryEventBeforeTheMaps)
{
    x.Tap(XK_a);
    ASSERT_TRUE(UpdateUntil(Saw("key 65 1 down 1")));
    x.MoveTo(50, 60);
    ASSERT_TRUE(UpdateUntil(Saw("mouse 50,60 0 0 down 0")));
    x.Click(1);
    ASSERT_TRUE(UpdateUntil(Saw("mouse 50,60 1 2 down 1")));
    // The window procedure gives the wheel in client coordinates too.
    const std::string wheel = "mouse 50,60 0 4 down 0";
    x.Click(4);
    ASSERT_TRUE(UpdateUntil(Saw(wheel)));
    Settle();
    const std::vector<std::string> expected = {
        "key 65 0 down 0",
        "key 97 2 down 0",
        "key 65 1 down 1",
        "mouse 50,60 0 0 down 0",
        "mouse 50,60 1 1 down 0",
        "mouse 50,60 1 2 down 1",
        wheel,
    };
    EXPECT_EQ(expected, Events());
    EXPECT_FALSE(app.IsKeyDown('A'));
    EXPECT_TRUE(app.WasKeyPressed('A'));
    EXPECT_TRUE(app.WasMouseButtonPressed(Input::MouseButtonLeft));
    // Moves and the wheel change no map.
    EXPECT_FALSE(app.IsMouseButtonDown(0));
    EXPECT_FALSE(app.WasMouseButtonPressed(0));
}

TEST_F(ApplicationXvfbTest, EscapeQuitsOnItsReleaseAndForGood)
{
    app.SetQuitOnEscape(true);
    x.Key(XK_Escape, true);
    ASSERT_TRUE(UpdateUntil([this] { return app.IsKeyDown(Input::KeyEscape); }));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Update()) << "Escape held, frame " << i;

    x.Key(XK_Escape, false);
    x.Sync();
    bool result = true;
    for (testing_xinput::Deadline deadline; !deadline.Passed() && result;)
    {
        result = Update();
        if (result)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(result);
    // The frame that drained the release is the one that quit.
    EXPECT_EQ(frame, FrameOf("key 257 1 down 1"));
    const double time = app.GetTime();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Update());
    EXPECT_EQ(time, app.GetTime());
}

TEST_F(ApplicationXvfbTest, ClosingTheWindowEndsTheLoop)
{
    x.RequestClose();
    bool result = true;
    for (testing_xinput::Deadline deadline; !deadline.Passed() && result;)
    {
        result = Update();
        if (result)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(result);
    EXPECT_FALSE(IsWindow(handle));
}
} // namespace
