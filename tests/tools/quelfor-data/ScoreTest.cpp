// The score: the table of sections refused where it has gaps or unknown values, and the show's own table and
// sync data as built: probes evaluated every 1/30 s over 230 s give the part of the table, a field of view
// above 0 for every camera, neutral post-processing, each part's clock rising in seconds from 0, and a typed
// page of the table whose clock rises in seconds from its block's start; the pages one after another, each
// typed to its end inside its block and the show.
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
    int frames = 0, typed = 0, borders = 0;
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
    EXPECT_GT(typed, 0) << "no typed page in the show";
    // Frames at 1/30 s land on the borders whose bar starts on a whole number of seconds' thirtieths.
    EXPECT_GT(borders, 0);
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
