// The application frame on a stub graphics device (offscreen): configuration and its messages, what
// Start creates and in which order, the teardown order, and Update's key and mouse maps, listener,
// Escape latch and present result, driven through the engine's window procedure.
#include "korvan2utils/application/Application.h"
#include "korvan/core/Exception.h"
#include "korvan/input/Context.h"
#include "korvan/input/Key.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/platform/StaticTables.h"
#include "korvan/platform/Window.h"
#include "korvan/platform/WindowProc.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/probes/ProfileProxy.h"
#include "korvan2utils/render/FramebufferProxy.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "tests/MessageOf.h"
#include "tests/korvan2utils/application/StubDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Korvan;
using Utils::Application;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// Which program-wide proxies exist right now.
std::string Globals()
{
    std::string out;
    // A proxy counts as existing when its GetGlobal does not throw. Names are joined with single
    // spaces in the fixed order of the calls below, so an empty string means that none exists and
    // tests can compare the whole set at once.
    auto probe = [&](const char* name, const std::function<void()>& get)
    {
        if (MessageOf(get) == NoException)
            out += std::string(out.empty() ? "" : " ") + name;
    };
    probe("probes", [] { Utils::ProbeProxy::GetGlobal(); });
    probe("profiles", [] { Utils::ProfileProxy::GetGlobal(); });
    probe("resources", [] { Utils::ResourceProxy::GetGlobal(); });
    probe("framebuffers", [] { Utils::FramebufferProxy::GetGlobal(); });
    return out;
}

TEST(ApplicationTest, AFreshApplicationHasItsDefaultsAndNothingStarted)
{
    Application app;
    EXPECT_STREQ("Korvan Application", app.GetTitle().GetCString());
    EXPECT_EQ(800, app.GetResolution().x);
    EXPECT_EQ(600, app.GetResolution().y);
    // The clock starts at zero with a frame time of a millisecond, and the rate agrees with it: 1
    // / 0.001 = 1000. The first Update replaces these values.
    EXPECT_EQ(0.0, app.GetTime());
    EXPECT_EQ(0.001, app.GetFrameTime());
    EXPECT_EQ(1000.0, app.GetFPS());
    EXPECT_EQ(nullptr, app.GetInputListener());
    EXPECT_EQ(0, app.GetJoystickCount());
    EXPECT_EQ("Application::GetFileSystem(): No file system is set", MessageOf([&] { app.GetFileSystem(); }));

    // Each entry pairs a getter with the middle of its message; the loop below adds the class name
    // in front and the common ending behind.
    const std::vector<std::pair<std::function<void()>, std::string>> getters = {
        {[&] { app.GetGraphicsDevice(); }, "GetGraphicsDevice(): Can not get graphics device"},
        {[&] { app.GetSoundDevice(); }, "GetSoundDevice(): Can not get sound device"},
        {[&] { app.GetInputContext(); }, "GetInputContext(): Can not get input context"},
        {[&] { app.GetWindow(); }, "GetWindow(): Can not get window"},
        {[&] { app.GetStdOut(); }, "GetStdOut(): Can not get stdout"},
        {[&] { app.GetStdIn(); }, "GetStdIn(): Can not get stdin"},
        {[&] { app.GetResourceProxy(); }, "GetResourceProxy(): Can not get proxy"},
        {[&] { app.GetFramebufferProxy(); }, "GetFramebufferProxy(): Can not get proxy"},
        {[&] { app.GetProbeProxy(); }, "GetProbeProxy(): Can not get probe proxy"},
        {[&] { app.GetProfileProxy(); }, "GetProfileProxy(): Can not get profile proxy"},
        {[&] { app.GetState(); }, "GetState(): Can not get state"},
    };
    for (const auto& g : getters)
        EXPECT_EQ("Application::" + g.second + " before application is started", MessageOf(g.first));
    // A refused Start must leave the application as it was: the window getter still gives its
    // message from before the start, and no proxy stays behind.
    EXPECT_EQ("Application::Start(): No graphics backend set", MessageOf([&] { app.Start(); }));
    EXPECT_EQ("Application::GetWindow(): Can not get window before application is started",
              MessageOf([&] { app.GetWindow(); }));
    EXPECT_EQ("", Globals());
}

