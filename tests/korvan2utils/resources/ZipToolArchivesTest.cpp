// The zip file system on archives that Info-ZIP's zip writes at test time (deflated, stored, with zip64
// records, written to a pipe, read from standard input), each member compared with "unzip -p"; and names
// resolved the same way by the native file system, the zip file system and sub-folder views over both.
#include "korvan2utils/resources/ZipFileSystem.h"

#include "korvan/io/NativeFile.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan2utils/resources/SubFileSystem.h"

#include "../ToolFiles.h"
#include "ResourceTestSupport.h"
#include "ZipFixture.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace KorvanTest;
using Korvan::Utils::Loaders::ZipFileSystem;

namespace
{

// ZipFileSystem is checked here against an independent implementation: archives are made by the
// zip command, each member is decoded by unzip, and the results are compared byte for byte.
// Members writes the source tree, and the tests pack it in a shell started in that folder so that
// entry names stay relative. Later tests turn from contents to names, running one table of paths
// through native and zip file systems and the views over them, and finally an archive whose entry
// names point outside its root. The external tools must be present, and a test that needs one
// fails if it is missing.
std::string ReadEntry(IO::FileSystem* files, const std::string& name)
{
    IO::Stream* stream = files->OpenFile(name.c_str(), IO::FileModeRead);
    std::string bytes = ReadAll(stream);
    stream->Release();
    return bytes;
}

// A folder of members: text that deflates, noise that does not, an empty file and nested folders.
struct Members
{
    // The tree lives in a subfolder "in" of the scratch folder, so archives written beside it are
    // not swept up when the folder is packed recursively.
    explicit Members(const ScratchFolder& scratch) : root(scratch.File("in"))
    {
        Add("top.txt", "the top of the tree\n");
        Add("notes.txt", SampleText(2000, 7));
        // 3 << 20 is 3145728 bytes, which deflate cannot shrink, so both the stored and the
        // compressed size of this member run to megabytes.
        Add("noise.bin", NoiseBytes(3 << 20, 11));
        Add("empty.dat", "");
        Add("sub/inner.txt", "inside the sub folder\n");
        Add("sub/deep/leaf.txt", SampleText(30, 3));
    }
    void Add(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(root + "/" + name).parent_path());
        WriteToolFile(root + "/" + name, bytes);
        names.push_back(name);
    }
    std::string root;
    // Relative names in the order added. They serve both as paths below root and as entry names in
    // the archives.
    std::vector<std::string> names;
};

