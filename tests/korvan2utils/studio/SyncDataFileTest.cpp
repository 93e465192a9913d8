// The sync data file: exact bytes, round trips, files cut at every offset and damaged files.
#include "korvan2utils/studio/SyncDataFile.h"
#include "korvan/core/Buffer.h"
#include "korvan/io/BufferStream.h"
#include "korvan/io/MemoryStream.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/studio/SyncData.h"
#include "tests/MessageOf.h"
#include "tests/korvan/io/RefusingDisks.h"
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Studio;
using KorvanTest::MessageOf;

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

// The bytes a text of hexadecimal digits spells, two digits a byte.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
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

// A file cut anywhere but at the end of its links (where the optional names start) is refused with the
// place it ends in, and the model it was read into stays as it was.
TEST_F(SyncDataFileTest, AFileCutAnywhereElseThanBeforeItsNamesIsRefusedAndTheModelStaysAsItWas)
{
    const std::string whole = Expected();
    SyncData other;
    other.AddTrack("kept");
    const std::string kept = Written(other);
    // Where each place of the file ends.
    struct Place
    {
        size_t end;
        const char* name;
    };
    const Place places[] = {{4, "the track table"},
                            {9, "track 0"},
                            {15, "track 1"},
                            {19, "the track groups"},
                            {36, "track group 0"},
                            {40, "the block slots"},
                            {96, "block slot 0"},
                            {152, "block slot 1"},
                            {208, "block slot 2"},
                            {212, "the links"},
                            {234, "link 0"},
                            {250, "link 1"},
                            {254, "the block names"},
                            {261, "the name of block slot 0"},
                            {268, "the name of block slot 1"},
                            {277, "the name of block slot 2"}};
    ASSERT_EQ(whole.size(), 277u);
    const size_t linksEnd = 250;
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        if (cut == linksEnd)
            continue;
        SyncData data;
        ReadInto(data, kept);
        const char* place = nullptr;
        for (const Place& p : places)
            if (!place && cut < p.end)
                place = p.name;
        const std::string message = MessageOf([&] { ReadInto(data, whole.substr(0, cut)); });
        EXPECT_EQ(message.find(std::string("SyncData::Load(): syncdata.bin is damaged in ") + place + ": "),
                  0u)
            << cut << ": " << message;
        EXPECT_EQ(Written(data), kept) << cut;
    }
    EXPECT_EQ(MessageOf([&] { ReadInto(other, whole.substr(0, 100)); }),
              "SyncData::Load(): syncdata.bin is damaged in block slot 1: Unable to read data from stream");
    EXPECT_EQ(MessageOf([&] { ReadInto(other, whole.substr(0, 14)); }),
              "SyncData::Load(): syncdata.bin is damaged in track 1: Reached end of stream before string was "
              "terminated");

    SyncData data;
    ReadInto(data, whole.substr(0, linksEnd));
    ASSERT_EQ(data.GetBlockCount(), 3);
    EXPECT_EQ(data.GetBlock(1)->name, "Block");
    ReadInto(data, whole);
    EXPECT_EQ(Written(data), whole);
}