TEST(ApplicationTest, FlagSettersChangeOnlyTheirBits)
{
    // The flags reach the device factory as stored.
    apptest::StubFactory factory;
    // Declared after the factory, so it is destroyed first and the factory outlives the device it
    // made.
    Application app;
    app.SetFullscreen(true);
    app.SetVSync(true);
    app.SetFullscreen(false);
    app.SetGraphicsBackend(&factory);
    app.SetMultiSamples(4);
    app.SetDepthStencilFormat(0);
    app.Start();
    // Fullscreen is bit 1 and vertical sync bit 2. Setting both gives 3, and clearing fullscreen
    // leaves 2.
    EXPECT_EQ(2, factory.flags);
    EXPECT_EQ(4, factory.multisamples);
    EXPECT_EQ(0, factory.depthStencilFormat);

    // The first application is still started while this one starts, so the test also relies on two
    // of them existing side by side.
    Application other;
    other.SetGraphicsFlags(7);
    other.SetVSync(false);
    apptest::StubFactory second;
    other.SetGraphicsBackend(&second);
    other.SetFileSystemRoot(".");
    other.Start();
    // 7 without the vertical sync bit is 5: the fullscreen bit and the third bit, which has no
    // setter of its own here, both survive.
    EXPECT_EQ(5, second.flags);
    // Neither value was set on this application, so these are the defaults that reach the factory.
    EXPECT_EQ(1, second.depthStencilFormat);
    EXPECT_EQ(0, second.multisamples);
}

TEST(ApplicationTest, SettingANullFileSystemKeepsTheOneHeld)
{
    Application app;
    IO::FileSystem* files = IO::NativeFileSystem::Create(".");
    app.SetFileSystem(files);
    // One reference is the caller's from Create, the other was added by the application.
    EXPECT_EQ(2, files->GetReferenceCount());
    // The exception must come before the held file system is let go, otherwise the getter below
    // would have nothing to return and the count would have dropped to 1.
    EXPECT_EQ("Managed nullpointer access attempt", MessageOf([&] { app.SetFileSystem(nullptr); }));
    EXPECT_EQ(files, app.GetFileSystem());
    EXPECT_EQ(2, files->GetReferenceCount());
    // Setting a root replaces the file system by a new one and releases the old, which leaves only
    // the caller's reference.
    app.SetFileSystemRoot(".");
    EXPECT_NE(files, app.GetFileSystem());
    EXPECT_EQ(1, files->GetReferenceCount());
    files->Release();
}