TEST(ZipToolArchivesTest, EveryMemberReadsAsUnzipDecodesIt)
{
    ASSERT_TRUE(HaveTool("zip")) << "Info-ZIP's zip is missing (tools/setup.sh installs it)";
    ASSERT_TRUE(HaveTool("unzip")) << "unzip is missing (tools/setup.sh installs it)";
    ScratchFolder scratch("ziptool");
    Members members(scratch);
    // These are the names that Members adds, repeated for the command line. None contains a space,
    // so they can be pasted in without quotes; a member added there must be added here too.
    const std::string list = "top.txt notes.txt noise.bin empty.dat sub/inner.txt sub/deep/leaf.txt";
    const struct
    {
        const char* name;
        std::string command; // run in the members' folder; writes ARCHIVE
        // Marks the cases where zip is told to write 64-bit records, so that their presence can be
        // confirmed before the reading is judged.
        bool zip64;
    } cases[] = {
        {"deflated", "zip -q -X ARCHIVE " + list, false},
        {"stored", "zip -q -X -0 ARCHIVE " + list, false},
        {"best compression", "zip -q -X -9 ARCHIVE " + list, false},
        {"zip64 records asked for", "zip -q -X -fz ARCHIVE " + list, true},
        {"zip64, stored", "zip -q -X -fz -0 ARCHIVE " + list, true},
        {"written to a pipe: data descriptors", "zip -q -X - " + list + " | cat > ARCHIVE", false},
        {"folder walked recursively", "zip -q -X -r ARCHIVE .", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own file, named after the case. Such names contain spaces, and some a
        // colon or comma, which is why the path is put in single quotes wherever it enters a
        // command.
        std::string archive = scratch.File(std::string(c.name) + ".zip");
        std::string command = c.command;
        // Replaces the seven letters of the placeholder. Each command contains it once, so
        // replacing the first occurrence is enough.
        command.replace(command.find("ARCHIVE"), 7, "'" + archive + "'");
        int status = 0;
        // Changing into the folder first makes zip record names such as sub/inner.txt and not the
        // full scratch path.
        RunTool("cd '" + members.root + "' && " + command, &status);
        ASSERT_EQ(status, 0) << command;
        if (c.zip64)
        {
            // The zip64 end record's signature: the archive really carries 64-bit records.
            std::string bytes = ReadToolFile(archive);
            // Without this check a zip that wrote ordinary records would let the zip64 cases pass
            // without testing them.
            ASSERT_NE(bytes.find(std::string("PK\x06\x06", 4)), std::string::npos);
        }

        Managed<ZipFileSystem> byPath(ZipFileSystem::Create(archive.c_str()));
        // The second archive reads through a stream, and the test drops its reference right after
        // opening. The reads in the loop therefore rely on the archive keeping the file open.
        IO::Stream* file = new IO::NativeFile(archive.c_str(), IO::FileModeRead);
        Managed<ZipFileSystem> overStream(ZipFileSystem::Create(file));
        file->Release();
        for (const std::string& name : members.names)
        {
            std::string expected = RunTool("unzip -p '" + archive + "' '" + name + "'", &status);
            ASSERT_EQ(status, 0) << name;
            // The tool's output is first compared with the source file. A fault in packing or
            // unpacking then stops the test here and is not blamed on the file system.
            ASSERT_EQ(expected, ReadToolFile(members.root + "/" + name)) << name;
            EXPECT_EQ(ReadEntry(byPath.Get(), name), expected) << name;
            EXPECT_EQ(ReadEntry(overStream.Get(), name), expected) << name;
        }
    }
}

// A member whose size comes from its zip64 record still has its CRC checked.
TEST(ZipToolArchivesTest, ADamagedZip64MemberIsRefused)
{
    ASSERT_TRUE(HaveTool("zip")) << "Info-ZIP's zip is missing (tools/setup.sh installs it)";
    ScratchFolder scratch("zipdamage");
    WriteToolFile(scratch.File("top.txt"), "the top of the tree\n");
    std::string archive = scratch.File("stored64.zip");
    int status = 0;
    // Storing without compression leaves the text readable in the archive, so it can be found and
    // altered by a plain search.
    RunTool("cd '" + scratch.Root() + "' && zip -q -X -fz -0 '" + archive + "' top.txt", &status);
    ASSERT_EQ(status, 0);
    std::string bytes = ReadToolFile(archive);
    size_t at = bytes.find("the top of the tree");
    ASSERT_NE(at, std::string::npos);
    // Offset 4 is the 't' of "top". A capital letter keeps the length, so sizes and headers still
    // agree and only the CRC can reveal the change.
    bytes[at + 4] = 'T';
    WriteToolFile(archive, bytes);
    // Opening still succeeds, because the directory is untouched; the refusal belongs to the
    // member and comes when it is read.
    Managed<ZipFileSystem> zip(ZipFileSystem::Create(archive.c_str()));
    EXPECT_EQ(MessageOf([&] { ReadEntry(zip.Get(), "top.txt"); }),
              "Couldn't close file in zip-archive: top.txt");
}

TEST(ZipToolArchivesTest, AMemberReadFromStandardInputReadsWhole)
{
    ASSERT_TRUE(HaveTool("zip")) << "Info-ZIP's zip is missing (tools/setup.sh installs it)";
    ASSERT_TRUE(HaveTool("unzip")) << "unzip is missing (tools/setup.sh installs it)";
    ScratchFolder scratch("zipstdin");
    std::string source = scratch.File("source.bin");
    // 5 << 20 is 5242880 bytes of noise, followed by text that compresses well, so one member
    // contains both kinds of data.
    std::string noise = NoiseBytes(5 << 20, 5) + SampleText(3000, 9);
    WriteToolFile(source, noise);
    // Both ends piped: zip knows no size in advance and writes zip64 records and data descriptors.
    std::string archive = scratch.File("piped.zip");
    int status = 0;
    // The first dash sends the archive to standard output and the second takes the member from
    // standard input. zip then names that member "-", the name used for both reads below.
    RunTool("cat '" + source + "' | zip -q - - | cat > '" + archive + "'", &status);
    ASSERT_EQ(status, 0);
    std::string expected = RunTool("unzip -p '" + archive + "' -", &status);
    ASSERT_EQ(status, 0);
    // Confirms that the pipeline kept the data whole before the file system is measured against
    // it.
    ASSERT_EQ(expected, noise);
    Managed<ZipFileSystem> zip(ZipFileSystem::Create(archive.c_str()));
    EXPECT_EQ(ReadEntry(zip.Get(), "-"), expected);
}

// Every file system resolves "." and ".." in a name, and refuses one that climbs above its root or starts
// with '/' with its own message; a view never sees outside its folder.
TEST(ZipToolArchivesTest, NamesResolveAlikeInEveryFileSystem)
{
    ASSERT_TRUE(HaveTool("zip")) << "Info-ZIP's zip is missing (tools/setup.sh installs it)";
    ScratchFolder scratch("zipnames");
    Members members(scratch);
    std::string archive = scratch.File("tree.zip");
    int status = 0;
    RunTool("cd '" + members.root + "' && zip -q -X -r '" + archive + "' .", &status);
    ASSERT_EQ(status, 0);

    using Parent = Resource<IO::FileSystem, ResourceTypeFileSystem>;
    // Four file systems stand over the same tree: the folder, its archive, and a view of "sub"
    // over each. Any difference in resolving a name shows up as a different result for the same
    // path.
    Managed<IO::FileSystem> native(IO::NativeFileSystem::Create(members.root.c_str()));
    Managed<IO::FileSystem> zip(ZipFileSystem::Create(archive.c_str()));
    Managed<IO::FileSystem> nativeView(new SubFileSystem("sub", Parent(native.Get())));
    Managed<IO::FileSystem> zipView(new SubFileSystem("sub", Parent(zip.Get())));
    const std::string top = ReadToolFile(members.root + "/top.txt");
    const std::string inner = ReadToolFile(members.root + "/sub/inner.txt");
    const std::string leaf = ReadToolFile(members.root + "/sub/deep/leaf.txt");
    const std::string leaves = "Path leaves the file system's root: ";
    const std::string notInZip = "Couldn't locate file in zip-archive: ";

    // Names are resolved step by step. "sub/deep/../../sub/inner.txt" goes down two, back up two
    // to the root and then to the file, so it is accepted; "sub/../../top.txt" goes down one and
    // up two, ending above the root, so it is refused. A doubled slash counts as one.
    const struct
    {
        const char* path;
        // Empty can serve as the mark for refusal because the one empty member, empty.dat, is not
        // in this table.
        std::string content; // empty: refused
        std::string nativeMessage;
        std::string zipMessage;
    } roots[] = {
        {"top.txt", top, "", ""},
        {"sub/../top.txt", top, "", ""},
        {"./sub/./inner.txt", inner, "", ""},
        {"sub//deep/leaf.txt", leaf, "", ""},
        {"sub/deep/../../sub/inner.txt", inner, "", ""},
        {"../top.txt", "", leaves + "../top.txt", notInZip + "../top.txt"},
        {"sub/../../top.txt", "", leaves + "sub/../../top.txt", notInZip + "sub/../../top.txt"},
        {"/top.txt", "", leaves + "/top.txt", notInZip + "/top.txt"},
        {"/etc/passwd", "", leaves + "/etc/passwd", notInZip + "/etc/passwd"},
    };
    for (const auto& c : roots)
    {
        if (!c.content.empty())
        {
            EXPECT_EQ(ReadEntry(native.Get(), c.path), c.content) << c.path;
            EXPECT_EQ(ReadEntry(zip.Get(), c.path), c.content) << c.path;
        }
        else
        {
            // The two refuse the same paths with different texts: the native one speaks of leaving
            // the root, the archive of a file it could not locate.
            EXPECT_EQ(MessageOf([&] { native->OpenFile(c.path, IO::FileModeRead); }), c.nativeMessage);
            EXPECT_EQ(MessageOf([&] { zip->OpenFile(c.path, IO::FileModeRead); }), c.zipMessage);
        }
    }

    // "../sub/inner.txt" is refused although it would end inside the folder again: once a name
    // climbs above the view's root, what follows does not matter.
    const struct
    {
        const char* path;
        std::string content; // empty: refused by the view itself
    } views[] = {
        {"inner.txt", inner},       {"deep/../inner.txt", inner},
        {"./deep/leaf.txt", leaf},  {"../top.txt", ""},
        {"deep/../../top.txt", ""}, {"../sub/inner.txt", ""},
        {"/inner.txt", ""},         {"/top.txt", ""},
    };
    for (const auto& c : views)
    {
        for (IO::FileSystem* view : {nativeView.Get(), zipView.Get()})
        {
            // Both views give the same message whatever lies beneath, in contrast to the roots
            // above, and it quotes the path as asked and without the "sub" prefix.
            if (!c.content.empty())
                EXPECT_EQ(ReadEntry(view, c.path), c.content) << c.path;
            else
                EXPECT_EQ(MessageOf([&] { view->OpenFile(c.path, IO::FileModeRead); }), leaves + c.path);
        }
    }
}

// Entries whose own names climb out or are absolute are never handed out, whatever name asks for them.
TEST(ZipToolArchivesTest, EntriesNamedOutsideTheRootAreNotHandedOut)
{
    ScratchFolder scratch("zipescape");
    std::string archive = scratch.File("escape.zip");
    // WriteZip hands these names to minizip directly, so no zip command is needed and the test has
    // no tool check. fine.txt is the control: the archive opens and serves ordinary entries
    // despite its neighbours.
    WriteZip(archive, {{"../x", "climbs out", true},
                       {"/etc/passwd", "absolute", false},
                       {"sub/../../y", "climbs out too", true},
                       {"fine.txt", "fine", true}});
    Managed<IO::FileSystem> zip(ZipFileSystem::Create(archive.c_str()));
    Managed<IO::FileSystem> view(
        new SubFileSystem("sub", Resource<IO::FileSystem, ResourceTypeFileSystem>(zip.Get())));
    EXPECT_EQ(ReadEntry(zip.Get(), "fine.txt"), "fine");
    // The first three are the exact names of entries, so a plain comparison of names would find
    // them. The fourth tries the absolute entry with a backslash in front.
    for (const char* name : {"../x", "/etc/passwd", "sub/../../y", "\\etc/passwd"})
        EXPECT_EQ(MessageOf([&] { zip->OpenFile(name, IO::FileModeRead); }),
                  std::string("Couldn't locate file in zip-archive: ") + name);
    // These are the same entries with the leading "../" or slash removed. Finding one would mean
    // that the archive had quietly renamed it to a place inside the root.
    for (const char* name : {"x", "etc/passwd", "y"})
        EXPECT_EQ(MessageOf([&] { zip->OpenFile(name, IO::FileModeRead); }),
                  std::string("Couldn't locate file in zip-archive: ") + name);
    // From "sub", "../../x" would climb above the archive's root, while "../fine.txt" would reach
    // an entry that exists but lies outside the view. The view refuses them with its own message,
    // not the archive's.
    for (const char* name : {"../../x", "../../y", "../fine.txt"})
        EXPECT_EQ(MessageOf([&] { view->OpenFile(name, IO::FileModeRead); }),
                  std::string("Path leaves the file system's root: ") + name);
}

} // namespace
