// The application shell: configuration, start-up and the per-frame update.
#include "korvan2utils/application/Application.h"

#include "korvan/core/Exception.h"
#include "korvan/input/Context.h"
#include "korvan/input/Joystick.h"
#include "korvan/input/Key.h"
#include "korvan/input/Keyboard.h"
#include "korvan/input/Mouse.h"
#include "korvan/io/FileSystem.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/io/StdInStream.h"
#include "korvan/io/StdOutStream.h"
#include "korvan/platform/Window.h"
#include "korvan/sound/Device.h"
#include "korvan2utils/application/Timer.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/loaders/DefaultResourceProxy.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/probes/ProfileProxy.h"
#include "korvan2utils/render/FramebufferProxy.h"
#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace
{
// Runs an application in two phases: settings are gathered first, then Start builds the window,
// devices and proxies from them, and Update is called once per frame. The running flag separates
// the phases, since setters for start-up values throw once it is set and getters for objects made
// by Start throw until then. Update moves input events into maps keyed by key or button, which the
// Is and Was queries read between frames. Start must succeed before Update, which uses the timer
// and graphics device without checking them.
String RunningMessage(const char* operation, const char* what)
{
    return String("Application::") + operation + "(): Can not change " + what +
           " while application is running";
}

// With "GetWindow" and "window" this gives "Application::GetWindow(): Can not get window before
// application is started".
String NotStartedMessage(const char* operation, const char* what)
{
    return String("Application::") + operation + "(): Can not get " + what + " before application is started";
}
} // namespace

// The frame time and rate agree with each other (1 / 0.001 = 1000) and are what their getters
// return until the first Update.
Application::Application()
    : graphicsBackend(nullptr), resolution(800, 600), depthStencilFormat(Graphics::DepthStencilFormatD24S8),
      title("Korvan Application"), nativeBorder(true), graphicsFlags(0), multiSamples(0), keyboard(nullptr),
      mouse(nullptr), time(0.0), frameTime(0.001), framesPerSecond(1000.0), quitOnEscape(false),
      inputEnabled(false), running(false)
{
}

Application::~Application()
{
    // Cached assets may hold handles on the proxy itself (a scene's programs and textures): the proxy
    // first lets go of what only it still holds, else it and all it caches, devices included, outlive the
    // application and stay the global proxy of the next one.
    if (resourceProxy.IsValid())
    {
        // An exception that left a destructor would end the program, so one from Collect stops
        // here.
        try
        {
            resourceProxy->Collect();
        }
        catch (const Exception&)
        {
            // Miscounted references: the cache goes with the proxy as it is.
        }
    }
    // The maps of the joysticks are the application's own; everything else goes with its field.
    for (int i = joystickAxes.GetCount() - 1; i >= 0; --i)
        delete joystickAxes[i];
    for (int i = joystickButtonsPressed.GetCount() - 1; i >= 0; --i)
        delete joystickButtonsPressed[i];
    for (int i = joystickButtonsDown.GetCount() - 1; i >= 0; --i)
        delete joystickButtonsDown[i];
}

void Application::SetTitle(String title)
{
    if (running)
        throw Exception(RunningMessage("SetTitle", "title"));
    this->title = title;
}

void Application::SetNativeBorder(bool border)
{
    if (running)
        throw Exception(RunningMessage("SetNativeBorder", "border"));
    nativeBorder = border;
}

// Replaces all the flags, so bits set before by SetFullscreen or SetVSync are lost unless flags
// contains them.
void Application::SetGraphicsFlags(int flags)
{
    if (running)
        throw Exception(RunningMessage("SetGraphicsFlags", "graphics flags"));
    graphicsFlags = flags;
}

// Changes the fullscreen bit alone and keeps the others, so it belongs after SetGraphicsFlags when
// both are used. SetVSync works the same way on its own bit.
void Application::SetFullscreen(bool fullscreen)
{
    if (running)
        throw Exception(RunningMessage("SetFullscreen", "graphics flags"));
    if (fullscreen)
        graphicsFlags |= Graphics::GraphicsFlagFullscreen;
    else
        graphicsFlags &= ~Graphics::GraphicsFlagFullscreen;
}

void Application::SetVSync(bool vsync)
{
    if (running)
        throw Exception(RunningMessage("SetVSync", "graphics flags"));
    if (vsync)
        graphicsFlags |= Graphics::GraphicsFlagVSync;
    else
        graphicsFlags &= ~Graphics::GraphicsFlagVSync;
}

