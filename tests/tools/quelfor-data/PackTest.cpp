// The demo's archive packer: entry names checked (bare names unique whatever their case), entries sorted, the
// same files packed twice giving the same bytes with one fixed date, a failed pack leaving the old archive,
// and what stands at and beside the archive's name staying what it is.
#include "tools/quelfor-pack/Pack.h"
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tests/tools/MadeFileCases.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <filesystem>
#include <set>

using namespace QuelforPack;

namespace
{

// One entry as unpacked from an archive, with its DOS date kept as the raw packed number, so that
// tests can compare it bit for bit.
struct Read
{
    std::string name;
    std::string bytes;
    unsigned long dosDate;
};

// Walks the entries in the order the archive stores them and doesn't sort them, so a test can
// check the packer's order by index. An archive that can't be opened gives an empty list, which is
// why a caller asserts the size before indexing.
std::vector<Read> ReadArchive(const std::string& path)
{
    std::vector<Read> entries;
    unzFile archive = unzOpen(path.c_str());
    if (!archive)
        return entries;
    for (int at = unzGoToFirstFile(archive); at == UNZ_OK; at = unzGoToNextFile(archive))
    {
        unz_file_info info;
        // The name is ended with a null only if it is shorter than the buffer, so an entry name
        // may have at most 255 bytes here.
        char name[256];
        unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        std::string bytes(info.uncompressed_size, '\0');
        unzOpenCurrentFile(archive);
        // An empty entry is not read at all: 0 then equals its size. A read error gives a negative
        // number and so fails the check below.
        int got =
            bytes.empty() ? 0 : unzReadCurrentFile(archive, &bytes[0], static_cast<unsigned>(bytes.size()));
        unzCloseCurrentFile(archive);
        EXPECT_EQ(static_cast<int>(bytes.size()), got) << name;
        entries.push_back({name, bytes, info.dosDate});
    }
    unzClose(archive);
    return entries;
}

// Turns the outcome of CheckSources into text, "" meaning accepted, so one table can hold refused
// and accepted lists alike. An exception of another type is not caught and fails the test.
std::string CheckError(const std::vector<Source>& sources)
{
    try
    {
        CheckSources(sources);
    }
    catch (const PackError& e)
    {
        return e.what();
    }
    return "";
}

TEST(PackTest, RefusesNamesTheArchiveCannotServe)
{
    struct Case
    {
        std::vector<Source> sources;
        std::string error;
    };
    // Only names matter here: the last list is accepted though its paths are just "x", "y" and
    // "z". When two bare names clash, the message gives the later source first, then the one it
    // collides with.
    const Case cases[] = {
        {{{"/lead.cg", "x"}}, "'/lead.cg' is not an entry name"},
        {{{"studio/", "x"}}, "'studio/' is not an entry name"},
        {{{"", "x"}}, "'' is not an entry name"},
        {{{"studio\\syncdata.bin", "x"}},
         "'studio\\syncdata.bin' holds '\\': entry names are separated by '/'"},
        {{{"a//b.png", "x"}}, "'a//b.png' has an empty, '.' or '..' part"},
        {{{"../b.png", "x"}}, "'../b.png' has an empty, '.' or '..' part"},
        {{{"a/./b.png", "x"}}, "'a/./b.png' has an empty, '.' or '..' part"},
        // A nested load is cached under its bare name, and the archive ignores case.
        {{{"slime/white.png", "x"}, {"White.PNG", "y"}},
         "'White.PNG' and 'slime/white.png' have the same bare name (case is ignored)"},
        {{{"a/dock.hdr", "x"}, {"b/dock.hdr", "y"}},
         "'b/dock.hdr' and 'a/dock.hdr' have the same bare name (case is ignored)"},
        {{{"dock.hdr", "x"}, {"dock-diffuse.hdr", "y"}, {"studio/syncdata.bin", "z"}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, CheckError(c.sources)) << c.sources.front().name;
    EXPECT_THROW(ParseSource("no-equals-sign"), PackError);
    // The first '=' ends the name, so a path may hold more of them but a name can't hold one.
    Source parsed = ParseSource("studio/a=b=/c");
    EXPECT_EQ("studio/a", parsed.name);
    EXPECT_EQ("b=/c", parsed.path);
}

TEST(PackTest, TheSameFilesGiveTheSameBytesSortedAndDatedAlike)
{
    KorvanTest::ScratchFolder scratch("quelfor-pack");
    KorvanTest::WriteFile(scratch.File("one"), "first file\n");
    KorvanTest::WriteFile(scratch.File("two"), std::string(5000, 'x') + "end");
    KorvanTest::WriteFile(scratch.File("empty"), "");
    std::vector<Source> sources = {{"studio/two.bin", scratch.File("two")},
                                   {"one.cg", scratch.File("one")},
                                   {"blank.txt", scratch.File("empty")}};
    Pack(scratch.File("a.vxq"), sources);
    // Thirty hours back changes both the day and the time of day, so a date taken from the file
    // would make the two archives differ.
    std::filesystem::last_write_time(
        scratch.File("one"), std::filesystem::last_write_time(scratch.File("one")) - std::chrono::hours(30));
    // Reversed, the list is already in sorted order. The first archive was packed from the
    // descending one, so reading that one below is what proves the sorting.
    std::reverse(sources.begin(), sources.end());
    Pack(scratch.File("b.vxq"), sources);

    EXPECT_EQ(KorvanTest::ReadFile(scratch.File("a.vxq")), KorvanTest::ReadFile(scratch.File("b.vxq")));
    std::vector<Read> entries = ReadArchive(scratch.File("a.vxq"));
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("blank.txt", entries[0].name);
    EXPECT_EQ("", entries[0].bytes);
    EXPECT_EQ("one.cg", entries[1].name);
    EXPECT_EQ("first file\n", entries[1].bytes);
    EXPECT_EQ("studio/two.bin", entries[2].name);
    EXPECT_EQ(std::string(5000, 'x') + "end", entries[2].bytes);
    // 1980-01-01 00:00 in the DOS form: day 1, month 1, year 0.
    for (const Read& entry : entries)
        EXPECT_EQ((1ul | 1ul << 5) << 16, entry.dosDate) << entry.name;
    // Beyond the three inputs and two archives nothing may remain in the folder, such as a
    // temporary file.
    EXPECT_EQ(KorvanTest::NamesIn(scratch.path),
              (std::set<std::string>{"a.vxq", "b.vxq", "empty", "one", "two"}));
}

TEST(PackTest, AFailedPackLeavesTheOldArchiveAndNothingBesideIt)
{
    KorvanTest::ScratchFolder scratch("quelfor-pack");
    KorvanTest::WriteFile(scratch.File("one"), "1");
    Pack(scratch.File("a.vxq"), {{"one.cg", scratch.File("one")}});
    const std::string before = KorvanTest::ReadFile(scratch.File("a.vxq"));
    // Both names are acceptable, so this pack fails on the file that doesn't exist.
    EXPECT_THROW(
        Pack(scratch.File("a.vxq"), {{"one.cg", scratch.File("one")}, {"gone.cg", scratch.File("gone")}}),
        PackError);
    // Here the file exists, but "one.cg" and "x/One.cg" share a bare name once case is ignored.
    EXPECT_THROW(
        Pack(scratch.File("a.vxq"), {{"one.cg", scratch.File("one")}, {"x/One.cg", scratch.File("one")}}),
        PackError);
    EXPECT_EQ(before, KorvanTest::ReadFile(scratch.File("a.vxq")));
    EXPECT_EQ(KorvanTest::NamesIn(scratch.path), (std::set<std::string>{"a.vxq", "one"}));
}

// The archive is saved as the engine saves: what stands at its name and beside it stays what it is.
TEST(PackTest, WhatStandsAtAndBesideTheArchiveStays)
{
    KorvanTest::ScratchFolder scratch("quelfor-pack");
    KorvanTest::WriteFile(scratch.File("one"), KorvanTest::NoiseBytes(100000, 7));
    const std::vector<Source> sources = {{"one.bin", scratch.File("one")}};
    // Packing the same sources gives the same bytes, so this archive can serve as the expected
    // content for every output packed below.
    Pack(scratch.File("first.vxq"), sources);
    KorvanTest::ExpectWhatStandsAtAndBesideTheOutputToStay(
        [&](const std::string& output)
        {
            // Any standard exception becomes a failed outcome with its text, so the shared cases
            // can judge a refusal instead of being cut short by it.
            try
            {
                Pack(output, sources);
            }
            catch (const std::exception& e)
            {
                return KorvanTest::WriterOutcome{false, e.what()};
            }
            return KorvanTest::WriterOutcome{true, ""};
        },
        "a.vxq", KorvanTest::ReadFile(scratch.File("first.vxq")));
}

} // namespace

namespace
{

// CostFile takes the text itself, not a path, and returns a 4-byte count followed by 8 bytes for
// each cost.
TEST(PackTest, CostFileIsACountAndLittleEndianDoubles)
{
    // Five lines give three costs: the comment line and the blank one don't count, spaces and a
    // trailing comment are dropped, and 0 is allowed. That makes 4 + 3 * 8 = 28 bytes.
    const std::string bytes = CostFile("# costs\n1.5\n\n  2   # the second\n0\n");
    ASSERT_EQ(4u + 3 * 8, bytes.size());
    // The length is passed because the literal holds null bytes; without it the string would end
    // after "\x03".
    EXPECT_EQ(std::string("\x03\x00\x00\x00", 4), bytes.substr(0, 4));
    // 1.5 is 0x3FF8000000000000, 2 is 0x4000000000000000.
    EXPECT_EQ(std::string("\x00\x00\x00\x00\x00\x00\xF8\x3F", 8), bytes.substr(4, 8));
    EXPECT_EQ(std::string("\x00\x00\x00\x00\x00\x00\x00\x40", 8), bytes.substr(12, 8));
    EXPECT_EQ(std::string(8, '\0'), bytes.substr(20, 8));
    // A text without costs is no error: it gives a count of zero and nothing after it.
    EXPECT_EQ(std::string(4, '\0'), CostFile("# nothing\n"));
    // Each bad line follows a good one: a word, a negative number, two numbers on a line,
    // not-a-number, a value too large for a double (about 1.8e308 at most) and trailing letters.
    for (const char* bad : {"1\nfast\n", "1\n-1\n", "1\n2 3\n", "1\nnan\n", "1\n1e999\n", "1\n2x\n"})
        EXPECT_THROW(CostFile(bad), PackError) << bad;
    try
    {
        CostFile("1\n\n-4\n");
    }
    catch (const PackError& e)
    {
        EXPECT_STREQ("line 3: '-4' is not a cost", e.what());
    }
}

} // namespace
