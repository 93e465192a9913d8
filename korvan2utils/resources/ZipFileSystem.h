// A read-only file system over a zip archive, read with minizip from a file path or from any engine stream.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Managed.h"
#include "korvan/core/String.h"
#include "korvan/io/FileSystem.h"
#include "korvan/io/Stream.h"

#include <unzip.h>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class ZipFileSystem : public IO::FileSystem
{
public:
    // Opens the archive file at the path; throws "Could not open Zip-archive: " + path.
    static ZipFileSystem* Create(String path);
    // Opens the archive held by the stream (a reference is kept), known by the name given (none: the
    // archive is not named); throws "Could not open Zip-archive" and leaves the stream where it was.
    static ZipFileSystem* Create(IO::Stream* stream, String name = String());

    virtual ~ZipFileSystem();

    // The whole entry, inflated into memory; the name is normalised first (FileSystem::NormalizePath) and
    // compared ignoring ASCII case; one that leaves the root throws "Couldn't locate file in zip-archive: ".
    virtual IO::Stream* OpenFile(String path, IO::FileMode mode);
    virtual void GetFiles(String directory, Array<IO::FileInfo*>* files);
    // The archive is read-only: throws "Could not save " + the first path + ": the archive " + its name +
    // " cannot be written", which a save of the studio's project into the data archive shows.
    virtual void SaveFiles(const IO::FileContents* files, int count);

    // What the stream callbacks saw; they run inside minizip's C frames and must not throw there.
    struct CallbackState
    {
        IO::Stream* stream = nullptr;
        bool failed = false;
        int code = 0;
        String message;
    };

private:
    ZipFileSystem() {}
    ZipFileSystem(const ZipFileSystem&) = delete;
    ZipFileSystem& operator=(const ZipFileSystem&) = delete;

    // Throws, after a minizip call has returned, the exception a stream callback caught during it.
    void RethrowCallbackFailure();
    // The current entry's uncompressed size from its zip64 record, for a 32-bit size of all ones.
    int ReadZip64Size(unz_file_info64* info);

    // The path it was opened by, or the name its stream was given.
    String name;
    Managed<IO::Stream> source;
    zlib_filefunc64_def callbacks = {};
    CallbackState state;
    unzFile archive = nullptr;
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
