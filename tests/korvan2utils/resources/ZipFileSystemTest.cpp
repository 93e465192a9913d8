// Tests of the zip archive file system on archives the tests build: stored and deflated entries, names
// found ignoring case, archives opened by path, over native files and over memory streams, an archive
// inside the archive, missing entries, corrupt archives and failing streams.
#include "korvan2utils/resources/ZipFileSystem.h"

#include "korvan/io/NativeFileSystem.h"
#include "korvan2utils/resources/FileOpener.h"
#include "korvan2utils/resources/SubFileSystem.h"
#include "korvan2utils/resources/ZipLoader.h"

#include "ResourceTestSupport.h"
#include "ZipFixture.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

using namespace KorvanTest;
using Korvan::Utils::Loaders::ZipFileSystem;
using Korvan::Utils::Loaders::ZipLoader;

namespace
{

// The tests open ZipFileSystem on archives built by WriteZip and compare entry contents and
// exception texts exactly. A base fixture writes one archive into a scratch folder and keeps the
// expected bytes; tests open it by path or stream, or damage copies of it. A second fixture adds a
// ResourceProxy holding a FileOpener and a ZipLoader, so the same kind of archive is reached
// through descriptors. ReadEntry is the shared way in: a throw from OpenFile passes through it,
// which lets MessageOf capture the text. Objects are reference counted, and much of the checking
// is about who still holds a stream after a success or a failure.
std::string ReadEntry(IO::FileSystem* archive, const char* name)
{
    IO::Stream* stream = archive->OpenFile(name, IO::FileModeRead);
    std::string bytes = ReadAll(stream);
    stream->Release();
    return bytes;
}

// Googletest builds a new fixture object for each test, so each one gets its own folder and a
// freshly written archive and cannot be upset by what another test left behind.
class ZipFileSystemTest : public ::testing::Test
{
protected:
    ZipFileSystemTest() : scratch("zipfs")
    {
        // 70000 bytes of noise stay about that size under deflate and exceed 65536, so reading
        // this entry cannot be satisfied by one 64 KiB block.
        music = NoiseBytes(70000, 1);
        layout = SampleText(400, 2);
        // The entries mix stored and deflated data, a nested name, a name with capitals for the
        // lookups that ignore case, and an empty entry marked for deflate. The lookups below
        // depend on these exact names.
        archiveBytes = WriteZip(scratch.File("quelfor.vxq"), {
                                                                 {"stored.txt", "kept as it is", false},
                                                                 {"music.ogg", music, true},
                                                                 {"studio/gui_layout.xml", layout, true},
                                                                 {"Textures/Wall.PNG", "png bytes", false},
                                                                 {"empty.bin", "", true},
                                                             });
    }

