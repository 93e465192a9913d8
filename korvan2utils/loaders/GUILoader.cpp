// Loaders::GUILoader: element lookup, the widget of each element name, its position and size.
#include "korvan2utils/loaders/GUILoader.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/gui/Skin.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/FramebufferBrowser.h"
#include "korvan2utils/studio/ProbeBrowser.h"
#include "korvan2utils/studio/ProbeMonitor.h"
#include "korvan2utils/studio/Root.h"
#include "korvan2utils/studio/Sequencer.h"
#include "korvan2utils/studio/Tracker.h"
#include "korvan2utils/xml/Document.h"
#include "korvan2utils/xml/Element.h"
#include "korvan2utils/xml/Nesting.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

Object* GUILoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    if (type != ResourceTypeGUIWidget)
        return nullptr;
    // The element, or the document it lives in, stays held while the widgets are built.
    Managed<Xml::Element> registered;
    Managed<Xml::Document> document;
    Xml::Element* element = nullptr;
    // The descriptor is tried as a registered element first, which is how the children of a
    // container arrive from Build. An exception from that request leads to the second reading, as
    // a document whose root describes the widget.
    try
    {
        registered = static_cast<Xml::Element*>(proxy->Get(ResourceTypeXmlElement, descriptor));
        element = registered.Get();
    }
    catch (Exception&)
    {
        document = static_cast<Xml::Document*>(proxy->Get(ResourceTypeXmlDocument, descriptor));
        element = document->GetRoot();
        if (!element)
            throw Exception(String("GUILoader: '") + descriptor + String("' holds no element"));
    }
    return Build(element, proxy);
}

namespace
{

// How many containers enclose the one being built: each one's children come back to this loader through
// the proxy, a level of recursion of both.
int containerDepth = 0;

// Ties the depth count to a scope, so it drops again when a child fails to load. A refused level
// throws before the increment and its destructor does not run, which keeps the count balanced.
class ContainerLevel
{
public:
    ContainerLevel()
    {
        if (containerDepth >= Xml::MaxNesting)
            throw Exception(
                String::Format("GUILoader: containers nested deeper than %d levels", Xml::MaxNesting));
        containerDepth++;
    }
    ~ContainerLevel() { containerDepth--; }
};

} // namespace

// Makes one widget and hands its reference to the caller. A studio_root returns from its own
// branch, so pos and size are not read for it; the other elements go on to the shared code at the
// end.
GUI::Widget* GUILoader::Build(Xml::Element* element, ResourceProxy* proxy)
{
    String name = element->GetName();
    GUI::Skin* skin = proxy->GetSkin();
    Studio::Root* root = proxy->GetStudioRoot();
    GUI::Widget* widget = nullptr;
    if (name == "studio_root")
    {
        // Has to live until the branch returns, because the loads of the children run inside it.
        ContainerLevel level;
        GUI::Widget* container = new GUI::Widget(skin->GetBlitter());
        try
        {
            for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
            {
                // Going through the proxy instead of calling Build directly lets other widget
                // loaders handle child elements whose names are unknown here.
                String descriptor = proxy->AddAnonymous(ResourceTypeXmlElement, child);
                GUI::Widget* window =
                    static_cast<GUI::Widget*>(proxy->Get(ResourceTypeGUIWidget, descriptor));
                // The reference the request gave passes to the container.
                container->AddChild(window);
                window->Show();
            }
        }
        catch (...)
        {
            // Children added so far belong to the container and go with it.
            container->Release();
            throw;
        }
        return container;
    }
    // An unknown name throws at the end of this chain, before any widget exists, so there is
    // nothing to release there.
    if (name == "widget")
        widget = new GUI::Widget(skin->GetBlitter());
    else if (name == "probe_browser")
        widget = new Studio::ProbeBrowser(root->GetSkin(), root);
    else if (name == "framebuffer_browser")
        widget = new Studio::FramebufferBrowser(root->GetSkin(), root);
    else if (name == "sequencer")
        widget = new Studio::Sequencer(root, root->GetSkin());
    else if (name == "tracker")
    {
        Studio::Tracker* tracker = new Studio::Tracker(root);
        // Building this element also changes the root, and does so before pos and size have been
        // parsed.
        root->SetTracker(tracker);
        widget = tracker;
    }
    else if (name == "probe_monitor")
    {
        Studio::ProbeMonitor* monitor = new Studio::ProbeMonitor(root->GetSkin());
        widget = monitor;
        try
        {
            // Children that are not a watch, or that lack a probe attribute, are skipped without
            // an error.
            for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
                if (child->GetName() == "watch" && child->HasAttribute("probe"))
                    monitor->Watch(ProbeProxy::GetGlobal()->GetProbe(child->GetAttribute("probe").Trim('.')));
        }
        catch (...)
        {
            widget->Release();
            throw;
        }
    }
    else
        throw Exception(String("Unsupported widget name '") + name + String("', try another loader"));

    // Both attributes are optional, and without one the widget keeps the value it was constructed
    // with. A malformed value throws, and the widget must then be released because no caller has
    // received it yet.
    try
    {
        if (element->HasAttribute("pos"))
            widget->SetPosition(parseVector2(element->GetAttribute("pos")));
        if (element->HasAttribute("size"))
            widget->SetSize(parseVector2(element->GetAttribute("size")));
    }
    catch (...)
    {
        widget->Release();
        throw;
    }
    return widget;
}

void GUILoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeGUIWidget);
}

String GUILoader::GetName()
{
    return String("GUI Loader");
}

// Brackets and spaces are dropped before splitting, so "(10, 20)" and "10,20" both give 10 and 20,
// while "1,2,3" is refused. Fractions are cut towards zero: 3.9 becomes 3 and -3.9 becomes -3.
Math::Vector2t<int> GUILoader::parseVector2(String text)
{
    Array<String> pieces;
    text.Remove('(').Remove(')').Remove(' ').Split(',', pieces);
    if (pieces.GetCount() != 2)
        throw Exception("Invalid Vector2 String");
    int values[2];
    for (int i = 0; i < 2; ++i)
    {
        // The lower bound is the next float below -2147483648, so that smallest int itself still
        // passes; the upper bound is the first value too large. The test is written as a negated
        // range because comparisons with not-a-number are false, which makes it fail too.
        float value = pieces[i].ToFloat();
        // Truncating a float outside the int range (or not a number) has no defined result.
        if (!(value > -2147483904.0f && value < 2147483648.0f))
            throw Exception("Invalid Vector2 String");
        values[i] = static_cast<int>(value);
    }
    return Math::Vector2t<int>(values[0], values[1]);
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