TEST_F(SyncDataFileTest, DamagedFilesAreRefusedWithWhatIsWrongAndWhere)
{
    auto head = [] { return Bytes().Int(2).Text("a").Text("b").Int(1).Text("g").Int(1).Int(1); };
    auto block = [](Bytes b, int group, int patterns)
    {
        b.Int(5).Int(10).Int(group).Int(patterns);
        for (int i = 0; i < patterns; ++i)
            b.Int(1).KeyOf(1, 1.0f, 1.0f, 0);
        return b;
    };
    // A whole file but for a second block slot whose one pattern has a good key and then the given one.
    auto keyed = [&](int mode, float left, float right)
    {
        return block(head().Int(2), 0, 1)
            .Int(5)
            .Int(10)
            .Int(0)
            .Int(1)
            .Int(2)
            .KeyOf(1, 1.0f, 1.0f, 0)
            .KeyOf(mode, left, right, 4)
            .Int(0);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        std::string bytes;
        const char* message;
    };
    const Row rows[] = {
        // Keys the show cannot play.
        {keyed(7, 1.0f, 1.0f).text, "block slot 1: key 1 of pattern 0 has an interpolation of 7"},
        {keyed(3, 1.0f, 1.0f).text, "block slot 1: key 1 of pattern 0 has an interpolation of 3"},
        {keyed(-1, 1.0f, 1.0f).text, "block slot 1: key 1 of pattern 0 has an interpolation of -1"},
        {keyed(1, nan, 1.0f).text, "block slot 1: key 1 of pattern 0 has a left value of nan"},
        {keyed(2, 1.0f, inf).text, "block slot 1: key 1 of pattern 0 has a right value of inf"},
        {keyed(0, -inf, 1.0f).text, "block slot 1: key 1 of pattern 0 has a left value of -inf"},
        {Bytes().Int(-1).text, "the track table: a count of -1"},
        {Bytes().Int(1).Int(1000).Raw("ab", 2).text,
         "track 0: Reached end of stream before string was terminated"},
        {Bytes().Int(1).Text("a").Int(1).Text("g").Int(1).Int(1).text, "track group 0: track 1 of 1"},
        {Bytes().Int(1).Text("a").Int(1).Text("g").Int(-3).text, "track group 0: a count of -3"},
        {block(head().Int(2), 0, 1).text + block(Bytes(), 1, 1).text, "block slot 1: group 1 of 1"},
        {block(head().Int(1), 0, 2).text, "block slot 0: 2 patterns for the 1 tracks of its group"},
        {head().Int(-2).text, "the block slots: a count of -2"},
        {head().Int(1).Int(5).Int(10).Int(0).Int(1).Int(-1).text, "block slot 0: a count of -1"},
        // A block whose end, start + length, the studio's sums in an int could not hold; a block of a removed
        // group too, which would otherwise be read whole and dropped.
        {head().Int(1).Int(INT32_MAX).Int(INT32_MAX).Int(0).Int(1).Int(0).Int(0).text,
         "block slot 0: a start of 2147483647 and a length of 2147483647, which end past qtick 2147483647"},
        {block(head().Int(2), 0, 1).Int(1).Int(INT32_MAX).Int(0).Int(1).Int(0).Int(0).text,
         "block slot 1: a start of 1 and a length of 2147483647, which end past qtick 2147483647"},
        {head().Int(1).Int(INT32_MAX - 63).Int(64).Int(-1).Int(0).Int(0).Int(0).text,
         "block slot 0: a start of 2147483584 and a length of 64, which end past qtick 2147483647"},
        // A length below 0, which ends a block before its start: at the first qtick of an int, an end below
        // what an int holds.
        {FromHex("01000000010000006101000000010000004701000000000000000100000000000080ffffffff00000000010000"
                 "000000000000000000010000000100000042"),
         "block slot 0: a length of -1, below 0: the block would end before its start"},
        {block(head().Int(2), 0, 1).Int(64).Int(-320).Int(0).Int(1).Int(0).Int(0).text,
         "block slot 1: a length of -320, below 0: the block would end before its start"},
        {head().Int(1).Int(0).Int(INT32_MIN).Int(-1).Int(0).Int(0).Int(0).text,
         "block slot 0: a length of -2147483648, below 0: the block would end before its start"},
        // More keys than the bytes left could hold: nothing is set aside for them.
        {head().Int(1).Int(5).Int(10).Int(0).Int(1).Int(INT32_MAX).KeyOf(1, 1.0f, 1.0f, 0).text,
         "block slot 0: Unable to read data from stream"},
        {block(head().Int(1), 0, 1).Int(1).Int(2).Int(0).text, "link 0: track 2 of 2"},
        {block(head().Int(1), 0, 1).Int(0).Int(2).Text("x").Text("y").text,
         "the block names: 2 names for 1 block slots"},
        {block(head().Int(1), 0, 1).Int(0).Int(1).Text("x").Raw("?", 1).text, "its end: 1 more bytes"},
        {block(head().Int(1), 0, 1).Int(0).Raw("?", 1).text,
         "the block names: Unable to read data from stream"},
        // A name that the engine's strings would cut at its NUL byte: a<NUL>b would load as a.
        {Bytes().Int(1).Text(std::string("a\0b", 3)).Int(0).Int(0).Int(0).text,
         "track 0: a name of 3 bytes with a NUL byte after its first 1"},
        {Bytes().Int(1).Text("a").Int(1).Text(std::string("\0g", 2)).Int(0).text,
         "track group 0: a name of 2 bytes with a NUL byte after its first 0"},
        {block(head().Int(1), 0, 1).Int(1).Int(0).Int(2).Text(".P").Text(std::string(".P\0c", 4)).text,
         "link 0: a name of 4 bytes with a NUL byte after its first 2"},
        {block(head().Int(1), 0, 1).Int(0).Int(1).Text(std::string("one\0", 4)).text,
         "the name of block slot 0: a name of 4 bytes with a NUL byte after its first 3"},
        // A probe name whose last part is empty: its node's full name would be saved as that of another.
        {Bytes().Int(1).Text("T").Int(0).Int(0).Int(1).Int(0).Int(1).Text(".a.").text,
         "link 0: the name of probe 0 ends in an empty part, which a probe cannot be saved under"},
        {block(head().Int(1), 0, 1)
             .Int(2)
             .Int(1)
             .Int(1)
             .Text(".P")
             .Int(0)
             .Int(3)
             .Text(".a")
             .Text(".a.b")
             .Text("..")
             .text,
         "link 1: the name of probe 2 ends in an empty part, which a probe cannot be saved under"},
        {Bytes().Int(1).Text("T").Int(0).Int(0).Int(1).Int(0).Int(1).Text("").text,
         "link 0: the name of probe 0 ends in an empty part, which a probe cannot be saved under"},
        {Bytes().Int(1).Text("T").Int(0).Int(0).Int(1).Int(0).Int(1).Text(".").text,
         "link 0: the name of probe 0 ends in an empty part, which a probe cannot be saved under"},
    };
    SyncData data;
    Fill(data);
    const std::string filled = Written(data);
    for (const Row& row : rows)
    {
        EXPECT_EQ(MessageOf([&] { ReadInto(data, row.bytes); }),
                  std::string("SyncData::Load(): syncdata.bin is damaged in ") + row.message);
        EXPECT_EQ(Written(data), filled) << row.message;
    }
}

