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

namespace
{

// The levels of the probe tree that the browser shows. Widgets are laid out, drawn, handed events and
// freed by calls that go one level deeper for each level of nesting, which a probe name of very many parts
// would run off the stack; no name the studio or the demo makes comes near this many parts.
const int ShownLevels = 64;

} // namespace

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

void ProbeBrowser::BuildTree(GUI::Skin* skin, Probe* top, GUI::TreeWidget* topNode, int width)
{
    struct Pending
    {
        Probe* probe;
        GUI::TreeWidget* node;
        int level;
    };
    // The probe tree is walked with a list of the nodes still to fill, not a call for each level: a probe
    // name may have very many parts.
    Array<Pending> pending;
    pending.Add(Pending{top, topNode, 0});
    while (pending.GetCount() > 0)
    {
        const Pending at = pending.Pop();
        if (at.level == ShownLevels)
            continue;
        const Array<Probe*>& children = at.probe->GetChildren();
        for (int i = 0; i < children.GetCount(); ++i)
        {
            Probe* c = children[i];
            GUI::TreeWidget* child = new GUI::TreeWidget(skin, c->GetName());
            child->SetSize(width, 15);
            GUI::Label* label = new GUI::Label(GetBlitter(), c->GetName());
            label->SetSize(180, 15);
            child->SetLabel(label);
            probeOfLabel[label] = c;
            at.node->AddChild(child);
            pending.Add(Pending{c, child, at.level + 1});
        }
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
