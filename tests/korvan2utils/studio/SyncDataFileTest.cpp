// The sync data file: exact bytes, round trips, files cut at every offset and damaged files.
#include "korvan2utils/studio/SyncDataFile.h"
#include "korvan/core/Buffer.h"
#include "korvan/io/BufferStream.h"
#include "korvan/io/MemoryStream.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/SyncData.h"
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Studio;

namespace
{

// Little-endian bytes as the file has them.
class Bytes
{
public:
    Bytes& Int(int32_t v) { return Raw(&v, 4); }
    Bytes& Float(float v) { return Raw(&v, 4); }
    Bytes& Text(const std::string& s)
    {
        Int((int32_t)s.size());
        text += s;
        return *this;
    }
    Bytes& KeyOf(int mode, float left, float right, int time)
    {
        return Int(mode).Float(left).Float(right).Int(time);
    }
    Bytes& Raw(const void* data, int n)
    {
        text.append(static_cast<const char*>(data), n);
        return *this;
    }
    std::string text;
};

std::string Written(SyncData& data)
{
    IO::MemoryStream stream;
    SyncDataFile::Write(&data, &stream);
    return std::string(stream.GetData(), stream.GetLength());
}

void ReadInto(SyncData& data, const std::string& bytes)
{
    Buffer* buffer = new Buffer((int)bytes.size());
    if (!bytes.empty())
        std::memcpy(buffer->GetData(), bytes.data(), bytes.size());
    BufferStream stream(buffer);
    buffer->Release();
    SyncDataFile::Read(&data, &stream);
}

Key MakeKey(int mode, float left, float right, int time)
{
    Key key;
    key.interpolation = mode;
    key.leftValue = left;
    key.rightValue = right;
    key.time = time;
    return key;
}

class SyncDataFileTest : public ::testing::Test
{
protected:
    SyncDataFileTest() { probes.SetGlobal(); }

    // Tracks "a" and "bb" in group "g"; three blocks with one key in each pattern; both tracks linked;
    // the blocks named "one", "two" and "three".
    void Fill(SyncData& data)
    {
        int a = data.AddTrack("a");
        int b = data.AddTrack("bb");
        TrackGroup* g = data.GetGroup(data.AddGroup("g"));
        g->tracks.Add(data.GetTrack(a));
        g->tracks.Add(data.GetTrack(b));
        const char* names[] = {"one", "two", "three"};
        for (int i = 0; i < 3; ++i)
        {
            int slot = data.CreateBlock(i * 64, 64, g);
            data.SetBlockName(slot, names[i]);
            data.GetBlock(slot)->patterns[0]->SetKey(MakeKey(1, 1.0f, 2.0f, i));
            data.GetBlock(slot)->patterns[1]->SetKey(MakeKey(2, 3.0f, 4.0f, 8));
        }
        data.LinkProbe(b, probes.GetProbe("P.b"));
        data.LinkProbe(a, probes.GetProbe("P.a"));
        data.LinkProbe(a, probes.GetProbe("Q"));
    }

    // The same model as the file has it.
    std::string Expected()
    {
        Bytes bytes;
        bytes.Int(2).Text("a").Text("bb");
        bytes.Int(1).Text("g").Int(2).Int(0).Int(1);
        bytes.Int(3);
        for (int i = 0; i < 3; ++i)
            bytes.Int(i * 64)
                .Int(64)
                .Int(0)
                .Int(2)
                .Int(1)
                .KeyOf(1, 1.0f, 2.0f, i)
                .Int(1)
                .KeyOf(2, 3.0f, 4.0f, 8);
        bytes.Int(2).Int(0).Int(2).Text(".P.a").Text(".Q").Int(1).Int(1).Text(".P.b");
        bytes.Int(3).Text("one").Text("two").Text("three");
        return bytes.text;
    }

    ProbeProxy probes;
};

} // namespace

TEST_F(SyncDataFileTest, AnEmptyModelIsTwentyZeroBytesAndLoadsEmpty)
{
    SyncData data;
    EXPECT_EQ(Written(data), std::string(20, '\0'));
    Fill(data);
    ReadInto(data, std::string(20, '\0'));
    EXPECT_EQ(data.GetTrackCount(), 0);
    EXPECT_EQ(data.GetGroupCount(), 0);
    EXPECT_EQ(data.GetBlockCount(), 0);
}

TEST_F(SyncDataFileTest, AModelIsWrittenAsTheFileLaysItOutAndReadBackWhole)
{
    SyncData data;
    Fill(data);
    EXPECT_EQ(Written(data), Expected());

    SyncData loaded;
    ReadInto(loaded, Expected());
    EXPECT_EQ(Written(loaded), Expected());
    ASSERT_EQ(loaded.GetBlockCount(), 3);
    EXPECT_EQ(loaded.GetBlock(2)->name, "three");
    EXPECT_EQ(loaded.GetBlock(1)->group, loaded.GetGroup(0));
    EXPECT_EQ(loaded.GetGroup(0)->tracks[1], loaded.GetTrack(1));
    const Array<Probe*>* links = loaded.GetLinks(loaded.GetTrack(0));
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->GetCount(), 2);
    EXPECT_EQ((*links)[1], probes.GetProbe("Q"));
}

