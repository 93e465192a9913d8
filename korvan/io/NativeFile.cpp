// Native files on the C runtime's buffered streams.
#include "korvan/io/NativeFile.h"

#include "korvan/core/Exception.h"

#include <cerrno>
#include <cstring>

namespace Korvan
{
namespace IO
{

NativeFile::NativeFile(String path, FileMode mode)
    : readable(false), writable(false), file(nullptr), path(path), writeError(0)
{
    const char* how = nullptr;
    switch (mode)
    {
    case FileModeRead:
        how = "rb";
        readable = true;
        break;
    case FileModeWrite:
        how = "wb";
        writable = true;
        break;
    case FileModeAppend:
        how = "ab";
        writable = true;
        break;
    }
    if (how)
        file = fopen(path.GetCString(), how);
    if (file && readable)
    {
        // The C runtime here opens a folder for reading (Windows refuses it) and its length is then
        // nonsense; the first read tells a folder from a file, empty or not.
        int first = getc(file);
        if (first == EOF && ferror(file))
        {
            fclose(file);
            file = nullptr;
        }
        else if (first == EOF)
            clearerr(file);
        else
            ungetc(first, file);
    }
    if (!file)
        throw Exception(String("File not found: ") + path);
}

NativeFile::~NativeFile()
{
    if (file)
        fclose(file);
}

FILE* NativeFile::Handle()
{
    if (!file)
        throw Exception(String("File is closed: ") + path);
    return file;
}

void NativeFile::WriteFailed(int error)
{
    throw Exception(String("Could not write ") + path + ": " + std::strerror(error));
}

void NativeFile::FlushBuffer(FILE* handle)
{
    if (fflush(handle) != 0 && !writeError)
        writeError = errno ? errno : EIO;
    if (!writeError && ferror(handle))
        writeError = EIO;
}

void NativeFile::Flush()
{
    FILE* handle = Handle();
    if (!writable)
        return;
    FlushBuffer(handle);
    if (writeError)
        WriteFailed(writeError);
}

void NativeFile::Close()
{
    if (!file)
        return;
    // What stays in the buffer reaches the system only now, which is where a full disk is often first
    // heard of.
    if (writable)
        FlushBuffer(file);
    if (fclose(file) != 0 && writable && !writeError)
        writeError = errno ? errno : EIO;
    file = nullptr;
    if (writeError)
        WriteFailed(writeError);
}

bool NativeFile::CanRead()
{
    return readable;
}
bool NativeFile::CanWrite()
{
    return writable;
}
bool NativeFile::CanSeek()
{
    return true;
}

int NativeFile::GetLength()
{
    FILE* handle = Handle();
    long here = ftell(handle);
    fseek(handle, 0, SEEK_END);
    long length = ftell(handle);
    fseek(handle, here, SEEK_SET);
    return (int)length;
}

int NativeFile::GetPosition()
{
    return (int)ftell(Handle());
}

int NativeFile::Read(void* buffer, int size, int count)
{
    if (!readable)
        throw Exception("File not readable!\n");
    FILE* handle = Handle();
    if (size <= 0 || count <= 0)
        return 0;
    return (int)fread(buffer, (size_t)size, (size_t)count, handle);
}

int NativeFile::Write(const void* buffer, int size, int count)
{
    if (!writable)
        throw Exception("File not writeable");
    FILE* handle = Handle();
    if (size <= 0 || count <= 0)
        return 0;
    errno = 0;
    size_t written = fwrite(buffer, (size_t)size, (size_t)count, handle);
    // Kept for Flush and Close: the count alone does not say why.
    if (written < (size_t)count && !writeError)
        writeError = errno ? errno : EIO;
    return (int)written;
}

int NativeFile::Seek(int origin, int distance)
{
    static const int origins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    FILE* handle = Handle();
    if (origin >= SeekOriginBegin && origin <= SeekOriginEnd)
        fseek(handle, distance, origins[origin]);
    return GetPosition();
}

} // namespace IO
} // namespace Korvan
