// The score: the table of sections refused where it has gaps or unknown values, and the show's own table and
// sync data as built: probes evaluated every 1/30 s over 230 s give the part of the table, a field of view
// above 0 and no angle below 0 for every camera, post-processing within what the chain takes, each part's
// clock rising in seconds from 0, and a typed page of the table whose clock rises in seconds from its block's
// start; each part seen through its own camera from its first frame to its last, at every border, cut only
// on the phrases of four bars and never held for more than eight; each part's camera inside its room and
// never nearly still for four seconds; the balls in view, over the bowl's rim, through every shot of the
// peak; the picture answering the music (post-processing in most sections, the glow pulsing on the peak's
// beats) and fading to black with it; the cameras' tracks in the order the controller flies them; the pages
// one after another, each typed to its end inside its block and the show; and, played through a studio root
// as the demo plays it, no probe of the post-processing jumping between two frames by more than a cut's flash
// where nothing cuts.
#include "tests/demos/quelfor/DemoFixture.h"

#include "demos/quelfor/Typewriter.h"
#include "korvan/core/Managed.h"
#include "korvan/io/MemoryStream.h"
#include "korvan/math/Matrix4.h"
#include "korvan/math/Vector4t.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/render/PCamera.h"
#include "korvan2utils/studio/Block.h"
#include "korvan2utils/studio/Root.h"
#include "korvan2utils/studio/SyncData.h"
#include "korvan2utils/studio/SyncDataFile.h"
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tools/quelfor-scenes/Meshes.h"
#include "tools/quelfor-score/Sections.h"
#include "tools/quelfor-score/Staging.h"
#include "tools/syncdata/Timeline.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace QuelforScore;

