// Save Project on a USB stick's file system, FAT or exFAT, made fresh for each test: the layout and the sync
// data saved together, by the one safe save itself and through a native file system, as the studio saves
// them. Those file systems give a file no second name, no owner and no mode and know no move that refuses
// to replace, and fusefat cannot even be asked to change a mode; the save must hold there all the same: a
// new project, a save over one, a file alone, and a move that fails after the first one put back.
#include "korvan/core/Managed.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/io/SaveNativeFiles.h"
#include "tests/FolderContents.h"
#include "tests/MessageOf.h"
#include "tests/korvan/io/FuseDisks.h"
#include "tests/korvan/io/RefusingDisks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

using namespace Korvan;
using namespace Korvan::IO;
using KorvanTest::FuseDisk;
using KorvanTest::FuseKind;
using KorvanTest::MessageOf;
using KorvanTest::NamesIn;
using KorvanTest::NoException;
using KorvanTest::ReadAll;
using KorvanTest::WriteAll;
namespace fs = std::filesystem;

namespace
{

// Whether the file holds exactly the bytes; where not, where it first differs, not thousands of bytes.
::testing::AssertionResult Holds(const fs::path& path, const std::string& bytes)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return ::testing::AssertionFailure() << path.filename() << " is no file there";
    const ::testing::AssertionResult same = KorvanTest::SameBytes(ReadAll(path), bytes);
    if (same)
        return same;
    return ::testing::AssertionFailure() << path.filename() << " holds " << same.message();
}

// Bytes of a file that is not text, a zero among them, over several of the disk's clusters.
std::string Binary(size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (char)((i * 131 + (size_t)seed) % 251);
    return bytes;
}

// A project's two files as Save Project writes them, and a later, shorter version of each: a replacement
// written over the old bytes would keep the old tail.
struct Project
{
    std::string layout, sync;
};
const Project Old = {"<layout>" + std::string(3000, 'o') + "</layout>\n", Binary(70000, 'o')};
const Project New = {"<layout>" + std::string(200, 'n') + "</layout>\n", Binary(20000, 'n')};
const std::set<std::string> BothNames = {"gui_layout.xml", "syncdata.bin"};

// Names in the project's folder and their bytes.
using Files = std::vector<std::pair<std::string, std::string>>;

// The two ways a project is saved: the one safe save given the native paths, and a native file system over
// the project's folder.
struct Way
{
    const char* what;
    // What the project folders it saves into are called by.
    const char* folders;
    std::function<void(const fs::path& folder, const Files& files)> save;
};
const Way Ways[] = {
    {"SaveNativeFiles", "native",
     [](const fs::path& folder, const Files& files)
     {
         std::vector<FileContents> contents;
         for (const auto& file : files)
             contents.push_back(
                 FileContents{(folder / file.first).c_str(), file.second.data(), (int)file.second.size()});
         SaveNativeFiles(contents.data(), (int)contents.size());
     }},
    {"a native file system's SaveFiles", "files",
     [](const fs::path& folder, const Files& files)
     {
         std::vector<FileContents> contents;
         for (const auto& file : files)
             contents.push_back(
                 FileContents{file.first.c_str(), file.second.data(), (int)file.second.size()});
         Managed<FileSystem> native(NativeFileSystem::Create(folder.c_str()));
         native->SaveFiles(contents.data(), (int)contents.size());
     }},
};

Files BothOf(const Project& project)
{
    return {{"gui_layout.xml", project.layout}, {"syncdata.bin", project.sync}};
}

// A fresh disk of the kind for each test.
class FuseFileSystemsTest : public ::testing::TestWithParam<FuseKind>
{
protected:
    void SetUp() override
    {
        disk.reset(new FuseDisk(GetParam()));
        if (!disk->Mounted() && !disk->Refusal().empty())
            GTEST_SKIP() << NameOf(GetParam()) << " through FUSE not mounted here: " << disk->Refusal();
        ASSERT_TRUE(disk->Mounted()) << "the " << NameOf(GetParam()) << " disk could not be made";
    }

    // A folder of its own on the disk for each way of saving.
    fs::path Folder(const Way& way, const std::string& name)
    {
        const fs::path folder = disk->Path() / (std::string(way.folders) + "-" + name);
        fs::create_directories(folder);
        return folder;
    }