// Has to be called before Start, which throws when no backend is set.
void Application::SetGraphicsBackend(Graphics::Device::Factory* backend)
{
    if (running)
        throw Exception(RunningMessage("SetGraphicsBackend", "graphics backend"));
    graphicsBackend = backend;
}

void Application::SetMultiSamples(int samples)
{
    if (running)
        throw Exception(RunningMessage("SetMultiSamples", "multi sample level"));
    multiSamples = samples;
}

void Application::SetFileSystemRoot(String folder)
{
    if (running)
        throw Exception(RunningMessage("SetFileSystemRoot", "file system root"));
    fileSystem = IO::NativeFileSystem::Create(folder);
}

void Application::SetFileSystem(IO::FileSystem* fileSystem)
{
    if (running)
        throw Exception(RunningMessage("SetFileSystem", "file system"));
    // Refused before anything changes, so the file system held so far stays usable.
    if (!fileSystem)
        throw Exception("Managed nullpointer access attempt");
    // The caller keeps its own reference; the one added here belongs to the field.
    fileSystem->AddRef();
    this->fileSystem = fileSystem;
}

void Application::SetResolution(int width, int height)
{
    if (running)
        throw Exception(RunningMessage("SetResolution", "resolution"));
    resolution = Math::Vector2t<int>(width, height);
}

void Application::SetDepthStencilFormat(int format)
{
    if (running)
        throw Exception(RunningMessage("SetDepthStencilFormat", "depth/stencil format"));
    depthStencilFormat = format;
}

// May be called while running. While input is off, Update reads no device, and the maps keep their
// last state.
void Application::SetInputEnabled(bool enabled)
{
    inputEnabled = enabled;
}

void Application::SetQuitOnEscape(bool quit)
{
    quitOnEscape = quit;
    // Escape is seen through the key map, which Update fills only with input enabled. Passing
    // false later leaves input as it is.
    if (quit)
        inputEnabled = true;
}

void Application::SetInputListener(GUI::Widget* listener)
{
    inputListener = listener;
}

GUI::Widget* Application::GetInputListener()
{
    return inputListener.Get();
}

Graphics::Device* Application::GetGraphicsDevice()
{
    if (!running)
        throw Exception(NotStartedMessage("GetGraphicsDevice", "graphics device"));
    if (!graphicsDevice.IsValid())
        throw Exception("Application::GetGraphicsDevice(): No graphics device present");
    return graphicsDevice.Get();
}

Sound::Device* Application::GetSoundDevice()
{
    if (!running)
        throw Exception(NotStartedMessage("GetSoundDevice", "sound device"));
    if (!soundDevice.IsValid())
        throw Exception("Application::GetSoundDevice(): No sound device present");
    return soundDevice.Get();
}

Input::Context* Application::GetInputContext()
{
    if (!running)
        throw Exception(NotStartedMessage("GetInputContext", "input context"));
    return inputContext.Get();
}

Window* Application::GetWindow()
{
    if (!running)
        throw Exception(NotStartedMessage("GetWindow", "window"));
    return window.Get();
}

IO::Stream* Application::GetStdOut()
{
    if (!running)
        throw Exception(NotStartedMessage("GetStdOut", "stdout"));
    return stdOut.Get();
}

IO::Stream* Application::GetStdIn()
{
    if (!running)
        throw Exception(NotStartedMessage("GetStdIn", "stdin"));
    return stdIn.Get();
}

ResourceProxy* Application::GetResourceProxy()
{
    if (!running)
        throw Exception(NotStartedMessage("GetResourceProxy", "proxy"));
    return resourceProxy.Get();
}

FramebufferProxy* Application::GetFramebufferProxy()
{
    if (!running)
        throw Exception(NotStartedMessage("GetFramebufferProxy", "proxy"));
    return framebufferProxy.Get();
}

ProbeProxy* Application::GetProbeProxy()
{
    if (!running)
        throw Exception(NotStartedMessage("GetProbeProxy", "probe proxy"));
    return probeProxy.Get();
}

ProfileProxy* Application::GetProfileProxy()
{
    if (!running)
        throw Exception(NotStartedMessage("GetProfileProxy", "profile proxy"));
    return profileProxy.Get();
}

State* Application::GetState()
{
    if (!running)
        throw Exception(NotStartedMessage("GetState", "state"));
    return state.Get();
}

// Does not test running, so a file system set by the caller can be used before Start. With none
// set, it throws until Start supplies the default.
IO::FileSystem* Application::GetFileSystem()
{
    if (!fileSystem.IsValid())
        throw Exception("Application::GetFileSystem(): No file system is set");
    return fileSystem.Get();
}