// A block may end at the last qtick of an int, whatever its start, and may have a length of 0, and loads and
// saves as it was; one that ends past that qtick, or before its start, is not written, since the reader
// refuses it.
TEST_F(SyncDataFileTest, ABlockEndsAtTheLastQtickOfAnIntAtMost)
{
    const std::pair<int32_t, int32_t> placed[] = {
        {INT32_MAX - 64, 64}, {INT32_MAX - 1, 1}, {0, INT32_MAX}, {-5, INT32_MAX},
        {INT32_MIN, 1},       {INT32_MIN, 0},     {640, 0}};
    for (const auto& at : placed)
    {
        SyncData data;
        Fill(data);
        data.GetBlock(1)->start = at.first;
        data.GetBlock(1)->length = at.second;
        const std::string bytes = Written(data);
        SyncData loaded;
        ReadInto(loaded, bytes);
        EXPECT_EQ(loaded.GetBlock(1)->start, at.first);
        EXPECT_EQ(loaded.GetBlock(1)->length, at.second);
        EXPECT_EQ(Written(loaded), bytes) << at.first;
    }
    struct Refused
    {
        int32_t start, length;
        const char* message;
    };
    const Refused refused[] = {
        {INT32_MAX, INT32_MAX, "Block 2 ends past qtick 2147483647, which syncdata.bin cannot store"},
        {INT32_MAX - 63, 64, "Block 2 ends past qtick 2147483647, which syncdata.bin cannot store"},
        {640, -320, "Block 2 has a length of -320, below 0, which syncdata.bin cannot store"},
        {INT32_MIN, -1, "Block 2 has a length of -1, below 0, which syncdata.bin cannot store"},
    };
    for (const Refused& at : refused)
    {
        SyncData data;
        Fill(data);
        data.GetBlock(2)->start = at.start;
        data.GetBlock(2)->length = at.length;
        IO::MemoryStream stream;
        EXPECT_EQ(MessageOf([&] { SyncDataFile::Write(&data, &stream); }),
                  std::string("SyncData::Save(): ") + at.message);
        EXPECT_EQ(stream.GetLength(), 0);
    }
}

// A link to a name of very many parts, a file of 600,033 bytes that links one track to ".a" 300,000 times,
// loads, saves back as it was and is freed with its probes: none of it goes a call deeper for each part.
TEST_F(SyncDataFileTest, ALinkToANameOfVeryManyPartsLoadsSavesAndIsFreed)
{
    std::string name;
    for (int i = 0; i < 300000; ++i)
        name += ".a";
    const std::string bytes = Bytes().Int(1).Text("T").Int(0).Int(0).Int(1).Int(0).Int(1).Text(name).text;
    ASSERT_EQ(bytes.size(), 600033u);
    {
        ProbeProxy own;
        own.SetGlobal();
        SyncData data;
        ReadInto(data, bytes);
        EXPECT_EQ(Written(data), bytes + Bytes().Int(0).text);
    }
    probes.SetGlobal();
}

// Every mode and every finite value is a key the show can play, the largest, the smallest and -0 too.
TEST_F(SyncDataFileTest, KeysOfEveryModeAndOfAnyFiniteValueAreTaken)
{
    const float values[] = {std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            -0.0f,
                            0.0f,
                            1.5f};
    SyncData data;
    int track = data.AddTrack("t");
    TrackGroup* group = data.GetGroup(data.AddGroup("g"));
    group->tracks.Add(data.GetTrack(track));
    Pattern* pattern = data.GetBlock(data.CreateBlock(0, 64, group))->patterns[0];
    for (int i = 0; i < 6; ++i)
        pattern->SetKey(MakeKey(i % 3, values[i], values[5 - i], i * 4));
    const std::string bytes = Written(data);
    SyncData loaded;
    ReadInto(loaded, bytes);
    EXPECT_EQ(Written(loaded), bytes);
}