TEST(ApplicationTest, StartCreatesEverythingInOrderAndSettersThrowAfterwards)
{
    apptest::StubFactory factory;
    std::string globalsAtDevice;
    std::string globalsAtDeviceEnd;
    bool windowAliveAtDeviceEnd = false;
    HWND handle = nullptr;
    // The set of proxies is sampled while the device is being created and again while it is being
    // destroyed, since the order cannot be seen from outside once Start or the destructor has
    // returned.
    factory.onCreate = [&] { globalsAtDevice = Globals(); };
    factory.onDestroy = [&]
    {
        globalsAtDeviceEnd = Globals();
        // The handle is filled in only after Start has returned, so a device destroyed earlier
        // would read as having no window.
        windowAliveAtDeviceEnd = handle && IsWindow(handle);
    };
    IO::FileSystem* files = IO::NativeFileSystem::Create(".");
    {
        // The inner block ends the application's life before the teardown checks, while the
        // factory, the samples and the file system reference are still there.
        Application app;
        app.SetTitle("Start order");
        app.SetResolution(320, 240);
        app.SetGraphicsBackend(&factory);
        app.SetFileSystem(files);
        app.Start();
        handle = app.GetWindow()->GetHandle();

        // The window came before the device and every proxy after it.
        EXPECT_EQ(app.GetWindow(), factory.window);
        EXPECT_EQ("", globalsAtDevice);
        EXPECT_EQ(320, app.GetWindow()->GetWidth());
        EXPECT_EQ(240, app.GetWindow()->GetHeight());
        EXPECT_EQ(factory.device, app.GetGraphicsDevice());
        EXPECT_NE(nullptr, app.GetSoundDevice());
        EXPECT_NE(nullptr, app.GetInputContext());
        EXPECT_NE(nullptr, app.GetStdOut());
        EXPECT_NE(nullptr, app.GetStdIn());
        EXPECT_EQ(files, app.GetFileSystem());
        EXPECT_EQ("probes profiles resources framebuffers", Globals());
        EXPECT_EQ(app.GetProbeProxy(), Utils::ProbeProxy::GetGlobal());
        EXPECT_EQ(app.GetProfileProxy(), Utils::ProfileProxy::GetGlobal());
        EXPECT_EQ(app.GetResourceProxy(), Utils::ResourceProxy::GetGlobal());
        EXPECT_EQ(app.GetFramebufferProxy(), Utils::FramebufferProxy::GetGlobal());
        Utils::ResourceProxy* resources = app.GetResourceProxy();
        EXPECT_EQ(files, resources->GetFileSystem());
        Utils::State* state = app.GetState();
        // The started state already has two resolutions on its stack, with the window's size on
        // top.
        ASSERT_EQ(2, state->Resolution.GetCount());
        EXPECT_EQ(320, state->Resolution.Peek().x);
        EXPECT_EQ(240, state->Resolution.Peek().y);
        EXPECT_EQ(app.GetGraphicsDevice(), state->GraphicsDevice.Peek());
        EXPECT_EQ(0, app.GetJoystickCount());
        EXPECT_FALSE(app.IsJoystickButtonDown(0, 0));
        EXPECT_EQ(0.0f, app.GetJoystickAxis(0, 0));

        // Arguments do not matter here, because the running check comes first: a null file system
        // gets the running message and not the null pointer one it gets before the start.
        const std::vector<std::pair<std::function<void()>, std::string>> setters = {
            {[&] { app.SetTitle("x"); }, "SetTitle(): Can not change title"},
            {[&] { app.SetNativeBorder(false); }, "SetNativeBorder(): Can not change border"},
            {[&] { app.SetGraphicsFlags(1); }, "SetGraphicsFlags(): Can not change graphics flags"},
            {[&] { app.SetFullscreen(true); }, "SetFullscreen(): Can not change graphics flags"},
            {[&] { app.SetVSync(true); }, "SetVSync(): Can not change graphics flags"},
            {[&] { app.SetGraphicsBackend(nullptr); },
             "SetGraphicsBackend(): Can not change graphics backend"},
            {[&] { app.SetMultiSamples(2); }, "SetMultiSamples(): Can not change multi sample level"},
            {[&] { app.SetFileSystemRoot("/"); }, "SetFileSystemRoot(): Can not change file system root"},
            {[&] { app.SetFileSystem(files); }, "SetFileSystem(): Can not change file system"},
            {[&] { app.SetFileSystem(nullptr); }, "SetFileSystem(): Can not change file system"},
            {[&] { app.SetResolution(1, 1); }, "SetResolution(): Can not change resolution"},
            {[&] { app.SetDepthStencilFormat(0); },
             "SetDepthStencilFormat(): Can not change depth/stencil format"},
        };
        for (const auto& s : setters)
            EXPECT_EQ("Application::" + s.second + " while application is running", MessageOf(s.first));
        // The refused setters must have changed nothing, so the title, resolution and file system
        // are still those given before the start.
        EXPECT_STREQ("Start order", app.GetTitle().GetCString());
        EXPECT_EQ(320, app.GetResolution().x);
        EXPECT_EQ(files, app.GetFileSystem());
        EXPECT_EQ(3, files->GetReferenceCount()); // the caller, the application, the resource proxy
        // These three still work.
        app.SetInputEnabled(true);
        app.SetQuitOnEscape(false);
        app.SetInputListener(nullptr);
    }
    // The proxies went before the device, the window after it.
    EXPECT_EQ("", globalsAtDeviceEnd);
    EXPECT_TRUE(windowAliveAtDeviceEnd);
    EXPECT_FALSE(IsWindow(handle));
    // Both the application and its resource proxy have given back their references.
    EXPECT_EQ(1, files->GetReferenceCount());
    files->Release();
}

TEST(ApplicationTest, AFailingDevicePassesItsExceptionAndLeavesTheApplicationStopped)
{
    // This factory throws in the middle of Start, at a point where the window has already been
    // created but no proxy has.
    struct FailingFactory : Graphics::Device::Factory
    {
        Graphics::Device* CreateDevice(Window*, Graphics::DepthStencilFormat, int, int) override
        {
            throw Exception("Unable to create device");
        }
    } factory;
    Application app;
    app.SetGraphicsBackend(&factory);
    EXPECT_EQ("Unable to create device", MessageOf([&] { app.Start(); }));
    // The window made before the failure must not be handed out: the getter behaves as if Start
    // had never been called.
    EXPECT_EQ("Application::GetWindow(): Can not get window before application is started",
              MessageOf([&] { app.GetWindow(); }));
    // Still configurable: nothing runs.
    app.SetTitle("again");
    EXPECT_EQ("", Globals());
}

// Records what the listener sees, and what the application's maps said at that moment.
class RecordingWidget : public Utils::GUI::Widget
{
public:
    RecordingWidget() : Utils::GUI::Widget(nullptr) {}

    // Must be set before the first event arrives, as both handlers ask it for its maps.
    Application* app = nullptr;
    std::vector<std::string> seen;
    bool throwOnKey = false;