    // Declared first, so it is constructed before the members filled from it and destroyed after
    // them; its destructor deletes the folder with the archive inside.
    ScratchFolder scratch;
    std::string music;
    std::string layout;
    // The archive exactly as written to disk. Tests wrap it in memory streams, cut it short to
    // damage it, and compare the file with it to show that nothing was written.
    std::string archiveBytes;
};

TEST_F(ZipFileSystemTest, EntriesReadTheSameFromEverySource)
{
    // Names match whatever their case, but the separators must fit: a leading slash or a backslash
    // makes the lookup fail, and the message repeats the request unchanged. "studio" fails because
    // the archive has no entry of that name, only one below it.
    const struct
    {
        const char* request;
        std::string expected; // the content, or the failure message
        // A separate flag is needed because an empty expected text is a valid result: empty.bin is
        // found and reads as "".
        bool found;
    } lookups[] = {
        {"stored.txt", "kept as it is", true},
        {"music.ogg", music, true},
        {"MUSIC.OGG", music, true},
        {"Studio/GUI_Layout.xml", layout, true},
        {"textures/wall.png", "png bytes", true},
        {"empty.bin", "", true},
        {"/music.ogg", "Couldn't locate file in zip-archive: /music.ogg", false},
        {"studio\\gui_layout.xml", "Couldn't locate file in zip-archive: studio\\gui_layout.xml", false},
        {"studio", "Couldn't locate file in zip-archive: studio", false},
        {"missing.txt", "Couldn't locate file in zip-archive: missing.txt", false},
    };

    IO::FileSystem* folder = IO::NativeFileSystem::Create(scratch.Root().c_str());
    IO::Stream* nativeFile = folder->OpenFile("quelfor.vxq", IO::FileModeRead);
    IO::Stream* memory = MakeStream(archiveBytes);
    // The same bytes are opened in three ways, and each must answer the lookups identically,
    // including the wording of the failures.
    struct
    {
        const char* source;
        ZipFileSystem* archive;
    } sources[] = {
        {"path", ZipFileSystem::Create(scratch.File("quelfor.vxq").c_str())},
        {"native file", ZipFileSystem::Create(nativeFile)},
        {"memory", ZipFileSystem::Create(memory)},
    };
    // The test gives up its references before the first lookup. The archives read from these
    // streams afterwards, so they must keep their own hold on them.
    nativeFile->Release();
    memory->Release();
    folder->Release();

    for (auto& source : sources)
    {
        for (const auto& lookup : lookups)
        {
            if (lookup.found)
                EXPECT_EQ(ReadEntry(source.archive, lookup.request), lookup.expected)
                    << source.source << ": " << lookup.request;
            else
                EXPECT_EQ(MessageOf([&] { ReadEntry(source.archive, lookup.request); }), lookup.expected)
                    << source.source;
        }
        source.archive->Release();
    }
}

TEST_F(ZipFileSystemTest, EveryOpenGivesAnIndependentSeekableStream)
{
    // Two streams are opened on one entry, and the first is moved before the second exists.
    // Positions of 10 and 0 then show that they do not share a cursor.
    ZipFileSystem* archive = ZipFileSystem::Create(scratch.File("quelfor.vxq").c_str());
    IO::Stream* first = archive->OpenFile("studio/gui_layout.xml", IO::FileModeRead);
    char head[10];
    ASSERT_EQ(first->Read(head, 1, 10), 10);
    IO::Stream* second = archive->OpenFile("studio/gui_layout.xml", IO::FileModeRead);
    EXPECT_EQ(first->GetPosition(), 10);
    EXPECT_EQ(second->GetPosition(), 0);
    EXPECT_TRUE(second->CanSeek());
    // The length is that of the uncompressed text, although the entry is stored deflated.
    EXPECT_EQ(second->GetLength(), static_cast<int>(layout.size()));
    EXPECT_EQ(ReadAll(second), layout);
    // Closing the archive does not take the entries with it.
    archive->Release();
    // ReadAll starts at the current position, so without this seek the result would lack the ten
    // bytes already read into head. The read also happens after the archive was released, so the
    // stream must not need it.
    first->Seek(IO::SeekOriginBegin, 0);
    EXPECT_EQ(ReadAll(first), layout);
    first->Release();
    second->Release();
}

TEST_F(ZipFileSystemTest, TheArchiveIsReadOnlyAndStaysUsableAfterFailures)
{
    ZipFileSystem* archive = ZipFileSystem::Create(scratch.File("quelfor.vxq").c_str());
    // stored.txt exists, so the failure can come only from the mode and not from a failed lookup.
    // The message is the same for writing and appending.
    for (IO::FileMode mode : {IO::FileModeWrite, IO::FileModeAppend})
        EXPECT_EQ(MessageOf([&] { archive->OpenFile("stored.txt", mode); }),
                  "ZipFileSystem::OpenFile: Invalid FileMode; this FileSystem is Read-Only");
    EXPECT_EQ(MessageOf([&] { archive->OpenFile("nothing", IO::FileModeRead); }),
              "Couldn't locate file in zip-archive: nothing");
    // A successful read after three refused opens shows that the failures left the archive object
    // in working order.
    EXPECT_EQ(ReadEntry(archive, "stored.txt"), "kept as it is");

    Array<IO::FileInfo*> entries;
    EXPECT_EQ(MessageOf([&] { archive->GetFiles("", &entries); }),
              "ZipFileSystem::GetFiles not implemented!");
    EXPECT_EQ(MessageOf([&] { archive->DeleteFile("stored.txt"); }), "FileSystem can not delete files.");
    EXPECT_FALSE(archive->CanDeleteFiles());

    // A view over the archive refuses with the archive's message.
    SubFileSystem studio("studio", Resource<IO::FileSystem, ResourceTypeFileSystem>(archive));
    // The view puts its folder in front, so the request becomes studio/GUI_LAYOUT.XML, and the
    // archive then matches it without regard to case.
    EXPECT_EQ(ReadEntry(&studio, "GUI_LAYOUT.XML"), layout);
    EXPECT_EQ(MessageOf([&] { studio.DeleteFile("gui_layout.xml"); }), "FileSystem can not delete files.");

    // A save into the archive, as the studio's Save Project makes through the view, says which archive
    // cannot be written, and the archive stays as it was.
    const std::string named = scratch.File("quelfor.vxq");
    // The last field is the byte count of the content: "<studio_root/>" has 14 characters and
    // "sync" has 4.
    const IO::FileContents project[] = {{"gui_layout.xml", "<studio_root/>", 14},
                                        {"syncdata.bin", "sync", 4}};
    // Of the two files the message names the first, with the view's folder in front:
    // gui_layout.xml is reported as studio/gui_layout.xml.
    EXPECT_EQ(MessageOf([&] { studio.SaveFiles(project, 2); }),
              "Could not save studio/gui_layout.xml: the archive " + named + " cannot be written");
    // Passing the address of the second element with a count of 1 saves syncdata.bin alone. It
    // goes straight to the archive, so no folder is added to the name.
    EXPECT_EQ(MessageOf([&] { archive->SaveFiles(&project[1], 1); }),
              "Could not save syncdata.bin: the archive " + named + " cannot be written");
    // With a count of zero there is nothing to refuse, so the call returns without an exception
    // even though the archive cannot be written.
    EXPECT_EQ(MessageOf([&] { archive->SaveFiles(project, 0); }), NoException);
    // Compared after the refused saves, this shows that the file on disk was neither truncated nor
    // extended by them.
    EXPECT_EQ(ReadFile(named), archiveBytes);
    EXPECT_EQ(ReadEntry(&studio, "gui_layout.xml"), layout);

    // Over a stream the archive has no name of its own.
    IO::Stream* memory = MakeStream(archiveBytes);
    // Opened from a stream, the archive was given no path, so its message has no name between
    // "archive" and "cannot".
    ZipFileSystem* overStream = ZipFileSystem::Create(memory);
    memory->Release();
    EXPECT_EQ(MessageOf([&] { overStream->SaveFiles(&project[1], 1); }),
              "Could not save syncdata.bin: the archive cannot be written");
    overStream->Release();
    archive->Release();
}

TEST_F(ZipFileSystemTest, WhatIsNotAnArchiveFailsToOpen)
{
    EXPECT_EQ(MessageOf([&] { ZipFileSystem::Create(scratch.File("nothing.vxq").c_str()); }),
              "Could not open Zip-archive: " + scratch.File("nothing.vxq"));
    // The cast selects the stream overload; a bare nullptr would convert equally well to the path
    // pointer and be ambiguous.
    EXPECT_EQ(MessageOf([&] { ZipFileSystem::Create(static_cast<IO::Stream*>(nullptr)); }),
              "Could not open Zip-archive");

    // The last case cuts 22 bytes, the size of a zip end of central directory record without a
    // comment. WriteZip closes its archives with no comment, so exactly that record goes missing
    // while the entries and the directory stay intact.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"text", "these are notes, not an archive"},
        {"empty", ""},
        {"truncated", archiveBytes.substr(0, archiveBytes.size() / 2)},
        {"no central directory end", archiveBytes.substr(0, archiveBytes.size() - 22)},
    };
    for (const auto& c : cases)
    {
        // Opening the file for output truncates it, so one name can serve for each case in turn.
        // The message over a path includes that path, while the one over a stream below does not.
        WriteFile(scratch.File("bad.zip"), c.bytes);
        EXPECT_EQ(MessageOf([&] { ZipFileSystem::Create(scratch.File("bad.zip").c_str()); }),
                  "Could not open Zip-archive: " + scratch.File("bad.zip"))
            << c.what;

        IO::Stream* stream = MakeStream(c.bytes);
        // A start other than zero makes a forgotten restore visible. The empty case has no byte to
        // skip and starts at 0; the others start at 3.
        int start = c.bytes.size() > 3 ? 3 : 0;
        stream->Seek(IO::SeekOriginBegin, start);
        EXPECT_EQ(MessageOf([&] { ZipFileSystem::Create(stream); }), "Could not open Zip-archive") << c.what;
        // The stream is back where its owner had it, and only the owner holds it.
        EXPECT_EQ(stream->GetPosition(), start) << c.what;
        // A count of 1 means the failed Create dropped whatever reference it took. A leftover one
        // would keep the stream alive after the release below.
        EXPECT_EQ(stream->GetReferenceCount(), 1) << c.what;
        stream->Release();
    }
}

