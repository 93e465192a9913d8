// Studio::ToolHost: what the studio's tool windows need from the studio root (which is one): its widget (the
// parent of floating menus), the skin, the graphics device, the sync data, the GUI flush and new probe
// monitors.
#pragma once

#include "korvan/graphics/Device.h"
#include "korvan/math/Vector2t.h"
#include "korvan2utils/gui/DefaultSkin.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/studio/FormatVector2.h"
#include "korvan2utils/studio/SyncData.h"
#include "korvan2utils/xml/RWElement.h"

namespace Korvan
{
namespace Utils
{
class Application;

namespace Studio
{

class ProbeMonitor;
class Block;
class Tracker;

class ToolHost
{
public:
    virtual ~ToolHost() {}

    virtual GUI::Widget* GetHostWidget() = 0;
    virtual GUI::DefaultSkin* GetSkin() const = 0;
    virtual Graphics::Device* GetGraphicsDevice() = 0;
    virtual SyncData* GetSyncData() const = 0;
    // Draws the GUI quads queued so far.
    virtual void RenderBlitter() = 0;
    // A new monitor among the host's children, shown and focused.
    virtual ProbeMonitor* CreateProbeMonitor() = 0;
    // The application whose joystick 0 edits in the tracker.
    virtual Application* GetApplication() const = 0;
    // The song position in qticks; it stands still while the studio is paused.
    virtual double GetTimeInQticks() const = 0;
    virtual void SetTimeInQticks(double qticks) = 0;
    virtual bool IsPaused() const = 0;
    // The song position in seconds; below 0 becomes 0.
    virtual void SetTime(double seconds) = 0;
    virtual double GetTime() const = 0;
    // Whether the key is held, as the host's key events left it.
    virtual bool IsKeyDown(int code) = 0;
    // The one tracker window, null while there is none.
    virtual Tracker* GetTracker() const = 0;
    // A tracker going away: when it is the one tracker window, there is none afterwards.
    virtual void ForgetTracker(Tracker* tracker) = 0;
    // A new camera editor for the block among the host's children, shown.
    virtual void OpenCameraEditor(Block* block) = 0;
};

// A tool window's layout element: the name with "pos" and "size" written as '(x, y)'.
inline Xml::Element* CreateToolElement(const char* name, GUI::Widget* tool)
{
    Xml::RWElement* element = Xml::RWElement::Create();
    element->SetName(String(name));
    Math::Vector2t<int> p = tool->GetPosition(), s = tool->GetSize();
    element->SetAttribute(String("pos"),
                          String("(") + String(p.x) + String(", ") + String(p.y) + String(")"));
    element->SetAttribute(String("size"),
                          String("(") + String(s.x) + String(", ") + String(s.y) + String(")"));
    return element;
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