    int HandleKeyEvent(int key, int kind) override
    {
        // An entry holds the key, the kind of event and the map's answer at that moment: "key 65 1
        // down 1" is the release of A while the map still has it down.
        seen.push_back("key " + std::to_string(key) + " " + std::to_string(kind) + " down " +
                       std::to_string(app->IsKeyDown(key)));
        // Thrown after the event is recorded and only for a release, so the key's own press goes
        // through first.
        if (throwOnKey && kind == Input::KeyEventUp)
            throw Exception("listener refused");
        return 0;
    }
    int HandleMouseEvent(Math::Vector2t<int> position, Input::MouseEvent event) override
    {
        // The buttons field names the button that changed, not all those held, and is 0 for a
        // plain move.
        seen.push_back("mouse " + std::to_string(position.x) + "," + std::to_string(position.y) + " " +
                       std::to_string(event.buttons) + " " + std::to_string(event.kind) + " down " +
                       std::to_string(app->IsMouseButtonDown(event.buttons)));
        return 0;
    }
};

class ApplicationUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A started application is all the tests below need. No file system is set, and Start does
        // not ask for one.
        app.SetGraphicsBackend(&factory);
        app.Start();
        window = app.GetWindow()->GetHandle();
    }

    // The listener goes with the application; the widget registry lets go of it at the collection.
    void TearDown() override
    {
        app.SetInputListener(nullptr);
        // The listener has to be dropped first: the collection is what takes it out of the
        // registry, and the check after it catches a widget that something still holds.
        Utils::GUI::Widget::CollectGarbage();
        EXPECT_EQ(0, GlobalWidgets.GetCount());
    }

    // Calls the window procedure directly, so no message loop is needed. The resulting input
    // events wait until Update drains them.
    void Send(UINT message, WPARAM wParam, LPARAM lParam = 0) { WindowProc(window, message, wParam, lParam); }
    void KeyDown(int vk) { Send(WM_KEYDOWN, vk); }
    void KeyUp(int vk) { Send(WM_KEYUP, vk); }

    // Members are destroyed in reverse order, so the factory has to stay above the application
    // that uses its device.
    apptest::StubFactory factory;
    Application app;
    HWND window = nullptr;
};

TEST_F(ApplicationUpdateTest, KeysAndButtonsReachTheMapsAndTheListenerFirst)
{
    auto* listener = new RecordingWidget;
    listener->app = &app;
    app.SetInputListener(listener);
    EXPECT_EQ(listener, app.GetInputListener());
    app.SetInputEnabled(true);

    // The whole sequence is sent before a single Update, which has to deliver it in order. Each
    // mouse message has its own position, so that a mixed-up entry shows.
    KeyDown('A');
    Send(WM_CHAR, 'a');
    KeyUp('A');
    KeyDown(VK_SHIFT);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    // The message reports both buttons as held, yet the listener gets only 2, the right button
    // that went down.
    Send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(11, 21));
    Send(WM_LBUTTONUP, MK_RBUTTON, MAKELPARAM(12, 22));
    // The high word 1 picks the first extra button, which arrives as 8.
    Send(WM_XBUTTONDOWN, MAKEWPARAM(0, 1), MAKELPARAM(1, 2));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    EXPECT_TRUE(app.Update());
    EXPECT_EQ(1, factory.device->presents);

    // Each event came to the listener before it changed the maps.
    const std::vector<std::string> expected = {
        "key 65 0 down 0",        "key 97 2 down 0",        "key 65 1 down 1",
        "key 260 0 down 0",       "mouse 10,20 1 1 down 0", "mouse 11,21 2 1 down 0",
        "mouse 12,22 1 2 down 1", "mouse 1,2 8 1 down 0",   "mouse 5,6 0 0 down 0",
    };
    // The two releases show the order best: A and the left button still read as down when their
    // releases are handed over, and are up once Update returns.
    EXPECT_EQ(expected, listener->seen);

    EXPECT_FALSE(app.IsKeyDown('A'));
    // A key counts as pressed once it has been released, and asking clears it, so the second call
    // is false. This differs from the joystick buttons, which are recomputed on each update.
    EXPECT_TRUE(app.WasKeyPressed('A'));
    EXPECT_FALSE(app.WasKeyPressed('A'));
    // The character 97 reached the listener, but character events leave the key maps alone.
    EXPECT_FALSE(app.IsKeyDown('a'));
    EXPECT_FALSE(app.WasKeyPressed('a'));
    EXPECT_TRUE(app.IsKeyDown(Input::KeyShift));
    // Shift is still held, so it is down but not yet pressed. The right button below is in the
    // same position.
    EXPECT_FALSE(app.WasKeyPressed(Input::KeyShift));
    EXPECT_FALSE(app.IsMouseButtonDown(Input::MouseButtonLeft));
    EXPECT_TRUE(app.IsMouseButtonDown(Input::MouseButtonRight));
    EXPECT_TRUE(app.IsMouseButtonDown(Input::MouseButtonX1));
    // A combined mask is not a question about either button: right is down, yet left and right
    // together, 1 | 2 = 3, read as up.
    EXPECT_FALSE(app.IsMouseButtonDown(Input::MouseButtonLeft | Input::MouseButtonRight));
    EXPECT_TRUE(app.WasMouseButtonPressed(Input::MouseButtonLeft));
    EXPECT_FALSE(app.WasMouseButtonPressed(Input::MouseButtonLeft));
    EXPECT_FALSE(app.WasMouseButtonPressed(Input::MouseButtonRight));

    // A listener's exception passes out after the events before it were applied.
    listener->throwOnKey = true;
    KeyDown('B');
    KeyUp('B');
    // The press of B went into the map, then the listener threw on its release before the map was
    // changed, so B stays down. Update is left before it presents, and the count stays at 1.
    EXPECT_EQ("listener refused", MessageOf([&] { app.Update(); }));
    EXPECT_TRUE(app.IsKeyDown('B'));
    EXPECT_EQ(1, factory.device->presents);
}

