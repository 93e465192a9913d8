// The text timeline: what each statement makes, the errors with their line numbers, and the tool as a
// process writing exactly the bytes of its timeline or nothing at all.
#include "tools/syncdata/Timeline.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tests/tools/MadeFileCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <utility>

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
        std::string text;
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
        // The studio sums a block's start and length in an int.
        {"group g a\nblock g 2147483647 2147483647",
         "line 2: a block cannot end past qtick 2147483647: it ends at 4294967294"},
        {"group g a\nblock g 1 2147483647",
         "line 2: a block cannot end past qtick 2147483647: it ends at 2147483648"},
        {"group g a\nblock g 33554431:3:3:3 1",
         "line 2: a block cannot end past qtick 2147483647: it ends at 2147483648"},
        {"group g a\nkey a 0 hold 1", "line 2: a key before any block"},
        {"group g a\nblock g 0 64\nkey b 0 hold 1", "line 3: track 'b' is not in group 'g'"},
        {"group g a\nblock g 0 64\nkey a 0 smooth 1", "line 3: unknown mode 'smooth'"},
        {"group g a\nblock g 0 64\nkey a 0 hold 1,5", "line 3: not a number: '1,5'"},
        // Beyond the largest float, either way.
        {"group g a\nblock g 0 64\nkey a 0 hold 1e40", "line 3: a number too large for a float: '1e40'"},
        {"group g a\nblock g 0 64\nkey a 0 hold 1 -1e40", "line 3: a number too large for a float: '-1e40'"},
        {"group g a\nblock g 0 64\nkey a 0 hold 3.5e38", "line 3: a number too large for a float: '3.5e38'"},
        {"group g a\nblock g 0 64\nkey a 0 hold nan", "line 3: not a finite number: 'nan'"},
        {"group g a\nblock g 0 64\nkey a 0 hold 1 -inf", "line 3: not a finite number: '-inf'"},
        {"group g a\nblock g 0 64\n\nkey a 0 linear INFINITY 2", "line 4: not a finite number: 'INFINITY'"},
        {"group g a\nblock g 0 64\nkey a 0 hold",
         "line 3: a key needs a track, a time, a mode and one or two values"},
        // Below the smallest float: no float is near enough to stand for it.
        {"group g a\nblock g 0 64\nkey a 0 hold 1e-50", "line 3: a number too small for a float: '1e-50'"},
        {"group g a\nblock g 0 64\nkey a 0 hold 1 -1e-50",
         "line 3: a number too small for a float: '-1e-50'"},
        {"group g a\nblock g 0 64\nkey a 0 hold 0.00000000000000000000000000000000000000000000000001",
         "line 3: a number too small for a float: '0.00000000000000000000000000000000000000000000000001'"},
        {"group g a\nblock g 0 64\nkey a 0 hold 12e-99999999999999999999",
         "line 3: a number too small for a float: '12e-99999999999999999999'"},
        {"group g a\nblock g 0 64\nkey a 0 hold 1000e-49",
         "line 3: a number too small for a float: '1000e-49'"},
        {"group g a\nblock g 0 64\nkey a 0 hold 0.001e+99999999999999999999",
         "line 3: a number too large for a float: '0.001e+99999999999999999999'"},
        // The probe of a name that ends in an empty part has no full name of its own: the file would link
        // another probe.
        {"group G x.\nblock G 0 10\nkey x. 0 hold 5",
         "line 1: track 'x.' ends in an empty part, which names no probe it can be saved as"},
        {"group G a ..", "line 1: track '..' ends in an empty part, which names no probe it can be saved as"},
        {"group G .", "line 1: track '.' ends in an empty part, which names no probe it can be saved as"},
        // The engine's names end at a NUL byte: a<NUL>b and a<NUL>c would become one track a.
        {std::string("group G a\0b a\0c\n", 16), "line 1: a NUL byte at column 10"},
        {std::string("group g a\nblock g 0 64 na\0me", 29), "line 2: a NUL byte at column 16"},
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