namespace
{

std::string SectionError(const std::string& text)
{
    try
    {
        ParseSections(text);
    }
    catch (const QuelforScore::SectionError& e)
    {
        return e.what();
    }
    return "";
}

TEST(ScoreTest, TheTableOfSectionsIsRefusedWhereItCannotBeFollowed)
{
    const std::pair<std::string, std::string> cases[] = {
        {"0 200 1 intro\n", ""},
        {"# none\n\n", "no sections"},
        {"0 100 1 intro\n", "the sections end at bar 100, before the show does"},
        {"1 200 1 intro\n", "line 1: the section starts at bar 1, not at bar 0"},
        {"0 10 1 intro\n12 200 2 groove\n", "line 2: the section starts at bar 12, not at bar 10"},
        {"0 10 1 intro\n10 200 8 groove\n", "line 2: part 8 is not 1 to 7"},
        {"0 0 1 intro\n", "line 1: a section needs at least one bar"},
        {"0 200 1 polka\n", "line 1: unknown music 'polka'"},
        {"0 200 1\n", "line 1: a section is BAR BARS PART MUSIC"},
        {"0 200 1 intro loud\n", "line 1: a section is BAR BARS PART MUSIC"},
        // Bars whose qticks no timeline holds: the part key's block would end past an int.
        {"0 33554431 1 intro\n", ""},
        {"0 33554432 1 intro\n",
         "line 1: the section ends at bar 33554432, past bar 33554431, the last that a "
         "timeline holds"},
        {"0 67109064 1 intro\n",
         "line 1: the section ends at bar 67109064, past bar 33554431, the last that a "
         "timeline holds"},
        {"0 40000000 1 intro\n",
         "line 1: the section ends at bar 40000000, past bar 33554431, the last that a "
         "timeline holds"},
        {"0 10 1 intro\n10 2147483000 2 groove\n",
         "line 2: the section ends at bar 2147483010, past bar 33554431, the last that a timeline holds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, SectionError(c.first)) << c.first;
    EXPECT_NEAR(230.0, BarSeconds(ShowQticks / 64.0), 0.02);
}

// The timeline of the longest table a timeline holds is one the sync data tool takes, and each part's clock
// ends its section at the float nearest to the section's seconds, a section of one bar too.
TEST(ScoreTest, ThePartTimelineIsTakenToTheLastBarAndItsClocksEndOnTheirSeconds)
{
    ProbeProxy probes;
    probes.SetGlobal();
    Studio::SyncData longest;
    EXPECT_NO_THROW(SyncTool::ParseTimeline(PartTimeline(ParseSections("0 33554431 1 intro\n")), &longest));

    const std::vector<Section> sections =
        ParseSections("0 1 1 intro\n1 2 2 groove\n3 15 3 drive\n18 200 4 peak\n");
    Studio::SyncData data;
    SyncTool::ParseTimeline(PartTimeline(sections), &data);
    for (size_t s = 0; s + 1 < sections.size(); ++s)
    {
        probes.Reset();
        data.Apply((sections[s].bar + sections[s].bars) * QticksPerBar);
        EXPECT_EQ(static_cast<float>(BarSeconds(sections[s].bars)),
                  probes.GetValue(probes.GetIndex("EffectTime")))
            << "the section of " << sections[s].bars << " bars";
    }
}

// The timeline tool's exit status; its standard error goes into the scratch folder's "err".
int RunTimelineTool(const KorvanTest::ScratchFolder& scratch, const std::string (&inputs)[3],
                    const std::string& output)
{
    std::string command = "'" + std::string(QUELFOR_TIMELINE_TOOL) + "'";
    for (const std::string& input : inputs)
        command += " '" + input + "'";
    command += " '" + output + "' 2>'" + scratch.File("err") + "'";
    return std::system(command.c_str());
}

// A table, staging or rest of the timeline that the tool cannot read, a folder or a file that is not there,
// is refused with the system's reason, and the timeline it would write stays as it was (read as empty, a
// folder gave a timeline without the cameras and probes, or without the rest, or no sections).
TEST(ScoreTest, TheTimelineToolRefusesAnInputItCannotReadAndLeavesItsOutput)
{
    KorvanTest::ScratchFolder scratch("quelfor-timeline");
    const std::string folder = scratch.File("folder"), absent = scratch.File("absent.txt");
    const std::string output = scratch.File("timeline.txt");
    std::filesystem::create_directory(folder);
    const std::pair<std::string, std::string> unreadable[] = {{folder, "Is a directory"},
                                                              {absent, "No such file or directory"}};
    for (int input = 0; input < 3; ++input)
        for (const auto& path : unreadable)
        {
            std::string inputs[3] = {QUELFOR_SECTIONS, QUELFOR_STAGING, QUELFOR_TIMELINE};
            inputs[input] = path.first;
            KorvanTest::WriteFile(output, "the timeline before");
            const int status = RunTimelineTool(scratch, inputs, output);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << path.first << " as input " << input;
            EXPECT_EQ("quelfor-timeline: cannot read " + path.first + ": " + path.second + "\n",
                      KorvanTest::ReadFile(scratch.File("err")));
            EXPECT_EQ("the timeline before", KorvanTest::ReadFile(output))
                << path.first << " as input " << input;
        }
    const std::string inputs[3] = {QUELFOR_SECTIONS, QUELFOR_STAGING, QUELFOR_TIMELINE};
    ASSERT_EQ(0, RunTimelineTool(scratch, inputs, output)) << KorvanTest::ReadFile(scratch.File("err"));
    EXPECT_EQ(KorvanTest::ReadFile(QUELFOR_MADE "/timeline.txt"), KorvanTest::ReadFile(output));
}

// The rest of the timeline is parsed by the timeline's own parser after what the table and the staging
// make: what it cannot take, and a group or track that the table or the staging defines too, is refused on
// the rest's own line, naming the other's; what it takes makes a timeline that syncdata takes, the rest
// written after the rest as it stands but for a byte order mark at its start.
TEST(ScoreTest, TheTimelineToolRefusesARestThatSyncdataWouldRefuseOnTheRestsOwnLine)
{
    KorvanTest::ScratchFolder scratch("quelfor-timeline");
    const std::string sections = scratch.File("sections.txt"), staging = scratch.File("staging.txt");
    const std::string rest = scratch.File("rest.txt"), output = scratch.File("timeline.txt");
    KorvanTest::WriteFile(sections, "0 135 1 intro\n");
    KorvanTest::WriteFile(staging,
                          "camera Cam\nshot 0 4 from -17 -11 3 look 0 0 5 fov 60\nprobes Post Post.Glow\n");
    const std::string inStaging = " is defined in " + staging + " too, on line ";
    const std::string inSections = " is made from the table of sections " + sections;
    const std::pair<std::string, std::string> refused[] = {
        {"group G G.a\nblock G 0 64\nkey G.a 0 cosin 1\n", "line 3: unknown mode 'cosin'"},
        {"# the staging's\ngroup Post Other.x\n", "line 2: group 'Post'" + inStaging + "3"},
        {"group Other Other.x Cam.Fov\n", "line 1: track 'Cam.Fov'" + inStaging + "1"},
        {"\n\ngroup Other Post.Glow\n", "line 3: track 'Post.Glow'" + inStaging + "3"},
        {"group Part Other.x\n", "line 1: group 'Part'" + inSections},
        {"group EffectTime Other.x\n", "line 1: group 'EffectTime'" + inSections},
        {"group Other EffectTime\n", "line 1: track 'EffectTime'" + inSections},
        // In the made timeline it would key the staging's last block.
        {"key Post.Glow 0 hold 1\n", "line 1: a key before any block"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFgroup G G.a\n", "line 1: unknown statement '\xEF\xBB\xBFgroup'"},
    };
    const std::string inputs[3] = {sections, staging, rest};
    for (const auto& row : refused)
    {
        KorvanTest::WriteFile(rest, row.first);
        KorvanTest::WriteFile(output, "the timeline before");
        const int status = RunTimelineTool(scratch, inputs, output);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << row.first;
        EXPECT_EQ("quelfor-timeline: " + rest + ": " + row.second + "\n",
                  KorvanTest::ReadFile(scratch.File("err")));
        EXPECT_EQ("the timeline before", KorvanTest::ReadFile(output)) << row.first;
    }

    // Blocks of the staging's groups, lines ended by CR, a mark at the start.
    const std::string taken[] = {"block Post 0 64 More\nkey Post.Glow 0 hold 1\ngroup G G.a\nblock G 0 64\n",
                                 "group G G.a\rblock G 0 64\rkey G.a 0 hold 1\r",
                                 "\xEF\xBB\xBFgroup G G.a\nblock G 0 64\n"};
    for (const std::string& text : taken)
    {
        KorvanTest::WriteFile(rest, text);
        ASSERT_EQ(0, RunTimelineTool(scratch, inputs, output)) << KorvanTest::ReadFile(scratch.File("err"));
        const std::string made = KorvanTest::ReadFile(output);
        const std::string written = text.substr(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
        EXPECT_EQ(made.substr(made.size() - std::min(made.size(), written.size())), written);
        const std::string command = std::string("'") + QUELFOR_SYNCDATA_TOOL + "' '" + output + "' '" +
                                    scratch.File("syncdata.bin") + "' 2>'" + scratch.File("err") + "'";
        EXPECT_EQ(0, std::system(command.c_str()))
            << text << ": " << KorvanTest::ReadFile(scratch.File("err"));
    }
}

class ShowSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        probes.SetGlobal();
        sections = ParseSections(KorvanTest::ReadFile(QUELFOR_SECTIONS));
        std::string bytes = KorvanTest::ReadFile(QUELFOR_SYNCDATA);
        ASSERT_FALSE(bytes.empty());
        Managed<IO::MemoryStream> stream(new IO::MemoryStream());
        stream->Write(bytes.data(), 1, static_cast<int>(bytes.size()));
        stream->Seek(IO::SeekOriginBegin, 0);
        Studio::SyncDataFile::Read(&data, stream.Get());
    }

    float Probe(const char* name) { return probes.GetValue(probes.GetIndex(name)); }

    ProbeProxy probes;
    Studio::SyncData data;
    std::vector<Section> sections;
};

TEST_F(ShowSyncTest, EveryFrameShowsThePartOfItsSectionThroughCamerasInView)
{
    ASSERT_GT(data.GetBlockCount(), 0);
    const double qticksPerSecond = BeatsPerMinute / 60.0 * QticksPerBeat;
    int frames = 0, borders = 0, typed = 0;
    for (int n = 0; n <= 230 * 30; ++n)
    {
        const double seconds = n / 30.0, qt = seconds * qticksPerSecond;
        probes.Reset();
        data.Apply(qt);
        const Section* now = nullptr;
        for (const Section& s : sections)
            if (qt >= s.bar * QticksPerBar && qt < (s.bar + s.bars) * QticksPerBar)
                now = &s;
        ASSERT_NE(nullptr, now) << seconds;
        const int part = static_cast<int>(Probe("Part"));
        const bool atBorder = now != &sections.front() && std::fabs(qt - now->bar * QticksPerBar) < 1e-6;
        if (!(atBorder && part == (now - 1)->part))
        {
            ASSERT_EQ(now->part, part) << "at " << seconds << " s";
        }
        for (const std::string camera : {"Camera", "Typewriter.Camera", "Metaballs.Camera", "Light"})
        {
            ASSERT_GT(Probe((camera + ".Fov").c_str()), 0.0f) << camera << " at " << seconds << " s";
            // A camera reads an angle below 0 as twice itself.
            for (const char* angle : {".Turn", ".Roll", ".Pitch"})
                ASSERT_GE(Probe((camera + angle).c_str()), 0.0f)
                    << camera << angle << " at " << seconds << " s";
        }
        // The post-processing within what its programs take: saturation and value from -1 to 1 (1 grey or
        // white, -1 stronger colours or black), distortion from 0 to 1, the glow and its lines at most 1.
        const struct
        {
            const char* name;
            float low, high;
        } chain[] = {{"Saturation", -1, 1},
                     {"Value", -1, 1},
                     {"Postproc.Fuckup", 0, 1},
                     {"Postproc.Glow", 0, 1},
                     {"Postproc.Lines", 0, 1}};
        for (const auto& probe : chain)
            ASSERT_TRUE(Probe(probe.name) >= probe.low && Probe(probe.name) <= probe.high)
                << probe.name << " " << Probe(probe.name) << " at " << seconds << " s";
        ASSERT_EQ(1.0f, Probe("ClearColor.w")) << seconds;
        // The part's clock: seconds since its section began; on a border, the part shown still runs on
        // its own section's clock, at its end.
        const Section* shown = atBorder && part == (now - 1)->part ? now - 1 : now;
        const double since = seconds - BarSeconds(shown->bar);
        ASSERT_NEAR(since, Probe("EffectTime"), 1e-3) << seconds;
        // The typed page: one of the table, its clock the seconds since its block began (the camera's field
        // of view is above 0 throughout, above).
        const float page = Probe("Typewriter.String");
        ASSERT_TRUE(page == std::floor(page) && page >= 0 && page < Typewriter::PageCount)
            << page << " at " << seconds << " s";
        if (page != 0)
        {
            Studio::Block* block = nullptr;
            ASSERT_TRUE(data.FindBlock(qt, "Typewriter", block)) << seconds;
            ASSERT_NEAR((qt - block->start) / qticksPerSecond, Probe("Typewriter.Time"), 1e-3) << seconds;
            ++typed;
        }
        if (atBorder)
            ++borders;
        ++frames;
    }
    EXPECT_EQ(6901, frames);
    // Frames at 1/30 s land on the borders whose bar starts on a whole number of seconds' thirtieths.
    EXPECT_GT(borders, 0);
    EXPECT_GT(typed, 0) << "no typed page in the show";
}

// The show's camera, track by track; angles are compared the short way round.
struct CameraTrack
{
    const char* name;
    bool angle, position;
};
const CameraTrack CameraTracks[] = {{"Camera.Position.x", false, true}, {"Camera.Position.y", false, true},
                                    {"Camera.Position.z", false, true}, {"Camera.Turn", true, false},
                                    {"Camera.Roll", true, false},       {"Camera.Pitch", true, false},
                                    {"Camera.Fov", false, false}};

// Each part's scene: the room its camera stays in, by the part's key. The camera keeps two units from every
// wall (the near plane's corners lie 1.7 units from the eye at the show's widest view, so a camera nearer a
// wall sees through it); the scene's size is the room's diagonal.
struct Scene
{
    int part;
    const char* room;
    double low[3], high[3];

    double Size() const
    {
        double sum = 0;
        for (int i = 0; i < 3; ++i)
            sum += (high[i] - low[i]) * (high[i] - low[i]);
        return std::sqrt(sum);
    }
};
const Scene Scenes[] = {
    {1, "the board room", {-20, -15, 0}, {20, 15, 12}},
    {2, "the slime's hall", {-450, -450, -100}, {450, 450, 400}},
    {3, "the corridor between its ribs", {0, -5.2, 0}, {240, 5.2, 8.2}},
    {4, "the cube room", {-420, -200, 0}, {20, 240, 300}},
    // The wall has no room: the air over it, above its highest cubes and no farther out than a third of its
    // width, which keeps the whole wall within the far plane.
    {5, "the air over the cube wall", {-700, -700, 150}, {2600, 2600, 2000}},
    {6, "the air over the balls' table", {-167, -195, -60.2}, {233, 105, 300}},
    {7, "the board room", {-20, -15, 0}, {20, 15, 12}},
};
const double WallClearance = 2.0;

const Scene& SceneOf(int part)
{
    for (const Scene& scene : Scenes)
        if (scene.part == part)
            return scene;
    ADD_FAILURE() << "no scene for part " << part;
    return Scenes[0];
}

// The camera moves at most a scene's size in eight seconds, and turns or zooms at most two degrees a qtick
// (75 a second), while one set-up shows: a neighbour's camera lies farther away. Between two set-ups the
// picture cuts, on a phrase's border (every four bars) and at least every eight bars.
const double SizePerSecond = 1.0 / 8, DegreesPerQtick = 2.0;
const int PhraseBars = 4, LongestSetUpBars = 8;

// Each part is seen through its own camera from its first frame to its last, at every border: probed every
// eighth of a qtick over the show (the borders' exact qticks among them, where the ending part still shows),
// the camera keeps within the values of the keys in its own section (a key on a border ends the one section
// with its left value and starts the next with its right one) and never jumps while one set-up shows, so the
// new part is never seen through its neighbour's camera, nor does the camera leap to its own a moment late;
// inside a section it cuts only right after a phrase's border.
TEST_F(ShowSyncTest, EachPartIsSeenThroughItsOwnCameraFromItsFirstFrameToItsLast)
{
    Studio::Block* camera = nullptr;
    int cameraBlocks = 0;
    for (int i = 0; i < data.GetBlockCount(); ++i)
    {
        Studio::Block* block = data.GetBlock(i);
        if (block && block->group && block->group->name == "Camera")
        {
            camera = block;
            ++cameraBlocks;
        }
    }
    ASSERT_EQ(1, cameraBlocks);
    ASSERT_LT(camera->start, 0);
    ASSERT_GT(static_cast<int64_t>(camera->start) + camera->length, ShowQticks);
    const size_t trackCount = sizeof CameraTracks / sizeof CameraTracks[0];

    // The range of the values that each section's own keys give each track; the first section owns the keys
    // before the show, the last those after it.
    struct Range
    {
        float low = INFINITY, high = -INFINITY;
        int keys = 0;
        void Add(float value)
        {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    };
    std::vector<std::vector<Range>> own(sections.size(), std::vector<Range>(trackCount));
    for (size_t t = 0; t < trackCount; ++t)
    {
        Studio::Pattern* pattern = nullptr;
        for (int j = 0; j < camera->group->tracks.GetCount() && j < camera->patterns.GetCount(); ++j)
            if (camera->group->tracks[j]->name == CameraTracks[t].name)
                pattern = camera->patterns[j];
        ASSERT_NE(nullptr, pattern) << CameraTracks[t].name;
        for (size_t s = 0; s < sections.size(); ++s)
        {
            const int from = sections[s].bar * QticksPerBar - camera->start;
            const int to = (sections[s].bar + sections[s].bars) * QticksPerBar - camera->start;
            const bool first = s == 0, last = s + 1 == sections.size();
            Range& range = own[s][t];
            for (int k = 0; k < pattern->GetKeyCount(); ++k)
            {
                const Studio::Key& key = pattern->GetKey(k);
                if ((!first && key.time < from) || (!last && key.time > to))
                    continue;
                if (first || key.time > from)
                    range.Add(key.leftValue);
                if (last || key.time < to)
                    range.Add(key.rightValue);
                ++range.keys;
            }
            EXPECT_GT(range.keys, 0) << "no key of its own for " << CameraTracks[t].name << " in part "
                                     << sections[s].part << "'s section";
        }
    }

    const double step = 1.0 / 8, qticksPerSecond = BeatsPerMinute / 60.0 * QticksPerBeat;
    std::vector<std::vector<bool>> reported(sections.size(), std::vector<bool>(trackCount, false));
    std::vector<float> before(trackCount);
    size_t beforeSection = sections.size();
    int borders = 0;
    // Where each section's set-ups begin: its start and its cuts.
    std::vector<std::vector<double>> setUps(sections.size());
    for (int n = 0; n <= ShowQticks * 8; ++n)
    {
        const double qt = n * step, previous = qt - step;
        probes.Reset();
        data.Apply(qt);
        // The section shown: on its first qtick, the one that ends there (the part key changes just after).
        size_t s = 0;
        while (s + 1 < sections.size() && qt > (sections[s].bar + sections[s].bars) * QticksPerBar)
            ++s;
        ASSERT_EQ(sections[s].part, static_cast<int>(Probe("Part"))) << "at qtick " << qt;
        if (s + 1 < sections.size() && qt == (sections[s].bar + sections[s].bars) * QticksPerBar)
            ++borders;
        if (s != beforeSection)
            setUps[s].push_back(sections[s].bar * QticksPerBar);
        const double size = SceneOf(sections[s].part).Size();
        const bool onPhrase = s == beforeSection && std::fmod(previous, PhraseBars * QticksPerBar) == 0;
        bool cut = false;
        for (size_t t = 0; t < trackCount; ++t)
        {
            const float value = Probe(CameraTracks[t].name);
            const Range& range = own[s][t];
            const bool inRange = value >= range.low - 1e-3f && value <= range.high + 1e-3f;
            double change = s == beforeSection ? value - before[t] : 0.0;
            if (CameraTracks[t].angle)
                change = std::remainder(change, 360.0);
            const double most = CameraTracks[t].position ? size * SizePerSecond / qticksPerSecond * step
                                                         : DegreesPerQtick * step;
            const bool jump = std::fabs(change) > most;
            cut = cut || (jump && onPhrase);
            if (!reported[s][t] && !(inRange && (!jump || onPhrase)))
            {
                reported[s][t] = true;
                std::string what;
                if (!inRange)
                    what += ", outside its own keys' " + std::to_string(range.low) + " to " +
                            std::to_string(range.high);
                if (jump)
                    what += ", a jump of " + std::to_string(change) + " from an eighth of a qtick before";
                ADD_FAILURE() << CameraTracks[t].name << " at qtick " << qt << " ("
                              << qt / QticksPerBeat * 60 / BeatsPerMinute << " s), part " << sections[s].part
                              << " shown: " << value << what;
            }
            before[t] = value;
        }
        if (cut)
            setUps[s].push_back(previous);
        beforeSection = s;
    }
    EXPECT_EQ(static_cast<int>(sections.size()) - 1, borders);
    // Every section cuts between set-ups, and none shows longer than eight bars.
    for (size_t s = 0; s < sections.size(); ++s)
    {
        SCOPED_TRACE("part " + std::to_string(sections[s].part) + "'s section");
        EXPECT_GE(setUps[s].size(), 2u) << "no cut inside the section";
        const double end = std::min<double>((sections[s].bar + sections[s].bars) * QticksPerBar, ShowQticks);
        for (size_t k = 0; k < setUps[s].size(); ++k)
        {
            const double next = k + 1 < setUps[s].size() ? setUps[s][k + 1] : end;
            EXPECT_LE(next - setUps[s][k], LongestSetUpBars * QticksPerBar)
                << "the set-up from bar " << setUps[s][k] / QticksPerBar;
        }
    }
}

// Each part's camera stays inside its room and is never nearly still: sampled every 1/30 s, in every window
// of four seconds inside a section the camera moves by at least a fiftieth of its scene's size or turns by
// at least five degrees.
TEST_F(ShowSyncTest, EachPartsCameraStaysInItsRoomAndIsNeverNearlyStillForFourSeconds)
{
    const double qticksPerSecond = BeatsPerMinute / 60.0 * QticksPerBeat;
    const int window = 4 * 30;
    const double share = 1.0 / 50, degrees = 5.0;
    struct Frame
    {
        size_t section;
        Math::Vector3t<float> position, direction;
    };
    std::vector<Frame> frames;
    PCamera camera(String("Camera"));
    for (int n = 0; n <= 230 * 30; ++n)
    {
        const double seconds = n / 30.0, qt = seconds * qticksPerSecond;
        probes.Reset();
        data.Apply(qt);
        size_t s = 0;
        while (s + 1 < sections.size() && qt > (sections[s].bar + sections[s].bars) * QticksPerBar)
            ++s;
        camera.Update();
        frames.push_back({s, camera.GetPosition(), camera.GetDirection()});
        const Scene& scene = SceneOf(sections[s].part);
        const float p[3] = {camera.GetPosition().x, camera.GetPosition().y, camera.GetPosition().z};
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(p[i] >= scene.low[i] + WallClearance && p[i] <= scene.high[i] - WallClearance)
                << "the camera at (" << p[0] << ", " << p[1] << ", " << p[2] << ") leaves " << scene.room
                << " at " << seconds << " s";
    }
    std::vector<bool> reported(sections.size(), false);
    for (size_t i = 0; i + window < frames.size(); ++i)
    {
        const Frame& first = frames[i];
        if (frames[i + window].section != first.section || reported[first.section])
            continue;
        double moved = 0, turned = 0;
        for (size_t j = i + 1; j <= i + window; ++j)
        {
            const Math::Vector3t<float> d(frames[j].position.x - first.position.x,
                                          frames[j].position.y - first.position.y,
                                          frames[j].position.z - first.position.z);
            moved = std::max(moved, static_cast<double>(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z)));
            const float cosine = frames[j].direction.x * first.direction.x +
                                 frames[j].direction.y * first.direction.y +
                                 frames[j].direction.z * first.direction.z;
            turned =
                std::max(turned, std::acos(std::min(1.0, static_cast<double>(cosine))) * 180 / 3.14159265);
        }
        const Scene& scene = SceneOf(sections[first.section].part);
        if (moved < share * scene.Size() && turned < degrees)
        {
            reported[first.section] = true;
            ADD_FAILURE() << "in " << scene.room << " from " << i / 30.0 << " s the camera moves only "
                          << moved << " units (of " << scene.Size() << ") and turns " << turned
                          << " degrees in four seconds";
        }
    }
}

// The balls are the peak's subject, and every shot of it keeps them in view: sampled every 1/30 s through
// the show's camera, a ball is in view where its middle lies inside the picture the part draws (16:9) and the
// camera sees it over the bowl's rim, the line from the camera to it crossing the rim's height within the
// bowl's outer radius; from level with the rim or below it the bowl's wall stands between. In every frame of
// the peak a quarter of the balls at least are in view, and over each of its shots half of them on average.
TEST_F(ShowSyncTest, EveryShotOfThePeakKeepsTheBallsInView)
{
    const Section* peak = nullptr;
    for (const Section& s : sections)
        if (s.part == 6)
            peak = &s;
    ASSERT_NE(nullptr, peak);
    const int balls = 12;
    const QuelforScenes::Vec3 bowl = QuelforScenes::BallsBowlCentre;
    const double qticksPerSecond = BeatsPerMinute / 60.0 * QticksPerBeat;
    const double start = peak->bar * QticksPerBar, end = (peak->bar + peak->bars) * QticksPerBar;
    const double phrase = PhraseBars * QticksPerBar;
    struct Shot
    {
        int frames = 0, inView = 0, fewest = balls + 1;
        double fewestAt = 0;
    };
    std::vector<Shot> shots(static_cast<size_t>(peak->bars / PhraseBars));
    PCamera camera(String("Camera"));
    for (int n = static_cast<int>(start / qticksPerSecond * 30) + 1; n / 30.0 * qticksPerSecond <= end; ++n)
    {
        const double seconds = n / 30.0, qt = seconds * qticksPerSecond;
        probes.Reset();
        data.Apply(qt);
        camera.Update();
        // The projection the part draws with (the depth convention moves no point across the picture).
        const Math::Matrix4 viewProjection =
            Math::Matrix4::CreatePerspective(0, camera.GetFov(), 16.0f / 9.0f, 1.0f, 10000.0f) *
            camera.GetViewMatrix();
        const Math::Vector3t<float> eye = camera.GetPosition();
        int inView = 0;
        for (int b = 0; b < balls; ++b)
        {
            const QuelforScenes::Vec3 c = QuelforScenes::BallCentre(b, Probe("EffectTime"));
            const Math::Vector4t<float> clip =
                viewProjection.Transform(Math::Vector4t<float>(c.x, c.y, c.z, 1));
            if (clip.w <= 0 || std::fabs(clip.x) > clip.w || std::fabs(clip.y) > clip.w || eye.z <= bowl.z)
                continue;
            const float over = (eye.z - bowl.z) / (eye.z - c.z);
            const float x = eye.x + (c.x - eye.x) * over - bowl.x, y = eye.y + (c.y - eye.y) * over - bowl.y;
            inView += std::sqrt(x * x + y * y) < QuelforScenes::BallsBowlOuter;
        }
        // The qtick of a cut still shows the ending shot.
        Shot& shot =
            shots[std::min(shots.size() - 1, static_cast<size_t>(std::ceil((qt - start) / phrase) - 1))];
        ++shot.frames;
        shot.inView += inView;
        if (inView < shot.fewest)
        {
            shot.fewest = inView;
            shot.fewestAt = seconds;
        }
    }
    for (size_t k = 0; k < shots.size(); ++k)
    {
        const Shot& shot = shots[k];
        const int bar = peak->bar + static_cast<int>(k) * PhraseBars;
        ASSERT_GT(shot.frames, 0) << "bar " << bar;
        const double average = static_cast<double>(shot.inView) / shot.frames;
        EXPECT_TRUE(shot.fewest * 4 >= balls && average * 2 >= balls)
            << std::fixed << std::setprecision(2) << "the shot of bars " << bar << " to " << bar + PhraseBars
            << " (from " << BarSeconds(bar) << " s): " << average << " of the " << balls
            << " balls in view on average, " << shot.fewest << " at " << shot.fewestAt << " s";
    }
}

// The picture answers the music: the post-processing is at work (a probe of the chain above 0) in at least
// five of the seven sections, and in the peak the glow pulses with the beat: sampled every 1/30 s, it is
// higher in each beat's first quarter than anywhere in its second half.
TEST_F(ShowSyncTest, ThePostProcessingWorksInMostSectionsAndTheGlowPulsesOnThePeaksBeats)
{
    const double qticksPerSecond = BeatsPerMinute / 60.0 * QticksPerBeat;
    std::vector<bool> working(sections.size(), false);
    const Section* peak = nullptr;
    for (const Section& s : sections)
        if (s.music == "peak")
            peak = &s;
    ASSERT_NE(nullptr, peak);
    // Per beat of the peak: the highest glow in its first quarter and in its second half.
    const int beats = peak->bars * BeatsPerBar;
    std::vector<float> early(beats, -1), late(beats, -1);
    for (int n = 0; n <= 230 * 30; ++n)
    {
        const double qt = n / 30.0 * qticksPerSecond;
        probes.Reset();
        data.Apply(qt);
        for (size_t s = 0; s < sections.size(); ++s)
            if (qt > sections[s].bar * QticksPerBar &&
                qt < (sections[s].bar + sections[s].bars) * QticksPerBar)
                for (const char* name :
                     {"Saturation", "Value", "Postproc.Fuckup", "Postproc.Glow", "Postproc.Lines"})
                    working[s] = working[s] || Probe(name) > 0;
        const double since = qt - peak->bar * QticksPerBar;
        if (since >= 0 && since < beats * QticksPerBeat)
        {
            const int beat = static_cast<int>(since / QticksPerBeat);
            const double into = since - beat * QticksPerBeat;
            float& highest = into < QticksPerBeat / 4 ? early[beat] : late[beat];
            if (into < QticksPerBeat / 4 || into >= QticksPerBeat / 2)
                highest = std::max(highest, Probe("Postproc.Glow"));
        }
    }
    EXPECT_GE(std::count(working.begin(), working.end(), true), 5);
    for (int beat = 0; beat < beats; ++beat)
        EXPECT_GE(early[beat] - late[beat], 0.2f) << "no glow on beat " << beat << " of the peak";
}

// The picture fades to black with the music: in the show's last two seconds the value only falls, from a
// picture still seen to black (-1) before the end, with no typed page over it (the typewriter draws after
// the post-processing) and no distortion (whose rolling bars would light the black).
TEST_F(ShowSyncTest, ThePictureFadesToBlackInTheLastTwoSeconds)
{
    const double qticksPerSecond = BeatsPerMinute / 60.0 * QticksPerBeat;
    float before = 1;
    bool black = false;
    for (int n = 228 * 30; n < 230 * 30; ++n)
    {
        const double seconds = n / 30.0;
        probes.Reset();
        data.Apply(seconds * qticksPerSecond);
        const float value = Probe("Value");
        if (n == 228 * 30)
        {
            EXPECT_GT(value, -0.9f) << "the picture is gone before the last two seconds";
        }
        EXPECT_LE(value, before) << seconds << " s";
        before = value;
        black = value <= -1.0f;
        EXPECT_EQ(0.0f, Probe("Typewriter.String")) << seconds << " s";
        EXPECT_EQ(0.0f, Probe("Postproc.Fuckup")) << seconds << " s";
    }
    EXPECT_TRUE(black) << "the last frame is not black";
}

// The show as the demo plays it: the studio root set up as the demo's on the archive the build made, its
// clock stopped and set to each frame's time, so that each tick applies the sync data at the qticks that the
// root's tempo makes of the seconds.
class PlayedShowTest : public DemoTest::DemoFixture
{
protected:
    void SetUp() override
    {
        StartOnArchive(160, 90);
        root = new Studio::Root(app);
        root->SetFont(GUI::FontResource("arial.ttf:12"));
        root->SetDataFolder(Studio::FolderResource("studio"));
        root->SetBPM(BeatsPerMinute); // the demo's tempo, which the score is written in
        root->Load();
        GUI::Widget::CollectGarbage();
        root->Pause();
    }

    // The root goes before the application.
    void TearDown() override
    {
        if (root)
            ReleaseStudioRoot(root);
        root = nullptr;
        DemoFixture::TearDown();
    }

    // The named probes at a time of the show, as the tick for it leaves them.
    std::vector<float> At(double seconds, const std::vector<std::string>& names)
    {
        root->SetTime(seconds);
        root->Tick();
        ProbeProxy* probes = ProbeProxy::GetGlobal();
        std::vector<float> values;
        for (const std::string& name : names)
            values.push_back(probes->GetValue(probes->GetIndex(name.c_str())));
        return values;
    }

    std::vector<std::string> TracksOf(const char* groupName) const
    {
        std::vector<std::string> names;
        const Studio::SyncData* data = root->GetSyncData();
        for (int g = 0; g < data->GetGroupCount(); ++g)
            if (data->GetGroup(g)->name == groupName)
                for (int t = 0; t < data->GetGroup(g)->tracks.GetCount(); ++t)
                    names.push_back(data->GetGroup(g)->tracks[t]->name.GetCString());
        return names;
    }

    Studio::Root* root = nullptr;
};

// Outside the cuts the post-processing never changes the picture at once by more than a cut's flash does:
// between two frames 1/30 s apart none of its probes moves by more than the largest step any of them takes
// on a cut's qtick (a key of the show's camera whose two values differ), unless a cut lies between the two.
// A ramp that ends in a step would otherwise snap the picture back in one frame where nothing cuts.
TEST_F(PlayedShowTest, NoPostProcessingProbeJumpsOutsideTheCutsByMoreThanACutsFlash)
{
    const std::vector<std::string> postproc = TracksOf("Postproc");
    ASSERT_FALSE(postproc.empty());
    std::vector<double> cuts;
    const Studio::SyncData* data = root->GetSyncData();
    for (int i = 0; i < data->GetBlockCount(); ++i)
    {
        const Studio::Block* block = data->GetBlock(i);
        if (!block || !block->group || block->group->name != "Camera")
            continue;
        for (int p = 0; p < block->patterns.GetCount(); ++p)
            for (int k = 0; k < block->patterns[p]->GetKeyCount(); ++k)
            {
                const Studio::Key& key = block->patterns[p]->GetKey(k);
                if (key.leftValue != key.rightValue)
                    cuts.push_back(static_cast<double>(block->start) + key.time);
            }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const std::vector<Section> sections = ParseSections(KorvanTest::ReadFile(QUELFOR_SECTIONS));
    ASSERT_GT(cuts.size(), sections.size()) << "the camera cuts hardly more often than the sections change";

    // A cut's flash: the most a probe steps by across the qtick of a cut inside a section, from a hair before
    // it to a hair after (on a border the sections' own settings also begin and end).
    const double hair = 1e-3;
    double flash = 0;
    for (double cut : cuts)
    {
        if (std::any_of(sections.begin(), sections.end(),
                        [cut](const Section& s) { return cut == s.bar * QticksPerBar; }))
            continue;
        const std::vector<float> before = At(root->QticksToSeconds(cut - hair), postproc);
        const std::vector<float> after = At(root->QticksToSeconds(cut + hair), postproc);
        for (size_t p = 0; p < postproc.size(); ++p)
            flash = std::max(flash, static_cast<double>(std::fabs(after[p] - before[p])));
    }
    ASSERT_GT(flash, 0.0) << "no flash on any cut";

    std::vector<bool> reported(postproc.size(), false);
    std::vector<float> before = At(0.0, postproc);
    for (int n = 1; n <= 230 * 30; ++n)
    {
        const double seconds = n / 30.0;
        const std::vector<float> now = At(seconds, postproc);
        const double from = root->SecondsToQticks((n - 1) / 30.0), to = root->SecondsToQticks(seconds);
        const bool cutBetween = std::lower_bound(cuts.begin(), cuts.end(), from) !=
                                std::upper_bound(cuts.begin(), cuts.end(), to);
        for (size_t p = 0; p < postproc.size() && !cutBetween; ++p)
            if (!reported[p] && std::fabs(now[p] - before[p]) > flash + 1e-4)
            {
                reported[p] = true;
                ADD_FAILURE() << postproc[p] << " jumps from " << before[p] << " to " << now[p] << " at "
                              << seconds << " s (qtick " << to << "), where nothing cuts; a cut's flash is "
                              << flash;
            }
        before = now;
    }
}

// Every camera's group keys its first seven tracks in the order that the tracker's controller flies them
// (position x, y, z, turn, roll, pitch, field of view), so that flying a camera writes each value into its
// own track.
TEST_F(ShowSyncTest, EveryCamerasGroupHasItsTracksInTheOrderTheControllerFliesThem)
{
    for (const std::string camera : {"Camera", "Light", "Metaballs.Camera", "Typewriter.Camera"})
    {
        SCOPED_TRACE(camera);
        const Studio::TrackGroup* group = nullptr;
        for (int g = 0; g < data.GetGroupCount(); ++g)
            if (data.GetGroup(g)->name == camera.c_str())
                group = data.GetGroup(g);
        ASSERT_NE(nullptr, group);
        std::vector<std::string> names;
        for (int t = 0; t < group->tracks.GetCount(); ++t)
            names.push_back(group->tracks[t]->name.GetCString());
        EXPECT_EQ((std::vector<std::string>{camera + ".Position.x", camera + ".Position.y",
                                            camera + ".Position.z", camera + ".Turn", camera + ".Roll",
                                            camera + ".Pitch", camera + ".Fov"}),
                  names);
    }
}

// The typewriter's clock for a page: each character takes its time from the generator the typewriter
// restarts on every frame; the page is gone once the clock has passed its last character.
double TypingSeconds(const std::string& text)
{
    uint32_t random = 13373;
    float elapsed = 0;
    for (char c : text)
    {
        if (c == '\r')
            continue;
        random = random * 1337u + 162341u;
        const float u = static_cast<float>((random & 0xFFFF) / 65535.0);
        elapsed += c == '\n' ? (u * 2 - 1) * 0.1f + 0.5f : u * 0.3f + 0.05f;
    }
    return elapsed;
}

TEST_F(ShowSyncTest, ThePagesComeOneAfterAnotherAndEachIsTypedToItsEndInsideItsBlockAndTheShow)
{
    std::vector<Studio::Block*> pages;
    for (int i = 0; i < data.GetBlockCount(); ++i)
    {
        Studio::Block* block = data.GetBlock(i);
        if (block && block->group->name == "Typewriter")
            pages.push_back(block);
    }
    ASSERT_FALSE(pages.empty());
    std::sort(pages.begin(), pages.end(),
              [](Studio::Block* a, Studio::Block* b) { return a->start < b->start; });
    const double qticksPerSecond = BeatsPerMinute / 60.0 * QticksPerBeat;
    int64_t previousEnd = 0;
    for (Studio::Block* block : pages)
    {
        SCOPED_TRACE(block->name.GetCString());
        // One block at a time: the first found would hide a later one's page.
        EXPECT_GE(block->start, previousEnd);
        previousEnd = static_cast<int64_t>(block->start) + block->length;
        EXPECT_LE(previousEnd, ShowQticks);
        probes.Reset();
        data.Apply(block->start + 0.5);
        const int page = static_cast<int>(Probe("Typewriter.String"));
        ASSERT_TRUE(page >= 1 && page < Typewriter::PageCount) << page;
        // Not cut off: the block outlasts the page's typing, blanks at its end included.
        EXPECT_GT(block->length / qticksPerSecond, TypingSeconds(Typewriter::GetPage(page).GetCString()))
            << "page " << page;
        // At its exact start a block is not yet applied: no page there.
        probes.Reset();
        data.Apply(block->start);
        EXPECT_EQ(0.0f, Probe("Typewriter.String"));
    }
}

TEST_F(ShowSyncTest, ThePartKeyIsOneBlockOverTheWholeShow)
{
    // Abutting blocks would leave the key at 0 on the qtick where the next one starts.
    int partBlocks = 0;
    for (int i = 0; i < data.GetBlockCount(); ++i)
    {
        Studio::Block* block = data.GetBlock(i);
        if (block && block->group->name == "Part")
        {
            ++partBlocks;
            EXPECT_LT(block->start, 0);
            EXPECT_GT(static_cast<int64_t>(block->start) + block->length, ShowQticks);
        }
    }
    EXPECT_EQ(1, partBlocks);
    // The timeline written from the table is what the tool takes, and so is the one from the staging.
    Studio::SyncData again;
    EXPECT_NO_THROW(SyncTool::ParseTimeline(PartTimeline(sections), &again));
    EXPECT_EQ(static_cast<int>(sections.size()) + 1, again.GetBlockCount());
    Studio::SyncData staged;
    EXPECT_NO_THROW(
        SyncTool::ParseTimeline(StagingTimeline(sections, KorvanTest::ReadFile(QUELFOR_STAGING)), &staged));
    EXPECT_GT(staged.GetBlockCount(), 0);
}

} // namespace