TEST_F(ZipFileSystemTest, CorruptEntriesFailWithTheirMessages)
{
    // The entry to be damaged has to come first, because FirstEntryData reads the local header at
    // the start of the archive. The second entry stays whole to show that damage is confined to
    // one entry.
    std::string stored = WriteZip(scratch.File("stored.zip"), {{"stored.txt", "checked by its CRC", false},
                                                               {"other.txt", "intact", false}});
    size_t offset, size;
    FirstEntryData(stored, offset, size);
    // Checks that the computed offset really points at the entry's data, so the change below
    // cannot hit a header by mistake.
    ASSERT_EQ(stored.substr(offset, size), "checked by its CRC");
    // Index 3 is the second 'c' of "checked"; flipping bit 0x20 turns it into 'C'. The length
    // stays the same, so the data reads without trouble and the mismatch appears when minizip
    // compares the CRC on closing the entry.
    stored[offset + 3] ^= 0x20;

    std::string deflated = WriteZip(scratch.File("deflated.zip"),
                                    {{"music.ogg", SampleText(200, 3), true}, {"other.txt", "intact", true}});
    FirstEntryData(deflated, offset, size);
    // In a deflate stream the low three bits of the first byte give the final flag and the block
    // type. With 0xff the type is 3, which is reserved, so inflating fails during the read, before
    // any CRC is compared.
    for (size_t i = 0; i < size; ++i)
        deflated[offset + i] = static_cast<char>(0xff);

    const struct
    {
        std::string bytes;
        const char* entry;
        const char* message;
    } cases[] = {
        {stored, "stored.txt", "Couldn't close file in zip-archive: stored.txt"},
        {deflated, "music.ogg", "Couldn't read in from zip-archive: music.ogg"},
    };
    for (const auto& c : cases)
    {
        IO::Stream* stream = MakeStream(c.bytes);
        ZipFileSystem* archive = ZipFileSystem::Create(stream);
        stream->Release();
        // Only OpenFile is inside the lambda, with no read of the resulting stream, so the damage
        // must be detected while the entry is being opened.
        EXPECT_EQ(MessageOf([&] { archive->OpenFile(c.entry, IO::FileModeRead); }), c.message);
        EXPECT_EQ(ReadEntry(archive, "other.txt"), "intact");
        archive->Release();
    }
}

