// The zip archive file system: minizip driven over engine streams, entries read whole into buffer streams.
#include "korvan2utils/resources/ZipFileSystem.h"

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/io/BufferStream.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <zlib.h>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

using State = ZipFileSystem::CallbackState;

void Record(State* state, const Exception& e)
{
    if (!state->failed)
    {
        state->failed = true;
        state->code = e.GetCode();
        state->message = e.GetMessage();
    }
}

void RecordUnknown(State* state)
{
    if (!state->failed)
    {
        state->failed = true;
        state->code = 0;
        state->message = "Zip-archive stream failed";
    }
}

voidpf ZCALLBACK OpenCallback(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong ZCALLBACK ReadCallback(voidpf opaque, voidpf, void* buffer, uLong size)
{
    State* state = static_cast<State*>(opaque);
    try
    {
        // Whole bytes: a stream over a native file counts elements, so one element of `size` bytes
        // would read as nothing at all when fewer bytes are left.
        int wanted = size > static_cast<uLong>(INT_MAX) ? INT_MAX : static_cast<int>(size);
        int got = state->stream->Read(buffer, 1, wanted);
        return got > 0 ? static_cast<uLong>(got) : 0;
    }
    catch (const Exception& e)
    {
        Record(state, e);
    }
    catch (...)
    {
        RecordUnknown(state);
    }
    return 0;
}

uLong ZCALLBACK WriteCallback(voidpf opaque, voidpf, const void* buffer, uLong size)
{
    State* state = static_cast<State*>(opaque);
    try
    {
        int wanted = size > static_cast<uLong>(INT_MAX) ? INT_MAX : static_cast<int>(size);
        int written = state->stream->Write(buffer, 1, wanted);
        return written > 0 ? static_cast<uLong>(written) : 0;
    }
    catch (const Exception& e)
    {
        Record(state, e);
    }
    catch (...)
    {
        RecordUnknown(state);
    }
    return 0;
}

ZPOS64_T ZCALLBACK TellCallback(voidpf opaque, voidpf)
{
    State* state = static_cast<State*>(opaque);
    try
    {
        int position = state->stream->GetPosition();
        if (position >= 0)
            return static_cast<ZPOS64_T>(position);
    }
    catch (const Exception& e)
    {
        Record(state, e);
    }
    catch (...)
    {
        RecordUnknown(state);
    }
    return static_cast<ZPOS64_T>(-1);
}

long ZCALLBACK SeekCallback(voidpf opaque, voidpf, ZPOS64_T offset, int origin)
{
    State* state = static_cast<State*>(opaque);
    int engineOrigin;
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET:
        engineOrigin = IO::SeekOriginBegin;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        engineOrigin = IO::SeekOriginCurrent;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        engineOrigin = IO::SeekOriginEnd;
        break;
    default:
        return -1;
    }
    // Offsets arrive unsigned; relative seeks backwards come as their two's complement.
    int64_t distance = static_cast<int64_t>(offset);
    if (distance > INT_MAX || distance < INT_MIN)
        return -1;
    try
    {
        state->stream->Seek(engineOrigin, static_cast<int>(distance));
        return 0;
    }
    catch (const Exception& e)
    {
        Record(state, e);
    }
    catch (...)
    {
        RecordUnknown(state);
    }
    return -1;
}

int ZCALLBACK CloseCallback(voidpf, voidpf)
{
    // The stream belongs to the file system, which releases it.
    return 0;
}

int ZCALLBACK ErrorCallback(voidpf, voidpf)
{
    // minizip asks only after a short read: count every one as an input error.
    return -1;
}

} // namespace

ZipFileSystem* ZipFileSystem::Create(String path)
{
    unzFile archive = unzOpen64(path.GetCString());
    if (!archive)
        throw Exception(String("Could not open Zip-archive: ") + path);
    ZipFileSystem* fileSystem = new ZipFileSystem();
    fileSystem->archive = archive;
    fileSystem->name = path;
    return fileSystem;
}

ZipFileSystem* ZipFileSystem::Create(IO::Stream* stream, String name)
{
    if (!stream)
        throw Exception("Could not open Zip-archive");
    int position = stream->GetPosition();
    stream->AddRef();
    Managed<ZipFileSystem> fileSystem(new ZipFileSystem());
    fileSystem->name = name;
    fileSystem->source = stream;
    fileSystem->state.stream = stream;
    zlib_filefunc64_def& callbacks = fileSystem->callbacks;
    callbacks.zopen64_file = OpenCallback;
    callbacks.zread_file = ReadCallback;
    callbacks.zwrite_file = WriteCallback;
    callbacks.ztell64_file = TellCallback;
    callbacks.zseek64_file = SeekCallback;
    callbacks.zclose_file = CloseCallback;
    callbacks.zerror_file = ErrorCallback;
    callbacks.opaque = &fileSystem->state;

    // The 64-bit interface: archives with zip64 records (written to a pipe, or large) keep their sizes.
    fileSystem->archive = unzOpen2_64(nullptr, &callbacks);
    if (!fileSystem->archive || fileSystem->state.failed)
    {
        if (fileSystem->archive)
        {
            unzClose(fileSystem->archive);
            fileSystem->archive = nullptr;
        }
        // The stream goes back to where the caller had it, so the next reader finds it unchanged.
        stream->Seek(IO::SeekOriginBegin, position);
        fileSystem->RethrowCallbackFailure();
        throw Exception("Could not open Zip-archive");
    }
    ZipFileSystem* result = fileSystem.Get();
    result->AddRef();
    return result;
}

