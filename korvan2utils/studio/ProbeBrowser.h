// Studio::ProbeBrowser: the tool window that shows the probe-name tree and turns a probe into a probe
// monitor or into a track group of the sync data from its context menu. It shows the tree's first 64
// levels: a probe deeper than that has no node of its own, but the track group of a node above it holds
// its track.
#pragma once

#include "korvan/core/Map.h"
#include "korvan2utils/gui/Applet.h"
#include "korvan2utils/gui/Menu.h"
#include "korvan2utils/gui/MenuItem.h"
#include "korvan2utils/gui/TreeWidget.h"
#include "korvan2utils/probes/Probe.h"
#include "korvan2utils/studio/ToolHost.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class ProbeBrowser : public GUI::Applet
{
public:
    ProbeBrowser(GUI::Skin* skin, ToolHost* root);
    ~ProbeBrowser() override;

    GUI::TreeWidget* GetTree() { return tree; }
    GUI::Menu* GetContextMenu() { return contextMenu; }
    GUI::MenuItem* GetTrackItem() { return trackItem; }
    GUI::MenuItem* GetMonitorItem() { return monitorItem; }
    Probe* GetSelectedProbe() { return selectedProbe; }
    // The caption of a probe's node, or null.
    GUI::Widget* FindLabel(Probe* probe);

    void OnClick(GUI::Widget* sender, Input::MouseEvent event) override;
    Xml::Element* SaveToXml() override;

private:
    void BuildTree(GUI::Skin* skin, Probe* top, GUI::TreeWidget* topNode, int width);
    void CreateTrackGroup();

    Map<GUI::Widget*, Probe*> probeOfLabel;
    GUI::Menu* contextMenu;
    ToolHost* root;
    Probe* selectedProbe;
    GUI::MenuItem* trackItem;
    GUI::MenuItem* monitorItem;
    GUI::TreeWidget* tree;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