// The size asked for; the client size measured from the window is what Start pushes onto the
// state.
Math::Vector2t<int> Application::GetResolution()
{
    return resolution;
}

String Application::GetTitle()
{
    return title;
}

double Application::GetTime()
{
    return time;
}

double Application::GetFrameTime()
{
    return frameTime;
}

double Application::GetFPS()
{
    return framesPerSecond;
}

// A key without an entry and a key recorded as false read alike.
bool Application::GetMapEntry(Map<int, bool>& map, int key)
{
    bool value = false;
    return map.TryGetValue(key, value) && value;
}

bool Application::IsKeyDown(int key)
{
    return GetMapEntry(keysDown, key);
}

// Reports a key's release once: the first call clears the entry and later calls return false until
// the key is released again. A release nobody asks about stays pending over any number of frames.
bool Application::WasKeyPressed(int key)
{
    if (!GetMapEntry(keysPressed, key))
        return false;
    keysPressed[key] = false;
    return true;
}

// The buttons value is looked up whole as a map key and is not tested bit by bit. Button events
// name a single button, so a combination such as left and right together finds no entry.
bool Application::IsMouseButtonDown(int buttons)
{
    return GetMapEntry(mouseButtonsDown, buttons);
}

bool Application::WasMouseButtonPressed(int buttons)
{
    if (!GetMapEntry(mouseButtonsPressed, buttons))
        return false;
    mouseButtonsPressed[buttons] = false;
    return true;
}

int Application::GetJoystickCount()
{
    return joysticks.GetCount();
}

// A joystick index outside the ones found at start reads as an idle controller.
bool Application::IsJoystickButtonDown(int joystick, int button)
{
    if (joystick < 0 || joystick >= joystickButtonsDown.GetCount())
        return false;
    return GetMapEntry(*joystickButtonsDown[joystick], button);
}

// Unlike the key and mouse queries, this does not clear the entry. The answer stays the same for
// every caller until the next Update with input enabled works it out again.
bool Application::WasJoystickButtonPressed(int joystick, int button)
{
    if (joystick < 0 || joystick >= joystickButtonsPressed.GetCount())
        return false;
    return GetMapEntry(*joystickButtonsPressed[joystick], button);
}

float Application::GetJoystickAxis(int joystick, int axis)
{
    if (joystick < 0 || joystick >= joystickAxes.GetCount())
        return 0.0f;
    float value = 0.0f;
    joystickAxes[joystick]->TryGetValue(axis, value);
    return value;
}

// Writes to stdOut, which Start creates, so it needs a started application.
void Application::PrintException(Exception exception)
{
    stdOut->WriteText(exception.GetMessage());
}

// The window comes first because the graphics, sound and input objects are made on it, and the
// resource proxy comes after the devices and file system it is given. Setting running is the last
// step, so if an earlier one throws, the getters for started objects keep refusing.
void Application::Start()
{
    if (!graphicsBackend)
        throw Exception("Application::Start(): No graphics backend set");
    window = Window::Create(resolution.x, resolution.y, title, nativeBorder);
    graphicsDevice = graphicsBackend->CreateDevice(
        window.Get(), static_cast<Graphics::DepthStencilFormat>(depthStencilFormat), multiSamples,
        graphicsFlags);
    soundDevice = Sound::Device::Create(window.Get());
    inputContext = Input::Context::Create(window.Get());
    keyboard = inputContext->GetKeyboard();
    mouse = inputContext->GetMouse();

    const int count = inputContext->GetJoystickCount();
    // The joystick list and its three map lists share one index, so they must keep equal lengths.
    joysticks.SetCount(count);
    joystickAxes.SetCount(count);
    joystickButtonsDown.SetCount(count);
    joystickButtonsPressed.SetCount(count);
    // Null first, so that a failing allocation leaves only maps the destructor may delete.
    for (int i = 0; i < count; ++i)
    {
        joystickAxes[i] = nullptr;
        joystickButtonsDown[i] = nullptr;
        joystickButtonsPressed[i] = nullptr;
    }
    for (int i = 0; i < count; ++i)
    {
        joysticks[i] = inputContext->GetJoystick(i);
        joystickAxes[i] = new Map<int, float>();
        joystickButtonsDown[i] = new Map<int, bool>();
        joystickButtonsPressed[i] = new Map<int, bool>();
    }

    // Used when neither SetFileSystem nor SetFileSystemRoot was called: files are then found
    // relative to the current directory.
    if (!fileSystem.IsValid())
        fileSystem = IO::NativeFileSystem::Create(".");
    stdOut = IO::StdOutStream::Create();
    stdIn = IO::StdInStream::Create();

    probeProxy = new ProbeProxy();
    profileProxy = new ProfileProxy();
    DefaultResourceProxy* resources = new DefaultResourceProxy();
    // The field holds the proxy before its setters run, so a throw from one of them does not leak
    // it.
    resourceProxy = resources;
    resources->SetGraphicsDevice(graphicsDevice.Get());
    resources->SetSoundDevice(soundDevice.Get());
    resources->SetFileSystem(fileSystem.Get());
    framebufferProxy = new FramebufferProxy(graphicsDevice.Get());

    timer = new Timer();

    state = new State();
    // Taken from the window itself, as the first entry for code that reads the resolution from the
    // state.
    state->Resolution.Push(Math::Vector2t<int>(window->GetWidth(), window->GetHeight()));
    state->GraphicsDevice.Push(graphicsDevice.Get());

    running = true;
}