ZipFileSystem::~ZipFileSystem()
{
    if (archive)
        unzClose(archive);
    archive = nullptr;
    source = nullptr;
}

void ZipFileSystem::RethrowCallbackFailure()
{
    if (!state.failed)
        return;
    state.failed = false;
    String message = state.message;
    state.message = String();
    throw Exception(message, state.code);
}

IO::Stream* ZipFileSystem::OpenFile(String path, IO::FileMode mode)
{
    if (mode != IO::FileModeRead)
        throw Exception("ZipFileSystem::OpenFile: Invalid FileMode; this FileSystem is Read-Only");

    // minizip refuses to search at all once a walk of the directory has failed; starting from the first
    // entry again keeps the archive usable after a stream failure. A locate that stopped on a failing
    // stream is reported as that failure, not as a missing entry.
    // Names resolve as in every file system; one that climbs above the archive's root, or starts with
    // '/', names no entry the archive hands out.
    String name;
    if (!NormalizePath(path, &name))
        throw Exception(String("Couldn't locate file in zip-archive: ") + path);
    unzGoToFirstFile(archive);
    RethrowCallbackFailure();
    int located = unzLocateFile(archive, name.GetCString(), 2);
    RethrowCallbackFailure();
    if (located != UNZ_OK)
        throw Exception(String("Couldn't locate file in zip-archive: ") + path);

    int opened = unzOpenCurrentFile(archive);
    if (opened != UNZ_OK || state.failed)
    {
        if (opened == UNZ_OK)
            unzCloseCurrentFile(archive);
        RethrowCallbackFailure();
        throw Exception(String("Couldn't open file in zip-archive: ") + path);
    }

    // Entries are held in one buffer, whose size is an int.
    unz_file_info64 info;
    int described = unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    bool sizeFromRecord = false;
    if (described == UNZ_OK && info.uncompressed_size == 0xFFFFFFFFu)
    {
        described = ReadZip64Size(&info);
        sizeFromRecord = true;
    }
    if (described != UNZ_OK || info.uncompressed_size > static_cast<ZPOS64_T>(INT_MAX))
    {
        unzCloseCurrentFile(archive);
        RethrowCallbackFailure();
        throw Exception(String("Couldn't read in from zip-archive: ") + path);
    }

    int size = static_cast<int>(info.uncompressed_size);
    Managed<Buffer> buffer(new Buffer(size));
    int read = size > 0 ? unzReadCurrentFile(archive, buffer->GetData(), static_cast<unsigned>(size)) : 0;
    if (read != size || state.failed)
    {
        unzCloseCurrentFile(archive);
        RethrowCallbackFailure();
        throw Exception(String("Couldn't read in from zip-archive: ") + path);
    }
    // minizip checks the CRC only when it knew the size itself.
    bool damaged = sizeFromRecord &&
                   crc32(crc32(0L, Z_NULL, 0), static_cast<const Bytef*>(buffer->GetData()),
                         static_cast<uInt>(size)) != info.crc;

    int closed = unzCloseCurrentFile(archive);
    RethrowCallbackFailure();
    if (closed != UNZ_OK || damaged)
        throw Exception(String("Couldn't close file in zip-archive: ") + path);

    return new BufferStream(buffer.Get());
}

int ZipFileSystem::ReadZip64Size(unz_file_info64* info)
{
    // This minizip compares the 32-bit field with an unsigned long of all ones, which on 64-bit Linux
    // never matches, so the central directory's zip64 record is left unread: read its first field here.
    if (info->size_file_extra == 0)
        return UNZ_BADZIPFILE;
    std::vector<unsigned char> extra(info->size_file_extra);
    int described = unzGetCurrentFileInfo64(archive, nullptr, nullptr, 0, extra.data(),
                                            static_cast<uLong>(extra.size()), nullptr, 0);
    RethrowCallbackFailure();
    if (described != UNZ_OK)
        return described;
    size_t at = 0;
    while (at + 4 <= extra.size())
    {
        unsigned id = extra[at] | (extra[at + 1] << 8);
        size_t length = extra[at + 2] | (extra[at + 3] << 8);
        at += 4;
        if (at + length > extra.size())
            break;
        // The record holds the uncompressed size first, and only when the 32-bit field is all ones.
        if (id == 0x0001 && length >= 8)
        {
            ZPOS64_T size = 0;
            for (int i = 7; i >= 0; i--)
                size = (size << 8) | extra[at + i];
            info->uncompressed_size = size;
            return UNZ_OK;
        }
        at += length;
    }
    return UNZ_BADZIPFILE;
}

void ZipFileSystem::GetFiles(String, Array<IO::FileInfo*>*)
{
    throw Exception("ZipFileSystem::GetFiles not implemented!");
}

void ZipFileSystem::SaveFiles(const IO::FileContents* files, int count)
{
    if (count <= 0)
        return;
    const String archiveName = name.GetLength() > 0 ? "the archive " + name : String("the archive");
    throw Exception("Could not save " + files[0].path + ": " + archiveName + " cannot be written");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
