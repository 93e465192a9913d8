// The text timeline: what each statement makes, the errors with their line numbers, and the tool as a
// process writing exactly the bytes of its timeline or nothing at all.
#include "tools/syncdata/Timeline.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tests/tools/MadeFileCases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Studio;

namespace
{

const char* const Example = "# the camera\n"
                            "group .Camera .Camera.Position.x .Camera.Fov\n"
                            "block .Camera 0 8:0:0:0 Intro part\n"
                            "key .Camera.Fov 2:0:0:0 cosine 60 90\n"
                            "key .Camera.Fov 0 linear 1.5   # a comment\n"
                            "\n"
                            "block .Camera 1:2:3:1 32\n";

int32_t Int(const std::string& bytes, size_t at)
{
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

class TimelineTest : public ::testing::Test
{
protected:
    TimelineTest() { probes.SetGlobal(); }
    ProbeProxy probes;
};

TEST_F(TimelineTest, StatementsMakeGroupsLinkedTracksBlocksAndKeys)
{
    SyncData data;
    SyncTool::ParseTimeline(Example, &data);
    ASSERT_EQ(data.GetGroupCount(), 1);
    ASSERT_EQ(data.GetTrackCount(), 2);
    TrackGroup* camera = data.GetGroup(0);
    EXPECT_EQ(camera->name, ".Camera");
    ASSERT_EQ(camera->tracks.GetCount(), 2);
    EXPECT_EQ(camera->tracks[1]->name, ".Camera.Fov");
    const Array<Probe*>* links = data.GetLinks(camera->tracks[1]);
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->GetCount(), 1);
    EXPECT_EQ((*links)[0], probes.GetProbe("Camera.Fov"));

    ASSERT_EQ(data.GetBlockCount(), 2);
    Block* intro = data.GetBlock(0);
    EXPECT_EQ(intro->start, 0);
    EXPECT_EQ(intro->length, 512);
    EXPECT_EQ(intro->name, "Intro part");
    EXPECT_EQ(data.GetBlock(1)->start, 64 + 32 + 12 + 1);
    EXPECT_EQ(data.GetBlock(1)->length, 32);
    EXPECT_EQ(data.GetBlock(1)->name, "Block");

    Pattern* fov = intro->patterns[1];
    ASSERT_EQ(fov->GetKeyCount(), 2);
    EXPECT_EQ(fov->GetKey(0).time, 0);
    EXPECT_EQ(fov->GetKey(0).interpolation, InterpolationModeLinear);
    EXPECT_FLOAT_EQ(fov->GetKey(0).leftValue, 1.5f);
    EXPECT_FLOAT_EQ(fov->GetKey(0).rightValue, 1.5f);
    EXPECT_EQ(fov->GetKey(1).time, 128);
    EXPECT_EQ(fov->GetKey(1).interpolation, InterpolationModeCosine);
    EXPECT_FLOAT_EQ(fov->GetKey(1).leftValue, 60.0f);
    EXPECT_FLOAT_EQ(fov->GetKey(1).rightValue, 90.0f);
    EXPECT_EQ(intro->patterns[0]->GetKeyCount(), 0);

    // Played: half way to the second key.
    data.Apply(64.0);
    EXPECT_FLOAT_EQ(probes.GetValue(probes.GetIndex("Camera.Fov")), 1.5f + (60.0f - 1.5f) * 0.5f);
}

TEST_F(TimelineTest, ErrorsNameTheLine)
{
    struct Row
    {
        const char* text;
        const char* message;
    };
    const Row rows[] = {
        {"group g a\nfly g", "line 2: unknown statement 'fly'"},
        {"group g", "line 1: a group needs a name and at least one track"},
        {"group g a\ngroup g b", "line 2: group 'g' is defined twice"},
        {"group g a a", "line 1: track 'a' is twice in group 'g'"},
        {"block g 0 64", "line 1: unknown group 'g'"},
        {"group g a\nblock g 0", "line 2: a block needs a group, a start and a length"},
        {"group g a\nblock g x 64", "line 2: not a time: 'x'"},
        {"group g a\nblock g 1:2:3 64", "line 2: not a time: '1:2:3'"},
        {"group g a\nblock g 1:-1:0:0 64", "line 2: not a time: '1:-1:0:0'"},
        {"group g a\nblock g 40000000:0:0:0 64", "line 2: time out of range: '40000000:0:0:0'"},
        {"group g a\nblock g -1 64", "line 2: a block cannot start at qtick -1"},
        {"group g a\nblock g 0 0", "line 2: a block needs a length above 0"},
        {"group g a\nkey a 0 hold 1", "line 2: a key before any block"},
        {"group g a\nblock g 0 64\nkey b 0 hold 1", "line 3: track 'b' is not in group 'g'"},
        {"group g a\nblock g 0 64\nkey a 0 smooth 1", "line 3: unknown mode 'smooth'"},
        {"group g a\nblock g 0 64\nkey a 0 hold 1,5", "line 3: not a number: '1,5'"},
        {"group g a\nblock g 0 64\nkey a 0 hold 1e40", "line 3: not a number: '1e40'"},
        {"group g a\nblock g 0 64\nkey a 0 hold nan", "line 3: not a finite number: 'nan'"},
        {"group g a\nblock g 0 64\nkey a 0 hold 1 -inf", "line 3: not a finite number: '-inf'"},
        {"group g a\nblock g 0 64\n\nkey a 0 linear INFINITY 2", "line 4: not a finite number: 'INFINITY'"},
        {"group g a\nblock g 0 64\nkey a 0 hold",
         "line 3: a key needs a track, a time, a mode and one or two values"},
    };
    for (const Row& row : rows)
    {
        SyncData data;
        try
        {
            SyncTool::ParseTimeline(row.text, &data);
            ADD_FAILURE() << "no error for: " << row.text;
        }
        catch (SyncTool::TimelineError& e)
        {
            EXPECT_STREQ(e.what(), row.message) << row.text;
        }
    }
}

// The tool's exit status; its standard error goes into the scratch folder.
int RunTool(const KorvanTest::ScratchFolder& scratch, const std::string& timeline, const std::string& output)
{
    std::string command = std::string("'") + SYNCDATA_PROGRAM + "' '" + timeline + "' '" + output + "' 2>'" +
                          scratch.File("err") + "'";
    return std::system(command.c_str());
}

TEST(SyncdataProgramTest, WritesTheBytesOfItsTimeline)
{
    KorvanTest::ScratchFolder scratch("syncdata-tool");
    KorvanTest::WriteFile(scratch.File("timeline.txt"),
                          "group g .A\nblock g 64 64 first\nkey .A 16 hold 2 3\n");
    ASSERT_EQ(0, RunTool(scratch, scratch.File("timeline.txt"), scratch.File("syncdata.bin")))
        << KorvanTest::ReadFile(scratch.File("err"));
    std::string bytes = KorvanTest::ReadFile(scratch.File("syncdata.bin"));
    // Tracks, the group, the block with its pattern, the link, the name.
    ASSERT_EQ(bytes.size(), 98u);
    EXPECT_EQ(Int(bytes, 0), 1);
    EXPECT_EQ(bytes.substr(8, 2), ".A");
    EXPECT_EQ(Int(bytes, 10), 1);
    EXPECT_EQ(bytes.substr(18, 1), "g");
    EXPECT_EQ(Int(bytes, 27), 1);  // slots
    EXPECT_EQ(Int(bytes, 31), 64); // start
    EXPECT_EQ(Int(bytes, 35), 64); // length
    EXPECT_EQ(Int(bytes, 47), 1);  // keys
    EXPECT_EQ(Int(bytes, 63), 16); // key time
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "first");
    EXPECT_EQ(KorvanTest::NamesIn(scratch.path),
              (std::set<std::string>{"err", "syncdata.bin", "timeline.txt"}));
}