// What the reader would refuse is not written: a save with such a key would make a project that cannot be
// loaded again.
TEST_F(SyncDataFileTest, AKeyTheShowCannotPlayIsRefusedBeforeAnythingIsWritten)
{
    struct Row
    {
        Key key;
        const char* message;
    };
    const Row rows[] = {
        {MakeKey(3, 1.0f, 1.0f, 8), "key 1 of pattern 1 has an interpolation of 3"},
        {MakeKey(1, std::numeric_limits<float>::quiet_NaN(), 1.0f, 8),
         "key 1 of pattern 1 has a left value of nan"},
        {MakeKey(1, 1.0f, -std::numeric_limits<float>::infinity(), 8),
         "key 1 of pattern 1 has a right value of -inf"},
    };
    for (const Row& row : rows)
    {
        SyncData data;
        Fill(data);
        data.GetBlock(2)->patterns[1]->SetKey(MakeKey(1, 0.0f, 0.0f, 0));
        data.GetBlock(2)->patterns[1]->SetKey(row.key);
        IO::MemoryStream stream;
        EXPECT_EQ(MessageOf([&] { SyncDataFile::Write(&data, &stream); }),
                  std::string("SyncData::Save(): Block 2 has a key the show cannot play: ") + row.message);
        EXPECT_EQ(stream.GetLength(), 0);
    }
}

// Names the reader would refuse are not written either: one with a NUL byte, which the reader's strings
// would cut short, and a link to a probe without a full name (its last part empty, or of another proxy),
// which would be saved under a name that links another probe or none.
TEST_F(SyncDataFileTest, ANameTheReaderWouldRefuseIsRefusedBeforeAnythingIsWritten)
{
    ProbeProxy other;
    probes.SetGlobal();
    const String nul("x\0y", 3);
    struct Row
    {
        std::function<void(SyncData&)> change;
        const char* message;
    };
    const Row rows[] = {
        {[&](SyncData& d) { d.GetTrack(1)->name = nul; }, "Track 1 has a name with a NUL byte"},
        {[&](SyncData& d) { d.GetGroup(0)->name = nul; }, "Track group 0 has a name with a NUL byte"},
        {[&](SyncData& d) { d.SetBlockName(2, nul); }, "Block 2 has a name with a NUL byte"},
        {[&](SyncData& d) { d.LinkProbe(1, probes.GetProbe("P.x.")); },
         "Track 1 drives a probe with no full name (its last part is empty, or it is not in the global probe "
         "proxy)"},
        {[&](SyncData& d) { d.LinkProbe(0, other.GetProbe("P.a")); },
         "Track 0 drives a probe with no full name (its last part is empty, or it is not in the global probe "
         "proxy)"},
    };
    for (const Row& row : rows)
    {
        SyncData data;
        Fill(data);
        row.change(data);
        IO::MemoryStream stream;
        EXPECT_EQ(MessageOf([&] { SyncDataFile::Write(&data, &stream); }),
                  std::string("SyncData::Save(): ") + row.message + ", which syncdata.bin cannot store");
        EXPECT_EQ(stream.GetLength(), 0);
    }
}

