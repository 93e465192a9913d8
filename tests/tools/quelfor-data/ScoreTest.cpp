// The score: the table of sections refused where it has gaps or unknown values, and the show's own table and
// sync data as built: probes evaluated every 1/30 s over 230 s give the part of the table, a field of view
// above 0 for every camera, neutral post-processing, each part's clock rising in seconds from 0, and a typed
// page of the table whose clock rises in seconds from its block's start; each part seen through its own
// camera from its first frame to its last, at every border; the pages one after another, each typed to its
// end inside its block and the show.
#include "demos/quelfor/Typewriter.h"
#include "korvan/core/Managed.h"
#include "korvan/io/MemoryStream.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/Block.h"
#include "korvan2utils/studio/SyncData.h"
#include "korvan2utils/studio/SyncDataFile.h"
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tools/quelfor-score/Sections.h"
#include "tools/syncdata/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, SectionError(c.first)) << c.first;
    EXPECT_NEAR(230.0, BarSeconds(ShowQticks / 64.0), 0.02);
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
        for (const char* fov : {"Camera.Fov", "Typewriter.Camera.Fov", "Metaballs.Camera.Fov", "Light.Fov"})
            ASSERT_GT(Probe(fov), 0.0f) << fov << " at " << seconds << " s";
        for (const char* neutral :
             {"Saturation", "Value", "Postproc.Fuckup", "Postproc.Glow", "Postproc.Lines"})
            ASSERT_EQ(0.0f, Probe(neutral)) << neutral << " at " << seconds << " s";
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
    bool angle;
};
const CameraTrack CameraTracks[] = {{"Camera.Position.x", false}, {"Camera.Position.y", false},
                                    {"Camera.Position.z", false}, {"Camera.Turn", true},
                                    {"Camera.Pitch", true},       {"Camera.Roll", true},
                                    {"Camera.Fov", false}};

// Each part is seen through its own camera from its first frame to its last, at every border: probed every
// eighth of a qtick over the show (the borders' exact qticks among them, where the ending part still shows),
// the camera keeps within the values of the keys in its own section (a key on a border ends the one section
// with its left value and starts the next with its right one) and never jumps while one part shows, so the
// new part is never seen through its neighbour's camera, nor does the camera leap to its own a moment late.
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

    // At most two units or degrees a qtick (75 a second) while one part shows: the parts' own cameras move
    // far slower, and a neighbour's camera lies farther away.
    const double step = 1.0 / 8, maxChange = 2.0 * step;
    std::vector<std::vector<bool>> reported(sections.size(), std::vector<bool>(trackCount, false));
    std::vector<float> before(trackCount);
    size_t beforeSection = sections.size();
    int borders = 0;
    for (int n = 0; n <= ShowQticks * 8; ++n)
    {
        const double qt = n * step;
        probes.Reset();
        data.Apply(qt);
        // The section shown: on its first qtick, the one that ends there (the part key changes just after).
        size_t s = 0;
        while (s + 1 < sections.size() && qt > (sections[s].bar + sections[s].bars) * QticksPerBar)
            ++s;
        ASSERT_EQ(sections[s].part, static_cast<int>(Probe("Part"))) << "at qtick " << qt;
        if (s + 1 < sections.size() && qt == (sections[s].bar + sections[s].bars) * QticksPerBar)
            ++borders;
        for (size_t t = 0; t < trackCount; ++t)
        {
            const float value = Probe(CameraTracks[t].name);
            const Range& range = own[s][t];
            const bool inRange = value >= range.low - 1e-3f && value <= range.high + 1e-3f;
            double change = s == beforeSection ? value - before[t] : 0.0;
            if (CameraTracks[t].angle)
                change = std::remainder(change, 360.0);
            const bool smooth = std::fabs(change) <= maxChange;
            if (!reported[s][t] && !(inRange && smooth))
            {
                reported[s][t] = true;
                std::string what;
                if (!inRange)
                    what += ", outside its own keys' " + std::to_string(range.low) + " to " +
                            std::to_string(range.high);
                if (!smooth)
                    what += ", a jump of " + std::to_string(change) + " from an eighth of a qtick before";
                ADD_FAILURE() << CameraTracks[t].name << " at qtick " << qt << " ("
                              << qt / QticksPerBeat * 60 / BeatsPerMinute << " s), part " << sections[s].part
                              << " shown: " << value << what;
            }
            before[t] = value;
        }
        beforeSection = s;
    }
    EXPECT_EQ(static_cast<int>(sections.size()) - 1, borders);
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
    std::sort(pages.begin(), pages.end(), [](Studio::Block* a, Studio::Block* b) { return a->start < b->start; });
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
    // The timeline written from the table is what the tool takes.
    Studio::SyncData again;
    EXPECT_NO_THROW(SyncTool::ParseTimeline(PartTimeline(sections), &again));
    EXPECT_EQ(static_cast<int>(sections.size()) + 1, again.GetBlockCount());
}

} // namespace
