// Studio::ProbeMonitor: the rows, the watch walk and the refresh passes.
#include "korvan2utils/studio/ProbeMonitor.h"

#include "korvan/platform/Clock.h"
#include "korvan2utils/studio/ToolHost.h"

#include <cmath>

namespace Korvan
{
namespace Utils
{
namespace Studio
{

// Builds all twenty rows up front and fills nameLabels, valueLabels, gauges and smoothed in step,
// so one row number indexes all four. Watch() only appends to valueIndices; RefreshPass() pairs
// entry i of that list with row i, and values past the last row get no display. The first pass
// falls due as soon as the clock moves past the construction time.
ProbeMonitor::ProbeMonitor(GUI::Skin* skin)
    : GUI::Applet(skin), table(nullptr), rowCount(20), rangeMaximum(0.0f), nextRefreshTime(GetClockTime())
{
    SetSize(400, 400);
    table = new GUI::Table(skin->GetBlitter(), 3, rowCount);
    GetContentPanel()->AddChild(table);
    table->SetColumnWidthFraction(0, 1.0f);
    table->SetColumnWidth(1, 80);
    table->SetColumnWidth(2, 150);
    for (int row = 0; row < rowCount; ++row)
    {
        table->SetRowHeight(row, 16);
        GUI::Label* name = new GUI::Label(GetBlitter());
        GUI::Label* value = new GUI::Label(GetBlitter());
        name->SetColor(Math::Vector4t<unsigned char>(0, 0, 0, 255));
        value->SetColor(Math::Vector4t<unsigned char>(0, 0, 0, 255));
        GUI::Gauge* gauge = skin->CreateGauge();
        gauge->SetMax(20.0f);
        GUI::Widget* parts[3] = {name, value, gauge};
        for (int column = 0; column < 3; ++column)
        {
            GUI::Widget* cell = table->GetCell(column, row);
            parts[column]->SetSize(cell->GetSize());
            parts[column]->SetAnchor(15);
            cell->AddChild(parts[column]);
        }
        nameLabels.Add(name);
        valueLabels.Add(value);
        gauges.Add(gauge);
        smoothed.Add(0.0f);
    }
    table->SetSize(GetContentPanel()->GetSize());
    table->SetAnchor(15);
    SetTitle("Probe Monitor");
}

// Leaves land in valueIndices in tree order, which is also the row order. The probe itself goes
// into watchedProbes unexpanded, since SaveToXml() writes that list.
void ProbeMonitor::Watch(Probe* probe)
{
    watchedProbes.Add(probe);
    Array<Probe*> pending;
    pending.Add(probe);
    // Pre-order with an explicit stack: children pushed last first, so the first child comes next.
    while (pending.GetCount() > 0)
    {
        Probe* p = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        const Array<Probe*>& children = p->GetChildren();
        if (children.GetCount() == 0)
        {
            // Watching a group and then a leaf inside it must not give that leaf a second row.
            if (valueIndices.IndexOf(p->GetIndex()) < 0)
                valueIndices.Add(p->GetIndex());
            continue;
        }
        for (int i = children.GetCount() - 1; i >= 0; --i)
            pending.Add(children[i]);
    }
}

void ProbeMonitor::Update(GUI::Widget* self)
{
    GUI::Applet::Update(self);
    // While the window is hidden no pass runs and nextRefreshTime stands still, so the missed
    // passes run once it is visible again.
    if (self == this && IsVisible())
        Refresh(ProbeProxy::GetGlobal());
}

void ProbeMonitor::Refresh(ProbeProxy* proxy)
{
    Refresh(proxy, GetClockTime());
}

void ProbeMonitor::Refresh(ProbeProxy* proxy, double now)
{
    // Fixed steps keep the smoothing independent of the frame rate: a frame 0.12 s past the due
    // time runs three passes.
    while (now > nextRefreshTime)
    {
        RefreshPass(proxy);
        nextRefreshTime += 0.05;
    }
}

void ProbeMonitor::RefreshPass(ProbeProxy* proxy)
{
    int watched = valueIndices.GetCount();
    if (!IsCollapsed() && watched > 0)
        SetSize(GetSize().x, 15 * watched + 28);
    for (int i = 0; i < rowCount && i < watched; ++i)
    {
        int v = valueIndices[i];
        float raw = proxy->GetValue(v);
        nameLabels[i]->SetText(proxy->GetName(v));
        // Moves 40% of the way to the raw value each pass: from 0 towards a steady 10 it reads 4,
        // 6.4, 7.84.
        smoothed[i] = smoothed[i] * 0.6f + raw * 0.4f;
        valueLabels[i]->SetText(String(smoothed[i]));
        GUI::Gauge* gauge = gauges[i];
        gauge->SetValue(smoothed[i]);
        gauge->SetMax(rangeMaximum);
        // An empty range (every gauge starts at 0 to 0) reads as the bottom: green, never a colour of no
        // number.
        float span = gauge->GetMax() - gauge->GetMin();
        float f = span > 0.0f ? (smoothed[i] - gauge->GetMin()) / span : 0.0f;
        // The smoothed value can lie outside the range, and the casts below need 0 to 255. For f =
        // 0.25 the colour is red 127, green 239.
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        gauge->SetColor(Math::Vector4t<unsigned char>(static_cast<unsigned char>(std::sqrt(f) * 255.0f),
                                                      static_cast<unsigned char>(255.0f - f * f * 255.0f), 0,
                                                      255));
        // Runs after this row's gauge is set, so the wider range first shows in the next row or
        // pass. The maximum never shrinks and closes a fifth of the gap each time: a raw 10 lifts
        // 0 to 2, then 3.6.
        if (raw > rangeMaximum)
            rangeMaximum = rangeMaximum * 0.8f + raw * 0.2f;
    }
}

Xml::Element* ProbeMonitor::SaveToXml()
{
    Xml::Element* element = CreateToolElement("probe_monitor", this);
    for (int i = 0; i < watchedProbes.GetCount(); ++i)
    {
        Xml::RWElement* watch = Xml::RWElement::Create();
        watch->SetName(String("watch"));
        watch->SetAttribute(String("probe"), watchedProbes[i]->GetFullName());
        element->AddChild(watch);
    }
    return element;
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
