// Studio::ProbeMonitor: the tool window that shows live probe values, one row per watched leaf probe with
// its name, its smoothed value and a gauge coloured from green to red over a shared, growing range.
#pragma once

#include "korvan/core/Array.h"
#include "korvan2utils/gui/Applet.h"
#include "korvan2utils/gui/Gauge.h"
#include "korvan2utils/gui/Label.h"
#include "korvan2utils/gui/Table.h"
#include "korvan2utils/probes/Probe.h"
#include "korvan2utils/probes/ProbeProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class ProbeMonitor : public GUI::Applet
{
public:
    explicit ProbeMonitor(GUI::Skin* skin);

    // Watches every leaf below the probe (the probe itself when it has no children), each value once.
    void Watch(Probe* probe);
    // The refresh passes due by the clock: 20 per second, caught up after a pause.
    void Refresh(ProbeProxy* proxy);
    void Refresh(ProbeProxy* proxy, double now);

    const Array<int>& GetValueIndices() const { return valueIndices; }
    const Array<Probe*>& GetWatchedProbes() const { return watchedProbes; }
    float GetRangeMaximum() const { return rangeMaximum; }
    double GetNextRefreshTime() const { return nextRefreshTime; }
    GUI::Table* GetTable() { return table; }
    GUI::Label* GetNameLabel(int row) { return nameLabels[row]; }
    GUI::Label* GetValueLabel(int row) { return valueLabels[row]; }
    GUI::Gauge* GetGauge(int row) { return gauges[row]; }

    void Update(GUI::Widget* self) override;
    Xml::Element* SaveToXml() override;

private:
    void RefreshPass(ProbeProxy* proxy);

    GUI::Table* table;
    int rowCount;
    float rangeMaximum;
    Array<int> valueIndices;
    Array<GUI::Label*> nameLabels;
    Array<GUI::Label*> valueLabels;
    Array<GUI::Gauge*> gauges;
    Array<float> smoothed;
    Array<Probe*> watchedProbes;
    double nextRefreshTime;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
