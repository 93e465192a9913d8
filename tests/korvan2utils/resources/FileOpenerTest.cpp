// Tests of the file opener: path normalisation, the "Path=" search folders, whole-file buffers, output
// streams and sub-folder views, and of the sub-folder file system itself.
#include "korvan2utils/resources/FileOpener.h"

#include "korvan/io/Stream.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/SubFileSystem.h"

#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

using namespace KorvanTest;

namespace
{

using Strings = std::vector<std::string>;

// The function is static and works on text alone, so no file system is needed. A "." part vanishes
// and a ".." takes the part before it along. In "x/../../../y/./z" the first ".." cancels x, the
// next two find nothing and are dropped, and "." goes, leaving "y/z". Leading, trailing and
// doubled slashes survive, letter case is kept, and a backslash is no separator, so "A\..\B" is a
// single name.
TEST(FileOpenerNormalizeTest, PathsAreNormalisedWithoutClimbingAboveTheRoot)
{
    const struct
    {
        const char* path;
        const char* normalised;
    } cases[] = {
        {"a/./b/../c", "a/c"},
        {"./a", "a"},
        {"a/b/..", "a"},
        {"a/b/../../c", "c"},
        {"a//b", "a//b"},
        {"/a", "/a"},
        {"a/", "a/"},
        {".", "."},
        {"", ""},
        {"a/..", "a/.."},
        {"A\\..\\B", "A\\..\\B"},
        {"Corridor/Wall.PNG", "Corridor/Wall.PNG"},
        // A ".." with nothing before it would leave the file system: it is dropped.
        {"../a", "a"},
        {"a/../../b", "b"},
        {"../../etc/passwd", "etc/passwd"},
        {"x/../../../y/./z", "y/z"},
        {"..", ""},
        {"../..", ""},
        {"a/../..", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FileOpener::NormalizePath(c.path).GetCString(), c.normalised) << c.path;
}

// Fixture with a FileOpener registered in a ResourceProxy over an in-memory file system. Requests
// go through the proxy as in real use, so its caching and error wrapping are part of what is
// tested, and the lists of opened and written paths show what the opener asked for.
class FileOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files = new MemoryFileSystem();
        proxy.SetFileSystem(files);
        // The proxy holds its own reference from here on, and so it does for the opener below. The
        // files member is then a borrowed pointer, usable as long as the proxy keeps this file
        // system.
        files->Release();
        FileOpener* opener = new FileOpener();
        proxy.AddService(opener);
        opener->Release();
    }

    // Fetches a resource and returns its content. Any type other than a buffer is cast to a
    // stream, so call it with buffers and input streams alone. The text is copied before the
    // Release, and by explicit size, so zero bytes are kept.
    std::string Text(ResourceType type, const char* descriptor)
    {
        Object* object = proxy.Get(type, descriptor);
        std::string text;
        if (type == ResourceTypeBuffer)
        {
            Buffer* buffer = static_cast<Buffer*>(object);
            text.assign(reinterpret_cast<char*>(buffer->GetData()), buffer->GetSize());
        }
        else
        {
            text = ReadAll(static_cast<IO::Stream*>(object));
        }
        object->Release();
        return text;
    }

    // Returns the message of the exception a request throws. A request that succeeds is released
    // and gives the fixed text "(nothing thrown)", which tests compare against in both directions.
    std::string Failure(ResourceType type, const char* descriptor)
    {
        try
        {
            proxy.Get(type, descriptor)->Release();
        }
        catch (Exception& e)
        {
            return e.GetMessage().GetCString();
        }
        return "(nothing thrown)";
    }

    ResourceProxy proxy;
    MemoryFileSystem* files = nullptr;
};

