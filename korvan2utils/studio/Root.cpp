// Studio::Root: construction of the GUI it owns, the song clock, the per-frame tick and drawing, the
// controller and key input, the main menu's commands and the project files.
#include "korvan2utils/studio/Root.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/io/MemoryStream.h"
#include "korvan/platform/Clock.h"
#include "korvan/platform/MessageBox.h"
#include "korvan/platform/StaticTables.h"
#include "korvan/platform/Window.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/audio/Outlet.h"
#include "korvan2utils/draw2d/Default2DEffect.h"
#include "korvan2utils/gui/SaveLayout.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/studio/Banner.h"
#include "korvan2utils/studio/CameraEditor.h"
#include "korvan2utils/studio/FramebufferBrowser.h"
#include "korvan2utils/studio/KeptCopies.h"
#include "korvan2utils/studio/ProbeBrowser.h"
#include "korvan2utils/studio/ProbeMonitor.h"
#include "korvan2utils/studio/Sequencer.h"
#include "korvan2utils/studio/SyncDataFile.h"
#include "korvan2utils/studio/Tracker.h"
#include "korvan2utils/xml/RWElement.h"

#include <cmath>

namespace Korvan
{
namespace Utils
{
namespace Studio
{

namespace
{

const int MaxQuads = 100000;
const int SpaceKey = 32;
const int ScrubAxis = 2;
const int PlayButton = 7;
const float DeadZone = 0.25f;
const int LeftButton = 1;
const int RightButton = 2;

Draw2D::GraphicsDeviceBlitter* MakeBlitter(Application* application)
{
    return new Draw2D::GraphicsDeviceBlitter(application->GetGraphicsDevice(), MaxQuads);
}

} // namespace

Root::Root(Application* application)
    : GUI::Widget(MakeBlitter(application)), deviceBlitter(nullptr), application(application),
      outlet(nullptr), graphicsDevice(nullptr), state(nullptr), effect(nullptr), tracker(nullptr),
      trackerWidget(nullptr), skin(nullptr), mainMenu(nullptr), time(0.0), start(0.0), tempo(140.0),
      paused(false), syncData(nullptr)
{
    deviceBlitter = static_cast<Draw2D::GraphicsDeviceBlitter*>(GetBlitter());
    for (GUI::MenuItem*& item : menuItems)
        item = nullptr;
    // Out of the registry: the collection would otherwise destroy the root only after the application,
    // and with it the device under the blitter, is gone.
    int listed = GlobalWidgets.IndexOf(this);
    if (listed != -1)
    {
        GlobalWidgets.RemoveAt(listed);
        Release();
    }

    try
    {
        state = application->GetState();
        graphicsDevice = application->GetGraphicsDevice();
        SetSize(state->Resolution.Peek());
        skin = new GUI::DefaultSkin(deviceBlitter);

        mainMenu = new GUI::Menu(skin, this, this);
        menuItems[EntryBanner] = mainMenu->AddItem("");
        menuItems[EntryBanner]->SetImage(Banner::Create());
        menuItems[EntryBanner]->DisableHighlight();
        menuItems[EntrySeparator] = mainMenu->AddSeparator();
        menuItems[EntryMonitoring] = mainMenu->AddItem("Monitoring");
        GUI::Menu* monitoring = menuItems[EntryMonitoring]->GetSubMenu();
        menuItems[EntryProbeMonitor] = monitoring->AddItem("Probe Monitor");
        menuItems[EntryProbeBrowser] = monitoring->AddItem("Probe Browser");
        menuItems[EntryResourceBrowser] = monitoring->AddItem("Resource Browser");
        menuItems[EntryFramebufferBrowser] = monitoring->AddItem("Framebuffer Browser");
        menuItems[EntrySyncing] = mainMenu->AddItem("Syncing");
        menuItems[EntrySequencer] = menuItems[EntrySyncing]->GetSubMenu()->AddItem("Sequencer");
        menuItems[EntryTracker] = mainMenu->AddItem("Tracker");
        mainMenu->AddSeparator();
        menuItems[EntryProject] = mainMenu->AddItem("Project");
        GUI::Menu* project = menuItems[EntryProject]->GetSubMenu();
        menuItems[EntryNewProject] = project->AddItem("New Project");
        menuItems[EntryLoadProject] = project->AddItem("Load Project");
        menuItems[EntrySaveProject] = project->AddItem("Save Project");
        mainMenu->AddSeparator();
        menuItems[EntryExit] = mainMenu->AddItem("Exit");

        syncData = new SyncData();
        effect = new Effects::Default2DEffect(graphicsDevice);

        ResourceProxy* proxy = ResourceProxy::GetGlobal();
        proxy->SetStudioRoot(this);
        proxy->SetSkin(skin);
    }
    catch (...)
    {
        // The base destructor hands the menu to the registry; collect it while the blitter exists.
        while (GetChildCount() > 0)
        {
            Widget* child = GetChild(GetChildCount() - 1);
            RemoveChild(child);
            child->Release();
        }
        GUI::Widget::CollectGarbage();
        for (Object* owned : {static_cast<Object*>(effect), static_cast<Object*>(syncData),
                              static_cast<Object*>(skin), static_cast<Object*>(deviceBlitter)})
            if (owned)
                owned->Release();
        throw;
    }
}

Root::~Root()
{
    // The resource cache keeps the windows the layout made, closed ones too, and may let go of them only
    // after the root: no tracker may tell a root that is gone about its end.
    for (int i = 0; i < GlobalWidgets.GetCount(); ++i)
        if (Tracker* window = dynamic_cast<Tracker*>(GlobalWidgets[i]))
            if (window->GetHost() == static_cast<ToolHost*>(this))
                window->ForgetHost();
    // The tool windows and the menus hold quads of the blitter: they go first, while it exists.
    while (GetChildCount() > 0)
    {
        Widget* child = GetChild(GetChildCount() - 1);
        RemoveChild(child);
        child->Release();
    }
    mainMenu = nullptr;
    tracker = nullptr;
    trackerWidget = nullptr;
    GUI::Widget::CollectGarbage();
    syncData->Release();
    effect->Release();
    skin->Release();
    deviceBlitter->Release();
}

void Root::SetTime(double seconds)
{
    if (seconds < 0.0)
        seconds = 0.0;
    start = GetClockTime() - seconds;
    time = seconds;
    if (outlet)
        outlet->Seek(seconds);
}

void Root::SetTimeInQticks(double qticks)
{
    SetTime(QticksToSeconds(qticks));
}

double Root::GetTimeInQticks() const
{
    return SecondsToQticks(time);
}

double Root::SecondsToBeats(double seconds) const
{
    return seconds * tempo / 60.0;
}

double Root::BeatsToSeconds(double beats) const
{
    return beats / (tempo / 60.0);
}

double Root::SecondsToQticks(double seconds) const
{
    return SecondsToBeats(seconds) * 16.0;
}

double Root::QticksToSeconds(double qticks) const
{
    return BeatsToSeconds(qticks / 16.0);
}

void Root::Play()
{
    paused = false;
    SetTime(time);
    if (outlet)
        outlet->Play();
}

void Root::Pause()
{
    paused = true;
    if (outlet)
        outlet->Pause();
}

void Root::Tick()
{
    if (!paused)
        time = GetClockTime() - start;
    ProbeProxy::GetGlobal()->Reset();
    syncData->Apply(GetTimeInQticks());
}

void Root::Render()
{
    if (!paused)
        time = GetClockTime() - start;
    deviceBlitter->Begin();
    Update(this);
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->Render();
    deviceBlitter->End();
    RenderBlitter();
    ProbeProxy::GetGlobal()->Reset();
    syncData->Apply(GetTimeInQticks());
}

void Root::RenderBlitter()
{
    state->BlendState.Duplicate();
    Graphics::BlendStateDescriptor& blend = state->BlendState.Peek();
    blend.enabled = true;
    blend.srcOperand = blend.srcAlphaOperand = Graphics::BlendOperandOne;
    blend.dstOperand = blend.dstAlphaOperand = Graphics::BlendOperandOneMinusSrcAlpha;
    state->DiffuseMapSampler.Duplicate();
    Graphics::SamplerStateDescriptor& sampler = state->DiffuseMapSampler.Peek();
    sampler.magFilter = sampler.minFilter = Graphics::FilterModeLinear;
    sampler.mipFilter = Graphics::FilterModeNone;
    Resource<Graphics::Texture2D, ResourceTypeTexture2D> atlas = deviceBlitter->GetTexture();
    state->DiffuseMap.Push(atlas.Get());
    try
    {
        effect->ApplyToDrawable(deviceBlitter, state);
    }
    catch (...)
    {
        state->DiffuseMap.Pop();
        state->DiffuseMapSampler.Pop();
        state->BlendState.Pop();
        throw;
    }
    state->DiffuseMap.Pop();
    state->DiffuseMapSampler.Pop();
    state->BlendState.Pop();
}

void Root::Update(Widget* self)
{
    if (self != this || application->GetJoystickCount() < 1)
        return;
    float axis = application->GetJoystickAxis(0, ScrubAxis);
    if (std::fabs(axis) > DeadZone)
    {
        double d = axis > 0.0f ? axis - DeadZone : axis + DeadZone;
        SetTime(time + (-180.0 * d * d * d * application->GetFrameTime()));
    }
    if (application->WasJoystickButtonPressed(0, PlayButton))
    {
        if (paused)
            Play();
        else
            Pause();
    }
}

void Root::OnKey(Widget*, int key, int kind)
{
    if (kind == Input::KeyEventDown)
    {
        keyStates[key] = true;
        if (key == SpaceKey)
        {
            if (paused)
                Play();
            else
                Pause();
        }
    }
    else if (kind == Input::KeyEventUp)
        keyStates[key] = false;
}

bool Root::IsKeyDown(int code)
{
    bool down = false;
    return keyStates.TryGetValue(code, down) && down;
}

void Root::OnClick(Widget* sender, Input::MouseEvent event)
{
    if (event.buttons == RightButton)
    {
        mainMenu->SetPosition(event.x, event.y);
        mainMenu->Show();
    }
    if (event.buttons != LeftButton)
        return;
    if (sender == menuItems[EntryProbeMonitor])
    {
        CreateProbeMonitor();
        mainMenu->Hide();
    }
    else if (sender == menuItems[EntryProbeBrowser] || sender == menuItems[EntryFramebufferBrowser])
    {
        GUI::Widget* window = nullptr;
        if (sender == menuItems[EntryProbeBrowser])
            window = new ProbeBrowser(skin, this);
        else
            window = new FramebufferBrowser(skin, this);
        AddChild(window);
        window->Show();
        window->Focus();
        mainMenu->Hide();
    }
    else if (sender == menuItems[EntrySequencer])
    {
        Sequencer* sequencer = new Sequencer(this, skin);
        AddChild(sequencer);
        sequencer->Show();
        mainMenu->Hide();
    }
    else if (sender == menuItems[EntryTracker])
    {
        if (!tracker)
        {
            SetTracker(new Tracker(this));
            AddChild(trackerWidget);
        }
        trackerWidget->Show();
        mainMenu->Hide();
    }
    else if (sender == menuItems[EntrySaveProject])
    {
        // A project that cannot be saved stays as it is in the studio, which goes on: the box tells why.
        try
        {
            Save();
        }
        catch (const Exception& e)
        {
            ShowErrorBox(application->GetWindow(), "Save Project", e.GetMessage());
        }
        mainMenu->Hide();
    }
    else if (sender == menuItems[EntryLoadProject])
    {
        // A project that cannot be loaded changes nothing in the studio, which goes on: the box tells why.
        try
        {
            Load();
        }
        catch (const Exception& e)
        {
            ShowErrorBox(application->GetWindow(), "Load Project", e.GetMessage());
        }
        mainMenu->Hide();
    }
}

bool Root::CanClose(Widget* closing)
{
    if (trackerWidget && closing == trackerWidget)
    {
        tracker = nullptr;
        trackerWidget = nullptr;
    }
    return GUI::Widget::CanClose(closing);
}

void Root::SetFont(GUI::FontResource font)
{
    skin->SetFont(font);
    GUI::Widget::SetFont(font);
}

Graphics::Device* Root::GetGraphicsDevice()
{
    return application->GetGraphicsDevice();
}

void Root::Save()
{
    if (!dataFolder.IsValid())
        throw Exception("Studio::Root::Save(): No data folder set");
    // Both files are made whole first and then saved together: a failure leaves the project as it was.
    Managed<IO::MemoryStream> layout(new IO::MemoryStream());
    GUI::SaveLayout(Resource<GUI::Widget, ResourceTypeGUIWidget>(this),
                    Resource<IO::Stream, ResourceTypeOutputStream>(layout.Get()));
    IO::MemoryStream sync;
    SyncDataFile::Write(syncData, &sync);
    const IO::FileContents files[] = {{"gui_layout.xml", layout->GetData(), layout->GetLength()},
                                      {"syncdata.bin", sync.GetData(), sync.GetLength()}};
    dataFolder.Get()->SaveFiles(files, 2);
}

void Root::Load()
{
    if (!dataFolder.IsValid())
        throw Exception("Studio::Root::Load(): No data folder set");
    // Read whole before anything changes: a project whose sync data is missing or damaged loads no windows
    // either.
    SyncData read;
    read.Load(dataFolder);
    ResourceProxy* proxy = ResourceProxy::GetGlobal();
    IO::FileSystem* own = proxy->GetFileSystem();
    // The proxy may hold the only reference to its file system.
    own->AddRef();
    Managed<IO::FileSystem> kept(own);
    proxy->SetFileSystem(dataFolder.Get());
    // A layout that fails part way may have made a tracker and told it to the root before: the root keeps
    // the one it had.
    Tracker* hadTracker = tracker;
    GUI::Widget* hadTrackerWidget = trackerWidget;
    Resource<GUI::Widget, ResourceTypeGUIWidget> layout;
    try
    {
        layout = Resource<GUI::Widget, ResourceTypeGUIWidget>(proxy, String("gui_layout.xml"));
    }
    catch (const Exception& e)
    {
        proxy->SetFileSystem(own);
        tracker = hadTracker;
        trackerWidget = hadTrackerWidget;
        // The layout is saved with the sync data: a save cut off while it wrote the layout in place leaves
        // it cut and a whole copy of its old bytes beside it, told of on a line of its own after the
        // loaders' lines.
        const String copies = KeptCopiesNote(dataFolder.Get(), "gui_layout.xml");
        if (copies.GetLength() == 0)
            throw;
        throw Exception(e.GetMessage().Trim('\n') + "\ngui_layout.xml: " + copies + "\n", e.GetCode());
    }
    catch (...)
    {
        proxy->SetFileSystem(own);
        tracker = hadTracker;
        trackerWidget = hadTrackerWidget;
        throw;
    }
    proxy->SetFileSystem(own);

    GUI::Widget* loaded = layout.Get();
    while (loaded->GetChildCount() > 0)
    {
        Widget* window = loaded->GetChild(0);
        loaded->RemoveChild(window);
        AddChild(window);
        window->Show();
    }
    // The model is replaced: no tool may keep pointing into the old one.
    if (tracker)
        tracker->SetBlock(nullptr);
    for (int i = 0; i < GetChildCount(); ++i)
        if (Sequencer* sequencer = dynamic_cast<Sequencer*>(GetChild(i)))
            sequencer->ForgetModel();
    syncData->Take(read);
}

void Root::ForgetTracker(Tracker* window)
{
    if (window == tracker)
    {
        tracker = nullptr;
        trackerWidget = nullptr;
    }
}

void Root::OpenCameraEditor(Block* block)
{
    CameraEditor* editor = new CameraEditor(skin, this, block);
    AddChild(editor);
    editor->Show();
}

ProbeMonitor* Root::CreateProbeMonitor()
{
    ProbeMonitor* monitor = new ProbeMonitor(skin);
    AddChild(monitor);
    monitor->Show();
    monitor->Focus();
    return monitor;
}

Xml::Element* Root::SaveToXml()
{
    Xml::RWElement* element = Xml::RWElement::Create();
    element->SetName(String("studio_root"));
    for (int i = 0; i < GetChildCount(); ++i)
        if (Xml::Element* child = GetChild(i)->SaveToXml())
            element->AddChild(child);
    return element;
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
