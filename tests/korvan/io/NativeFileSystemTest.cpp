// The native file system: roots, modes and their errors, file streams, listings, refused paths.
#include "korvan/io/NativeFileSystem.h"
#include "compat/win32/windows.h"
#include "korvan/core/Managed.h"
#include "korvan/io/FileSystem.h"
#include "korvan/io/NativeFile.h"
#include "tests/DeviceNode.h"
#include "tests/korvan/io/RefusingDisks.h"
#include "tests/korvan/io/TestStreams.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace Korvan;
using namespace Korvan::IO;
using KorvanTest::MessageOf;
using KorvanTest::ScratchFolder;

namespace
{
// The caller owns the file system that comes back, so the tests put it in a Managed at once. Its
// root is the scratch folder, which must outlive it, as the tests ensure by declaring the folder
// first.
FileSystem* Over(const ScratchFolder& folder)
{
    return NativeFileSystem::Create(folder.path.string().c_str());
}

// Joins the two 32-bit halves of a FILETIME into one count of 100-nanosecond units, the unit in
// which the listings give their times, so that the two compare directly.
uint64_t Now()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return ((uint64_t)now.dwHighDateTime << 32) | now.dwLowDateTime;
}

// Lists a folder and deletes the entries, keeping what the test compares.
struct Listing
{
    // Holds copies of the strings, because the FileInfo they come from is deleted as soon as its
    // entry is made. The braces in the constructor fill these members by position, so a change of
    // their order must be made there too.
    struct Entry
    {
        std::string name, directory, extension;
        bool isDirectory, readOnly;
        uint64_t creation, access, write;
    };
    // GetFiles appends pointers that the caller has to delete, so each one is read in full and
    // then freed within the same turn of the loop.
    Listing(FileSystem* files, const char* directory)
    {
        Array<FileInfo*> infos;
        files->GetFiles(directory, &infos);
        for (int i = 0; i < infos.GetCount(); i++)
        {
            FileInfo* info = infos[i];
            // Kept beside the map because the map sorts by path and would lose the order in which
            // the entries came. A path listed twice would also show here, while the map would
            // merge it into one entry.
            order.push_back(info->GetPath().GetCString());
            entries[info->GetPath().GetCString()] = {info->GetName().GetCString(),
                                                     info->GetDirectory().GetCString(),
                                                     info->GetExtension().GetCString(),
                                                     info->IsDirectory(),
                                                     info->IsReadOnly(),
                                                     info->GetCreationTime(),
                                                     info->GetLastAccessTime(),
                                                     info->GetLastWriteTime()};
            delete info;
        }
    }
    // The bare paths as a set, so that a test can compare a whole folder at once without depending
    // on the order of its entries.
    std::set<std::string> Paths() const
    {
        std::set<std::string> paths;
        for (const auto& e : entries)
            paths.insert(e.first);
        return paths;
    }
    std::vector<std::string> order;
    std::map<std::string, Entry> entries;
};
} // namespace

// The root gets one '/' unless it is empty; the open error names the full path, root included.
TEST(NativeFileSystemTest, RootsAndOpenErrors)
{
    struct Case
    {
        const char* root;
        const char* message;
    };
    const Case cases[] = {
        {".", "File not found: ./no-such-file.txt"},
        {"", "File not found: no-such-file.txt"},
        {"data/", "File not found: data/no-such-file.txt"},
        {"data", "File not found: data/no-such-file.txt"},
    };
    for (const Case& c : cases)
    {
        Managed<FileSystem> files(NativeFileSystem::Create(c.root));
        // The open runs inside a lambda so that MessageOf can catch what it throws and hand back
        // the text.
        EXPECT_EQ(MessageOf([&] { files->OpenFile("no-such-file.txt", FileModeRead); }), c.message) << c.root;
    }

    ScratchFolder folder;
    folder.Write("a.txt", "hello");
    folder.Write("sub/b.txt", "");
    Managed<FileSystem> files(Over(folder));
    std::string root = folder.Root();
    // The file is there, so the mode alone causes the refusal: a value outside the enumeration
    // gets the same message as a missing file.
    EXPECT_EQ(MessageOf([&] { files->OpenFile("a.txt", (FileMode)3); }), "File not found: " + root + "a.txt");
    EXPECT_EQ(MessageOf([&] { files->OpenFile("a.txt", (FileMode)-1); }),
              "File not found: " + root + "a.txt");
    // A folder is not a file, although the C runtime here would open it for reading.
    EXPECT_EQ(MessageOf([&] { files->OpenFile("sub", FileModeRead); }), "File not found: " + root + "sub");
    EXPECT_EQ(MessageOf([&] { files->OpenFile("sub", FileModeWrite); }), "File not found: " + root + "sub");
    // Writing creates a missing file but not a missing folder on the way to it.
    EXPECT_EQ(MessageOf([&] { files->OpenFile("none/x.txt", FileModeWrite); }),
              "File not found: " + root + "none/x.txt");
    // An empty file is a file.
    Managed<Stream> empty(files->OpenFile("sub/b.txt", FileModeRead));
    // The end of a file is no error: a read there returns 0 and throws nothing.
    EXPECT_EQ(empty->GetLength(), 0);
    char byte;
    EXPECT_EQ(empty->Read(&byte, 1, 1), 0);
}

