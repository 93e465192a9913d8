// The staging: the statements it refuses, with their lines, and what the timeline it writes gives the probes
// once the sync data tool has taken it: shots seen through the camera's own arithmetic (the position on its
// path, the view towards the point it looks at, from angles that never go below 0), a cut on the qtick after
// a shot's end, punches of the field of view, and the probes' ramps, pulses and flashes added up.
#include "tools/quelfor-score/Staging.h"
#include "korvan/math/Vector3t.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/render/PCamera.h"
#include "korvan2utils/studio/SyncData.h"
#include "tools/quelfor-score/Sections.h"
#include "tools/syncdata/Timeline.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace QuelforScore;

namespace
{

// Two bars of a first section, then one that outlasts the show.
const std::vector<Section> TwoSections = {{0, 2, 1, "intro"}, {2, 200, 2, "groove"}};

std::string StagingError(const std::string& text, const std::vector<Section>& sections = TwoSections)
{
    try
    {
        StagingTimeline(sections, text);
    }
    catch (const QuelforScore::StagingError& e)
    {
        return e.what();
    }
    return "";
}

// A hundred bars of a first section, then one that reaches the last bar a timeline holds.
const std::vector<Section> Longest = {{0, 100, 1, "intro"}, {100, LastBar - 100, 2, "groove"}};

// A time in qticks as the staging writes it in full.
std::string TimeWord(int64_t qticks)
{
    return std::to_string(qticks / QticksPerBar) + ":" +
           std::to_string(qticks % QticksPerBar / QticksPerBeat) + ":" +
           std::to_string(qticks % QticksPerBeat);
}

TEST(StagingTest, StatementsItCannotTakeAreRefusedWithTheirLine)
{
    const std::string shot = "shot 0 1 from 0 0 0 look 1 0 0 fov 60";
    const std::pair<std::string, std::string> cases[] = {
        {"camera C\n" + shot + "\n", ""},
        {"lights on\n", "line 1: unknown statement 'lights'"},
        {shot + "\n", "line 1: a shot before any camera"},
        {"camera C\ncamera C\n", "line 2: the camera C has its shots already"},
        {"camera C\n" + shot + " now\n", "line 2: unknown clause 'now'"},
        {"camera C\nshot 0 1 from 0 0 0 fov 60\n",
         "line 2: a shot needs a position (from or around), a look and a fov"},
        {"camera C\nshot 0 1 from 0 0 look 1 0 0 fov 60\n", "line 2: 'look' is not a number"},
        {"camera C\nshot 0 1 from 0 0 0 look 1 0 0 fov\n", "line 2: a number is missing"},
        {"camera C\nshot 1 1 from 0 0 0 look 1 0 0 fov 60\n",
         "line 2: the shot ends at 1, not after its start at 1"},
        {"camera C\n" + shot + "\nshot 1:1 2 from 0 0 0 look 1 0 0 fov 60\n",
         "line 3: the shot starts at 1:1, where the one before ends at 1"},
        {"camera C\nshot 1 3 from 0 0 0 look 1 0 0 fov 60\n",
         "line 2: the shot runs past the end of its section at bar 2"},
        {"camera C\nshot 0 1 from 0 0 0 look 1 0 0 fov 60 0\n",
         "line 2: the field of view must stay above 0"},
        {"camera C\nshot 0 1 from 0 0 0 look 1 0 0 fov 60 punch 60 0:1\n",
         "line 2: the field of view must stay above 0"},
        {"camera C\nshot 0 1 from 0 0 0 look 1 0 0 fov 60 punch 3 0:0:8\n",
         "line 2: punches come at most every 12 qticks"},
        {"camera C\nshot 0 1 from 0 0 0 to 2 0 0 look 1 0 0 fov 60\n",
         "line 2: at 0:2 the camera looks at its own position"},
        {"camera C\nshot 0 1 from 0 0 9 look 0 0 0 fov 60\n",
         "line 2: at 0 the camera looks straight up or down"},
        {"camera C\nshot 0 1 around 0 0 angle 0 radius 1 height 0 look 0 0 0 fov 60\n",
         "line 2: around X Y needs radius, angle and height, in that order"},
        {"camera C\nshot 0 1 from 0 0 0 look 1 0 0 fov 60 ease soft\n",
         "line 2: ease is none, in, out or both, not 'soft'"},
        {"camera C\nshot 0 1:x from 0 0 0 look 1 0 0 fov 60\n",
         "line 2: '1:x' is not a time (BAR[:BEAT[:QTICK]])"},
        {"camera C\nshot 0 1:2:3:4 from 0 0 0 look 1 0 0 fov 60\n",
         "line 2: '1:2:3:4' is not a time (BAR[:BEAT[:QTICK]])"},
        {"camera C\nshot 0 1 from 0 0 0 look 1 0 0 fov 60 sway 1 0 0 0\n",
         "line 2: a length must be more than 0"},
        {"hold Value 0 1 1\n", "line 1: the probe Value is in no probes group"},
        {"probes P Value\nprobes Q Value\n", "line 2: the probe Value is in a group already"},
        {"probes P\n", "line 1: a group of no probes"},
        {"probes P Value\nramp Value 1 1 0 1\n", "line 2: the stretch ends at 1, not after its start at 1"},
        {"probes P Value\npulse Value 0 1 0:1 1 0:2\n",
         "line 2: a pulse must have died down before the next one"},
        {"probes P Value\nflash Value beats 1 0:1\n",
         "line 2: a flash comes at cuts or borders, not 'beats'"},
        {"probes P Value\nhold Value 0 1 1 2\n", "line 2: '2' is more than the statement takes"},
        {"camera C\n" + shot + "\nprobes P Value\nflash Value cuts 1 0:1\n",
         "line 4: the flash finds nothing to flash at"},
        // A beat or a qtick past its bar or beat would be a later time than it says.
        {"probes P Value\nhold Value 0:4 1 1\n", "line 2: '0:4' is not a time: a bar has beats 0 to 3"},
        {"probes P Value\nhold Value 0 0:0:16 1\n",
         "line 2: '0:0:16' is not a time: a beat has qticks 0 to 15"},
        {"probes P Value\npulse Value 0 1 0:4 1 0:1\n",
         "line 2: '0:4' is not a length: a bar has beats 0 to 3"},
        {"camera C\nshot 0 1:3:16 from 0 0 0 look 1 0 0 fov 60\n",
         "line 2: '1:3:16' is not a time: a beat has qticks 0 to 15"},
        // A bar of any number of digits is read as it stands: past the last bar a timeline holds, a time lies
        // past any sections and a length is longer than a timeline.
        {"probes P Value\nhold Value 0 1000000 1\n",
         "line 2: the hold runs past the end of the sections at bar 202"},
        {"probes P Value\nhold Value " + std::to_string(LastBar + 1) + " 1 1\n",
         "line 2: the time " + std::to_string(LastBar + 1) + " lies past the sections"},
        {"probes P Value\nhold Value 000000000000000000000000000001 99999999999999999999999 1\n",
         "line 2: the time 99999999999999999999999 lies past the sections"},
        {"probes P Value\npulse Value 0 1 " + std::to_string(LastBar + 1) + " 1 0:1\n",
         "line 2: '" + std::to_string(LastBar + 1) + "' is not a length: a timeline holds " +
             std::to_string(LastBar) + " bars at most"},
        {"probes P Value\npulse Value 0 1 1 1 0:0:1000000\n",
         "line 2: '0:0:1000000' is not a length: a beat has qticks 0 to 15"},
        // A stretch past the sections, whose keys the show never plays, is refused as a shot there is.
        {"camera C\nshot 202 203 from 0 0 0 look 1 0 0 fov 60\n",
         "line 2: the time 202 lies past the sections"},
        {"probes P Value\nhold Value 300 301 1\n", "line 2: the time 300 lies past the sections"},
        {"probes P Value\nhold Value 0 203 1\n",
         "line 2: the hold runs past the end of the sections at bar 202"},
        {"probes P Value\nramp Value 201 202:0:1 0 1\n",
         "line 2: the ramp runs past the end of the sections at bar 202"},
        {"probes P Value\npulse Value 202 203 0:1 1 0:0:4\n", "line 2: the time 202 lies past the sections"},
        {"probes P Value\nflash Value borders 1 0:1 0 203\n",
         "line 2: the flash runs past the end of the sections at bar 202"},
        {"camera C\n" + shot + "\nprobes P Value\nflash Value cuts 1 0:1 202 203\n",
         "line 4: the time 202 lies past the sections"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, StagingError(c.first)) << c.first;
}

// What the sync data tool would refuse on a line of the made timeline is refused on the staging's own line:
// a NUL byte, which ends the timeline's names; a probe whose name ends in an empty part, which names no
// probe; a group of a name the timeline has already (the part key's and the parts' clocks' are made from the
// table of sections, a camera's is its name); a probe that the table of sections or a camera drives already,
// which two groups would write and the show would read as 0, refused on its probes statement's line whichever
// comes first; a value past a float's range, which sums of values within it, the punches on a field of view
// or a position on a circle reach.
TEST(StagingTest, WhatTheTimelineWouldRefuseIsRefusedOnTheStagingsLine)
{
    const std::string shot = "shot 0 1 from 0 0 0 look 1 0 0 fov 60";
    const std::string nul(1, '\0');
    const std::pair<std::string, std::string> cases[] = {
        {"camera C" + nul + "x\n" + shot + "\n", "line 1: a NUL byte at column 9"},
        {"probes P Value\nprobes Q V" + nul + "\n", "line 2: a NUL byte at column 11"},
        {"probes P P.a.\n", "line 1: the probe P.a. ends in an empty part, which names no probe"},
        {"probes P Value .\n", "line 1: the probe . ends in an empty part, which names no probe"},
        {"probes Part Q.a\n", "line 1: the group Part is made from the table of sections"},
        {"camera EffectTime\n", "line 1: the group EffectTime is made from the table of sections"},
        {"camera Cam\n" + shot + "\nprobes Cam Cam.x\n",
         "line 3: the group Cam is defined already, on line 1"},
        {"probes P Value\ncamera P\n", "line 2: the group P is defined already, on line 1"},
        {"probes P Value\n\nprobes P Glow\n", "line 3: the group P is defined already, on line 1"},
        {"probes P Part\nhold Part 0 1 5\n", "line 1: Part is the part key, which the sections drive"},
        {"probes P Value EffectTime\n", "line 1: EffectTime is the parts' clock, which the sections drive"},
        {"camera Cam\n" + shot + "\nprobes P Cam.Fov\n",
         "line 3: Cam.Fov is driven by the camera Cam (line 1)"},
        {"probes P Value Cam.Position.x\n\ncamera Cam\n" + shot + "\n",
         "line 1: Cam.Position.x is driven by the camera Cam (line 3)"},
        {"probes P Value\nhold Value 0 4 3e38\nhold Value 0 4 3e38\n",
         "line 3: Value comes to 6e+38 at 0, past a float's range"},
        // The value as it is, not rounded into a float's range by the text.
        {"probes P Value\nhold Value 0 4 3.4028234e38\nhold Value 0 4 2e31\n",
         "line 3: Value comes to 3.4028236e+38 at 0, past a float's range"},
        {"probes P Value\nhold Value 0 4 3e38\nramp Value 1 3 0 1e38\nhold Value 10 11 1\n",
         "line 3: Value comes to 4e+38 at 3, past a float's range"},
        {"camera C\nshot 0 1 from 0 0 0 look 1 0 0 fov 1e38 punch -3e38 0:1\n",
         "line 2: C.Fov comes to 4e+38 at 0:0:2, past a float's range"},
        {"camera C\nshot 0 1 around 3e38 0 radius 3e38 angle 0 height 0 look 0 1 0 fov 60\n",
         "line 2: C.Position.x comes to 6e+38 at 0, past a float's range"},
        {"camera C\n" + shot + "\nshot 1 2 around 3e38 0 radius 3e38 angle 0 height 0 look 0 1 0 fov 60\n",
         "line 3: C.Position.x comes to 6e+38 at 1, past a float's range"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, StagingError(c.first)) << c.first;
    // A pulse that dies down past the last qtick the timeline keys, which its times are ints of.
    const std::pair<std::string, std::string> longCases[] = {
        {"probes P Value\nflash Value borders 1 " +
             TimeWord(INT_MAX - QticksPerBeat - 100 * QticksPerBar + 1) + "\n",
         "line 2: the flash at 100 dies down past the last qtick a timeline keys"},
        {"probes P Value\npulse Value " + std::to_string(LastBar - 1) + " " + std::to_string(LastBar) + " " +
             std::to_string(LastBar) + " 1 " + std::to_string(LastBar) + "\n",
         "line 2: the pulse at " + std::to_string(LastBar - 1) +
             " dies down past the last qtick a timeline keys"},
    };
    for (const auto& c : longCases)
        EXPECT_EQ(c.second, StagingError(c.first, Longest)) << c.first;
}

// Next to what it refuses, the staging takes what the sync data tool takes: a sum at the edge of a float's
// range, a probe with an empty part inside its name, the last qtick of a beat, a hold up to the sections'
// end, groups whose names only begin like the table's, probes whose names only begin like the part key's or a
// camera's, and the latest time a staging writes on the longest table a timeline holds.
TEST(StagingTest, WhatItTakesAtTheEdgesTheTimelineTakes)
{
    const std::pair<std::string, std::vector<Section>> cases[] = {
        {"probes P Value\nhold Value 0 4 1.7e38\nhold Value 0 4 1.7e38\nramp Value 0 4 -3.4e38 0\n",
         TwoSections},
        {"probes P P..a .b\nhold P..a 0:3:15 202 1\n", TwoSections},
        {"camera Part.x\nshot 0 2 from 0 0 0 look 1 0 0 fov 60 punch 59 0:3:15\nprobes EffectTimes a\n",
         TwoSections},
        {"camera Cam\nshot 0 2 from 0 0 0 look 1 0 0 fov 60\nprobes P Parts Part.x EffectTime.a Cam.Fov.x "
         "Cam.Position "
         "Cam\nhold Part.x 0 1 5\n",
         TwoSections},
        {"probes P Value\nhold Value 0 999999:3:15 1\nflash Value borders 1 999999:3:15\n", Longest},
        {"probes P P.a\nhold P.a 1000000 1000001 1\n", {{0, 2000000, 1, "intro"}}},
        // Lengths that take a time past the last qtick of an int: a pulse whose next one would come there,
        // punches likewise, and a flash that dies down on the last qtick the timeline keys.
        {"probes P Value\npulse Value " + std::to_string(LastBar - 1) + " " + std::to_string(LastBar) + " " +
             std::to_string(LastBar) + " 1 0:0:1\n",
         Longest},
        {"camera C\nshot " + std::to_string(LastBar - 1) + " " + std::to_string(LastBar) +
             " from 0 0 0 look 1 0 0 fov 60 punch 3 " + std::to_string(LastBar) + "\n",
         Longest},
        {"probes P Value\nflash Value borders 1 " + TimeWord(INT_MAX - QticksPerBeat - 100 * QticksPerBar) +
             "\n",
         Longest},

    };
    for (const auto& c : cases)
    {
        ProbeProxy probes;
        probes.SetGlobal();
        Studio::SyncData data;
        EXPECT_NO_THROW(SyncTool::ParseTimeline(
            PartTimeline(c.second) + "\n" + StagingTimeline(c.second, c.first), &data))
            << c.first;
    }
}

class StagedProbesTest : public ::testing::Test
{
protected:
    StagedProbesTest() { probes.SetGlobal(); }

    void Stage(const std::string& text)
    {
        ASSERT_NO_THROW(SyncTool::ParseTimeline(StagingTimeline(TwoSections, text), &data)) << text;
    }

    void At(double qtick)
    {
        probes.Reset();
        data.Apply(qtick);
    }

    float Probe(const char* name) { return probes.GetValue(probes.GetIndex(name)); }

    ProbeProxy probes;
    Studio::SyncData data;
};

Math::Vector3t<float> Normalised(Math::Vector3t<float> v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return Math::Vector3t<float>(v.x / l, v.y / l, v.z / l);
}

float Dot(Math::Vector3t<float> a, Math::Vector3t<float> b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

TEST_F(StagedProbesTest, ACameraFollowsItsShotsLooksWhereTheySayAndCutsJustAfterAShotsEnd)
{
    // Part of a circle on whose way the camera's heading passes 0, looking at a point above the centre with a
    // roll from -5 to 5 degrees; then a straight shot looking down at the origin.
    Stage("camera C\n"
          "shot 0 1 around 0 0 radius 10 angle 160 200 height 4 look 0 0 6 fov 60 roll -5 5\n"
          "shot 1 2 from 20 0 10 to 20 -8 10 look 0 0 0 fov 40 30 punch 4 0:1\n");
    PCamera camera(String("C"));
    for (double qt = 0; qt <= 128; qt += 0.25)
    {
        At(qt);
        camera.Update();
        SCOPED_TRACE("qtick " + std::to_string(qt));
        // The qtick of the cut still shows the first shot's last view.
        const bool circling = qt <= 64;
        const Math::Vector3t<float> p = camera.GetPosition();
        const Math::Vector3t<float> look =
            circling ? Math::Vector3t<float>(0, 0, 6) : Math::Vector3t<float>(0, 0, 0);
        if (circling)
        {
            // Straight lines between keys every half beat stay close to the circle.
            EXPECT_NEAR(10.0f, std::sqrt(p.x * p.x + p.y * p.y), 0.02f);
            EXPECT_FLOAT_EQ(4.0f, p.z);
            EXPECT_NEAR(-5.0f + 10.0f * static_cast<float>(qt) / 64, std::remainder(camera.GetRoll(), 360.0f),
                        1e-3f);
        }
        else
        {
            EXPECT_FLOAT_EQ(20.0f, p.x);
            EXPECT_NEAR(-8.0f * static_cast<float>(qt - 64) / 64, p.y, 1e-3f);
        }
        const Math::Vector3t<float> wanted =
            Normalised(Math::Vector3t<float>(look.x - p.x, look.y - p.y, look.z - p.z));
        EXPECT_GT(Dot(wanted, camera.GetDirection()), 0.9999f);
        // The camera reads an angle below 0 as twice itself.
        for (float angle : {camera.GetTurn(), camera.GetRoll(), camera.GetPitch()})
            EXPECT_GE(angle, 0.0f);
    }
    // Arriving at the cut from before it (as the show does), its qtick shows the ending shot, the next one
    // the new shot.
    At(63.5);
    At(64);
    EXPECT_NEAR(10 * std::cos(200 * 3.14159265f / 180), Probe("C.Position.x"), 1e-3f);
    EXPECT_FLOAT_EQ(60.0f, Probe("C.Fov"));
    At(64.125);
    EXPECT_NEAR(20.0f, Probe("C.Position.x"), 1e-3f);
    // A punch on each beat: four degrees narrower two qticks after it, back ten qticks later.
    const struct
    {
        double qtick;
        float punched;
    } punches[] = {{66, 4}, {71, 2}, {76, 0}, {82, 4}, {114, 4}, {126, 0}};
    for (const auto& punch : punches)
    {
        At(punch.qtick);
        EXPECT_NEAR(40.0f - 10.0f * static_cast<float>(punch.qtick - 64) / 64 - punch.punched, Probe("C.Fov"),
                    1e-3f)
            << "qtick " << punch.qtick;
    }
    // After the last shot the camera holds.
    At(200);
    EXPECT_NEAR(-8.0f, Probe("C.Position.y"), 1e-3f);
    EXPECT_NEAR(30.0f, Probe("C.Fov"), 1e-3f);
}

TEST_F(StagedProbesTest, AProbeIsTheSumOfItsRampsPulsesAndFlashes)
{
    Stage("camera C\n"
          "shot 0 1 from 0 0 0 look 1 0 0 fov 60\n"
          "shot 1 2 from 0 0 0 look 1 0 0 fov 60\n"
          "shot 2 3 from 0 0 0 look 1 0 0 fov 60\n"
          "shot 3 4 from 0 0 0 look 1 0 0 fov 60\n"
          "probes P Value Glow\n"
          "ramp Value 0 1 -1 0\n"
          "hold Glow 1 3 0.25\n"
          "pulse Glow 1 3 0:1 0.5 0:0:8\n"
          "flash Value cuts 0.5 0:0:4\n"
          "flash Value borders 0.25 0:0:4 0 4\n");
    struct Case
    {
        double qtick;
        float value, glow;
    };
    const Case cases[] = {
        // The show starts black, without a frame of the value before the ramp.
        {0, -1, 0},
        {32, -0.5f, 0},
        // A cut inside the section (bar 1), a border (bar 2), a cut again (bar 3); each flash decays over a
        // quarter beat. At the cut's own qtick the ramp has just ended.
        {64, 0, 0},
        {64.5, 0.5f * 3.5f / 4, 0.25f + 0.5f * 7.5f / 8},
        {66, 0.25f, 0.25f + 0.5f * 6 / 8},
        {72, 0, 0.25f},
        {80.5, 0, 0.25f + 0.5f * 7.5f / 8},
        {128.5, 0.25f * 3.5f / 4, 0.25f + 0.5f * 7.5f / 8},
        {192.5, 0.5f * 3.5f / 4, 0},
        {200, 0, 0},
    };
    for (const Case& c : cases)
    {
        At(c.qtick);
        EXPECT_NEAR(c.value, Probe("Value"), 1e-4f) << "qtick " << c.qtick;
        EXPECT_NEAR(c.glow, Probe("Glow"), 1e-4f) << "qtick " << c.qtick;
    }
}

// Stretches that each start before the one before and end together, and others that slope across their
// starts and ends, add up wherever they overlap.
TEST_F(StagedProbesTest, StretchesAddUpInWhateverOrderTheyStart)
{
    Stage("probes P Value\n"
          "hold Value 3 4 1\n"
          "hold Value 2 4 2\n"
          "hold Value 1:2 4 4\n"
          "hold Value 0:1 4 8\n"
          "ramp Value 0:2 3:2 0 16\n"
          "hold Value 0:3 2:1 0.5\n"
          "pulse Value 1:1 3 1 0.5 0:2\n"
          "ramp Value 2:3 3:1 -4 -4\n");
    struct Stretch
    {
        double from, to, first, last;
    };
    const double bar = QticksPerBar, beat = QticksPerBeat;
    const Stretch stretches[] = {
        {3 * bar, 4 * bar, 1, 1},
        {2 * bar, 4 * bar, 2, 2},
        {1 * bar + 2 * beat, 4 * bar, 4, 4},
        {beat, 4 * bar, 8, 8},
        {2 * beat, 3 * bar + 2 * beat, 0, 16},
        {3 * beat, 2 * bar + beat, 0.5, 0.5},
        {bar + beat, bar + 3 * beat, 0.5, 0},
        {2 * bar + beat, 2 * bar + 3 * beat, 0.5, 0},
        {2 * bar + 3 * beat, 3 * bar + beat, -4, -4},
    };
    for (double qtick = 0.5; qtick < 5 * bar; qtick += 3)
    {
        double sum = 0;
        for (const Stretch& s : stretches)
            if (qtick > s.from && qtick < s.to)
                sum += s.first + (s.last - s.first) * (qtick - s.from) / (s.to - s.from);
        At(qtick);
        EXPECT_NEAR(sum, Probe("Value"), 1e-4) << "qtick " << qtick;
    }
}

// Each value reaches the probes as the float nearest to what the staging says, however many digits it takes.
TEST_F(StagedProbesTest, ValuesReachTheProbesAsTheStagingWritesThem)
{
    Stage("camera C\n"
          "shot 0 1 from 1.23456 -0.0004 1e-7 look 9 2.5 0.25 fov 33.33333\n"
          "probes P Value Glow\n"
          "hold Value 0 1 0.0004\n"
          "hold Glow 0 1 123456.7\n"
          "hold Glow 0 1 0.1\n");
    At(32);
    EXPECT_EQ(1.23456f, Probe("C.Position.x"));
    EXPECT_EQ(-0.0004f, Probe("C.Position.y"));
    EXPECT_EQ(1e-7f, Probe("C.Position.z"));
    EXPECT_EQ(33.33333f, Probe("C.Fov"));
    EXPECT_EQ(0.0004f, Probe("Value"));
    EXPECT_EQ(static_cast<float>(123456.7 + 0.1), Probe("Glow"));
}

// A number is taken where the timeline takes it as a value. One the timeline refuses is refused on the
// staging's own line, not on a line of the timeline the staging writes.
TEST_F(StagedProbesTest, NumbersAreTakenWhereTheTimelineTakesThem)
{
    const std::pair<std::string, std::string> cases[] = {
        {"nan", "is not a finite number"},
        {"NaN", "is not a finite number"},
        {"inf", "is not a finite number"},
        {"-inf", "is not a finite number"},
        {"infinity", "is not a finite number"},
        {"1e999", "is out of a float's range"},
        {"-1e999", "is out of a float's range"},
        {"1e39", "is out of a float's range"},
        {"1e-50", "is out of a float's range"},
        {"0x1p3", "is not a number"},
        {"0x10", "is not a number"},
        {"+1", "is not a number"},
        {"1", ""},
        {"-0.5", ""},
        {".5", ""},
        {"3.", ""},
        {"2.5e1", ""},
        {"1E3", ""},
    };
    for (const auto& c : cases)
    {
        const std::string& word = c.first;
        EXPECT_EQ(StagingError("probes P Value\nhold Value 0 1 " + word + "\n"),
                  c.second.empty() ? "" : "line 2: '" + word + "' " + c.second);
        Studio::SyncData timeline;
        bool taken = true;
        try
        {
            SyncTool::ParseTimeline("group G T\nblock G 0 64\nkey T 0 linear " + word + "\n", &timeline);
        }
        catch (const SyncTool::TimelineError&)
        {
            taken = false;
        }
        EXPECT_EQ(taken, c.second.empty()) << word;
    }
}

} // namespace