// Numbers down to the smallest float are taken as the floats nearest them.
TEST_F(TimelineTest, NumbersDownToTheSmallestFloatAreTaken)
{
    const std::pair<const char*, float> rows[] = {
        {"1e-40", 1e-40f},
        {"-1.4e-45", -1.4e-45f},
        {"0.0000000000000000000000000000000000000001", 1e-40f},
        {"0e-99999999999999999999", 0.0f},
        {"3.4e38", 3.4e38f},
    };
    for (const auto& row : rows)
    {
        SyncData data;
        SyncTool::ParseTimeline(std::string("group g a\nblock g 0 64\nkey a 0 hold ") + row.first, &data);
        EXPECT_EQ(data.GetBlock(0)->patterns[0]->GetKey(0).leftValue, row.second) << row.first;
    }
}

// The timeline fed to a reader in pieces of the size, or whole for 0.
void ParseInPieces(const std::string& text, size_t piece, SyncData* data)
{
    SyncTool::TimelineReader reader(data);
    for (size_t at = 0; at < text.size(); at += piece ? piece : text.size())
        reader.Read(text.data() + at, std::min(piece ? piece : text.size(), text.size() - at));
    reader.Finish();
}

// What parsing the text in pieces of the size says, or "" when it takes it.
std::string ErrorOf(const std::string& text, size_t piece = 0)
{
    SyncData data;
    try
    {
        ParseInPieces(text, piece, &data);
    }
    catch (SyncTool::TimelineError& e)
    {
        return e.what();
    }
    return "";
}

// The bytes of syncdata.bin for the text.
std::string BytesOf(const std::string& text, size_t piece = 0)
{
    SyncData data;
    ParseInPieces(text, piece, &data);
    return SyncTool::WriteChecked(&data);
}

std::string Replaced(std::string text, char from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, 1, to);
    return text;
}