// One file goes through write, append, read and write again. Each stream lives in a block of its
// own, so that it is closed, and its bytes are in the file, before the next step looks at them.
TEST(NativeFileSystemTest, ModesDecideWhatAFileDoes)
{
    ScratchFolder folder;
    Managed<FileSystem> files(Over(folder));
    {
        Managed<Stream> out(files->OpenFile("f.bin", FileModeWrite));
        EXPECT_FALSE(out->CanRead());
        EXPECT_TRUE(out->CanWrite());
        EXPECT_TRUE(out->CanSeek());
        char byte;
        EXPECT_EQ(MessageOf([&] { out->Read(&byte, 1, 1); }), "File not readable!\n");
        // The arguments are the element size and the count, and the result counts elements: 3
        // elements of 2 bytes put 6 bytes in the file.
        EXPECT_EQ(out->Write("abcdef", 2, 3), 3);
    }
    {
        Managed<Stream> append(files->OpenFile("f.bin", FileModeAppend));
        EXPECT_FALSE(append->CanRead());
        EXPECT_TRUE(append->CanWrite());
        append->WriteText("gh");
        EXPECT_EQ(MessageOf([&] { append->ReadUInt8(); }), "File not readable!\n");
    }
    // The 6 bytes of the first stream followed by the 2 appended ones; had appending truncated the
    // file, only "gh" would be left.
    EXPECT_EQ(folder.Read("f.bin"), "abcdefgh");
    {
        Managed<Stream> in(files->OpenFile("f.bin", FileModeRead));
        EXPECT_TRUE(in->CanRead());
        EXPECT_FALSE(in->CanWrite());
        EXPECT_EQ(MessageOf([&] { in->Write("x", 1, 1); }), "File not writeable");
        // The typed writers meet the same refusal as a plain Write.
        EXPECT_EQ(MessageOf([&] { in->WriteInt32(1); }), "File not writeable");
        char bytes[8];
        // Files count whole elements.
        EXPECT_EQ(in->Read(bytes, 3, 2), 2);
        // The first read took 6 of the 8 bytes. The 2 that remain make no whole element of 3, so
        // the count is 0, yet they are consumed and the position ends at 8.
        EXPECT_EQ(in->Read(bytes, 3, 2), 0);
        EXPECT_EQ(in->GetPosition(), 8);
    }
    {
        // Writing truncates; appending creates.
        Managed<Stream> out(files->OpenFile("f.bin", FileModeWrite));
        Managed<Stream> append(files->OpenFile("new.bin", FileModeAppend));
        append->WriteText("n");
    }
    // Nothing was written to this stream: opening the file for writing was enough to empty it.
    EXPECT_EQ(folder.Read("f.bin"), "");
    EXPECT_EQ(folder.Read("new.bin"), "n");
}