// A stream over bytes that can be told to fail, as a file on a vanished disk would.
class FailingStream : public IO::Stream
{
public:
    // MakeStream returns a reference that this object owns from here on; the destructor gives it
    // back.
    explicit FailingStream(const std::string& bytes) : inner(MakeStream(bytes)) {}
    ~FailingStream() override { inner->Release(); }
    bool CanRead() override { return true; }
    bool CanSeek() override { return true; }
    int GetLength() override { return inner->GetLength(); }
    int GetPosition() override { return inner->GetPosition(); }
    int Read(void* buffer, int size, int count) override
    {
        // Only reading fails. Seeking, length and position go on working, so the error arises in
        // the middle of minizip's work on a stream that otherwise looks healthy.
        if (failing)
            throw Exception("disk gone", 7);
        return inner->Read(buffer, size, count);
    }
    int Seek(int origin, int distance) override { return inner->Seek(origin, distance); }
    IO::Stream* inner;
    bool failing = false;
};

TEST_F(ZipFileSystemTest, StreamFailuresAreReportedAfterMinizipReturns)
{
    FailingStream* stream = new FailingStream(archiveBytes);
    stream->failing = true;
    // MessageOf would give the text alone; catching by hand also allows the code to be checked,
    // showing that the stream's own exception arrives and not a general "Could not open
    // Zip-archive".
    try
    {
        ZipFileSystem::Create(stream);
        FAIL() << "opening over a failing stream should throw";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ(e.GetMessage().GetCString(), "disk gone");
        EXPECT_EQ(e.GetCode(), 7);
    }
    // The failed Create must leave the test as sole owner, since the same stream is used again
    // below.
    EXPECT_EQ(stream->GetReferenceCount(), 1);

    stream->failing = false;
    ZipFileSystem* archive = ZipFileSystem::Create(stream);
    stream->failing = true;
    // One entry is deflated and the other stored, so the failure is checked for both storage
    // methods. The archive was opened while reads still worked, so this covers OpenFile and not
    // Create.
    for (const char* entry : {"music.ogg", "stored.txt"})
        EXPECT_EQ(MessageOf([&] { archive->OpenFile(entry, IO::FileModeRead); }), "disk gone") << entry;
    stream->failing = false;
    // Once the stream recovers, the same archive object delivers the full entry, so the earlier
    // exception left no lasting failed state.
    EXPECT_EQ(ReadEntry(archive, "music.ogg"), music);
    archive->Release();
    stream->Release();
}

