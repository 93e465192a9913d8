// The zip archive file system: minizip driven over engine streams, entries read whole into buffer streams.
#include "korvan2utils/resources/ZipFileSystem.h"

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/io/BufferStream.h"

#include <climits>
#include <cstdio>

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

voidpf ZCALLBACK OpenCallback(voidpf opaque, const char*, int)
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

long ZCALLBACK TellCallback(voidpf opaque, voidpf)
{
    State* state = static_cast<State*>(opaque);
    try
    {
        return state->stream->GetPosition();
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

long ZCALLBACK SeekCallback(voidpf opaque, voidpf, uLong offset, int origin)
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
    long distance = static_cast<long>(offset);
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
    unzFile archive = unzOpen(path.GetCString());
    if (!archive)
        throw Exception(String("Could not open Zip-archive: ") + path);
    ZipFileSystem* fileSystem = new ZipFileSystem();
    fileSystem->archive = archive;
    return fileSystem;
}

ZipFileSystem* ZipFileSystem::Create(IO::Stream* stream)
{
    if (!stream)
        throw Exception("Could not open Zip-archive");
    int position = stream->GetPosition();
    stream->AddRef();
    Managed<ZipFileSystem> fileSystem(new ZipFileSystem());
    fileSystem->source = stream;
    fileSystem->state.stream = stream;
    zlib_filefunc_def& callbacks = fileSystem->callbacks;
    callbacks.zopen_file = OpenCallback;
    callbacks.zread_file = ReadCallback;
    callbacks.zwrite_file = WriteCallback;
    callbacks.ztell_file = TellCallback;
    callbacks.zseek_file = SeekCallback;
    callbacks.zclose_file = CloseCallback;
    callbacks.zerror_file = ErrorCallback;
    callbacks.opaque = &fileSystem->state;

    fileSystem->archive = unzOpen2(nullptr, &callbacks);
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
    unzGoToFirstFile(archive);
    RethrowCallbackFailure();
    int located = unzLocateFile(archive, path.GetCString(), 2);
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

    unz_file_info info;
    int described = unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (described != UNZ_OK || info.uncompressed_size > static_cast<uLong>(INT_MAX))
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

    int closed = unzCloseCurrentFile(archive);
    RethrowCallbackFailure();
    if (closed != UNZ_OK)
        throw Exception(String("Couldn't close file in zip-archive: ") + path);

    return new BufferStream(buffer.Get());
}

void ZipFileSystem::GetFiles(String, Array<IO::FileInfo*>*)
{
    throw Exception("ZipFileSystem::GetFiles not implemented!");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