TEST_F(FileOpenerTest, ServiceIdentity)
{
    FileOpener opener;
    Array<ResourceType> types;
    opener.GetSupportedTypes(&types);
    // An ASSERT, since the index accesses below need four entries.
    ASSERT_EQ(types.GetCount(), 4);
    EXPECT_EQ(types[0], ResourceTypeInputStream);
    EXPECT_EQ(types[1], ResourceTypeOutputStream);
    EXPECT_EQ(types[2], ResourceTypeFileSystem);
    EXPECT_EQ(types[3], ResourceTypeBuffer);
    EXPECT_STREQ(opener.GetName().GetCString(), "FileOpener");
}

TEST_F(FileOpenerTest, SearchFoldersAreTriedNewestFirstThenThePlainPath)
{
    // The folder is joined to the name first and the result normalised afterwards: "../f" with the
    // folder "a/b" becomes "a/b/../f" and so "a/f". Normalising the name first would give "a/b/f".
    // An empty Path adds no attempt, and options other than Path are ignored.
    const struct
    {
        const char* descriptor;
        Strings tried;
    } cases[] = {
        {"f", {"f"}},
        {"./sub/../f", {"f"}},
        {"f{Path=x;Path=y}", {"y/f", "x/f", "f"}},
        {"f{Path=x/}", {"x/f", "f"}},
        {"f{Mode=fast;Path=x}", {"x/f", "f"}},
        {"f{Path=}", {"f"}},
        {"f{Path=../../up}", {"up/f", "f"}},
        {"../f{Path=a/b}", {"a/f", "f"}},
    };
    for (const auto& c : cases)
    {
        // No files exist yet, so each candidate fails and the list shows the full search. Clearing
        // it separates the cases; "f" is opened anew in each, so failures are not cached.
        files->opened.clear();
        EXPECT_NE(Failure(ResourceTypeInputStream, c.descriptor), "(nothing thrown)");
        EXPECT_EQ(files->opened, c.tried) << c.descriptor;
    }

    files->files["x/f"] = "in x";
    files->files["f"] = "at the root";
    files->opened.clear();
    EXPECT_EQ(Text(ResourceTypeInputStream, "f{Path=x;Path=y}"), "in x");
    // The search stops at the first hit: y/f is missing, x/f opens, and the "f" at the root is not
    // touched.
    EXPECT_EQ(files->opened, (Strings{"y/f", "x/f"}));
    // The bare name is a different descriptor, so it must not be answered with the stream cached
    // for the one with folders.
    EXPECT_EQ(Text(ResourceTypeInputStream, "f"), "at the root");
}

TEST_F(FileOpenerTest, NestedRequestsSearchTheFoldersOfTheRequestsThatCausedThem)
{
    files->files["corridor/wall.png"] = "texture bytes";
    // Exists in the folder but is not loaded by the scene, so the later request can be answered
    // neither from the cache nor from the root.
    files->files["corridor/floor.png"] = "not requested during the load";
    files->files["corridor/corridor.dae"] = "scene bytes";
    Strings seen;
    // Stands in for a scene loader. Its two inner requests carry no Path option of their own, so
    // whatever folder is searched comes from the outer request that is still running.
    Register(proxy, "Scenes", {ResourceTypeScene},
             [&](ResourceType, String body, ResourceProxy* p) -> Object*
             {
                 Resource<IO::Stream, ResourceTypeInputStream> scene(p, body);
                 seen.push_back(ReadAll(scene.Get()));
                 Resource<IO::Stream, ResourceTypeInputStream> texture(p, "wall.png");
                 seen.push_back(ReadAll(texture.Get()));
                 return new Counted("scene");
             });
    proxy.Get(ResourceTypeScene, "corridor/corridor.dae{Path=corridor}")->Release();
    EXPECT_EQ(seen, (Strings{"scene bytes", "texture bytes"}));
    // The scene's own file is searched in the folder too, giving the doubled "corridor/corridor"
    // attempt before the plain path succeeds. The texture is found in the folder at once.
    EXPECT_EQ(files->opened,
              (Strings{"corridor/corridor/corridor.dae", "corridor/corridor.dae", "corridor/wall.png"}));
    // Outside that load the folder is gone; what the load found stays cached under its own name.
    EXPECT_EQ(Failure(ResourceTypeInputStream, "floor.png"),
              "Descriptor 'floor.png' could not be converted to an object: \nFileOpener: File not found: "
              "floor.png\n");
    files->opened.clear();
    // No file of this name exists at the root, so success together with the empty open list means
    // the cache answered.
    EXPECT_EQ(Failure(ResourceTypeInputStream, "wall.png"), "(nothing thrown)");
    EXPECT_TRUE(files->opened.empty());
}

