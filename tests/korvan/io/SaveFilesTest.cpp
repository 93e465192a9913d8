// Files saved together: each written beside its name and moved into place only when all are whole, so that
// whatever the system refuses leaves the files that were there byte for byte and nothing half written.
#include "korvan/io/SaveFiles.h"
#include "korvan/core/Managed.h"
#include "korvan/io/NativeFileSystem.h"
#include "tests/korvan/io/RefusingDisks.h"
#include "tests/korvan/io/TestStreams.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace Korvan;
using namespace Korvan::IO;
using KorvanTest::MessageOf;
using KorvanTest::ScratchFolder;

namespace
{

// The names in a folder.
std::set<std::string> Names(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A native folder that cannot move files, as a file system of someone else's may be.
class Unmoving : public FileSystem
{
public:
    explicit Unmoving(FileSystem* files) : files(files) { files->AddRef(); }
    Stream* OpenFile(String path, FileMode mode) override { return files->OpenFile(path, mode); }
    void GetFiles(String directory, Array<FileInfo*>* entries) override
    {
        files->GetFiles(directory, entries);
    }

private:
    Managed<FileSystem> files;
};

} // namespace

TEST(SaveFilesTest, AFailureAnywhereLeavesTheOldFilesAsTheyWereAndNothingBeside)
{
    ScratchFolder scratch;
    const std::string small(100, 's'), large(5000, 'l');
    const FileContents files[] = {{"project/a.xml", small.data(), (int)small.size()},
                                  {"project/b.bin", large.data(), (int)large.size()}};
    struct Case
    {
        const char* what;
        // Readies the folder of the old files; false when the machine cannot make the case.
        std::function<bool(const std::filesystem::path&)> prepare;
        // The message names the file and the reason.
        std::string message;
    };
    const std::string folder = scratch.Root() + "project/";
    KorvanTest::FullFileSystem full(scratch.path / "project");
    const Case cases[] = {
        {"the second file's place beside its name is taken by a folder",
         [](const std::filesystem::path& at)
         {
             std::filesystem::create_directories(at / "b.bin.part");
             return true;
         },
         "File not found: " + folder + "b.bin.part"},
        {"a folder stands at the second file's name",
         [](const std::filesystem::path& at)
         {
             std::filesystem::remove(at / "b.bin");
             std::filesystem::create_directories(at / "b.bin");
             return true;
         },
         "Could not save project/b.bin: a folder of that name is in the way"},
        {"a file-size limit that the second file is beyond",
         [](const std::filesystem::path&) { return true; },
         "Could not write " + folder + "b.bin.part: File too large"},
        {"a full file system with room for the first file alone",
         [&full](const std::filesystem::path& at)
         {
             if (!full.Mounted())
                 return false;
             std::ofstream(at / "spare", std::ios::binary) << "one page";
             full.Fill();
             std::filesystem::remove(at / "spare");
             return true;
         },
         "Could not write " + folder + "b.bin.part: No space left on device"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::filesystem::path at = scratch.path / "project";
        for (const auto& entry : std::filesystem::directory_iterator(at))
            std::filesystem::remove_all(entry.path());
        scratch.Write("project/a.xml", "old a");
        scratch.Write("project/b.bin", "old b");
        if (!c.prepare(at))
        {
            std::cout << "not made on this machine: " << c.what << "\n";
            continue;
        }
        const std::set<std::string> before = Names(at);
        Managed<FileSystem> native(NativeFileSystem::Create(scratch.Root().c_str()));
        std::string message;
        {
            std::unique_ptr<KorvanTest::FileSizeLimit> limit;
            if (c.message.find("File too large") != std::string::npos)
                limit.reset(new KorvanTest::FileSizeLimit(1000));
            message = MessageOf([&] { SaveFiles(native.Get(), files, 2); });
        }
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(Names(at), before) << "nothing left beside the files";
        if (std::filesystem::is_regular_file(at / "b.bin"))
        {
            EXPECT_EQ(scratch.Read("project/b.bin"), "old b");
        }
        EXPECT_EQ(scratch.Read("project/a.xml"), "old a");
    }
}

TEST(SaveFilesTest, WholeFilesReplaceTheOldOnesOrAreWrittenInPlaceWhereNothingCanBeMoved)
{
    ScratchFolder scratch;
    const std::string first = "first", second(70000, '2');
    const FileContents files[] = {{"a.xml", first.data(), (int)first.size()},
                                  {"b.bin", second.data(), (int)second.size()},
                                  {"empty", "", 0}};
    Managed<FileSystem> native(NativeFileSystem::Create(scratch.Root().c_str()));
    Managed<FileSystem> unmoving(new Unmoving(native.Get()));
    for (FileSystem* folder : {native.Get(), unmoving.Get()})
    {
        scratch.Write("a.xml", "old a");
        scratch.Write("empty", "old");
        SaveFiles(folder, files, 3);
        EXPECT_EQ(scratch.Read("a.xml"), first);
        EXPECT_EQ(scratch.Read("b.bin"), second);
        EXPECT_EQ(scratch.Read("empty"), "");
        EXPECT_EQ(Names(scratch.path), (std::set<std::string>{"a.xml", "b.bin", "empty"}));
    }
    // Where the file cannot be written at all, the file system's own message passes.
    const FileContents outside = {"../a.xml", first.data(), (int)first.size()};
    EXPECT_EQ(MessageOf([&] { SaveFiles(native.Get(), &outside, 1); }),
              "Path leaves the file system's root: ../a.xml");
}
