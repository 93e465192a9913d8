// Native files saved beside their names and moved into place together, or written in place over a whole
// copy, on the platform's file calls.
#include "korvan/io/SaveNativeFiles.h"

#include "compat/win32/windows.h"
#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"

#include <cstring>
#include <random>

namespace Korvan
{
namespace IO
{

namespace
{

// Random names beside a file tried before a save gives up: another one taken is a rare chance.
const int NamesTried = 16;
// Bytes of a copy read and written at a time.
const int CopyBlock = 1 << 16;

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

[[noreturn]] void Fail(const String& path, const String& why)
{
    throw Exception("Could not save " + path + ": " + why);
}

[[noreturn]] void Fail(const String& path, DWORD code)
{
    Fail(path, Reason(code));
}

// The folder a path names a file in.
String FolderOf(const String& path)
{
    const char* text = path.GetCString();
    int slash = path.GetLength() - 1;
    while (slash >= 0 && text[slash] != '/')
        --slash;
    if (slash < 0)
        return ".";
    return slash == 0 ? String("/") : path.SubString(0, slash);
}

// The longest name a folder holds, in bytes, on the file systems saved to.
const int LongestName = 255;
// The random part of a name beside: its letters and their count.
const char RandomLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
const int RandomLength = 6;

// The part of a file's name that a name beside it starts with: all of it, or as much as leaves room for
// the kind and the random part, cut before a character of several bytes rather than inside it.
int KeptOfName(const char* name, int length, int kind)
{
    const int room = LongestName - (kind + 2 + RandomLength);
    if (length <= room)
        return length;
    int kept = room;
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    return kept;
}

// A name beside the file that no other save makes: the file's name, what it holds and a random part, so
// that a user who finds one left by a save cut off knows what it is.
String BesideName(const String& path, const char* kind)
{
    std::random_device source;
    char part[RandomLength + 1];
    for (int i = 0; i < RandomLength; ++i)
        part[i] = RandomLetters[source() % (sizeof RandomLetters - 1)];
    part[RandomLength] = '\0';
    int slash = path.GetLength() - 1;
    while (slash >= 0 && path.GetChar(slash) != '/')
        --slash;
    const int nameLength = path.GetLength() - slash - 1;
    const int kept = KeptOfName(path.GetCString() + slash + 1, nameLength, (int)std::strlen(kind));
    return path.SubString(0, slash + 1 + kept) + "." + kind + "-" + part;
}

// Whether name is one that BesideName gives the file of fileName for the kind.
bool IsBesideName(const String& name, const String& fileName, const char* kind)
{
    const int kindLength = (int)std::strlen(kind);
    const int kept = KeptOfName(fileName.GetCString(), fileName.GetLength(), kindLength);
    if (name.GetLength() != kept + kindLength + 2 + RandomLength ||
        std::memcmp(name.GetCString(), fileName.GetCString(), (size_t)kept) != 0)
        return false;
    const char* tail = name.GetCString() + kept;
    if (tail[0] != '.' || std::memcmp(tail + 1, kind, (size_t)kindLength) != 0 || tail[kindLength + 1] != '-')
        return false;
    for (const char* letter = tail + kindLength + 2; *letter; ++letter)
        if (!std::strchr(RandomLetters, *letter))
            return false;
    return true;
}

// A handle this save owns, closed when it goes unless closed before.
class Handle
{
public:
    Handle() = default;
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    void Take(HANDLE opened)
    {
        Close();
        handle = opened;
    }
    HANDLE Get() const { return handle; }
    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
    // False, with the reason in the last error, where the system refused the close (bytes it had
    // taken were lost).
    bool Close()
    {
        if (handle == INVALID_HANDLE_VALUE)
            return true;
        HANDLE closed = handle;
        handle = INVALID_HANDLE_VALUE;
        return CloseHandle(closed) != FALSE;
    }

private:
    HANDLE handle = INVALID_HANDLE_VALUE;
};

// Writes every byte from the file's start and ends the file there: ERROR_SUCCESS, or the reason.
DWORD WriteWhole(HANDLE file, const char* data, int length, bool rewind)
{
    DWORD written = 0;
    if (rewind && SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return GetLastError();
    if (!WriteFile(file, data, (DWORD)length, &written, nullptr))
        return GetLastError();
    if (rewind && !SetEndOfFile(file))
        return GetLastError();
    return ERROR_SUCCESS;
}

// Copies every byte of one open file into another from their starts, the rest of the target cut off,
// and makes it durable: ERROR_SUCCESS, or the reason.
DWORD CopyWhole(HANDLE from, HANDLE to)
{
    if (SetFilePointer(from, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        SetFilePointer(to, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return GetLastError();
    Array<char> block;
    block.SetCount(CopyBlock);
    for (;;)
    {
        DWORD read = 0, written = 0;
        if (!ReadFile(from, block.GetData(), CopyBlock, &read, nullptr))
            return GetLastError();
        if (read == 0)
            break;
        if (!WriteFile(to, block.GetData(), read, &written, nullptr))
            return GetLastError();
    }
    if (!SetEndOfFile(to) || !FlushFileBuffers(to))
        return GetLastError();
    return ERROR_SUCCESS;
}

// One save of files together, undone as far as it got by its destructor unless it ran to its end.
class NativeSave
{
public:
    NativeSave(const FileContents* files, int count) : files(files), count(count)
    {
        entries.Reserve(count);
        for (int i = 0; i < count; ++i)
            entries.Add(new Entry());
    }
    ~NativeSave();
    NativeSave(const NativeSave&) = delete;
    NativeSave& operator=(const NativeSave&) = delete;

    void Run();

private:
    enum class Way
    {
        // Nothing stands at the path: the new file is moved there.
        New,
        // A file the new one, made like it, replaces in one move.
        Replace,
        // A file that no other file can be made like (its owner is not this process's to give, it has
        // other names...), written in place with a whole copy of its old bytes beside it.
        InPlace,
        // No plain file (a device, a pipe): written in place, at its turn before any move, and never
        // taken back.
        Device,
    };
    struct Entry
    {
        Way way = Way::New;
        // The file replaced or made: the path, or the file its link leads to.
        String target;
        // The target open for writing, where it is written in place.
        Handle file;
        // The old file open for reading: what the new file is made like, and the copy's source.
        Handle old;
        // The new file's name beside the target, while it stands there.
        String beside;
        // The old file's second name or copy, while it stands there; and its copy of the old bytes,
        // where it is written in place.
        String aside;
        Handle copy;
        // Moved into place, or written there in part or whole.
        bool moved = false;
    };

    // Locks the folders of the files' paths (targets: of the files they lead to) that are not locked yet,
    // in the order of who they are, so that two saves that lock the same folders never wait for each
    // other. The folders of the targets come second, when others may be locked: a save that would wait
    // for one then fails instead, saying another save is under way.
    void Lock(bool targets);
    void Inspect(int i);
    // Makes a file beside the target that nothing else has the name of: open, its name in name.
    HANDLE MakeBeside(int i, const char* kind, DWORD access, DWORD flags, HANDLE like, String& name);
    void Write(int i);
    // Writes the new file beside the target, made like the old one where it is given: false where no file
    // can be made like it.
    bool WriteBeside(int i, HANDLE like);
    void CopyOld(int i);
    // A file moved last needs its old one only where the move is made but not made durable.
    void KeepAside(int i, bool needed);
    void Move(int i);
    // Puts the files moved or written back; the part of the message that says what could not be.
    String PutBack();
    bool PutBack(Entry& entry);

    const FileContents* files;
    int count;
    Array<Entry*> entries;
    // The folders locked against other saves for as long as this one runs, and who they are.
    Array<Handle*> locks;
    Array<BY_HANDLE_FILE_INFORMATION> locked;
};

NativeSave::~NativeSave()
{
    for (int i = 0; i < count; ++i)
    {
        Entry* entry = entries[i];
        entry->file.Close();
        entry->old.Close();
        entry->copy.Close();
        // Only names this save made: a file that stood at a name before is someone else's.
        if (entry->beside.GetLength() > 0)
            DeleteFileA(entry->beside.GetCString());
        if (entry->aside.GetLength() > 0)
            DeleteFileA(entry->aside.GetCString());
        delete entry;
    }
    // The folders are let go once every name this save made is gone.
    for (int i = 0; i < locks.GetCount(); ++i)
        delete locks[i];
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& one, const BY_HANDLE_FILE_INFORMATION& other)
{
    return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

bool Before(const BY_HANDLE_FILE_INFORMATION& one, const BY_HANDLE_FILE_INFORMATION& other)
{
    if (one.dwVolumeSerialNumber != other.dwVolumeSerialNumber)
        return one.dwVolumeSerialNumber < other.dwVolumeSerialNumber;
    if (one.nFileIndexHigh != other.nFileIndexHigh)
        return one.nFileIndexHigh < other.nFileIndexHigh;
    return one.nFileIndexLow < other.nFileIndexLow;
}

void NativeSave::Lock(bool targets)
{
    // The folders not locked yet, and the file of each that the messages name.
    const int first = locks.GetCount();
    Array<int> named;
    for (int i = 0; i < count; ++i)
    {
        const String folder = FolderOf(targets ? entries[i]->target : files[i].path);
        Handle* lock = new Handle();
        lock->Take(CreateFileA(folder.GetCString(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION who;
        // A folder that is not there has nothing to lock: the save says why it cannot make a file there.
        bool fresh = lock->IsOpen() && GetFileInformationByHandle(lock->Get(), &who);
        for (int l = 0; fresh && l < locks.GetCount(); ++l)
            fresh = !SameFile(locked[l], who);
        if (!fresh)
        {
            delete lock;
            continue;
        }
        // In the order of who they are.
        int at = first;
        while (at < locks.GetCount() && Before(locked[at], who))
            ++at;
        locks.Add(lock);
        locked.Add(who);
        named.Add(i);
        for (int l = locks.GetCount() - 1; l > at; --l)
        {
            locks.Swap(l, l - 1);
            locked.Swap(l, l - 1);
            named.Swap(l - first, l - first - 1);
        }
    }
    for (int l = first; l < locks.GetCount(); ++l)
    {
        // Another save of the folder (another studio on the project) is waited for; a file system without
        // locks saves without.
        OVERLAPPED whole = {};
        const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (targets ? LOCKFILE_FAIL_IMMEDIATELY : 0);
        if (LockFileEx(locks[l]->Get(), flags, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &whole))
            continue;
        const DWORD error = GetLastError();
        const int i = named[l - first];
        const String folder = FolderOf(targets ? entries[i]->target : files[i].path);
        if (error == ERROR_LOCK_VIOLATION)
            Fail(files[i].path, "another save into its folder " + folder + " is under way");
        if (error != ERROR_NOT_SUPPORTED)
            Fail(files[i].path,
                 "its folder " + folder + " could not be locked against another save: " + Reason(error));
    }
}

void NativeSave::Inspect(int i)
{
    Entry& entry = *entries[i];
    const String& path = files[i].path;
    entry.target = path;
    // Opening the file for writing asks whether it may be written, and resolves a link as writing would.
    // A pipe without a reader is refused then.
    entry.file.Take(CreateFileA(path.GetCString(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!entry.file.IsOpen())
    {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            Fail(path, error);
        // What a link that leads nowhere would make is not for a save to guess.
        if (GetFileAttributesA(path.GetCString()) == FILE_ATTRIBUTE_REPARSE_POINT)
            Fail(path, "it is a link to a file that is not there");
        return;
    }
    if (GetFileType(entry.file.Get()) != FILE_TYPE_DISK)
    {
        // A device or a pipe cannot be replaced, and keeps nothing of a failed write.
        entry.way = Way::Device;
        return;
    }
    // The final path, asked again while it grows (it is read from the file, which may move meanwhile).
    Array<char> resolved;
    DWORD size = 1024, length = 0;
    for (int attempt = 0; attempt < 4 && length == 0; ++attempt)
    {
        resolved.SetCount((int)size);
        const DWORD answer =
            GetFinalPathNameByHandleA(entry.file.Get(), resolved.GetData(), size, FILE_NAME_NORMALIZED);
        if (answer == 0)
            Fail(path, GetLastError());
        if (answer < size)
            length = answer;
        else
            size = answer;
    }
    if (length == 0)
        Fail(path, ERROR_FILENAME_EXCED_RANGE);
    entry.target = String(resolved.GetData(), (int)length);
    entry.old.Take(CreateFileA(entry.target.GetCString(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!entry.old.IsOpen() || !GetFileInformationByHandle(entry.old.Get(), &information))
        Fail(path, GetLastError());
    // A file with other names keeps them only where it is written in place.
    entry.way = information.nNumberOfLinks > 1 ? Way::InPlace : Way::Replace;
    if (entry.way == Way::Replace)
        entry.file.Close();
}

HANDLE NativeSave::MakeBeside(int i, const char* kind, DWORD access, DWORD flags, HANDLE like, String& name)
{
    const Entry& entry = *entries[i];
    for (int attempt = 0; attempt < NamesTried; ++attempt)
    {
        const String tried = BesideName(entry.target, kind);
        HANDLE file = CreateFileA(tried.GetCString(), access, 0, nullptr, CREATE_NEW, flags, like);
        if (file != INVALID_HANDLE_VALUE)
        {
            name = tried;
            return file;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS)
            continue;
        if (error == ERROR_ACCESS_DENIED)
            Fail(files[i].path,
                 "no file may be made in its folder " + FolderOf(entry.target) + ": " + Reason(error));
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    Fail(files[i].path, ERROR_FILE_EXISTS);
}

void NativeSave::CopyOld(int i)
{
    Entry& entry = *entries[i];
    // Only this process's user may read the copy, whoever may read the file.
    entry.copy.Take(
        MakeBeside(i, "old", GENERIC_READ | GENERIC_WRITE, FILE_ATTRIBUTE_TEMPORARY, nullptr, entry.aside));
    if (!entry.copy.IsOpen())
        Fail(files[i].path, GetLastError());
    if (const DWORD error = CopyWhole(entry.old.Get(), entry.copy.Get()))
        Fail(files[i].path, "its old bytes could not be kept beside it: " + Reason(error));
}

bool NativeSave::WriteBeside(int i, HANDLE like)
{
    Entry& entry = *entries[i];
    const FileContents& file = files[i];
    Handle made;
    made.Take(MakeBeside(i, "part", GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, like, entry.beside));
    if (!made.IsOpen())
    {
        const DWORD error = GetLastError();
        if (like && (error == ERROR_PRIVILEGE_NOT_HELD || error == ERROR_NOT_SUPPORTED))
            return false;
        Fail(file.path, error);
    }
    DWORD error = WriteWhole(made.Get(), file.data, file.length, false);
    // The bytes are on the disk before they count: a crash after the move finds them there.
    if (!error && !FlushFileBuffers(made.Get()))
        error = GetLastError();
    if (!made.Close() && !error)
        error = GetLastError();
    if (error)
        Fail(file.path, error);
    return true;
}

void NativeSave::Write(int i)
{
    Entry& entry = *entries[i];
    const FileContents& file = files[i];
    if (entry.way == Way::Device)
    {
        const DWORD error = WriteWhole(entry.file.Get(), file.data, file.length, false);
        if (error)
            Fail(file.path, error);
        if (!entry.file.Close())
            Fail(file.path, GetLastError());
        return;
    }
    if (entry.way == Way::New)
    {
        WriteBeside(i, nullptr);
        return;
    }
    // The new file has the old one's owner, permissions and attributes before its first byte.
    if (entry.way == Way::Replace && WriteBeside(i, entry.old.Get()))
        return;
    if (entry.way == Way::Replace)
    {
        // No other file can be what this one is to its users: it is written in place.
        entry.way = Way::InPlace;
        entry.file.Take(CreateFileA(entry.target.GetCString(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!entry.file.IsOpen())
            Fail(file.path, GetLastError());
    }
    // Written at its turn among the moves, once the old bytes are safe beside it.
    CopyOld(i);
}

void NativeSave::KeepAside(int i, bool needed)
{
    Entry& entry = *entries[i];
    for (int attempt = 0; attempt < NamesTried; ++attempt)
    {
        const String name = BesideName(entry.target, "old");
        if (CreateHardLinkA(name.GetCString(), entry.target.GetCString(), nullptr))
        {
            entry.aside = name;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    // A file system without second names (FAT): a copy made like the old file, which a move puts back.
    Handle copy;
    copy.Take(MakeBeside(i, "old", GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, entry.old.Get(), entry.aside));
    DWORD error = copy.IsOpen() ? CopyWhole(entry.old.Get(), copy.Get()) : GetLastError();
    if (!copy.Close() && !error)
        error = GetLastError();
    if (!error)
        return;
    if (entry.aside.GetLength() > 0)
        DeleteFileA(entry.aside.GetCString());
    entry.aside = String();
    if (needed)
        Fail(files[i].path, "the old file could not be kept beside it: " + Reason(error));
}

void NativeSave::Move(int i)
{
    Entry& entry = *entries[i];
    DWORD error = ERROR_SUCCESS;
    if (entry.way == Way::InPlace)
    {
        entry.moved = true;
        error = WriteWhole(entry.file.Get(), files[i].data, files[i].length, true);
        if (!error && !FlushFileBuffers(entry.file.Get()))
            error = GetLastError();
    }
    else if (entry.way != Way::Device)
    {
        const DWORD flags =
            MOVEFILE_WRITE_THROUGH | (entry.way == Way::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (MoveFileExA(entry.beside.GetCString(), entry.target.GetCString(), flags))
        {
            entry.beside = String();
            entry.moved = true;
            return;
        }
        error = GetLastError();
        // A move made whose folder could not be made durable is taken back with the others.
        if (GetFileAttributesA(entry.beside.GetCString()) == INVALID_FILE_ATTRIBUTES)
        {
            entry.beside = String();
            entry.moved = true;
        }
    }
    if (!error)
        return;
    const String kept = PutBack();
    Fail(files[i].path, Reason(error) + kept);
}

bool NativeSave::PutBack(Entry& entry)
{
    if (entry.way == Way::InPlace)
        return CopyWhole(entry.copy.Get(), entry.file.Get()) == ERROR_SUCCESS;
    if (entry.way == Way::New)
        return DeleteFileA(entry.target.GetCString()) != FALSE;
    if (entry.aside.GetLength() == 0)
        return false;
    // A move made whose folder could not be made durable is back all the same.
    return MoveFileExA(entry.aside.GetCString(), entry.target.GetCString(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
           GetFileAttributesA(entry.aside.GetCString()) == INVALID_FILE_ATTRIBUTES;
}

String NativeSave::PutBack()
{
    String kept;
    for (int i = count - 1; i >= 0; --i)
    {
        Entry& entry = *entries[i];
        if (!entry.moved)
            continue;
        if (PutBack(entry))
        {
            entry.moved = false;
            // A copy is let go with the save; a second name that was moved back is gone.
            if (entry.way != Way::InPlace)
                entry.aside = String();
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
    // No other save of these folders runs from the inspection to the last move, so that what this one
    // finds stays so and a put back touches only what this save made.
    Lock(false);
    // Everything that can be told before anything is written.
    for (int i = 0; i < count; ++i)
        Inspect(i);
    Lock(true);
    for (int i = 0; i < count; ++i)
        Write(i);
    // Alone, a file needs no old one to go back to: its move either happens or not.
    if (count > 1)
        for (int i = 0; i < count; ++i)
            if (entries[i]->way == Way::Replace)
                KeepAside(i, i < count - 1);
    for (int i = 0; i < count; ++i)
        Move(i);
    // Every new file is in place: the destructor lets the old ones go.
}

} // namespace

bool IsKeptCopyName(const String& name, const String& fileName)
{
    return IsBesideName(name, fileName, "old");
}

void SaveNativeFiles(const FileContents* files, int count)
{
    NativeSave save(files, count);
    save.Run();
}

} // namespace IO
} // namespace Korvan