// The probes a file's links name are made only when the file is taken: a refused file, damaged after its
// links, leaves the probe table as it was.
TEST_F(SyncDataFileTest, ARefusedFileMakesNoneOfTheProbesItsLinksName)
{
    const std::string links = Bytes()
                                  .Int(1)
                                  .Text("t")
                                  .Int(0)
                                  .Int(0)
                                  .Int(2)
                                  .Int(0)
                                  .Int(2)
                                  .Text(".Fresh.One")
                                  .Text(".Fresh.Two")
                                  .Int(0)
                                  .Int(1)
                                  .Text(".Fresh.Three")
                                  .text;
    const int before = probes.GetCount();
    SyncData data;
    for (const std::string& damaged : {links + "?", links + Bytes().Int(1).text})
    {
        EXPECT_NE(MessageOf([&] { ReadInto(data, damaged); }), KorvanTest::NoException);
        EXPECT_EQ(probes.GetCount(), before);
        EXPECT_EQ(probes.GetRoot()->FindChild("Fresh"), nullptr);
    }

    ReadInto(data, links);
    EXPECT_EQ(probes.GetCount(), before + 3);
    const Array<Probe*>* linked = data.GetLinks(data.GetTrack(0));
    ASSERT_NE(linked, nullptr);
    ASSERT_EQ(linked->GetCount(), 3);
    EXPECT_EQ((*linked)[0], probes.GetProbe("Fresh.One"));
    EXPECT_EQ((*linked)[1], probes.GetProbe("Fresh.Two"));
    EXPECT_EQ((*linked)[2], probes.GetProbe("Fresh.Three"));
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

// The model as text: the tracks; each group with its members' indices in the track table; each block slot
// with its group's index and every key of every pattern (mode:left/right@time); each linked track's probes
// by full name; the probe tree with each node's value index, children in their order; the probe names by
// index.
std::string Describe(SyncData& data, ProbeProxy& proxy)
{
    std::ostringstream out;
    out << "tracks";
    for (int i = 0; i < data.GetTrackCount(); ++i)
        out << " " << data.GetTrack(i)->name.GetCString();
    for (int g = 0; g < data.GetGroupCount(); ++g)
    {
        TrackGroup* group = data.GetGroup(g);
        out << "\ngroup " << group->name.GetCString() << ":";
        for (int m = 0; m < group->tracks.GetCount(); ++m)
            out << " " << data.GetTrackIndex(group->tracks[m]);
    }
    for (int b = 0; b < data.GetBlockCount(); ++b)
    {
        Block* block = data.GetBlock(b);
        out << "\nblock " << b;
        if (!block)
            continue;
        out << " " << block->name.GetCString() << " " << block->start << "+" << block->length << " group "
            << data.GetGroupIndex(block->group);
        for (int j = 0; j < block->patterns.GetCount(); ++j)
        {
            out << " [";
            const Pattern* pattern = block->patterns[j];
            for (int k = 0; k < pattern->GetKeyCount(); ++k)
            {
                const Key& key = pattern->GetKey(k);
                out << (k ? " " : "") << key.interpolation << ":" << key.leftValue << "/" << key.rightValue
                    << "@" << key.time;
            }
            out << "]";
        }
    }
    for (int i = 0; i < data.GetTrackCount(); ++i)
    {
        const Array<Probe*>* links = data.GetLinks(data.GetTrack(i));
        if (!links)
            continue;
        out << "\nlinks " << i << ":";
        for (int p = 0; p < links->GetCount(); ++p)
            out << " '" << (*links)[p]->GetFullName().GetCString() << "'";
    }
    std::function<void(Probe*)> tree = [&](Probe* node)
    {
        const Array<Probe*>& children = node->GetChildren();
        for (int i = 0; i < children.GetCount(); ++i)
        {
            out << " '" << children[i]->GetName().GetCString() << "'#" << children[i]->GetIndex();
            if (children[i]->GetChildren().GetCount() == 0)
                continue;
            out << " [";
            tree(children[i]);
            out << " ]";
        }
    };
    out << "\nprobes";
    tree(proxy.GetRoot());
    out << "\nnames";
    for (int i = 0; i < proxy.GetCount(); ++i)
        out << " '" << proxy.GetName(i).GetCString() << "'";
    return out.str();
}

// Small files of the shapes whose reading or writing once cost the square of their size: keys out of
// order and at repeated times, links whose probes share parents (named with and without the leading '.'),
// and groups whose members come in any order, repeated, or named as other tracks are. Each is read into a
// probe table of its own; the model, the probe tree and the bytes written again are those that setting
// the keys one by one, making the probes one by one and looking each member up in the track table give.
TEST_F(SyncDataFileTest, KeysLinksAndGroupsOfAnyOrderLoadAndSaveAsOneByOneTheyWould)
{
    auto head = [](int tracks, int members)
    {
        Bytes b;
        b.Int(tracks);
        for (int t = 0; t < tracks; ++t)
            b.Text("t" + std::to_string(t));
        b.Int(1).Text("g").Int(members);
        for (int m = 0; m < members; ++m)
            b.Int(m);
        return b;
    };
    // Ten probes under ".M" in descending order, then one below the sixth, the parent itself and the
    // last one again.
    auto ManyUnderOne = []
    {
        Bytes b = Bytes().Int(1).Text("t").Int(0).Int(0).Int(1).Int(0).Int(13);
        for (int k = 9; k >= 0; --k)
            b.Text(".M.k" + std::to_string(k));
        return b.Text(".M.k5.x").Text(".M").Text(".M.k0").Int(0).text;
    };
    struct Row
    {
        const char* shape;
        std::string file;
        std::string written;
        const char* model;
    };
    const Row rows[] = {
        {"keys out of order, some at one time",
         head(1, 1)
             .Int(1)
             .Int(0)
             .Int(64)
             .Int(0)
             .Int(1)
             .Int(8)
             .KeyOf(1, 1, 1, 32)
             .KeyOf(2, 2, 2, 0)
             .KeyOf(0, 3, 3, 32)
             .KeyOf(1, 4, 4, 16)
             .KeyOf(2, 5, 5, 0)
             .KeyOf(1, 6, 6, 48)
             .KeyOf(0, 7, -7, 16)
             .KeyOf(1, 8, 8, -5)
             .Int(0)
             .text,
         head(1, 1)
             .Int(1)
             .Int(0)
             .Int(64)
             .Int(0)
             .Int(1)
             .Int(5)
             .KeyOf(1, 8, 8, -5)
             .KeyOf(2, 5, 5, 0)
             .KeyOf(0, 7, -7, 16)
             .KeyOf(0, 3, 3, 32)
             .KeyOf(1, 6, 6, 48)
             .Int(0)
             .Int(1)
             .Text("Block")
             .text,
         "tracks t0\ngroup g: 0\nblock 0 Block 0+64 group 0 [1:8/8@-5 2:5/5@0 0:7/-7@16 0:3/3@32 1:6/6@48]"
         "\nprobes\nnames"},
        {"keys in descending time, all at one time, none",
         head(3, 3)
             .Int(2)
             .Int(-1)
             .Int(64)
             .Int(128)
             .Int(0)
             .Int(3)
             .Int(6)
             .KeyOf(0, 1, 1, 40)
             .KeyOf(1, 2, 2, 40)
             .KeyOf(2, 3, 3, 30)
             .KeyOf(0, 4, 4, 20)
             .KeyOf(1, 5, 5, 0)
             .KeyOf(2, 6, 6, 0)
             .Int(3)
             .KeyOf(0, 1, 2, 8)
             .KeyOf(1, 3, 4, 8)
             .KeyOf(2, 5, 6, 8)
             .Int(0)
             .Int(0)
             .Int(2)
             .Int(-1)
             .Text("late")
             .text,
         head(3, 3)
             .Int(2)
             .Int(-1)
             .Int(64)
             .Int(128)
             .Int(0)
             .Int(3)
             .Int(4)
             .KeyOf(2, 6, 6, 0)
             .KeyOf(0, 4, 4, 20)
             .KeyOf(2, 3, 3, 30)
             .KeyOf(1, 2, 2, 40)
             .Int(1)
             .KeyOf(2, 5, 6, 8)
             .Int(0)
             .Int(0)
             .Int(2)
             .Int(-1)
             .Text("late")
             .text,
         "tracks t0 t1 t2\ngroup g: 0 1 2\nblock 0\nblock 1 late 64+128 group 0 [2:6/6@0 0:4/4@20 2:3/3@30 "
         "1:2/2@40] [2:5/6@8] []\nprobes\nnames"},
        {"links whose probes share parents, in any track order",
         Bytes()
             .Int(5)
             .Text("a")
             .Text("b")
             .Text("c")
             .Text("d")
             .Text("e")
             .Int(0)
             .Int(0)
             .Int(4)
             .Int(2)
             .Int(2)
             .Text(".A.y.deep")
             .Text(".A")
             .Int(0)
             .Int(2)
             .Text(".A.x")
             .Text(".A.y")
             .Int(3)
             .Int(1)
             .Text("A.z")
             .Int(1)
             .Int(3)
             .Text(".B.x")
             .Text(".A.x")
             .Text(".B")
             .text,
         Bytes()
             .Int(5)
             .Text("a")
             .Text("b")
             .Text("c")
             .Text("d")
             .Text("e")
             .Int(0)
             .Int(0)
             .Int(4)
             .Int(0)
             .Int(2)
             .Text(".A.x")
             .Text(".A.y")
             .Int(1)
             .Int(3)
             .Text(".B.x")
             .Text(".A.x")
             .Text(".B")
             .Int(2)
             .Int(2)
             .Text(".A.y.deep")
             .Text(".A")
             .Int(3)
             .Int(1)
             .Text(".A.z")
             .Int(0)
             .text,
         "tracks a b c d e\nlinks 0: '.A.x' '.A.y'\nlinks 1: '.B.x' '.A.x' '.B'\nlinks 2: '.A.y.deep' '.A'"
         "\nlinks 3: '.A.z'\nprobes 'A'#1 [ 'y'#3 [ 'deep'#0 ] 'x'#2 'z'#4 ] 'B'#6 [ 'x'#5 ]"
         "\nnames 'A.y.deep' 'A' 'A.x' 'A.y' 'A.z' 'B.x' 'B'"},
        {"links named with extra dots and empty parts",
         Bytes()
             .Int(1)
             .Text("t")
             .Int(0)
             .Int(0)
             .Int(1)
             .Int(0)
             .Int(4)
             .Text("..A")
             .Text(".A")
             .Text("A")
             .Text(".E..x")
             .text,
         Bytes()
             .Int(1)
             .Text("t")
             .Int(0)
             .Int(0)
             .Int(1)
             .Int(0)
             .Int(4)
             .Text("..A")
             .Text(".A")
             .Text(".A")
             .Text(".E..x")
             .Int(0)
             .text,
         "tracks t\nlinks 0: '..A' '.A' '.A' '.E..x'\nprobes ''#0 [ 'A'#0 ] 'A'#1 'E'#0 [ ''#0 [ 'x'#2 ] ]"
         "\nnames '.A' 'A' 'E..x'"},
        {"links of more probes under one parent than a scan is kept for", ManyUnderOne(), "",
         "tracks t\nlinks 0: '.M.k9' '.M.k8' '.M.k7' '.M.k6' '.M.k5' '.M.k4' '.M.k3' '.M.k2' '.M.k1' '.M.k0' "
         "'.M.k5.x' '.M' '.M.k0'\nprobes 'M'#11 [ 'k9'#0 'k8'#1 'k7'#2 'k6'#3 'k5'#4 [ 'x'#10 ] 'k4'#5 "
         "'k3'#6 "
         "'k2'#7 'k1'#8 'k0'#9 ]\nnames 'M.k9' 'M.k8' 'M.k7' 'M.k6' 'M.k5' 'M.k4' 'M.k3' 'M.k2' 'M.k1' "
         "'M.k0' "
         "'M.k5.x' 'M'"},
        {"group members in any order, repeated, of tracks of one name",
         Bytes()
             .Int(4)
             .Text("a")
             .Text("b")
             .Text("a")
             .Text("c")
             .Int(4)
             .Text("g1")
             .Int(3)
             .Int(3)
             .Int(0)
             .Int(2)
             .Text("g2")
             .Int(0)
             .Text("g3")
             .Int(3)
             .Int(2)
             .Int(2)
             .Int(1)
             .Text("g4")
             .Int(1)
             .Int(0)
             .Int(4)
             .Int(0)
             .Int(8)
             .Int(2)
             .Int(3)
             .Int(1)
             .KeyOf(1, 1, 1, 0)
             .Int(0)
             .Int(0)
             .Int(8)
             .Int(8)
             .Int(0)
             .Int(3)
             .Int(0)
             .Int(0)
             .Int(0)
             .Int(-1)
             .Int(16)
             .Int(4)
             .Int(1)
             .Int(0)
             .Int(0)
             .Int(4)
             .Text("x")
             .Text("y")
             .Int(-1)
             .Text("z")
             .text,
         "",
         "tracks a b a c\ngroup g1: 3 0 2\ngroup g2:\ngroup g3: 2 2 1\ngroup g4: 0\nblock 0 x 0+8 group 2 "
         "[1:1/1@0] [] []\nblock 1 y 8+8 group 0 [] [] []\nblock 2\nblock 3 z 16+4 group 1\nprobes\nnames"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.shape);
        ProbeProxy proxy;
        proxy.SetGlobal();
        SyncData data;
        ReadInto(data, row.file);
        EXPECT_EQ(Describe(data, proxy), row.model);
        const std::string written = Written(data);
        EXPECT_EQ(written, row.written.empty() ? row.file : row.written);
        SyncData again;
        ReadInto(again, written);
        EXPECT_EQ(Written(again), written);
    }
    probes.SetGlobal();
}

// Long enough that a sort which does not keep the keys of one time in file order would mix them: 300 keys
// at ten times, thirty at each, in an order of their own, load as setting them one by one gives.
TEST_F(SyncDataFileTest, ALongPatternOfKeysAtFewTimesLoadsAsSettingItsKeysOneByOneGives)
{
    Bytes file = Bytes().Int(1).Text("t").Int(1).Text("g").Int(1).Int(0).Int(1).Int(0).Int(64).Int(0).Int(1);
    file.Int(300);
    Pattern reference;
    for (int k = 0; k < 300; ++k)
    {
        const Key key = MakeKey(k % 3, float(k), float(-k), (k * 37) % 10 * 4);
        file.KeyOf(key.interpolation, key.leftValue, key.rightValue, key.time);
        reference.SetKey(key);
    }
    file.Int(0);
    SyncData data;
    ReadInto(data, file.text);
    const Pattern* loaded = data.GetBlock(0)->patterns[0];
    ASSERT_EQ(loaded->GetKeyCount(), 10);
    ASSERT_EQ(reference.GetKeyCount(), 10);
    for (int k = 0; k < 10; ++k)
    {
        EXPECT_EQ(loaded->GetKey(k).time, reference.GetKey(k).time) << k;
        EXPECT_EQ(loaded->GetKey(k).interpolation, reference.GetKey(k).interpolation) << k;
        EXPECT_EQ(loaded->GetKey(k).leftValue, reference.GetKey(k).leftValue) << k;
        EXPECT_EQ(loaded->GetKey(k).rightValue, reference.GetKey(k).rightValue) << k;
    }
}

TEST_F(SyncDataFileTest, SaveAndLoadGoThroughTheFolderAndARefusalLeavesTheOldFile)
{
    KorvanTest::ScratchFolder scratch("syncdata");
    IO::FileSystem* native = IO::NativeFileSystem::Create(scratch.Root().c_str());
    Resource<IO::FileSystem, ResourceTypeFileSystem> folder(native);
    native->Release();

    SyncData data;
    Fill(data);
    ASSERT_EQ(MessageOf([&] { data.Save(folder); }), KorvanTest::NoException);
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

// A save cut off while it wrote the file in place leaves it damaged and a whole copy of its old bytes
// beside it: the load that refuses the file names the copies it finds beside it. Names like a copy's but
// not one, a copy of another file and a folder of a copy's name are not told of, nor is anything when
// the file was read without its folder.
TEST_F(SyncDataFileTest, ADamagedFileIsToldOfWithTheCopiesOfItsOldBytesThatASaveKeptBesideIt)
{
    KorvanTest::ScratchFolder scratch("syncdata_kept");
    IO::FileSystem* native = IO::NativeFileSystem::Create(scratch.Root().c_str());
    Resource<IO::FileSystem, ResourceTypeFileSystem> folder(native);
    native->Release();
    const std::string damaged = Expected() + "extra";
    KorvanTest::WriteFile(scratch.File("syncdata.bin"), damaged);
    for (const char* name : {"syncdata.bin.part-ab12cd", "syncdata.bin.old-ab12c", "syncdata.bin.old-AB12CD",
                             "gui_layout.xml.old-ab12cd", "syncdata.bin.old-ab12cd.x"})
        KorvanTest::WriteFile(scratch.File(name), Expected());
    std::filesystem::create_directory(scratch.File("syncdata.bin.old-zz99zz"));
    const std::string refusal = "SyncData::Load(): syncdata.bin is damaged in its end: 5 more bytes";

    SyncData data;
    EXPECT_EQ(MessageOf([&] { data.Load(folder); }), refusal);
    KorvanTest::WriteFile(scratch.File("syncdata.bin.old-ab12cd"), Expected());
    EXPECT_EQ(MessageOf([&] { data.Load(folder); }),
              refusal + "; a copy of its old bytes that a save kept lies beside it: syncdata.bin.old-ab12cd");
    KorvanTest::WriteFile(scratch.File("syncdata.bin.old-0ab9x7"), Expected());
    EXPECT_EQ(MessageOf([&] { data.Load(folder); }),
              refusal + "; copies of its old bytes that saves kept lie beside it: syncdata.bin.old-0ab9x7, "
                        "syncdata.bin.old-ab12cd");
    EXPECT_EQ(MessageOf([&] { ReadInto(data, damaged); }), refusal);
    EXPECT_EQ(data.GetTrackCount(), 0);

    // A whole file loads whatever lies beside it.
    KorvanTest::WriteFile(scratch.File("syncdata.bin"), Expected());
    data.Load(folder);
    EXPECT_EQ(Written(data), Expected());
}

// A disk that refuses the new file, full or beyond a file-size limit, leaves the saved one as it was.
TEST_F(SyncDataFileTest, ASaveTheDiskRefusesSaysWhyAndKeepsTheOldFile)
{
    KorvanTest::ScratchFolder scratch("syncdata_refused");
    const std::filesystem::path at = std::filesystem::path(scratch.Root()) / "folder";
    KorvanTest::SmallFileSystem full(at);
    const std::string root = (at / "").string();
    IO::FileSystem* native = IO::NativeFileSystem::Create(root.c_str());
    Resource<IO::FileSystem, ResourceTypeFileSystem> folder(native);
    native->Release();
    SyncData empty;
    ASSERT_EQ(MessageOf([&] { empty.Save(folder); }), KorvanTest::NoException);
    const std::string old = Written(empty);

    SyncData data;
    Fill(data);
    for (bool limited : {true, false})
    {
        SCOPED_TRACE(limited ? "a file-size limit" : "a full file system");
        std::string message;
        if (limited)
        {
            KorvanTest::FileSizeLimit limit(100);
            if (!limit.Made())
                GTEST_SKIP() << "no file-size limit could be set here";
            message = MessageOf([&] { data.Save(folder); });
        }
        else
        {
            // Checked before it is filled: else the disk beneath would be.
            if (!full.Mounted())
                GTEST_SKIP() << "no file system of its own could be mounted here (mounting needs root)";
            ASSERT_TRUE(full.Fill());
            message = MessageOf([&] { data.Save(folder); });
        }
        EXPECT_EQ(message, "Could not save " + root +
                               "syncdata.bin: " + (limited ? "File too large" : "No space left on device"));
        EXPECT_EQ(KorvanTest::ReadFile(root + "syncdata.bin"), old);
        EXPECT_FALSE(std::filesystem::exists(at / "syncdata.bin.part"));
    }
}