// Works in a fixed order: input, the Escape test, timing, then presenting. It returns false when
// Escape ends the run, and otherwise whatever Present returns.
bool Application::Update()
{
    if (inputEnabled)
    {
        if (keyboard)
        {
            // Empties the queue each frame. A key pressed and released within one frame ends with
            // keysDown false and keysPressed true, so a quick tap still registers.
            while (keyboard->HasNextEvent())
            {
                Input::KeyEvent event = keyboard->GetNextEvent();
                // The listener sees every kind of key event, and the maps are updated whatever it
                // does. It is tested for each event because handling one may replace or clear it.
                if (inputListener.IsValid())
                    inputListener->HandleKeyEvent(event.key, event.kind);
                // Character events carry a character code in place of a key code, so they enter
                // neither map.
                if (event.kind == Input::KeyEventDown)
                {
                    keysDown[event.key] = true;
                }
                else if (event.kind == Input::KeyEventUp)
                {
                    keysDown[event.key] = false;
                    // Recorded on release, so the repeated key-down messages of a held key do not
                    // count as further presses.
                    keysPressed[event.key] = true;
                }
            }
        }
        if (mouse)
        {
            while (mouse->HasNextEvent())
            {
                Input::MouseEvent event = mouse->GetNextEvent();
                if (inputListener.IsValid())
                    inputListener->HandleMouseEvent(Math::Vector2t<int>(event.x, event.y), event);
                // Moves, wheel turns and double clicks reach the listener only and leave both maps
                // unchanged.
                if (event.kind == Input::MouseEventDown)
                {
                    mouseButtonsDown[event.buttons] = true;
                }
                else if (event.kind == Input::MouseEventUp)
                {
                    mouseButtonsDown[event.buttons] = false;
                    mouseButtonsPressed[event.buttons] = true;
                }
            }
        }
        for (int i = 0; i < joysticks.GetCount(); ++i)
        {
            Input::Joystick* joystick = joysticks[i];
            joystick->Update();
            Map<int, bool>& down = *joystickButtonsDown[i];
            Map<int, bool>& pressed = *joystickButtonsPressed[i];
            const int buttons = joystick->GetButtonCount();
            for (int b = 0; b < buttons; ++b)
            {
                bool now = joystick->GetButton(b);
                // Must be read before down[b] is overwritten, since a press is the change from up
                // to down. A button held for three updates gives pressed true, false, false.
                bool before = GetMapEntry(down, b);
                down[b] = now;
                pressed[b] = now && !before;
            }
            Map<int, float>& axes = *joystickAxes[i];
            const int axisCount = joystick->GetAxisCount();
            for (int a = 0; a < axisCount; ++a)
                axes[a] = joystick->GetAxis(a);
        }
    }

    // Read without clearing, unlike WasKeyPressed, so further calls to Update also return false.
    // As keysPressed is set on release, the application ends when Escape is let go, without
    // presenting another frame.
    if (quitOnEscape && GetMapEntry(keysPressed, Input::KeyEscape))
        return false;

    // Copied once per frame, so GetTime, GetFrameTime and GetFPS give the same answers until the
    // next Update.
    time = timer->GetTime();
    frameTime = timer->GetFrameTime();
    framesPerSecond = timer->GetFPS();
    return graphicsDevice->Present();
}
} // namespace Utils
} // namespace Korvan
