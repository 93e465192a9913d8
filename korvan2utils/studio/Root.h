// Studio::Root: the studio's top object. It keeps the song clock and the tempo, owns the sync data and
// writes it into the probes once per frame, saves and loads the project files of its data folder, and is the
// root widget of the studio's GUI: it owns the blitter, the skin and the main menu, hosts the tool windows
// and turns the space bar and game controller 0 into play, pause and scrubbing.
#pragma once

#include "korvan/core/Map.h"
#include "korvan/io/FileSystem.h"
#include "korvan2utils/draw2d/GraphicsDeviceBlitter.h"
#include "korvan2utils/gui/DefaultSkin.h"
#include "korvan2utils/gui/Menu.h"
#include "korvan2utils/gui/MenuItem.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/studio/SyncData.h"
#include "korvan2utils/studio/ToolHost.h"

namespace Korvan
{
namespace Graphics
{
class Device;
}
namespace Utils
{
class Application;
class State;
namespace Audio
{
class Outlet;
}
namespace Effects
{
class Default2DEffect;
}
namespace Studio
{

class Tracker;

typedef Resource<IO::FileSystem, ResourceTypeFileSystem> FolderResource;

class Root : public GUI::Widget, public ToolHost
{
public:
    // The main menu's entries, top to bottom, sub-menu entries after their title.
    enum MenuEntry
    {
        EntryBanner,
        EntrySeparator,
        EntryMonitoring,
        EntryProbeMonitor,
        EntryProbeBrowser,
        EntryResourceBrowser,
        EntryFramebufferBrowser,
        EntrySyncing,
        EntrySequencer,
        EntryTracker,
        EntryProject,
        EntryNewProject,
        EntryLoadProject,
        EntrySaveProject,
        EntryExit,
        EntryCount
    };

    // On the started application: makes the blitter, the skin, the main menu, the 2D effect and the sync
    // data, and registers itself and the skin with the global resource proxy. The root leaves the widget
    // registry at once: it lives by its references (its creator's, the resource proxy's), so that it dies
    // while the graphics device it draws on still exists.
    explicit Root(Application* application);
    // Destroys the tool windows and the menu, collects them, then the skin, the effect and the blitter.
    // Touches neither the render state nor the probes, which may be gone.
    ~Root() override;

    // Clock and tempo. Seconds below 0 become 0; every change of time seeks the outlet.
    void SetTime(double seconds) override;
    double GetTime() const override { return time; }
    void SetTimeInQticks(double qticks) override;
    double GetTimeInQticks() const override;
    void SetBPM(double bpm) { tempo = bpm; }
    double GetBPM() const { return tempo; }
    double SecondsToBeats(double seconds) const;
    double BeatsToSeconds(double beats) const;
    double SecondsToQticks(double seconds) const;
    double QticksToSeconds(double qticks) const;
    void Play();
    void Pause();
    bool IsPaused() const override { return paused; }
    // Not owned.
    void SetOutlet(Audio::Outlet* outlet) { this->outlet = outlet; }
    Audio::Outlet* GetOutlet() const { return outlet; }

    // Per frame: the clock unless paused, every probe reset, the sync data applied at the song time.
    void Tick();
    // Draws the tree (visible or not) and ticks.
    void Render() override;
    // Draws the blitter's queued quads with the 2D effect, premultiplied, over the atlas.
    void RenderBlitter() override;
    // Scrubbing with axis 2 and play or pause with button 7 of game controller 0.
    void Update(Widget* self) override;

    // Space toggles play and pause; the key states are kept for the tools' modifier keys.
    void OnKey(Widget* sender, int key, int kind) override;
    bool IsKeyDown(int code) override;
    // A right click opens the main menu at the pointer; left clicks on its entries run its commands.
    void OnClick(Widget* sender, Input::MouseEvent event) override;
    bool CanClose(Widget* closing) override;
    void SetFont(GUI::FontResource font) override;

    // The one tracker window, null while there is none. A template so that the tracker's header need not
    // be complete here: the conversion to a widget happens where the caller has the whole type.
    Tracker* GetTracker() const override { return tracker; }
    void ForgetTracker(Tracker* window) override;
    template <class T> void SetTracker(T* window)
    {
        tracker = window;
        trackerWidget = window;
    }

    SyncData* GetSyncData() const override { return syncData; }
    Application* GetApplication() const override { return application; }
    GUI::DefaultSkin* GetSkin() const override { return skin; }
    Graphics::Device* GetGraphicsDevice() override;
    GUI::Widget* GetHostWidget() override { return this; }
    // A new probe monitor among the root's children, shown and focused.
    ProbeMonitor* CreateProbeMonitor() override;
    void OpenCameraEditor(Block* block) override;
    Draw2D::GraphicsDeviceBlitter* GetDeviceBlitter() const { return deviceBlitter; }
    GUI::Menu* GetMainMenu() const { return mainMenu; }
    GUI::MenuItem* GetMenuEntry(MenuEntry entry) const { return menuItems[entry]; }

    void SetDataFolder(FolderResource folder) { dataFolder = folder; }
    FolderResource GetDataFolder() const { return dataFolder; }
    // "gui_layout.xml" and "syncdata.bin" in the data folder, saved together: a failure throws its reason
    // and leaves both files as they were.
    void Save();
    // Reads "syncdata.bin" whole, then adopts the tool windows of "gui_layout.xml", loaded through the
    // resource proxy with the data folder as its file system (the proxy's own is put back whatever
    // happens), and replaces the model with what was read. A missing or damaged file changes nothing.
    void Load();
    // "studio_root" holding the elements of the children that give one, in child order.
    Xml::Element* SaveToXml() override;

private:
    Draw2D::GraphicsDeviceBlitter* deviceBlitter;
    Application* application;
    Audio::Outlet* outlet;
    Graphics::Device* graphicsDevice;
    State* state;
    Effects::Default2DEffect* effect;
    Tracker* tracker;
    GUI::Widget* trackerWidget;
    GUI::DefaultSkin* skin;
    GUI::Menu* mainMenu;
    GUI::MenuItem* menuItems[EntryCount];
    Map<int, bool> keyStates;
    double time;
    double start;
    double tempo;
    bool paused;
    SyncData* syncData;
    FolderResource dataFolder;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