TEST_F(FileOpenerTest, MissingFilesAndFileSystemsAreReported)
{
    // The message names the plain path, the last one tried, and not the attempt in folder x.
    EXPECT_EQ(Failure(ResourceTypeInputStream, "none.txt{Path=x}"),
              "Descriptor 'none.txt{Path=x}' could not be converted to an object: \n"
              "FileOpener: File not found: none.txt\n");
    // A buffer is filled from an input stream that the opener requests through the proxy. The
    // inner failure is therefore wrapped a second time, which explains the repeated text and the
    // two line ends.
    EXPECT_EQ(Failure(ResourceTypeBuffer, "none.txt"),
              "Descriptor 'none.txt' could not be converted to an object: \n"
              "FileOpener: Descriptor 'none.txt' could not be converted to an object: \n"
              "FileOpener: File not found: none.txt\n\n");

    // The file system may be gone after this, so the files member must not be used again in this
    // test.
    proxy.SetFileSystem(nullptr);
    EXPECT_EQ(Failure(ResourceTypeInputStream, "a{Path=x}"),
              "Descriptor 'a{Path=x}' could not be converted to an object: \n"
              "FileOpener: ResoruceProxy: No FileSystem set\n");
}

TEST_F(FileOpenerTest, BufferHoldsTheWholeFileAndLeavesTheCachedStreamAtItsEnd)
{
    // The length is given explicitly because the data starts with a zero byte; built from the
    // literal alone the string would be empty.
    std::string bytes("\x00\x01zip\xff\n", 7);
    files->files["data.bin"] = bytes;
    EXPECT_EQ(Text(ResourceTypeBuffer, "data.bin"), bytes);
    IO::Stream* stream = static_cast<IO::Stream*>(proxy.Get(ResourceTypeInputStream, "data.bin"));
    // Both requests share one cached stream, which the buffer read to its end at position 7.
    // Whoever asks for the input stream afterwards has to rewind it before reading.
    EXPECT_EQ(stream->GetPosition(), 7);
    stream->Release();
    EXPECT_EQ(files->opened, Strings{"data.bin"});
}

TEST_F(FileOpenerTest, BufferOfAStreamAlreadyReadStartsFromTheBeginning)
{
    files->files["notes.txt"] = "0123456789";
    IO::Stream* stream = static_cast<IO::Stream*>(proxy.Get(ResourceTypeInputStream, "notes.txt"));
    char head[4];
    // Moves the shared stream to position 4. A buffer that read on from there would hold "456789",
    // so the opener has to rewind first.
    ASSERT_EQ(stream->Read(head, 1, 4), 4);
    EXPECT_EQ(Text(ResourceTypeBuffer, "notes.txt"), "0123456789");
    stream->Release();
}

// A stream that claims more bytes than it delivers.
class ShortStream : public IO::Stream
{
public:
    bool CanRead() override { return true; }
    int GetLength() override { return 100; }
    // Delivers the smaller of the requested bytes and those left. Asked for 100 it returns 10, and
    // any later call returns 0, so trying again does not help a reader either.
    int Read(void* buffer, int size, int count) override
    {
        int n = size * count < left ? size * count : left;
        std::memset(buffer, 'x', n);
        left -= n;
        return n;
    }
    int left = 10;
};