// A lone CR ends a line as LF and CRLF do; CRLF is one line end, and a CR and then CRLF two.
TEST_F(TimelineTest, ALoneCrEndsALineAsLfAndCrlfDo)
{
    const std::string lf =
        "group .C .C.x .C.y\nblock .C 0 8 Intro part  \n# a comment\n\nkey .C.y 4 hold 1 2\n"
        "block .C 64 8\tOutro\nkey .C.x 0 linear 3 # and one more\n";
    const std::string bytes = BytesOf(lf);
    for (const char* end : {"\r", "\r\n"})
        EXPECT_EQ(BytesOf(Replaced(lf, '\n', end)), bytes) << testing::PrintToString(end);

    // Two lines ended by a CR: one group of one track and one block, not one group of six tracks.
    SyncData data;
    SyncTool::ParseTimeline("group .C .C.x\rblock .C 0 8 Intro\r", &data);
    ASSERT_EQ(data.GetGroupCount(), 1);
    ASSERT_EQ(data.GetGroup(0)->tracks.GetCount(), 1);
    EXPECT_EQ(data.GetGroup(0)->tracks[0]->name, ".C.x");
    ASSERT_EQ(data.GetBlockCount(), 1);
    EXPECT_EQ(data.GetBlock(0)->length, 8);
    EXPECT_EQ(data.GetBlock(0)->name, "Intro");

    const std::pair<const char*, const char*> rows[] = {
        {"group g a\rfly", "line 2: unknown statement 'fly'"},
        {"group g a\r\nfly", "line 2: unknown statement 'fly'"},
        {"group g a\r\n\r\nfly", "line 3: unknown statement 'fly'"},
        {"group g a\r\rfly", "line 3: unknown statement 'fly'"},
        {"group g a\r\r\nfly", "line 3: unknown statement 'fly'"},
        {"group g a\n\rfly", "line 3: unknown statement 'fly'"},
        {"\r\n\n\r\r\nfly", "line 5: unknown statement 'fly'"},
        {"group g a\rblock g 0 64 one\rtwo", "line 3: unknown statement 'two'"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ErrorOf(row.first), row.second) << testing::PrintToString(row.first);
}

// Editors write a UTF-8 byte order mark at the start of a file: it is skipped there, and only there.
TEST_F(TimelineTest, AByteOrderMarkAtTheStartIsSkipped)
{
    const std::string text = "group g a\nblock g 0 64 x\nkey a 0 hold 1\n";
    EXPECT_EQ(BytesOf("\xEF\xBB\xBF" + text), BytesOf(text));
    EXPECT_EQ(BytesOf("\xEF\xBB\xBF"), BytesOf(""));
    const std::pair<std::string, std::string> rows[] = {
        {"\xEF\xBB\xBF\xEF\xBB\xBFgroup g a", "line 1: unknown statement '\xEF\xBB\xBFgroup'"},
        {"group g a\n\xEF\xBB\xBF"
         "block g 0 64",
         "line 2: unknown statement '\xEF\xBB\xBF"
         "block'"},
        // The first bytes of a mark alone are no UTF-8: shown escaped.
        {"\xEF\xBBgroup g a", "line 1: unknown statement '\\xef\\xbbgroup'"},
        {"\xEF", "line 1: unknown statement '\\xef'"},
        {std::string("\xEF\xBB\xBF\0", 4), "line 1: a NUL byte at column 1"},
        {std::string("\xEF\0", 2), "line 1: a NUL byte at column 2"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ErrorOf(row.first), row.second) << testing::PrintToString(row.first);
}

// A timeline read in pieces, down to a byte at a time (a mark, a CRLF or a comment cut between two), is read
// as it is whole.
TEST_F(TimelineTest, ATimelineReadInPiecesIsReadAsAWhole)
{
    const std::string text =
        "\xEF\xBB\xBFgroup .C .C.x .C.y # two\r\nblock .C 0 8 Intro\rkey .C.y 4 hold 1 2\n"
        "# \r\n\r\nblock .C 64 8\r\nkey .C.x 0 linear 3";
    const std::string bytes = BytesOf(text);
    const std::string error = text + "\r\nkey .C.x 0 linear 3e99";
    ASSERT_EQ(ErrorOf(error), "line 8: a number too large for a float: '3e99'");
    for (size_t piece : {1, 2, 3, 5})
    {
        EXPECT_EQ(BytesOf(text, piece), bytes) << piece;
        EXPECT_EQ(ErrorOf(error, piece), "line 8: a number too large for a float: '3e99'") << piece;
    }
}

// A NUL byte is refused as soon as the reader has it, before the line ends and whatever follows; one in a
// comment is taken, as it was.
TEST_F(TimelineTest, ANulByteIsRefusedAsSoonAsItIsRead)
{
    SyncData data;
    SyncTool::TimelineReader reader(&data);
    reader.Read("group g a\ngr", 12);
    try
    {
        reader.Read("o\0", 2);
        ADD_FAILURE() << "no error";
    }
    catch (SyncTool::TimelineError& e)
    {
        EXPECT_STREQ(e.what(), "line 2: a NUL byte at column 4");
    }
    const char commented[] = "group g a # \0\0\nblock g 0 64 #\0";
    EXPECT_EQ(ErrorOf(std::string(commented, sizeof commented - 1)), "");
}

std::string Repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// A word of the input is quoted in a message up to its first 60 bytes, cut where a character starts.
TEST_F(TimelineTest, AMessageQuotesALongWordInPart)
{
    const std::string word(10000000, 'w');
    const std::string shown = "'" + std::string(60, 'w') + "...'";
    const std::string keyed = "group g a\nblock g 0 64\nkey ";
    const std::pair<std::string, std::string> rows[] = {
        {word, "line 1: unknown statement " + shown},
        {"group g a\nblock " + word + " 0 64", "line 2: unknown group " + shown},
        {"group " + word + " a\ngroup " + word + " b", "line 2: group " + shown + " is defined twice"},
        {"group g " + word + " " + word, "line 1: track " + shown + " is twice in group 'g'"},
        {"group " + word + " a a", "line 1: track 'a' is twice in group " + shown},
        {"group g " + word + ".",
         "line 1: track " + shown + " ends in an empty part, which names no probe it can be saved as"},
        {"group g a\nblock g " + word + " 64", "line 2: not a time: " + shown},
        {"group g a\nblock g 0 " + std::string(10000000, '0') + "40000000:0:0:0",
         "line 2: time out of range: '" + std::string(60, '0') + "...'"},
        {keyed + word + " 0 hold 1", "line 3: track " + shown + " is not in group 'g'"},
        {"group " + word + " a\nblock " + word + " 0 64\nkey b 0 hold 1",
         "line 3: track 'b' is not in group " + shown},
        {keyed + "a 0 " + word + " 1", "line 3: unknown mode " + shown},
        {keyed + "a 0 hold 1 " + word, "line 3: not a number: " + shown},
        {keyed + "a 0 hold 1" + std::string(10000000, '0'),
         "line 3: a number too large for a float: '1" + std::string(59, '0') + "...'"},
        {keyed + "a 0 hold 0." + std::string(10000000, '0') + "1",
         "line 3: a number too small for a float: '0." + std::string(58, '0') + "...'"},
        {keyed + "a 0 hold nan(" + word + ")",
         "line 3: not a finite number: 'nan(" + std::string(56, 'w') + "...'"},
        // Up to 60 bytes whole; a character that the 60th byte would cut in two is left out whole; a byte
        // of no UTF-8 character is shown escaped, and counts as one.
        {std::string(60, 'u'), "line 1: unknown statement '" + std::string(60, 'u') + "'"},
        {std::string(61, 'u'), "line 1: unknown statement '" + std::string(60, 'u') + "...'"},
        {std::string(59, 'u') + "\xE2\x82\xAC",
         "line 1: unknown statement '" + std::string(59, 'u') + "...'"},
        {std::string(58, 'u') + "\xE2\x82\xAC",
         "line 1: unknown statement '" + std::string(58, 'u') + "...'"},
        {std::string(57, 'u') + "\xE2\x82\xACu",
         "line 1: unknown statement '" + std::string(57, 'u') + "\xE2\x82\xAC...'"},
        {std::string(100, '\x80'), "line 1: unknown statement '" + Repeated("\\x80", 60) + "...'"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ErrorOf(row.first), row.second) << row.second.substr(0, 100);
}

// A block may end at the last qtick an int holds, from any start; the file it makes reads back.
TEST_F(TimelineTest, ABlockMayEndAtTheLastQtickOfAnInt)
{
    struct Row
    {
        const char* placed;
        int start;
        int64_t end;
    };
    const Row rows[] = {{"2147483583 64", 2147483583, 2147483647},
                        {"2147483646 1", 2147483646, 2147483647},
                        {"0 2147483647", 0, 2147483647},
                        {"-5 2147483647", -5, 2147483642}};
    for (const Row& row : rows)
    {
        SyncData data;
        SyncTool::ParseTimeline(std::string("group g a\nblock g ") + row.placed + "\nkey a 0 hold 1", &data);
        ASSERT_EQ(data.GetBlockCount(), 1) << row.placed;
        EXPECT_EQ(data.GetBlock(0)->start, row.start) << row.placed;
        EXPECT_EQ(int64_t(data.GetBlock(0)->start) + data.GetBlock(0)->length, row.end) << row.placed;
        EXPECT_NO_THROW(SyncTool::WriteChecked(&data)) << row.placed;
    }
}

// Keys come in any order: each pattern is keyed as setting its keys line by line would key it, the last
// key of a time in place of the ones before it.
TEST_F(TimelineTest, KeysInAnyOrderKeyEachPatternAsLineByLineTheyWould)
{
    SyncData data;
    SyncTool::ParseTimeline("group g a b\nblock g 0 64\n"
                            "key b 30 hold 1\nkey a 20 hold 2\nkey b 10 linear 3\nkey b 30 cosine 4\n"
                            "key a 0 hold 5\nkey b 0 hold 6\nkey b 10 hold 7\n"
                            "block g 64 64\nkey a 5 hold 8\n",
                            &data);
    auto keys = [&](int block, int column)
    {
        std::string text;
        const Pattern* pattern = data.GetBlock(block)->patterns[column];
        for (int k = 0; k < pattern->GetKeyCount(); ++k)
            text += std::to_string(pattern->GetKey(k).time) + ":" +
                    std::to_string(pattern->GetKey(k).interpolation) + "/" +
                    std::to_string(int(pattern->GetKey(k).leftValue)) + " ";
        return text;
    };
    EXPECT_EQ(keys(0, 0), "0:0/5 20:0/2 ");
    EXPECT_EQ(keys(0, 1), "0:0/6 10:0/7 30:2/4 ");
    EXPECT_EQ(keys(1, 0), "5:0/8 ");
    EXPECT_EQ(keys(1, 1), "");
}

#if defined(__SANITIZE_ADDRESS__)
#define TIMELINE_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIMELINE_TEST_UNDER_ASAN 1
#endif
#endif

// The tool's exit status; its standard error goes into the scratch folder. Where limited, the tool may take
// no more than 200 MB, so that an input it should refuse at once and does not (an endless one) fails the
// test instead of taking the machine's memory: of address space, or under AddressSanitizer, which reserves
// more than that at its start, in any one allocation.
int RunTool(const KorvanTest::ScratchFolder& scratch, const std::string& timeline, const std::string& output,
            bool limited = false)
{
#ifdef TIMELINE_TEST_UNDER_ASAN
    const std::string limit = "ASAN_OPTIONS=\"$ASAN_OPTIONS:max_allocation_size_mb=200\" ";
#else
    const std::string limit = "ulimit -v 200000 && ";
#endif
    std::string command = std::string(limited ? limit : "") + "'" + SYNCDATA_PROGRAM + "' '" + timeline +
                          "' '" + output + "' 2>'" + scratch.File("err") + "'";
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

// A folder given as the timeline cannot be read: the tool says so and leaves the output as it was.
TEST(SyncdataProgramTest, AFolderAsTheTimelineIsRefusedAndTheOutputStays)
{
    KorvanTest::ScratchFolder scratch("syncdata-tool");
    std::filesystem::create_directory(scratch.File("timeline"));
    KorvanTest::WriteFile(scratch.File("syncdata.bin"), "old bytes");
    EXPECT_EQ(1, WEXITSTATUS(RunTool(scratch, scratch.File("timeline"), scratch.File("syncdata.bin"))));
    EXPECT_EQ(KorvanTest::ReadFile(scratch.File("err")),
              "syncdata: cannot read " + scratch.File("timeline") + ": Is a directory\n");
    EXPECT_EQ(KorvanTest::ReadFile(scratch.File("syncdata.bin")), "old bytes");
    EXPECT_EQ(KorvanTest::NamesIn(scratch.path), (std::set<std::string>{"err", "syncdata.bin", "timeline"}));
}

// A track of a name of very many parts is made, written and read back, and freed, by the tool too.
TEST(SyncdataProgramTest, ATrackOfANameOfVeryManyPartsIsWritten)
{
    KorvanTest::ScratchFolder scratch("syncdata-tool");
    std::string name;
    for (int i = 0; i < 300000; ++i)
        name += ".a";
    KorvanTest::WriteFile(scratch.File("timeline.txt"), "group G " + name + "\nblock G 0 10\n");
    ASSERT_EQ(0, RunTool(scratch, scratch.File("timeline.txt"), scratch.File("syncdata.bin")))
        << KorvanTest::ReadFile(scratch.File("err"));
    const std::string bytes = KorvanTest::ReadFile(scratch.File("syncdata.bin"));
    // The track, the group, the block of one empty pattern, the link and the block's name: the track's
    // name and the link's are the same full name.
    ASSERT_EQ(bytes.size(), (8 + name.size()) + 17 + 24 + (16 + name.size()) + 13);
    EXPECT_EQ(bytes.substr(8, name.size()), name);
    EXPECT_EQ(bytes.substr(bytes.size() - 9 - 4 - name.size(), name.size()), name);
}

// The tool saves as the studio does: what stands at its output and beside it stays what it is, and a
// failure ends it naming the file and the reason.
TEST(SyncdataProgramTest, WhatStandsAtAndBesideTheOutputStays)
{
    KorvanTest::ScratchFolder scratch("syncdata-tool");
    // More keys than a pipe holds bytes of, so that a reader's leaving meets the writer.
    std::string timeline = "group g .A\nblock g 64 4096 first\n";
    for (int key = 0; key < 1000; ++key)
        timeline += "key .A " + std::to_string(key * 4) + " hold 2 3\n";
    KorvanTest::WriteFile(scratch.File("timeline.txt"), timeline);
    ASSERT_EQ(0, RunTool(scratch, scratch.File("timeline.txt"), scratch.File("syncdata.bin")))
        << KorvanTest::ReadFile(scratch.File("err"));
    const std::string bytes = KorvanTest::ReadFile(scratch.File("syncdata.bin"));
    ASSERT_GT(bytes.size(), 8192u);
    KorvanTest::ExpectWhatStandsAtAndBesideTheOutputToStay(
        [&](const std::string& output)
        {
            const int status = RunTool(scratch, scratch.File("timeline.txt"), output);
            return KorvanTest::WriterOutcome{status == 0, KorvanTest::ReadFile(scratch.File("err"))};
        },
        "syncdata.bin", bytes);
}

// Files as editors write them: lines ended by CR or CRLF, a byte order mark at the start. Each makes the
// bytes its LF form makes.
TEST(SyncdataProgramTest, LinesEndedByCrOrCrlfAndAByteOrderMarkMakeTheBytesOfLf)
{
    KorvanTest::ScratchFolder scratch("syncdata-tool");
    const std::string lf = "group .C .C.x\nblock .C 0 8 Intro\nkey .C.x 4 hold 2\n";
    const std::pair<const char*, std::string> files[] = {
        {"lf.txt", lf},
        {"cr.txt", "group .C .C.x\rblock .C 0 8 Intro\rkey .C.x 4 hold 2\r"},
        {"crlf.txt", "group .C .C.x\r\nblock .C 0 8 Intro\r\nkey .C.x 4 hold 2\r\n"},
        {"mark.txt", "\xEF\xBB\xBF" + lf},
    };
    ProbeProxy probes;
    probes.SetGlobal();
    SyncData data;
    SyncTool::ParseTimeline(lf, &data);
    const std::string expected = SyncTool::WriteChecked(&data);
    ASSERT_EQ(1, data.GetBlockCount());
    for (const auto& file : files)
    {
        KorvanTest::WriteFile(scratch.File(file.first), file.second);
        ASSERT_EQ(0, RunTool(scratch, scratch.File(file.first), scratch.File("syncdata.bin")))
            << file.first << ": " << KorvanTest::ReadFile(scratch.File("err"));
        EXPECT_EQ(KorvanTest::ReadFile(scratch.File("syncdata.bin")), expected) << file.first;
    }
}

// An endless input of NUL bytes ends at its first one (under a limit of the tool's memory).
TEST(SyncdataProgramTest, DevZeroIsRefusedAtItsFirstByte)
{
    KorvanTest::ScratchFolder scratch("syncdata-tool");
    const int status = RunTool(scratch, "/dev/zero", scratch.File("syncdata.bin"), true);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_EQ(KorvanTest::ReadFile(scratch.File("err")),
              "syncdata: /dev/zero: line 1: a NUL byte at column 1\n");
    EXPECT_EQ(KorvanTest::NamesIn(scratch.path), (std::set<std::string>{"err"}));
}

// A word of megabytes is quoted in part.
TEST(SyncdataProgramTest, AWordOfMegabytesIsQuotedInPart)
{
    KorvanTest::ScratchFolder scratch("syncdata-tool");
    KorvanTest::WriteFile(scratch.File("timeline.txt"),
                          "group g a\nblock g 0 64\nkey a 0 hold 1 " + std::string(10000000, '7') + "e\n");
    EXPECT_EQ(1, WEXITSTATUS(RunTool(scratch, scratch.File("timeline.txt"), scratch.File("syncdata.bin"))));
    EXPECT_EQ(KorvanTest::ReadFile(scratch.File("err")), "syncdata: " + scratch.File("timeline.txt") +
                                                             ": line 3: not a number: '" +
                                                             std::string(60, '7') + "...'\n");
}

// A line longer than the memory can hold (an endless one, under a limit of 200 MB) ends the tool with the
// line's number and the reason, not with an abort.
TEST(SyncdataProgramTest, ALineTheMemoryCannotHoldIsRefusedByItsNumber)
{
#ifdef TIMELINE_TEST_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit that this test sets";
#endif
    KorvanTest::ScratchFolder scratch("syncdata-tool");
    const std::string command =
        "ulimit -v 200000 && printf 'group g a\\n' | cat - /dev/zero | tr '\\0' x | '" +
        std::string(SYNCDATA_PROGRAM) + "' /dev/stdin '" + scratch.File("syncdata.bin") + "' 2>'" +
        scratch.File("err") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(1, WEXITSTATUS(status));
    const std::string said = KorvanTest::ReadFile(scratch.File("err"));
    const std::string start = "syncdata: /dev/stdin: line 2: not enough memory to hold the line (";
    EXPECT_EQ(said.substr(0, start.size()), start) << said;
    const std::string end = " bytes so far)\n";
    EXPECT_EQ(said.substr(said.size() - std::min(said.size(), end.size())), end) << said;
    EXPECT_EQ(KorvanTest::NamesIn(scratch.path), (std::set<std::string>{"err"}));
}

} // namespace
