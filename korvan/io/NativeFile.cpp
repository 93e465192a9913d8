// Native files on the C runtime's buffered streams.
#include "korvan/io/NativeFile.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace IO
{

NativeFile::NativeFile(String path, FileMode mode) : readable(false), writable(false), file(nullptr)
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
    fclose(file);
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
    long here = ftell(file);
    fseek(file, 0, SEEK_END);
    long length = ftell(file);
    fseek(file, here, SEEK_SET);
    return (int)length;
}

int NativeFile::GetPosition()
{
    return (int)ftell(file);
}

int NativeFile::Read(void* buffer, int size, int count)
{
    if (!readable)
        throw Exception("File not readable!\n");
    if (size <= 0 || count <= 0)
        return 0;
    return (int)fread(buffer, (size_t)size, (size_t)count, file);
}

int NativeFile::Write(const void* buffer, int size, int count)
{
    if (!writable)
        throw Exception("File not writeable");
    if (size <= 0 || count <= 0)
        return 0;
    return (int)fwrite(buffer, (size_t)size, (size_t)count, file);
}

int NativeFile::Seek(int origin, int distance)
{
    static const int origins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin >= SeekOriginBegin && origin <= SeekOriginEnd)
        fseek(file, distance, origins[origin]);
    return GetPosition();
}

} // namespace IO
} // namespace Korvan