TEST_F(FileOpenerTest, ShortReadOfABufferIsAFailure)
{
    // The FileOpener handles input streams as well, but short.bin is not among the files, so just
    // this service can supply one. The buffer then expects 100 bytes and gets 10.
    Register(proxy, "Liar", {ResourceTypeInputStream},
             [](ResourceType, String, ResourceProxy*) -> Object* { return new ShortStream(); });
    EXPECT_EQ(Failure(ResourceTypeBuffer, "short.bin"),
              "Descriptor 'short.bin' could not be converted to an object: \n"
              "FileOpener: Could not read the whole file: short.bin\n");
}

TEST_F(FileOpenerTest, OutputStreamsOpenTheNormalisedPathForWriting)
{
    Object* out = proxy.Get(ResourceTypeOutputStream, "./studio/../gui_layout.xml{Path=x}");
    out->Release();
    // Search folders do not apply to writing: Path=x is ignored, and one normalised path is
    // opened, with "studio/.." cancelled out. The file need not exist beforehand.
    EXPECT_EQ(files->written, Strings{"gui_layout.xml"});
    EXPECT_EQ(files->opened, Strings{"gui_layout.xml"});
}

TEST_F(FileOpenerTest, FolderRequestsGiveSubFileSystemsWhetherOrNotTheFolderExists)
{
    files->files["studio/syncdata.bin"] = "sync";
    // The request's path is normalised before it becomes the prefix; the log at the end shows
    // "studio/syncdata.bin" without the "./" part.
    IO::FileSystem* studio = static_cast<IO::FileSystem*>(proxy.Get(ResourceTypeFileSystem, "studio/./"));
    IO::Stream* sync = studio->OpenFile("syncdata.bin", IO::FileModeRead);
    EXPECT_EQ(ReadAll(sync), "sync");
    sync->Release();
    studio->Release();

    // Creating the view does not look at the folder, so this request succeeds. The error appears
    // on opening a file, and it carries the full path as the parent sees it.
    IO::FileSystem* missing = static_cast<IO::FileSystem*>(proxy.Get(ResourceTypeFileSystem, "nowhere"));
    try
    {
        missing->OpenFile("a.txt", IO::FileModeRead)->Release();
        FAIL() << "a file in a missing folder should not open";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ(e.GetMessage().GetCString(), "File not found: nowhere/a.txt");
    }
    missing->Release();
    EXPECT_EQ(files->opened, (Strings{"studio/syncdata.bin", "nowhere/a.txt"}));
}

// Tests the view directly over a parent file system, without a proxy or opener between them. The
// fixture keeps its own reference to the parent until TearDown.
class SubFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { parent = new MemoryFileSystem(); }
    void TearDown() override { parent->Release(); }
    using Parent = Resource<IO::FileSystem, ResourceTypeFileSystem>;
    MemoryFileSystem* parent = nullptr;
};

TEST_F(SubFileSystemTest, PathsGoToTheParentBehindThePrefix)
{
    const struct
    {
        const char* prefix;
        const char* opened;
    } cases[] = {
        {"studio", "studio/gui_layout.xml"},
        {"studio/", "studio/gui_layout.xml"},
        {"a/b", "a/b/gui_layout.xml"},
        // No prefix is the parent's own root, not the absolute path "/gui_layout.xml".
        {"", "gui_layout.xml"},
    };
    for (const auto& c : cases)
    {
        parent->opened.clear();
        SubFileSystem* view = new SubFileSystem(c.prefix, Parent(parent));
        // The parent has no files, so opening must fail; what counts is the path it was asked for.
        EXPECT_THROW(view->OpenFile("gui_layout.xml", IO::FileModeRead), Exception);
        EXPECT_EQ(parent->opened, Strings{c.opened}) << c.prefix;
        view->Release();
    }
}