    std::unique_ptr<FuseDisk> disk;
};

} // namespace

TEST_P(FuseFileSystemsTest, ANewProjectAndASaveOverOneLeaveTheNewBytesAndNothingBeside)
{
    for (const Way& way : Ways)
    {
        SCOPED_TRACE(way.what);
        const fs::path fresh = Folder(way, "new");
        EXPECT_EQ(MessageOf([&] { way.save(fresh, BothOf(Old)); }), NoException) << "a new project";
        EXPECT_TRUE(Holds(fresh / "gui_layout.xml", Old.layout));
        EXPECT_TRUE(Holds(fresh / "syncdata.bin", Old.sync));
        EXPECT_EQ(NamesIn(fresh), BothNames);

        const fs::path saved = Folder(way, "saved");
        WriteAll(saved / "gui_layout.xml", Old.layout);
        WriteAll(saved / "syncdata.bin", Old.sync);
        EXPECT_EQ(MessageOf([&] { way.save(saved, BothOf(New)); }), NoException) << "a save over a project";
        EXPECT_TRUE(Holds(saved / "gui_layout.xml", New.layout));
        EXPECT_TRUE(Holds(saved / "syncdata.bin", New.sync));
        EXPECT_EQ(NamesIn(saved), BothNames);
    }
}

TEST_P(FuseFileSystemsTest, OneFileAloneIsSavedNewAndOverAnOldOne)
{
    for (const Way& way : Ways)
    {
        SCOPED_TRACE(way.what);
        const fs::path fresh = Folder(way, "new");
        EXPECT_EQ(MessageOf([&] { way.save(fresh, {{"syncdata.bin", Old.sync}}); }), NoException) << "new";
        EXPECT_TRUE(Holds(fresh / "syncdata.bin", Old.sync));
        EXPECT_EQ(NamesIn(fresh), std::set<std::string>{"syncdata.bin"});

        const fs::path saved = Folder(way, "saved");
        WriteAll(saved / "syncdata.bin", Old.sync);
        EXPECT_EQ(MessageOf([&] { way.save(saved, {{"syncdata.bin", New.sync}}); }), NoException) << "over";
        EXPECT_TRUE(Holds(saved / "syncdata.bin", New.sync));
        EXPECT_EQ(NamesIn(saved), std::set<std::string>{"syncdata.bin"});
    }
}

// The sync data's name may not be replaced, so that its move fails after the layout's: the old sync data
// file is bound over its own name from beside the disk ("Device or resource busy"), which nothing before
// the move can tell. The layout's old bytes come back and nothing stays beside.
TEST_P(FuseFileSystemsTest, AFailingSecondMoveIsPutBackByteForByteWithNothingBeside)
{
    for (const Way& way : Ways)
    {
        SCOPED_TRACE(way.what);
        const fs::path saved = Folder(way, "saved");
        WriteAll(saved / "gui_layout.xml", Old.layout);
        WriteAll(saved / "syncdata.bin", Old.sync);
        const fs::path bound = disk->Beside() / (std::string(way.folders) + "-syncdata.bin");
        WriteAll(bound, Old.sync);
        std::string message;
        {
            KorvanTest::BindMount binding(bound, saved / "syncdata.bin");
            if (!binding.Mounted())
                GTEST_SKIP() << "no binding over a name on the disk could be made here";
            message = MessageOf([&] { way.save(saved, BothOf(New)); });
            EXPECT_TRUE(Holds(saved / "gui_layout.xml", Old.layout)) << "the first file put back";
            EXPECT_EQ(NamesIn(saved), BothNames) << "nothing left beside";
        }
        EXPECT_EQ(message,
                  "Could not save " + (saved / "syncdata.bin").string() + ": Device or resource busy");
        EXPECT_TRUE(Holds(saved / "syncdata.bin", Old.sync));
        EXPECT_TRUE(Holds(bound, Old.sync));
    }
}

INSTANTIATE_TEST_SUITE_P(UsbSticks, FuseFileSystemsTest, ::testing::Values(FuseKind::Fat, FuseKind::ExFat),
                         [](const ::testing::TestParamInfo<FuseKind>& info) { return NameOf(info.param); });