// The base constructor has already run when SetUp starts, so the scratch folder and layout are
// ready for use here.
class ZipThroughProxyTest : public ZipFileSystemTest
{
protected:
    void SetUp() override
    {
        // The inner archive is first written as a file of its own, because WriteZip returns the
        // bytes that then become the content of an entry in data.vxq.
        inner = WriteZip(scratch.File("inner.zip"), {{"a.txt", "inside the inner archive", true},
                                                     {"deep/b.txt", SampleText(50, 4), false}});
        WriteZip(scratch.File("data.vxq"), {{"inner.zip", inner, false},
                                            {"notes.txt", "plain notes", true},
                                            {"studio/gui_layout.xml", layout, true}});
        ZipFileSystem* data = ZipFileSystem::Create(scratch.File("data.vxq").c_str());
        // The proxy takes its own hold on the file system, so the local reference can be released
        // at once. The same pattern follows for both services.
        proxy.SetFileSystem(data);
        data->Release();
        FileOpener* opener = new FileOpener();
        proxy.AddService(opener);
        opener->Release();
        ZipLoader* loader = new ZipLoader();
        proxy.AddService(loader);
        loader->Release();
    }

    ResourceProxy proxy;
    std::string inner;
};

TEST_F(ZipThroughProxyTest, ZipLoaderIdentity)
{
    // The loader is used directly, without the proxy. It announces a single type, file systems.
    ZipLoader loader;
    Array<ResourceType> types;
    loader.GetSupportedTypes(&types);
    ASSERT_EQ(types.GetCount(), 1);
    EXPECT_EQ(types[0], ResourceTypeFileSystem);
    EXPECT_STREQ(loader.GetName().GetCString(), "ZipLoader");
}

