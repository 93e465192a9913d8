// The file opener: search folders from the "Path=" parameters, normalised paths, whole-file buffers and
// sub-folder views.
#include "korvan2utils/resources/FileOpener.h"

#include "korvan/core/Buffer.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/io/Stream.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/SubFileSystem.h"

namespace Korvan
{
namespace Utils
{

namespace
{

// Tries the "Path=" folders from the last parameter to the first, so a later one takes precedence,
// then the descriptor by itself.
IO::Stream* OpenInput(const String& descriptor, ResourceProxy* proxy)
{
    Stack<String>& parameters = proxy->GetParameters();
    const String pathKey("Path=");
    for (int i = parameters.GetCount() - 1; i >= 0; --i)
    {
        const String& parameter = parameters[i];
        if (!parameter.StartsWith(pathKey))
            continue;
        // 5 is the length of "Path=": "Path=textures" has 13 characters and leaves the 8 of
        // "textures".
        String folder = parameter.SubString(5, parameter.GetLength() - 5);
        // An empty folder is the root, which the plain attempt below covers.
        if (folder.GetLength() == 0)
            continue;
        if (folder.GetChar(folder.GetLength() - 1) != '/')
            folder += String("/");
        try
        {
            // Normalising after the join lets a descriptor step out of its folder: folder "a/b/"
            // with "../c.txt" opens "a/c.txt".
            return proxy->GetFileSystem()->OpenFile(FileOpener::NormalizePath(folder + descriptor),
                                                    IO::FileModeRead);
        }
        catch (Exception&)
        {
            // Not in this folder: the next one, and finally the plain path, decide.
        }
    }
    // This attempt is outside the try block, so its exception reaches the caller as the final
    // result.
    return proxy->GetFileSystem()->OpenFile(FileOpener::NormalizePath(descriptor), IO::FileModeRead);
}

Buffer* ReadWhole(const String& descriptor, ResourceProxy* proxy)
{
    Resource<IO::Stream, ResourceTypeInputStream> input(proxy, descriptor);
    IO::Stream* stream = input.Get();
    // The stream is shared through the cache and may have been read already: start from its beginning.
    if (stream->CanSeek())
        stream->Seek(IO::SeekOriginBegin, 0);
    int length = stream->GetLength();
    if (length < 0)
        throw Exception(String("Could not read the whole file: ") + descriptor);
    // The managed handle frees the buffer if a short read throws below. A length of 0 skips the
    // loop and returns an empty buffer.
    Managed<Buffer> buffer(new Buffer(length));
    int done = 0;
    while (done < length)
    {
        // One read may deliver less than asked: for 10 bytes, a read of 4 is followed by a request
        // for the other 6.
        int read = stream->Read(buffer->GetData() + done, 1, length - done);
        if (read <= 0)
            break;
        done += read;
    }
    if (done != length)
        throw Exception(String("Could not read the whole file: ") + descriptor);
    Buffer* result = buffer.Get();
    // This reference is the caller's; the handle drops its own on return.
    result->AddRef();
    return result;
}

} // namespace

Object* FileOpener::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    switch (type)
    {
    case ResourceTypeInputStream:
        return OpenInput(descriptor, proxy);
    case ResourceTypeOutputStream:
        // Output ignores the "Path=" folders, so a file is written exactly where the descriptor
        // says.
        return proxy->GetFileSystem()->OpenFile(NormalizePath(descriptor), IO::FileModeWrite);
    case ResourceTypeFileSystem:
        return new SubFileSystem(NormalizePath(descriptor),
                                 Resource<IO::FileSystem, ResourceTypeFileSystem>(proxy->GetFileSystem()));
    case ResourceTypeBuffer:
        return ReadWhole(descriptor, proxy);
    default:
        // An unsupported type gives null, not an exception.
        return nullptr;
    }
}

// Must list the same types as the switch in Load.
void FileOpener::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeInputStream);
    types->Add(ResourceTypeOutputStream);
    types->Add(ResourceTypeFileSystem);
    types->Add(ResourceTypeBuffer);
}

String FileOpener::GetName()
{
    return "FileOpener";
}

String FileOpener::NormalizePath(String path)
{
    // Kept pieces act as a stack: "a/./b/../c" keeps a, skips the dot, adds b, removes it again
    // and adds c, giving "a/c".
    Array<String> pieces;
    path.Split('/', pieces);
    Array<String> kept;
    bool climbed = false;
    for (int i = 0; i < pieces.GetCount(); ++i)
    {
        const String& piece = pieces[i];
        if (piece == ".")
            continue;
        if (piece == "..")
        {
            // With nothing left to remove, ".." is only noted, so "../a" becomes "a".
            if (kept.GetCount() > 0)
                kept.Pop();
            else
                climbed = true;
            continue;
        }
        kept.Add(piece);
    }
    // With no pieces kept, ".." gives an empty string, while "." comes back unchanged.
    if (kept.GetCount() == 0)
        return climbed ? String() : path;
    String result = kept[0];
    for (int i = 1; i < kept.GetCount(); ++i)
        result += String("/") + kept[i];
    return result;
}

} // namespace Utils
} // namespace Korvan
