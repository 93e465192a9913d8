// The probe monitor: the watch walk, the smoothing and the shared range pass by pass, the colours, the
// catch-up after a stall, the growth with more values than rows and the layout element.
#include "korvan2utils/studio/ProbeMonitor.h"
#include "korvan2utils/gui/DefaultGauge.h"
#include "tests/korvan2utils/studio/ToolTesting.h"

#include <cmath>

using namespace ToolTesting;

namespace
{

class ProbeMonitorTest : public RecordingToolHost
{
public:
    void SetUp() override
    {
        RecordingToolHost::SetUp();
        monitor = Attach(new Studio::ProbeMonitor(skin), 10, 20);
        start = monitor->GetNextRefreshTime();
    }

    // One refresh pass, as the clock would run it 0.05 seconds after the last.
    void Pass() { monitor->Refresh(probes, monitor->GetNextRefreshTime() + 0.01); }

    Studio::ProbeMonitor* monitor = nullptr;
    double start = 0.0;
};

TEST_F(ProbeMonitorTest, WatchesEveryLeafOnceInTreeOrder)
{
    probes->GetProbe("A.B");
    probes->GetProbe("A.C.X");
    probes->GetProbe("A.D");
    Pass();
    EXPECT_EQ(Math::Vector2t<int>(400, 400), monitor->GetSize()) << "nothing watched keeps the size";
    EXPECT_EQ(String(""), monitor->GetNameLabel(0)->GetText());

    monitor->Watch(probes->GetProbe("A"));
    monitor->Watch(probes->GetProbe("A.D"));
    ASSERT_EQ(3, monitor->GetValueIndices().GetCount());
    EXPECT_EQ(probes->GetIndex("A.B"), monitor->GetValueIndices()[0]);
    EXPECT_EQ(probes->GetIndex("A.C.X"), monitor->GetValueIndices()[1]);
    EXPECT_EQ(probes->GetIndex("A.D"), monitor->GetValueIndices()[2]);
    EXPECT_EQ(2, monitor->GetWatchedProbes().GetCount());
    Pass();
    EXPECT_EQ(Math::Vector2t<int>(400, 3 * 15 + 28), monitor->GetSize());
    EXPECT_EQ(probes->GetName(probes->GetIndex("A.C.X")), monitor->GetNameLabel(1)->GetText());

    Xml::Element* element = monitor->SaveToXml();
    EXPECT_EQ(String("probe_monitor"), element->GetName());
    EXPECT_EQ(String("(10, 20)"), element->GetAttribute("pos"));
    EXPECT_EQ(String("(400, 73)"), element->GetAttribute("size"));
    Xml::Element* first = element->GetFirstChild();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(String(".A"), first->GetAttribute("probe"));
    Xml::Element* second = first->GetNextSibling();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(String("watch"), second->GetName());
    EXPECT_EQ(String(".A.D"), second->GetAttribute("probe"));
    EXPECT_EQ(nullptr, second->GetNextSibling());
    element->Release();
}

// A constant 10 in row 0 and 1 in row 1: row 0 raises the shared range before row 1 reads it.
TEST_F(ProbeMonitorTest, SmoothsValuesAndColoursThemOverTheGrowingRange)
{
    probes->SetValue(probes->GetIndex("P.Ten"), 10.0f);
    probes->SetValue(probes->GetIndex("P.One"), 1.0f);
    monitor->Watch(probes->GetProbe("P"));
    struct Expected
    {
        const char* ten;
        const char* one;
        float range;
        int tenRed, tenGreen, oneRed, oneGreen;
    };
    // Pass 1: row 0 meets the empty range 0 to 0 and is green; row 1 sees 0.4 of 2, f = 0.2.
    // Pass 2: 6.4 of 2 is the top (red); 0.64 of 3.6 gives f = 0.1778.
    const Expected passes[] = {
        {"4.000000", "0.400000", 2.0f, 0, 255, 114, 244},
        {"6.400000", "0.640000", 3.6f, 255, 0, 107, 246},
    };
    for (const Expected& expected : passes)
    {
        Pass();
        EXPECT_EQ(String(expected.ten), monitor->GetValueLabel(0)->GetText());
        EXPECT_EQ(String(expected.one), monitor->GetValueLabel(1)->GetText());
        EXPECT_NEAR(expected.range, monitor->GetRangeMaximum(), 1e-5);
        GUI::DefaultGauge* ten = dynamic_cast<GUI::DefaultGauge*>(monitor->GetGauge(0));
        GUI::DefaultGauge* one = dynamic_cast<GUI::DefaultGauge*>(monitor->GetGauge(1));
        ASSERT_TRUE(ten && one);
        EXPECT_EQ(GuiTesting::Rgba(expected.tenRed, expected.tenGreen, 0, 255), ten->GetBar()->GetColor());
        EXPECT_EQ(GuiTesting::Rgba(expected.oneRed, expected.oneGreen, 0, 255), one->GetBar()->GetColor());
    }
}

TEST_F(ProbeMonitorTest, CatchesUpAfterAStallAndShowsTwentyOfMoreRows)
{
    for (int i = 0; i < 25; ++i)
        probes->SetValue(probes->GetIndex(String("Many.V") + String(i)), 10.0f);
    monitor->Watch(probes->GetProbe("Many"));
    EXPECT_EQ(25, monitor->GetValueIndices().GetCount());

    monitor->Refresh(probes, start + 0.999);
    EXPECT_NEAR(start + 1.0, monitor->GetNextRefreshTime(), 1e-9) << "twenty passes for one second";
    // 10 (1 - 0.6^20) after twenty passes; nineteen would leave 9.99939.
    EXPECT_NEAR(10.0 * (1.0 - std::pow(0.6, 20.0)), monitor->GetValueLabel(19)->GetText().ToFloat(), 2e-5);
    monitor->Refresh(probes, start + 0.9995);
    EXPECT_NEAR(start + 1.0, monitor->GetNextRefreshTime(), 1e-9) << "no pass before it is due";

    EXPECT_EQ(403, monitor->GetSize().y);
    EXPECT_EQ(20, monitor->GetTable()->GetRowCount());
    EXPECT_EQ(probes->GetName(monitor->GetValueIndices()[19]), monitor->GetNameLabel(19)->GetText());

    // A collapsed monitor keeps its title-bar height.
    monitor->ToggleCollapsed();
    int collapsed = monitor->GetSize().y;
    Pass();
    EXPECT_EQ(collapsed, monitor->GetSize().y);
}

} // namespace
