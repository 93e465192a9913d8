// Native files saved beside their names and moved into place together, on the platform's file calls.
#include "korvan/io/SaveNativeFiles.h"

#include "compat/win32/windows.h"
#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"

namespace Korvan
{
namespace IO
{

namespace
{

// The names beside a file that a save tries before it gives up: room for many saves cut off there.
const int NamesTried = 100;

// The system's text of a last-error code.
String Reason(DWORD code)
{
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, text, sizeof text, nullptr);
    // The platform ends its texts with a line break.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' '))
        --length;
    if (length == 0)
        return String("error ") + String((int)code);
    return String(text, (int)length);
}

[[noreturn]] void Fail(const String& path, DWORD code)
{
    throw Exception("Could not save " + path + ": " + Reason(code));
}

// The name with a count after it, but for the first.
String Numbered(const String& name, int number)
{
    return number == 0 ? name : name + String(number);
}

bool Exists(const String& name)
{
    HANDLE file = CreateFileA(name.GetCString(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() != ERROR_FILE_NOT_FOUND;
    CloseHandle(file);
    return true;
}

// One save of files together, undone as far as it got by its destructor unless it ran to its end.
class NativeSave
{
public:
    NativeSave(const FileContents* files, int count) : files(files), count(count)
    {
        entries.Reserve(count);
        for (int i = 0; i < count; ++i)
            entries.AddEmpty();
    }
    ~NativeSave();
    NativeSave(const NativeSave&) = delete;
    NativeSave& operator=(const NativeSave&) = delete;

    void Run();

private:
    struct Entry
    {
        // Open while this save writes it: the new file beside, or what is written in place.
        HANDLE file = INVALID_HANDLE_VALUE;
        bool inPlace = false;
        // The file replaced or made: the path, or the file its link leads to.
        String target;
        bool replaces = false;
        // The new file's name beside the target, while it stands there.
        String beside;
        // The old file's second name, while it stands there.
        String aside;
        bool moved = false;
    };

    void Inspect(int i);
    void Write(int i);
    // A file moved last needs its old one only where the move is made but not made durable.
    void KeepAside(int i, bool needed);
    void Move(int i);
    // Puts the moved files back; the part of the message that says what could not be.
    String PutBack();

    const FileContents* files;
    int count;
    Array<Entry> entries;
};

NativeSave::~NativeSave()
{
    for (int i = 0; i < count; ++i)
    {
        Entry& entry = entries[i];
        if (entry.file != INVALID_HANDLE_VALUE)
            CloseHandle(entry.file);
        // Only names this save made: a file that stood at a name before is someone else's.
        if (entry.beside.GetLength() > 0)
            DeleteFileA(entry.beside.GetCString());
        if (entry.aside.GetLength() > 0)
            DeleteFileA(entry.aside.GetCString());
    }
}

void NativeSave::Inspect(int i)
{
    Entry& entry = entries[i];
    const String& path = files[i].path;
    // Opening the file for writing asks whether it may be written, and resolves a link as writing would.
    HANDLE file =
        CreateFileA(path.GetCString(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            Fail(path, error);
        entry.target = path;
        return;
    }
    if (GetFileType(file) != FILE_TYPE_DISK)
    {
        // A device or a pipe cannot be replaced, and keeps nothing of a failed write.
        entry.file = file;
        entry.inPlace = true;
        return;
    }
    char resolved[1024];
    DWORD length = GetFinalPathNameByHandleA(file, resolved, sizeof resolved, FILE_NAME_NORMALIZED);
    if (length >= sizeof resolved)
    {
        Array<char> longer;
        longer.Reserve((int)length);
        for (DWORD c = 0; c < length; ++c)
            longer.Add('\0');
        length = GetFinalPathNameByHandleA(file, &longer[0], length, FILE_NAME_NORMALIZED);
        entry.target = String(&longer[0], (int)length);
    }
    else
        entry.target = String(resolved, (int)length);
    const DWORD error = length == 0 ? GetLastError() : ERROR_SUCCESS;
    CloseHandle(file);
    if (length == 0)
        Fail(path, error);
    entry.replaces = true;
}

void NativeSave::Write(int i)
{
    Entry& entry = entries[i];
    const String& path = files[i].path;
    if (!entry.inPlace)
    {
        for (int attempt = 0; attempt < NamesTried && entry.file == INVALID_HANDLE_VALUE; ++attempt)
        {
            const String name = Numbered(entry.target + ".part", attempt);
            entry.file = CreateFileA(name.GetCString(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
            if (entry.file != INVALID_HANDLE_VALUE)
                entry.beside = name;
            else if (GetLastError() != ERROR_FILE_EXISTS)
                Fail(path, GetLastError());
        }
        if (entry.file == INVALID_HANDLE_VALUE)
            Fail(path, ERROR_FILE_EXISTS);
    }
    DWORD written = 0;
    if (!WriteFile(entry.file, files[i].data, (DWORD)files[i].length, &written, nullptr))
        Fail(path, GetLastError());
    // The bytes are on the disk before they count: a crash after the move finds them there.
    if (!entry.inPlace && !FlushFileBuffers(entry.file))
        Fail(path, GetLastError());
    HANDLE file = entry.file;
    entry.file = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file))
        Fail(path, GetLastError());
}

void NativeSave::KeepAside(int i, bool needed)
{
    Entry& entry = entries[i];
    for (int attempt = 0; attempt < NamesTried; ++attempt)
    {
        const String name = Numbered(entry.target + ".old", attempt);
        if (CreateHardLinkA(name.GetCString(), entry.target.GetCString(), nullptr))
        {
            entry.aside = name;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (needed)
        throw Exception("Could not save " + files[i].path +
                        ": the old file could not be kept beside it: " + Reason(GetLastError()));
}

void NativeSave::Move(int i)
{
    Entry& entry = entries[i];
    if (entry.inPlace)
        return;
    const BOOL done = entry.replaces ? ReplaceFileA(entry.target.GetCString(), entry.beside.GetCString(),
                                                    nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr)
                                     : MoveFileExA(entry.beside.GetCString(), entry.target.GetCString(),
                                                   MOVEFILE_WRITE_THROUGH);
    if (done)
    {
        entry.beside = String();
        entry.moved = true;
        return;
    }
    const DWORD error = GetLastError();
    // A move made whose folder could not be made durable is taken back with the others.
    if (!Exists(entry.beside))
    {
        entry.beside = String();
        entry.moved = true;
    }
    const String kept = PutBack();
    throw Exception("Could not save " + files[i].path + ": " + Reason(error) + kept);
}

String NativeSave::PutBack()
{
    String kept;
    for (int i = count - 1; i >= 0; --i)
    {
        Entry& entry = entries[i];
        if (!entry.moved)
            continue;
        bool back;
        if (entry.replaces)
            back = entry.aside.GetLength() > 0 &&
                   MoveFileExA(entry.aside.GetCString(), entry.target.GetCString(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        else
            back = DeleteFileA(entry.target.GetCString());
        if (back)
        {
            entry.aside = String();
            entry.moved = false;
        }
        else if (entry.aside.GetLength() > 0)
        {
            kept = kept + "; the old " + files[i].path + " is kept as " + entry.aside;
            // The only old copy left: not removed.
            entry.aside = String();
        }
        else
            kept = kept + "; the new " + files[i].path + " could not be taken back";
    }
    return kept;
}

void NativeSave::Run()
{
    // Everything that can be told before anything is written.
    for (int i = 0; i < count; ++i)
        Inspect(i);
    for (int i = 0; i < count; ++i)
        Write(i);
    // Alone, a file needs no old one to go back to: its move either happens or not.
    if (count > 1)
        for (int i = 0; i < count; ++i)
            if (entries[i].replaces)
                KeepAside(i, i < count - 1);
    for (int i = 0; i < count; ++i)
        Move(i);
    // Every new file is in place: the destructor lets the old ones go.
}

} // namespace

void SaveNativeFiles(const FileContents* files, int count)
{
    NativeSave save(files, count);
    save.Run();
}

} // namespace IO
} // namespace Korvan