TEST_F(ApplicationUpdateTest, EscapeQuitsOnItsReleaseAndForGood)
{
    app.SetQuitOnEscape(true);
    KeyDown(VK_ESCAPE);
    // Holding Escape does not quit, however many updates pass; only its release does.
    EXPECT_TRUE(app.Update());
    EXPECT_TRUE(app.Update());
    EXPECT_EQ(2, factory.device->presents);
    double time = app.GetTime();
    KeyUp(VK_ESCAPE);
    EXPECT_FALSE(app.Update());
    // No new event arrived in between, so the quit is remembered and not worked out from the last
    // events alone.
    EXPECT_FALSE(app.Update());
    // Neither the clock was read nor anything presented.
    EXPECT_EQ(2, factory.device->presents);
    EXPECT_EQ(time, app.GetTime());
}

TEST_F(ApplicationUpdateTest, WithInputDisabledEscapeNeverQuitsAndNothingIsDrained)
{
    auto* listener = new RecordingWidget;
    listener->app = &app;
    app.SetInputListener(listener);
    app.SetQuitOnEscape(true);
    app.SetInputEnabled(false);
    KeyDown(VK_ESCAPE);
    KeyUp(VK_ESCAPE);
    // The press and release stay queued: the listener sees nothing, the maps do not change, and
    // Update goes on as usual.
    EXPECT_TRUE(app.Update());
    EXPECT_TRUE(listener->seen.empty());
    EXPECT_FALSE(app.WasKeyPressed(Input::KeyEscape));
    // Switched on again, the queued events arrive and quit.
    app.SetInputEnabled(true);
    // One Update delivers both waiting events and then quits on the release among them.
    EXPECT_FALSE(app.Update());
    EXPECT_EQ(2u, listener->seen.size());
}

TEST_F(ApplicationUpdateTest, UpdateReadsTheClockAndReturnsWhatPresentSays)
{
    EXPECT_TRUE(app.Update());
    double first = app.GetTime();
    EXPECT_GT(first, 0.0);
    // The rate, on the other hand, drops from its initial 1000 to 0 until a full second has been
    // measured.
    EXPECT_GT(app.GetFrameTime(), 0.0);
    // The first second has not passed: no rate measured yet.
    EXPECT_EQ(0.0, app.GetFPS());
    factory.device->presentResult = false;
    // The refusal comes from the present itself, so the frame still counts as presented and the
    // clock was read, unlike after Escape.
    EXPECT_FALSE(app.Update());
    // Two updates may fall on the same clock reading, so the time must only not go back.
    EXPECT_GE(app.GetTime(), first);
    EXPECT_EQ(2, factory.device->presents);
}

TEST_F(ApplicationUpdateTest, PrintExceptionWritesTheMessageToStandardOutput)
{
    // The capture has to begin before anything is printed, and the flush has to come before it is
    // read, or text still held in the stream would be missed. The message comes out exactly as it
    // is, with no prefix and no line break.
    testing::internal::CaptureStdout();
    app.PrintException(Exception("Something broke"));
    app.GetStdOut()->Flush();
    EXPECT_EQ("Something broke", testing::internal::GetCapturedStdout());
}
} // namespace