TEST_F(SubFileSystemTest, ListingsChangesAndQueriesAreForwarded)
{
    SubFileSystem view("studio", Parent(parent));
    Array<IO::FileInfo*> entries;
    view.GetFiles("layouts", &entries);
    EXPECT_EQ(parent->listed, Strings{"studio/layouts"});
    // MemoryFileSystem permits none of these changes, and the view has to report its parent's
    // answer, not one of its own.
    EXPECT_FALSE(view.CanDeleteFiles());
    EXPECT_FALSE(view.CanMoveFiles());
    EXPECT_FALSE(view.CanCreateDirectories());
    EXPECT_FALSE(view.CanDeleteDirectories());
    EXPECT_FALSE(view.CanMoveDirectories());
    // The parent's refusals come through with the parent's messages.
    const struct
    {
        // The lambdas refer to the view by reference, which works because it outlives this table.
        std::function<void()> change;
        const char* message;
    } changes[] = {
        {[&] { view.DeleteFile("a"); }, "FileSystem can not delete files."},
        {[&] { view.MoveFile("a", "b"); }, "FileSystem can not move files."},
        {[&] { view.CreateDirectory("a"); }, "FileSystem can not create directories."},
        {[&] { view.DeleteDirectory("a"); }, "FileSystem can not delete directories."},
        {[&] { view.MoveDirectory("a", "b"); }, "FileSystem can not move directories."},
    };
    for (const auto& c : changes)
    {
        try
        {
            c.change();
            // ADD_FAILURE lets the loop go on to the remaining operations, where FAIL would end
            // the test here.
            ADD_FAILURE() << c.message;
        }
        catch (Exception& e)
        {
            EXPECT_STREQ(e.GetMessage().GetCString(), c.message);
        }
    }
}

// Records the paths of the changing operations.
class RecordingFileSystem : public MemoryFileSystem
{
public:
    // Logs in place of the refusal that MemoryFileSystem gives, as do the overrides below. Nothing
    // is changed in the stored files.
    void DeleteFile(String path) override { changes.push_back("delete " + std::string(path.GetCString())); }
    void MoveFile(String from, String to) override
    {
        changes.push_back("move " + std::string(from.GetCString()) + " " + to.GetCString());
    }
    void CreateDirectory(String path) override
    {
        changes.push_back("mkdir " + std::string(path.GetCString()));
    }
    void DeleteDirectory(String path) override
    {
        changes.push_back("rmdir " + std::string(path.GetCString()));
    }
    void MoveDirectory(String from, String to) override
    {
        changes.push_back("mvdir " + std::string(from.GetCString()) + " " + to.GetCString());
    }
    // Two of the five queries say yes and the rest keep the inherited no, so a view that returned
    // a fixed answer would be noticed.
    bool CanDeleteFiles() override { return true; }
    bool CanMoveDirectories() override { return true; }
    Strings changes;
};

TEST_F(SubFileSystemTest, NestedViewsPutTheOuterPrefixFirstAndKeepTheirParentsAlive)
{
    RecordingFileSystem* root = new RecordingFileSystem();
    SubFileSystem* inner = new SubFileSystem("data", Parent(root));
    SubFileSystem* outer = new SubFileSystem("studio", Parent(inner));
    // After these two releases the chain of references carries everything: outer holds inner, and
    // inner holds root. Root stays usable until outer is released.
    root->Release();
    inner->Release();

    outer->DeleteFile("a.xml");
    // Operations with two paths need the prefix on both; with one left out, the file would leave
    // the folder.
    outer->MoveFile("a", "b");
    outer->CreateDirectory("c");
    outer->DeleteDirectory("d");
    outer->MoveDirectory("e", "f");
    EXPECT_TRUE(outer->CanDeleteFiles());
    EXPECT_TRUE(outer->CanMoveDirectories());
    // MoveFile still went through above, so the view forwards an operation without asking the
    // matching query first.
    EXPECT_FALSE(outer->CanMoveFiles());
    // Each view adds its prefix and passes the result on: outer turns "a.xml" into "studio/a.xml",
    // and inner turns that into "data/studio/a.xml".
    EXPECT_EQ(root->changes,
              (Strings{"delete data/studio/a.xml", "move data/studio/a data/studio/b", "mkdir data/studio/c",
                       "rmdir data/studio/d", "mvdir data/studio/e data/studio/f"}));
    // Comes last because it can take inner and root down with it, and the recorded changes had to
    // be read before that.
    outer->Release();
}

} // namespace