TEST_F(ZipThroughProxyTest, AnArchiveInsideTheArchiveOpensOverItsCachedStream)
{
    // Two lookups ignoring case are chained: INNER.ZIP finds inner.zip in the outer archive, and
    // later deep/B.TXT finds deep/b.txt in the inner one.
    IO::FileSystem* archive = static_cast<IO::FileSystem*>(proxy.Get(ResourceTypeFileSystem, "INNER.ZIP"));
    // A plain view would also be a file system, so the concrete type is checked to prove that the
    // entry was opened as an archive.
    ASSERT_NE(dynamic_cast<ZipFileSystem*>(archive), nullptr);
    EXPECT_EQ(ReadEntry(archive, "a.txt"), "inside the inner archive");
    EXPECT_EQ(ReadEntry(archive, "deep/B.TXT"), SampleText(50, 4));
    // It is named as it was asked for.
    const IO::FileContents file = {"a.txt", "new", 3};
    EXPECT_EQ(MessageOf([&] { archive->SaveFiles(&file, 1); }),
              "Could not save a.txt: the archive INNER.ZIP cannot be written");
    archive->Release();
    // The archive's stream is the proxy's cached input stream of that entry.
    EXPECT_NE(std::string(proxy.Dump().GetCString()).find("\tInputStream\tINNER.ZIP\n"), std::string::npos);
}

TEST_F(ZipThroughProxyTest, FoldersAndPlainFilesBecomeSubFileSystems)
{
    // studio is a folder without an entry of its own, so it cannot be opened as an archive; the
    // result is a view that puts the folder before each name.
    IO::FileSystem* studio = static_cast<IO::FileSystem*>(proxy.Get(ResourceTypeFileSystem, "studio"));
    ASSERT_NE(dynamic_cast<SubFileSystem*>(studio), nullptr);
    EXPECT_EQ(ReadEntry(studio, "gui_layout.xml"), layout);
    studio->Release();

    // A file that is no archive is left where its cached stream was, and the file opener answers.
    IO::Stream* notes = static_cast<IO::Stream*>(proxy.Get(ResourceTypeInputStream, "notes.txt"));
    char head[2];
    // Moving the cached stream to position 2 makes any later disturbance visible, because the
    // attempt to open notes.txt as an archive works on this same stream.
    ASSERT_EQ(notes->Read(head, 1, 2), 2);
    IO::FileSystem* view = static_cast<IO::FileSystem*>(proxy.Get(ResourceTypeFileSystem, "notes.txt"));
    EXPECT_NE(dynamic_cast<SubFileSystem*>(view), nullptr);
    EXPECT_EQ(notes->GetPosition(), 2);
    // Reading goes on after "pl", the two bytes taken from "plain notes" above.
    EXPECT_EQ(ReadAll(notes), "ain notes");
    view->Release();
    notes->Release();
}

TEST_F(ZipThroughProxyTest, MissingEntriesReachTheCallerThroughTheFileOpener)
{
    // The message quotes the descriptor complete with its options, but the name looked up in the
    // archive is nothing.png without them.
    EXPECT_EQ(MessageOf([&] { proxy.Get(ResourceTypeInputStream, "nothing.png{Path=textures}"); }),
              "Descriptor 'nothing.png{Path=textures}' could not be converted to an object: \n"
              "FileOpener: Couldn't locate file in zip-archive: nothing.png\n");
    // An output stream is refused because of its mode, so the text concerns the read-only file
    // system and not a missing save.bin.
    EXPECT_EQ(MessageOf([&] { proxy.Get(ResourceTypeOutputStream, "save.bin"); }),
              "Descriptor 'save.bin' could not be converted to an object: \n"
              "FileOpener: ZipFileSystem::OpenFile: Invalid FileMode; this FileSystem is Read-Only\n");
}

} // namespace
