// Studio::ProbeBrowser: the tree of probes and the context menu's commands.
#include "korvan2utils/studio/ProbeBrowser.h"

#include "korvan/core/Managed.h"
#include "korvan2utils/gui/Label.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/ProbeMonitor.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

ProbeBrowser::ProbeBrowser(GUI::Skin* skin, ToolHost* root)
    : GUI::Applet(skin), contextMenu(nullptr), root(root), selectedProbe(nullptr), trackItem(nullptr),
      monitorItem(nullptr), tree(nullptr)
{
    SetTitle("Probe Browser");
    tree = new GUI::TreeWidget(skin, "Probes");
    tree->SetSize(GetContentPanel()->GetSize());
    AddChild(tree);
    BuildTree(skin, ProbeProxy::GetGlobal()->GetRoot(), tree, tree->GetSize().x);
    contextMenu = new GUI::Menu(skin, root->GetHostWidget(), this);
    // Held besides the root's reference: the destructor closes the menu, which may otherwise be collected
    // in the same pass as the browser.
    contextMenu->AddRef();
    trackItem = contextMenu->AddItem("Create Sequencer track");
    monitorItem = contextMenu->AddItem("Create monitor");
}

ProbeBrowser::~ProbeBrowser()
{
    contextMenu->Close();
    contextMenu->Release();
}

void ProbeBrowser::BuildTree(GUI::Skin* skin, Probe* probe, GUI::TreeWidget* node, int width)
{
    const Array<Probe*>& children = probe->GetChildren();
    for (int i = 0; i < children.GetCount(); ++i)
    {
        Probe* c = children[i];
        GUI::TreeWidget* child = new GUI::TreeWidget(skin, c->GetName());
        child->SetSize(width, 15);
        GUI::Label* label = new GUI::Label(GetBlitter(), c->GetName());
        label->SetSize(180, 15);
        child->SetLabel(label);
        probeOfLabel[label] = c;
        node->AddChild(child);
        BuildTree(skin, c, child, width);
    }
}

GUI::Widget* ProbeBrowser::FindLabel(Probe* probe)
{
    Managed<Iterator<Pair<GUI::Widget*, Probe*>>> it = probeOfLabel.GetIterator();
    while (it->MoveNext())
        if (it->GetCurrent().value == probe)
            return it->GetCurrent().key;
    return nullptr;
}

void ProbeBrowser::OnClick(GUI::Widget* sender, Input::MouseEvent e)
{
    GUI::Applet::OnClick(sender, e);
    if (e.buttons == Input::MouseButtonRight)
    {
        Probe* probe = nullptr;
        if (probeOfLabel.TryGetValue(sender, probe))
        {
            selectedProbe = probe;
            contextMenu->SetPosition(e.x, e.y);
            contextMenu->Show();
        }
    }
    else if (e.buttons == Input::MouseButtonLeft && selectedProbe)
    {
        if (sender == monitorItem)
            root->CreateProbeMonitor()->Watch(selectedProbe);
        else if (sender == trackItem)
            CreateTrackGroup();
    }
}

void ProbeBrowser::CreateTrackGroup()
{
    SyncData* data = root->GetSyncData();
    TrackGroup* group = data->GetGroup(data->AddGroup(selectedProbe->GetFullName()));
    Array<Probe*> stack;
    stack.Add(selectedProbe);
    while (stack.GetCount() > 0)
    {
        Probe* p = stack.Pop();
        const Array<Probe*>& children = p->GetChildren();
        if (children.GetCount() > 0)
        {
            for (int i = 0; i < children.GetCount(); ++i)
                stack.Add(children[i]);
            continue;
        }
        int track = data->AddTrack(p->GetFullName());
        group->tracks.Add(data->GetTrack(track));
        data->LinkProbe(track, p);
    }
    // The stack took the last child first; the group's columns follow the tree order.
    group->tracks.Reverse();
}

Xml::Element* ProbeBrowser::SaveToXml()
{
    return CreateToolElement("probe_browser", this);
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