TEST_F(SyncDataFileTest, WithoutTheNameSectionEveryBlockIsNamedBlockAndEmptySlotsComeBackEmpty)
{
    SyncData data;
    Fill(data);
    data.RemoveBlock(1);
    std::string bytes = Written(data);
    SyncData loaded;
    ReadInto(loaded, bytes);
    EXPECT_EQ(Written(loaded), bytes);
    EXPECT_EQ(loaded.GetBlock(1), nullptr);
    EXPECT_EQ(loaded.GetBlock(2)->name, "three");

    // Cut right after the links.
    std::string names = Bytes().Int(3).Text("one").Int(-1).Text("three").text;
    ASSERT_EQ(bytes.substr(bytes.size() - names.size()), names);
    SyncData unnamed;
    ReadInto(unnamed, bytes.substr(0, bytes.size() - names.size()));
    ASSERT_EQ(unnamed.GetBlockCount(), 3);
    EXPECT_EQ(unnamed.GetBlock(0)->name, "Block");
    EXPECT_EQ(unnamed.GetBlock(2)->name, "Block");
    EXPECT_EQ(unnamed.GetLinks(unnamed.GetTrack(1))->GetCount(), 1);
}

TEST_F(SyncDataFileTest, AFileCutAtAnyOffsetKeepsExactlyWhatItHoldsWhole)
{
    const std::string whole = Expected();
    // Where each entry of each table ends.
    const size_t trackEnds[] = {9, 15};
    const size_t groupEnd = 36;
    const size_t blockEnds[] = {96, 152, 208};
    const size_t linkEnds[] = {212 + 4 + 4 + 8 + 6, 212 + 22 + 4 + 4 + 8};
    const size_t linksEnd = linkEnds[1];
    for (size_t cut = 0; cut <= whole.size(); ++cut)
    {
        SyncData data;
        ReadInto(data, whole.substr(0, cut));
        int tracks = 0, blocks = 0, links = 0;
        for (size_t end : trackEnds)
            tracks += cut >= end;
        for (size_t end : blockEnds)
            blocks += cut >= end;
        for (size_t end : linkEnds)
            links += cut >= end;
        ASSERT_EQ(data.GetTrackCount(), tracks) << cut;
        ASSERT_EQ(data.GetGroupCount(), cut >= groupEnd ? 1 : 0) << cut;
        ASSERT_EQ(data.GetBlockCount(), blocks) << cut;
        int linked = 0;
        for (int i = 0; i < data.GetTrackCount(); ++i)
            linked += data.GetLinks(data.GetTrack(i)) != nullptr;
        ASSERT_EQ(linked, links) << cut;
        if (blocks == 3)
        {
            EXPECT_EQ(data.GetBlock(1)->name, cut >= linksEnd + 4 + 7 + 7 ? "two" : "Block") << cut;
        }
    }
}

TEST_F(SyncDataFileTest, DamagedFilesEndTheReadingWithWhatCameBeforeTheDamage)
{
    auto head = [] { return Bytes().Int(2).Text("a").Text("b").Int(1).Text("g").Int(1).Int(1); };
    auto block = [](Bytes b, int group, int patterns)
    {
        b.Int(5).Int(10).Int(group).Int(patterns);
        for (int i = 0; i < patterns; ++i)
            b.Int(1).KeyOf(1, 1.0f, 1.0f, 0);
        return b;
    };
    struct Row
    {
        const char* what;
        std::string bytes;
        int tracks, groups, blocks;
    };
    const Row rows[] = {
        {"a negative track count", Bytes().Int(-1).text, 0, 0, 0},
        {"a string longer than the file", Bytes().Int(1).Int(1000).Raw("ab", 2).text, 0, 0, 0},
        {"a member outside the track table", Bytes().Int(1).Text("a").Int(1).Text("g").Int(1).Int(1).text, 1,
         0, 0},
        {"a negative member count", Bytes().Int(1).Text("a").Int(1).Text("g").Int(-3).text, 1, 0, 0},
        {"a group index outside the list", block(head().Int(2), 0, 1).text + block(Bytes(), 1, 1).text, 2, 1,
         1},
        {"a pattern count unlike the group's", block(head().Int(1), 0, 2).text, 2, 1, 0},
        {"a negative slot count", head().Int(-2).text, 2, 1, 0},
        {"a negative key count", head().Int(1).Int(5).Int(10).Int(0).Int(1).Int(-1).text, 2, 1, 0},
        {"a link outside the track table", block(head().Int(1), 0, 1).Int(1).Int(2).Int(0).text, 2, 1, 1},
    };
    for (const Row& row : rows)
    {
        SyncData data;
        ReadInto(data, row.bytes);
        EXPECT_EQ(data.GetTrackCount(), row.tracks) << row.what;
        EXPECT_EQ(data.GetGroupCount(), row.groups) << row.what;
        EXPECT_EQ(data.GetBlockCount(), row.blocks) << row.what;
    }
}

