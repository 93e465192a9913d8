// The shell every program on the engine derives from: configuration, start-up of the window, the
// devices and the program-wide proxies, and the per-frame update of input, clock and presentation.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/core/Map.h"
#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan/graphics/Device.h"
#include "korvan/math/Vector2t.h"

namespace Korvan
{
class Window;
namespace Sound
{
class Device;
}
namespace Input
{
class Context;
class Keyboard;
class Mouse;
class Joystick;
} // namespace Input
namespace IO
{
class FileSystem;
class Stream;
} // namespace IO
namespace Utils
{
class ResourceProxy;
class FramebufferProxy;
class ProbeProxy;
class ProfileProxy;
class State;
class Timer;
namespace GUI
{
class Widget;
}

class Application : public Object
{
public:
    Application();
    // Releases everything in the reverse order of creation.
    virtual ~Application();

    // Configuration: each throws while the application is running and then changes nothing.
    void SetTitle(String title);
    void SetNativeBorder(bool border);
    void SetGraphicsFlags(int flags);
    void SetFullscreen(bool fullscreen);
    void SetVSync(bool vsync);
    // The factory is not owned.
    void SetGraphicsBackend(Graphics::Device::Factory* backend);
    void SetMultiSamples(int samples);
    // A native file system rooted at the folder.
    void SetFileSystemRoot(String folder);
    // Adds a reference of its own; the caller keeps its reference.
    void SetFileSystem(IO::FileSystem* fileSystem);
    void SetResolution(int width, int height);
    void SetDepthStencilFormat(int format);

    // These work at any time.
    void SetInputEnabled(bool enabled);
    // True also enables input.
    void SetQuitOnEscape(bool quit);
    // Takes over the caller's reference; the previous listener is released.
    void SetInputListener(GUI::Widget* listener);
    GUI::Widget* GetInputListener();

    // What Start creates; each throws before Start. None carries a new reference.
    Graphics::Device* GetGraphicsDevice();
    Sound::Device* GetSoundDevice();
    Input::Context* GetInputContext();
    Window* GetWindow();
    IO::Stream* GetStdOut();
    IO::Stream* GetStdIn();
    ResourceProxy* GetResourceProxy();
    FramebufferProxy* GetFramebufferProxy();
    ProbeProxy* GetProbeProxy();
    ProfileProxy* GetProfileProxy();
    State* GetState();

    IO::FileSystem* GetFileSystem();
    Math::Vector2t<int> GetResolution();
    // The multisample level the device is (or will be) created with.
    int GetMultiSamples() const { return multiSamples; }
    String GetTitle();
    double GetTime();
    double GetFrameTime();
    double GetFPS();

    // Input as the last Update left it; unknown keys, buttons and axes read false or 0.
    bool IsKeyDown(int key);
    // Reports each release once.
    bool WasKeyPressed(int key);
    bool IsMouseButtonDown(int buttons);
    bool WasMouseButtonPressed(int buttons);
    int GetJoystickCount();
    bool IsJoystickButtonDown(int joystick, int button);
    // Pressed since the previous Update; not cleared by asking.
    bool WasJoystickButtonPressed(int joystick, int button);
    float GetJoystickAxis(int joystick, int axis);

    // Writes the message to the standard output, without a line end.
    void PrintException(Exception exception);

    // Creates the window, the devices, the standard streams and the proxies; setters throw from then on.
    void Start();
    // One frame: input, clock, present. False once the program should end.
    bool Update();

private:
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    bool GetMapEntry(Map<int, bool>& map, int key);

    // The fields go in the order of creation: destruction releases them in reverse.
    Graphics::Device::Factory* graphicsBackend;
    Math::Vector2t<int> resolution;
    int depthStencilFormat;
    String title;
    bool nativeBorder;
    int graphicsFlags;
    int multiSamples;
    Managed<Window> window;
    Managed<Graphics::Device> graphicsDevice;
    Managed<Sound::Device> soundDevice;
    Managed<Input::Context> inputContext;
    Input::Keyboard* keyboard;
    Input::Mouse* mouse;
    Array<Input::Joystick*> joysticks;
    Managed<IO::FileSystem> fileSystem;
    Managed<IO::Stream> stdOut;
    Managed<IO::Stream> stdIn;
    Managed<ResourceProxy> resourceProxy;
    Managed<FramebufferProxy> framebufferProxy;
    Managed<GUI::Widget> inputListener;
    Managed<ProbeProxy> probeProxy;
    Managed<ProfileProxy> profileProxy;
    Managed<Timer> timer;
    double time;
    double frameTime;
    double framesPerSecond;
    Managed<State> state;
    Map<int, bool> keysDown;
    Map<int, bool> keysPressed;
    Map<int, bool> mouseButtonsDown;
    Map<int, bool> mouseButtonsPressed;
    Array<Map<int, bool>*> joystickButtonsDown;
    Array<Map<int, bool>*> joystickButtonsPressed;
    Array<Map<int, float>*> joystickAxes;
    bool quitOnEscape;
    bool inputEnabled;
    bool running;
};
} // namespace Utils
} // namespace Korvan