TEST(SyncdataProgramTest, AnErrorNamesFileAndLineAndLeavesNoFile)
{
    KorvanTest::ScratchFolder scratch("syncdata-tool");
    KorvanTest::WriteFile(scratch.File("bad.txt"), "group g .A\n\nkey .A 0 hold 1\n");
    EXPECT_NE(0, RunTool(scratch, scratch.File("bad.txt"), scratch.File("syncdata.bin")));
    EXPECT_EQ(KorvanTest::ReadFile(scratch.File("err")),
              "syncdata: " + scratch.File("bad.txt") + ": line 3: a key before any block\n");
    EXPECT_EQ(KorvanTest::NamesIn(scratch.path), (std::set<std::string>{"bad.txt", "err"}));

    EXPECT_NE(0, RunTool(scratch, scratch.File("absent.txt"), scratch.File("syncdata.bin")));
    EXPECT_FALSE(std::filesystem::exists(scratch.File("syncdata.bin")));
}

// The tool saves as the studio does: what stands at its output and beside it stays what it is, and a
// failure ends it naming the file and the reason.
TEST(SyncdataProgramTest, WhatStandsAtAndBesideTheOutputStays)
{
    KorvanTest::ScratchFolder scratch("syncdata-tool");
    KorvanTest::WriteFile(scratch.File("timeline.txt"),
                          "group g .A\nblock g 64 64 first\nkey .A 16 hold 2 3\n");
    ASSERT_EQ(0, RunTool(scratch, scratch.File("timeline.txt"), scratch.File("syncdata.bin")))
        << KorvanTest::ReadFile(scratch.File("err"));
    const std::string bytes = KorvanTest::ReadFile(scratch.File("syncdata.bin"));
    ASSERT_EQ(98u, bytes.size());
    KorvanTest::ExpectWhatStandsAtAndBesideTheOutputToStay(
        [&](const std::string& output)
        {
            const int status = RunTool(scratch, scratch.File("timeline.txt"), output);
            return KorvanTest::WriterOutcome{status == 0, KorvanTest::ReadFile(scratch.File("err"))};
        },
        "syncdata.bin", bytes);
}

} // namespace