TEST(NativeFileSystemTest, SeekLengthAndPosition)
{
    ScratchFolder folder;
    folder.Write("ten.bin", "0123456789");
    Managed<FileSystem> files(Over(folder));
    Managed<Stream> in(files->OpenFile("ten.bin", FileModeRead));
    struct Case
    {
        int origin, distance, expected;
    };
    // The order of the rows matters, as each starts where the one before it ended. From 4, two on
    // gives 6 and one back gives 5; the unknown origins 5 and -2 leave it at 5; three before the
    // end of 10 is 7; a seek to -4, before the start, leaves it at 7. Seek returns the position
    // that holds afterwards, whether or not it moved.
    const Case cases[] = {
        {SeekOriginBegin, 4, 4}, {SeekOriginCurrent, 2, 6}, {SeekOriginCurrent, -1, 5}, {5, 3, 5}, {-2, 3, 5},
        {SeekOriginEnd, -3, 7},  {SeekOriginBegin, -4, 7},  {SeekOriginEnd, 0, 10}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(in->Seek(c.origin, c.distance), c.expected) << c.origin << " " << c.distance;
        EXPECT_EQ(in->GetPosition(), c.expected);
    }
    // Asking for the length must not disturb the position: it is 3 before and after, and the next
    // read starts there.
    in->Seek(SeekOriginBegin, 3);
    EXPECT_EQ(in->GetLength(), 10);
    EXPECT_EQ(in->GetPosition(), 3);
    EXPECT_EQ(in->ReadFixedString(2), "34");
    // On a stream opened for reading, Flush does nothing that shows: the two characters read moved
    // the position from 3 to 5, and there it stays.
    in->Flush();
    EXPECT_EQ(in->GetPosition(), 5);
}