TEST_F(SyncDataFileTest, ABlockOfARemovedGroupLeavesItsSlotEmptyAndReadingGoesOn)
{
    SyncData data;
    Fill(data);
    Block* pasted = data.GetBlock(0)->Clone();
    data.RemoveGroup(data.GetGroup(0));
    data.AddBlock(pasted);
    std::string bytes = Written(data);
    SyncData loaded;
    ReadInto(loaded, bytes);
    ASSERT_EQ(loaded.GetBlockCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loaded.GetBlock(i), nullptr) << i;
    // The links after the dropped block were read.
    EXPECT_NE(loaded.GetLinks(loaded.GetTrack(0)), nullptr);
}

TEST_F(SyncDataFileTest, ASecondLinkOfOneTrackAddsItsProbesAndTheNamesAreStillRead)
{
    std::string bytes = Bytes()
                            .Int(1)
                            .Text("t")
                            .Int(1)
                            .Text("g")
                            .Int(1)
                            .Int(0)
                            .Int(1)
                            .Int(0)
                            .Int(8)
                            .Int(0)
                            .Int(1)
                            .Int(0)
                            .Int(2)
                            .Int(0)
                            .Int(1)
                            .Text(".A")
                            .Int(0)
                            .Int(1)
                            .Text(".B")
                            .Int(1)
                            .Text("named")
                            .text;
    SyncData data;
    ReadInto(data, bytes);
    const Array<Probe*>* links = data.GetLinks(data.GetTrack(0));
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->GetCount(), 2);
    EXPECT_EQ((*links)[0], probes.GetProbe("A"));
    EXPECT_EQ((*links)[1], probes.GetProbe("B"));
    EXPECT_EQ(data.GetBlock(0)->name, "named");
}

TEST_F(SyncDataFileTest, KeysOutOfOrderOrAtOneTimeAreTakenAsSetKeyTakesThem)
{
    std::string bytes = Bytes()
                            .Int(1)
                            .Text("t")
                            .Int(1)
                            .Text("g")
                            .Int(1)
                            .Int(0)
                            .Int(1)
                            .Int(0)
                            .Int(64)
                            .Int(0)
                            .Int(1)
                            .Int(3)
                            .KeyOf(1, 9.0f, 9.0f, 32)
                            .KeyOf(1, 1.0f, 1.0f, 0)
                            .KeyOf(1, 2.0f, 2.0f, 32)
                            .Int(0)
                            .text;
    SyncData data;
    ReadInto(data, bytes);
    Pattern* pattern = data.GetBlock(0)->patterns[0];
    ASSERT_EQ(pattern->GetKeyCount(), 2);
    EXPECT_EQ(pattern->GetKey(0).time, 0);
    EXPECT_FLOAT_EQ(pattern->GetKey(1).leftValue, 2.0f);
    EXPECT_FLOAT_EQ(pattern->GetValue(16.0), 1.5f);
}

TEST_F(SyncDataFileTest, SaveAndLoadGoThroughTheFolderAndARefusalLeavesTheOldFile)
{
    KorvanTest::ScratchFolder scratch("syncdata");
    IO::FileSystem* native = IO::NativeFileSystem::Create(scratch.Root().c_str());
    Resource<IO::FileSystem, ResourceTypeFileSystem> folder(native);
    native->Release();

    SyncData data;
    Fill(data);
    data.Save(folder);
    std::ifstream in(scratch.File("syncdata.bin"), std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), Expected());

    SyncData loaded;
    loaded.Load(folder);
    EXPECT_EQ(Written(loaded), Expected());

    // A block at qtick -1 would read back as an empty slot: refused, and the file stays as it was.
    data.MoveBlock(2, -129);
    try
    {
        data.Save(folder);
        FAIL() << "no exception";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ(e.GetMessage().GetCString(),
                     "SyncData::Save(): Block 2 starts at qtick -1, which syncdata.bin cannot store");
    }
    SyncData again;
    again.Load(folder);
    EXPECT_EQ(Written(again), Expected());

    // Probe names need the global probe proxy; without it the save fails before the file is touched.
    data.MoveBlock(2, 129);
    {
        ProbeProxy other;
        other.SetGlobal();
    }
    EXPECT_THROW(data.Save(folder), Exception);
    probes.SetGlobal();
    SyncData still;
    still.Load(folder);
    EXPECT_EQ(Written(still), Expected());

    // A missing file fails the load with the file system's exception.
    IO::FileSystem* elsewhere = IO::NativeFileSystem::Create((scratch.Root() + "none/").c_str());
    Resource<IO::FileSystem, ResourceTypeFileSystem> empty(elsewhere);
    elsewhere->Release();
    EXPECT_THROW(still.Load(empty), Exception);
}