// Listings hold every entry, "." and ".." first, each path starting with the folder as given, with the
// names, extensions, kinds and times of the entries.
TEST(NativeFileSystemTest, ListsFolders)
{
    ScratchFolder folder;
    // Taken before the first file is written, and its partner after the last, so that the times of
    // the files must lie between the two.
    uint64_t before = Now();
    folder.Write("textures/a.png", "png");
    folder.Write("textures/archive.tar.gz", "gz");
    folder.Write("textures/.profile", "");
    folder.Write("textures/file.", "");
    folder.Write("textures/sub/inner.txt", "");
    folder.Write("textures/locked", "");
    // Leaves the file without any write permission, which the listing has to report as read-only.
    // The content must be written before this.
    std::filesystem::permissions(folder.path / "textures/locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    uint64_t after = Now();
    Managed<FileSystem> files(Over(folder));

    // The folder is given with and without its closing slash, and both spellings must yield the
    // same paths with a single slash.
    for (const char* directory : {"textures", "textures/"})
    {
        Listing listing(files.Get(), directory);
        EXPECT_EQ(
            listing.Paths(),
            (std::set<std::string>{"textures/.", "textures/..", "textures/a.png", "textures/archive.tar.gz",
                                   "textures/.profile", "textures/file.", "textures/sub", "textures/locked"}))
            << directory;
        // An assertion that ends the test, since the two lines below would read past the end of a
        // shorter vector.
        ASSERT_GE(listing.order.size(), 2u);
        EXPECT_EQ(listing.order[0], "textures/.");
        EXPECT_EQ(listing.order[1], "textures/..");

        struct Expected
        {
            const char* path;
            const char* name;
            const char* extension;
            bool isDirectory, readOnly;
        };
        // The extension runs from the last dot to the end, dot included: "archive.tar.gz" gives
        // ".gz", "file." gives "." and ".." gives "." too. Without a dot it is empty. Folders
        // follow the same rule as files.
        const Expected expected[] = {
            {"textures/.", ".", ".", true, false},
            {"textures/..", "..", ".", true, false},
            {"textures/a.png", "a.png", ".png", false, false},
            {"textures/archive.tar.gz", "archive.tar.gz", ".gz", false, false},
            // Only a path's very first character is never taken for the dot of an extension.
            {"textures/.profile", ".profile", ".profile", false, false},
            {"textures/file.", "file.", ".", false, false},
            {"textures/sub", "sub", "", true, false},
            {"textures/locked", "locked", "", false, true},
        };
        for (const Expected& e : expected)
        {
            // A path that is missing from the listing makes at() throw, so it can't pass as an
            // entry with empty values.
            const Listing::Entry& entry = listing.entries.at(e.path);
            EXPECT_EQ(entry.name, e.name) << e.path;
            EXPECT_EQ(entry.directory, "textures/") << e.path;
            EXPECT_EQ(entry.extension, e.extension) << e.path;
            EXPECT_EQ(entry.isDirectory, e.isDirectory) << e.path;
            EXPECT_EQ(entry.readOnly, e.readOnly) << e.path;
        }
        // Times are 100-nanosecond units since 1601; the file system may round them to whole seconds.
        const Listing::Entry& written = listing.entries.at("textures/a.png");
        // One second in these units. It is the slack for rounding: a file written at 12.7 s may be
        // stamped 12 s, and 12 + 1 still reaches a start of 12.7.
        const uint64_t second = 10000000;
        EXPECT_GE(written.write + second, before);
        EXPECT_LE(written.write, after + second);
        EXPECT_GE(written.creation + second, before);
        EXPECT_LE(written.creation, after + second);
        // Only the lower bound is checked, because a file's access time can move on whenever it is
        // read.
        EXPECT_GE(written.access + second, before);
    }

    // One level down, the directory of an entry is its whole path from the root, not just the name
    // of the nearest folder.
    Listing nested(files.Get(), "textures/sub");
    EXPECT_EQ(nested.Paths(),
              (std::set<std::string>{"textures/sub/.", "textures/sub/..", "textures/sub/inner.txt"}));
    EXPECT_EQ(nested.entries.at("textures/sub/inner.txt").directory, "textures/sub/");

    // An empty path lists the root itself. No slash is put before the names then, so the paths are
    // bare and the directory is empty.
    Listing top(files.Get(), "");
    EXPECT_EQ(top.Paths(), (std::set<std::string>{".", "..", "textures"}));
    EXPECT_EQ(top.entries.at("textures").directory, "");
    EXPECT_EQ(top.entries.at("textures").name, "textures");
}

// A missing folder appends nothing and reports nothing; entries already in the array stay.
TEST(NativeFileSystemTest, MissingFolderListsNothing)
{
    ScratchFolder folder;
    Managed<FileSystem> files(Over(folder));
    Array<FileInfo*> infos;
    // Stands for an entry that was there before. It may be null because only the count is looked
    // at; a count of 1 at the end shows that the calls neither cleared the array nor added to it.
    infos.Add(nullptr);
    files->GetFiles("no-such-folder", &infos);
    files->GetFiles("no/such/folder/", &infos);
    EXPECT_EQ(infos.GetCount(), 1);
}

// Paths that would leave the root are refused before anything is opened or listed.
TEST(NativeFileSystemTest, RefusesPathsThatLeaveTheRoot)
{
    // The root will be the folder "inside", and the other two files lie next to it. A path such as
    // "../a..b" therefore names a file that exists, so its refusal can't be mistaken for a missing
    // file.
    ScratchFolder folder;
    folder.Write("inside/a.txt", "a");
    folder.Write("a..b", "dots");
    folder.Write("..c", "dots");
    Managed<FileSystem> files(NativeFileSystem::Create((folder.path / "inside").string().c_str()));
    // Three kinds of path: those that climb above the root, those that start at a slash of either
    // kind, and those with a drive letter. In "x/../../a..b" the depth goes 1, 0, -1, and the last
    // step is the one that leaves. A backslash separates pieces here just as a slash does.
    const char* refused[] = {"../a..b",      "..",   "x/../../a..b", "/etc/hostname", "\\etc",  "..\\a..b",
                             "x\\..\\..\\a", "C:/x", "c:x",          "./../a..b",     "x/../.."};
    for (const char* path : refused)
    {
        std::string message = "Path leaves the file system's root: " + std::string(path);
        EXPECT_EQ(MessageOf([&] { files->OpenFile(path, FileModeRead); }), message) << path;
        // The write mode matters most, since an open that got through would empty the file before
        // anyone saw an error. The content of "a..b" is checked after the loop for that reason.
        EXPECT_EQ(MessageOf([&] { files->OpenFile(path, FileModeWrite); }), message) << path;
        Array<FileInfo*> infos;
        EXPECT_EQ(MessageOf([&] { files->GetFiles(path, &infos); }), message) << path;
        EXPECT_EQ(infos.GetCount(), 0);
        // The static check must agree with what the calls above do.
        EXPECT_FALSE(FileSystem::IsContainedPath(path)) << path;
    }
    EXPECT_EQ(folder.Read("a..b"), "dots");

    // "." and ".." that stay inside resolve: the path is the one its pieces lead to.
    const struct
    {
        const char* path;
        const char* normalized;
    } contained[] = {{"a.txt", "a.txt"}, {"./a.txt", "a.txt"},   {"x/./a", "x/a"},     {"a..b", "a..b"},
                     {"..c", "..c"},     {"x/..c/d", "x/..c/d"}, {".../x", ".../x"},   {"", ""},
                     {"sub/", "sub"},    {"x/..", ""},           {"x//y/../z", "x/z"}, {"x\\y", "x\\y"}};
    // Only a piece that is exactly ".." climbs, so "a..b", "..c" and ".../x" stay as they are. In
    // "x//y/../z" the empty piece drops out and ".." cancels "y", which leaves "x/z". "x/.." comes
    // down to the empty path, the root itself. A backslash that stays inside is kept as written.
    for (const auto& c : contained)
    {
        EXPECT_TRUE(FileSystem::IsContainedPath(c.path)) << c.path;
        EXPECT_EQ(FileSystem::CheckContainedPath(c.path), String(c.normalized)) << c.path;
    }
    // There is no folder "x" under the root, so the system itself would not find two of these
    // paths. They open because their pieces are resolved as text first.
    for (const char* path : {"./a.txt", "x/../a.txt", "x/y/../../a.txt"})
    {
        Managed<Stream> in(files->OpenFile(path, FileModeRead));
        EXPECT_EQ(in->ReadFixedString(1), "a") << path;
    }
}

TEST(NativeFileSystemTest, FilesAreMovedOverOthersAndDeleted)
{
    ScratchFolder folder;
    Managed<FileSystem> files(Over(folder));
    const std::string root = folder.Root();
    EXPECT_TRUE(files->CanMoveFiles());
    EXPECT_TRUE(files->CanDeleteFiles());
    folder.Write("new.txt", "new");
    folder.Write("old.txt", "old");
    // The target exists already, and the move replaces it without asking.
    files->MoveFile("new.txt", "old.txt");
    EXPECT_EQ(folder.Read("old.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder.path / "new.txt"));
    files->DeleteFile("old.txt");
    EXPECT_FALSE(std::filesystem::exists(folder.path / "old.txt"));

    // What the system refuses is said with both paths and its reason; paths leave the root as never.
    std::filesystem::create_directories(folder.path / "sub");
    folder.Write("a.txt", "a");
    EXPECT_EQ(MessageOf([&] { files->MoveFile("none.txt", "b.txt"); }),
              "Could not move " + root + "none.txt to " + root + "b.txt: No such file or directory");
    // A file can take the place of another file but not that of a folder.
    EXPECT_EQ(MessageOf([&] { files->MoveFile("a.txt", "sub"); }),
              "Could not move " + root + "a.txt to " + root + "sub: Is a directory");
    EXPECT_EQ(MessageOf([&] { files->DeleteFile("none.txt"); }),
              "Could not delete " + root + "none.txt: No such file or directory");
    // The second path is checked as well as the first. This message gives the path as the caller
    // wrote it, without the root, unlike the system's refusals above.
    EXPECT_EQ(MessageOf([&] { files->MoveFile("a.txt", "../b.txt"); }),
              "Path leaves the file system's root: ../b.txt");
    EXPECT_EQ(MessageOf([&] { files->DeleteFile("../a.txt"); }),
              "Path leaves the file system's root: ../a.txt");
    // The refused moves that named this file as their source have left it where it was.
    EXPECT_EQ(folder.Read("a.txt"), "a");
}

// The ending "(NOT IMPLEMENTED!)" tells these messages from those of the base class, which the
// test of the bare file system below expects without it. The Can... answers agree, so a caller can
// ask before trying.
TEST(NativeFileSystemTest, FolderChangesAreNotImplemented)
{
    Managed<FileSystem> files(NativeFileSystem::Create("."));
    EXPECT_EQ(MessageOf([&] { files->CreateDirectory("a"); }),
              "FileSystem can not create directories. (NOT IMPLEMENTED!)");
    EXPECT_EQ(MessageOf([&] { files->DeleteDirectory("a"); }),
              "FileSystem can not delete directories. (NOT IMPLEMENTED!)");
    EXPECT_EQ(MessageOf([&] { files->MoveDirectory("a", "b"); }),
              "FileSystem can not move directories. (NOT IMPLEMENTED!)");
    EXPECT_FALSE(files->CanCreateDirectories());
    EXPECT_FALSE(files->CanDeleteDirectories());
    EXPECT_FALSE(files->CanMoveDirectories());
}

// Bytes the system refuses are often refused only when the C runtime hands its buffer over: Flush and
// Close say so, with the path and the reason, where a writer can still hear of it. The full device is a
// node of the test's own folder.
TEST(NativeFileSystemTest, FlushAndCloseReportTheBytesTheSystemRefused)
{
    ScratchFolder folder;
    Managed<FileSystem> files(Over(folder));
    const std::string root = folder.Root();
    const std::string hundred(100, 'x');
    // An empty answer means that the device was made; otherwise it holds the reason why not. That
    // reason only skips the next block, and the test reports it once the rest has run.
    const std::string noDevice = KorvanTest::MakeDeviceNode(folder.path / "full", KorvanTest::Device::Full);
    if (noDevice.empty())
    {
        Managed<Stream> full(files->OpenFile("full", FileModeWrite));
        // The result is not checked, because 100 bytes fit in the buffer and the refusal shows
        // only at the Flush.
        full->Write(hundred.data(), 1, 100);
        EXPECT_EQ(MessageOf([&] { full->Flush(); }),
                  "Could not write " + root + "full: No space left on device");
        // The failed Flush does not use up the error: Close reports it once more.
        EXPECT_EQ(MessageOf([&] { full->Close(); }),
                  "Could not write " + root + "full: No space left on device");
        // A Close that throws has closed the file all the same. The second one has nothing left to
        // do, and any later use is told that the file is closed.
        EXPECT_EQ(MessageOf([&] { full->Close(); }), KorvanTest::NoException) << "closed once";
        EXPECT_EQ(MessageOf([&] { full->Write("x", 1, 1); }), "File is closed: " + root + "full");
        EXPECT_EQ(MessageOf([&] { full->GetPosition(); }), "File is closed: " + root + "full");
    }

    {
        // Within the C runtime's buffer the write looks whole; beyond it, short. Either way the reason
        // comes at the end.
        KorvanTest::FileSizeLimit limit(64);
        // The skip returns from the whole test, so the checks after this block don't run either.
        // The message therefore carries the device's reason too, if there is one.
        if (!limit.Made())
            GTEST_SKIP() << "no file-size limit could be set here" << (noDevice.empty() ? "" : "; ")
                         << noDevice;
        for (int size : {100, 100000})
        {
            const std::string bytes(size, 'y');
            Managed<Stream> file(files->OpenFile("limited.bin", FileModeWrite));
            // The count is left unchecked because it differs between the two sizes; what both must
            // share is the error at the Close.
            file->Write(bytes.data(), 1, size);
            EXPECT_EQ(MessageOf([&] { file->Close(); }),
                      "Could not write " + root + "limited.bin: File too large")
                << size;
        }
    }

    // The counterpart without a refusal, once the limit is lifted at the end of the block above:
    // Flush and Close must not throw, and the bytes must be in the file.
    Managed<Stream> file(files->OpenFile("whole.txt", FileModeWrite));
    EXPECT_EQ(file->Write("abc", 1, 3), 3);
    file->Flush();
    file->Close();
    EXPECT_EQ(folder.Read("whole.txt"), "abc");
    Managed<Stream> in(files->OpenFile("whole.txt", FileModeRead));
    in->Flush();
    in->Close();
    EXPECT_EQ(MessageOf([&] { in->ReadUInt8(); }), "File is closed: " + root + "whole.txt");
    // Comes last so that a machine without the device still runs every other check before the test
    // is marked as skipped.
    if (!noDevice.empty())
        GTEST_SKIP() << noDevice;
}

TEST(NativeFileSystemTest, BaseFileSystemRefusesChanges)
{
    class Bare : public FileSystem
    {
    public:
        // This and GetFiles are the only overrides, so each call below reaches the base class's
        // own answer.
        Stream* OpenFile(String, FileMode) override { return nullptr; }
        void GetFiles(String, Array<FileInfo*>*) override {}
    } bare;
    EXPECT_EQ(MessageOf([&] { bare.DeleteFile("a"); }), "FileSystem can not delete files.");
    EXPECT_EQ(MessageOf([&] { bare.MoveFile("a", "b"); }), "FileSystem can not move files.");
    EXPECT_EQ(MessageOf([&] { bare.CreateDirectory("a"); }), "FileSystem can not create directories.");
    EXPECT_EQ(MessageOf([&] { bare.DeleteDirectory("a"); }), "FileSystem can not delete directories.");
    EXPECT_EQ(MessageOf([&] { bare.MoveDirectory("a", "b"); }), "FileSystem can not move directories.");
    EXPECT_FALSE(bare.CanDeleteFiles());
    EXPECT_FALSE(bare.CanMoveFiles());
    EXPECT_FALSE(bare.CanCreateDirectories());
    EXPECT_FALSE(bare.CanDeleteDirectories());
    EXPECT_FALSE(bare.CanMoveDirectories());
}

// A file system that saves no better than in place, through the base: a failure names the file it came at
// and the reason, whether the open, a write or the close refused.
TEST(NativeFileSystemTest, TheBaseSaveNamesTheFileAndTheReasonOfAFailure)
{
    // Each file does what its name says.
    class Sink : public Stream
    {
    public:
        // The name picks the failure: "refusing" in Write, "short" in the count that Write
        // returns, "unclosed" in Close. With any other name the stream takes everything.
        explicit Sink(const std::string& name) : name(name) {}
        bool CanWrite() override { return true; }
        int Write(const void*, int size, int count) override
        {
            if (name == "refusing")
                throw Exception("the device went away", 5);
            // Reports half of the elements without throwing, so the saver can notice the loss only
            // by comparing the count with what it asked for: 5000 / 2 gives the 2500 of the
            // expected message.
            return name == "short" ? count / 2 : count;
        }
        void Close() override
        {
            if (name == "unclosed")
                throw Exception("the last bytes were refused");
        }

    private:
        std::string name;
    };
    class Sinks : public FileSystem
    {
    public:
        Stream* OpenFile(String path, FileMode) override
        {
            // This failure comes before there is any stream to write to or close.
            if (path == "unopened")
                throw Exception("no room for a new file");
            return new Sink(path.GetCString());
        }
        void GetFiles(String, Array<FileInfo*>*) override {}
    } sinks;
    const std::string bytes(5000, 'b');
    const struct
    {
        const char* file;
        std::string message;
    } cases[] = {
        {"short", "Could not save short: only 2500 of its 5000 bytes were written"},
        {"refusing", "Could not save refusing: the device went away"},
        {"unclosed", "Could not save unclosed: the last bytes were refused"},
        {"unopened", "Could not save unopened: no room for a new file"},
    };
    for (const auto& c : cases)
    {
        // The first file saves without trouble, so the message has to name the second one, where
        // the failure came, and not simply the first of the list.
        const FileContents files[] = {{"whole", bytes.data(), (int)bytes.size()},
                                      {c.file, bytes.data(), (int)bytes.size()}};
        EXPECT_EQ(MessageOf([&] { sinks.SaveFiles(files, 2); }), c.message);
    }
    const FileContents refusing = {"refusing", bytes.data(), (int)bytes.size()};
    // The text was compared above; here the 5 is the number that Write's exception was made with.
    MessageOf([&] { sinks.SaveFiles(&refusing, 1); }, 5);
    // Half of nothing is still all that was asked for, so even the stream that falls short saves
    // an empty file without an error.
    const FileContents empty = {"short", "", 0};
    EXPECT_EQ(MessageOf([&] { sinks.SaveFiles(&empty, 1); }), KorvanTest::NoException);
}
