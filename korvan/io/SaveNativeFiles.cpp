// Native files saved beside their names and moved into place together, or written in place over a whole
// copy, on the platform's file calls.
#include "korvan/io/SaveNativeFiles.h"

#include "compat/win32/windows.h"
#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"

#include <algorithm>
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
// A folder that another save holds is tried this many times, this many milliseconds apart (about five
// seconds) before the save gives up: a save takes a moment, and one that holds its folder longer is stuck
// (on a paused disk, say), which no user should wait for without a word.
const int LockTries = 500;
const DWORD LockPause = 10;
// The longest name a folder holds, in bytes, on the file systems saved to.
const int LongestName = 255;
// The random part of a name beside: its letters and their count.
const char RandomLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
const int RandomLength = 6;
// What a name beside a file holds: the new file, or a copy of the old one (or its second name).
const char* const NewKind = "part";
const char* const OldKind = "old";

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

// Where the name of a path starts: after its last '/'.
int NameStart(const String& path)
{
    int slash = path.GetLength() - 1;
    while (slash >= 0 && path.GetChar(slash) != '/')
        --slash;
    return slash + 1;
}

// The folder a path names a file in.
String FolderOf(const String& path)
{
    const int start = NameStart(path);
    if (start == 0)
        return ".";
    return start == 1 ? String("/") : path.SubString(0, start - 1);
}

String NameOf(const String& path)
{
    const int start = NameStart(path);
    return path.SubString(start, path.GetLength() - start);
}

// The part of a file's name that a name beside it starts with: all of it, or as much as leaves room for
// the kind and the random part, cut before a character of several bytes rather than inside it.
int KeptOfName(const char* name, int length, const char* kind)
{
    const int room = LongestName - ((int)std::strlen(kind) + 2 + RandomLength);
    if (length <= room)
        return length;
    int kept = room;
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    return kept;
}

// The start of every name beside the file of the path for the kind: the folder, the file's name (or as
// much of it as fits) and the kind.
String BesidePrefix(const String& path, const char* kind)
{
    const int start = NameStart(path);
    const int kept = KeptOfName(path.GetCString() + start, path.GetLength() - start, kind);
    return path.SubString(0, start + kept) + "." + kind + "-";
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
    return BesidePrefix(path, kind) + part;
}

// Whether name is one that BesideName gives the file of fileName, in the same folder, for the kind.
bool IsBesideName(const String& name, const String& fileName, const char* kind)
{
    const String prefix = BesidePrefix(fileName, kind);
    if (name.GetLength() != prefix.GetLength() + RandomLength || !name.StartsWith(prefix))
        return false;
    for (int i = prefix.GetLength(); i < name.GetLength(); ++i)
        if (!std::strchr(RandomLetters, name.GetChar(i)))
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

// Opens the file at the path with the access (a link followed), sharing it as every file call of the save
// does.
HANDLE OpenExisting(const String& path, DWORD access)
{
    return CreateFileA(path.GetCString(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes every byte at the file's position: ERROR_SUCCESS, or the reason.
DWORD WriteAll(HANDLE file, const char* data, int length)
{
    DWORD written = 0;
    return WriteFile(file, data, (DWORD)length, &written, nullptr) ? ERROR_SUCCESS : GetLastError();
}

// Writes every byte over the file from its start, ends the file there and makes it durable:
// ERROR_SUCCESS, or the reason.
DWORD Rewrite(HANDLE file, const char* data, int length)
{
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return GetLastError();
    if (const DWORD error = WriteAll(file, data, length))
        return error;
    if (!SetEndOfFile(file) || !FlushFileBuffers(file))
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
        DWORD read = 0;
        if (!ReadFile(from, block.GetData(), CopyBlock, &read, nullptr))
            return GetLastError();
        if (read == 0)
            break;
        if (const DWORD error = WriteAll(to, block.GetData(), (int)read))
            return error;
    }
    if (!SetEndOfFile(to) || !FlushFileBuffers(to))
        return GetLastError();
    return ERROR_SUCCESS;
}

// Who a file or folder is: the volume and the index on it.
struct Identity
{
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;

    explicit Identity(const BY_HANDLE_FILE_INFORMATION& information)
        : volume(information.dwVolumeSerialNumber), indexHigh(information.nFileIndexHigh),
          indexLow(information.nFileIndexLow)
    {
    }
    Identity() = default;
    bool operator==(const Identity& other) const
    {
        return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
    }
    bool operator<(const Identity& other) const
    {
        if (volume != other.volume)
            return volume < other.volume;
        if (indexHigh != other.indexHigh)
            return indexHigh < other.indexHigh;
        return indexLow < other.indexLow;
    }
};

// A folder that the save makes names in: open once, for its lock against other saves and for making its
// names durable.
struct Folder
{
    String path;
    Handle handle;
    Identity who;
    // The file of the save that the messages about the folder name.
    int file = 0;
};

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
        // No plain file (a device, a pipe): written in place before any move, and never taken back.
        Device,
    };
    // How far a file got, which tells what putting it back takes.
    enum class Stage
    {
        // Nothing of the file changed.
        Old,
        // Moved into place, or written in place in part or whole.
        Placed,
    };
    struct Entry
    {
        Way way = Way::New;
        Stage stage = Stage::Old;
        // The file replaced or made: the path, or the file its link leads to.
        String target;
        // The folder of the target.
        Folder* folder = nullptr;
        // Who the target is; for a new file, who its folder is.
        Identity who;
        // The target open for writing, while it may be written in place.
        Handle file;
        // The old file open for reading: what the new file is made like, and the copy's source.
        Handle old;
        // The new file's name beside the target, while it stands there.
        String beside;
        // A file replaced: the old file's second name (or, where its file system has none, a copy made
        // like it) while the save may need to put it back.
        String secondName;
        // A file written in place: the whole copy of its old bytes beside it, while it stands there, and
        // whether the file has other names, which a move of the copy to its name leaves as they are.
        String copyName;
        Handle copy;
        bool otherNames = false;
    };

    // Opens the folder of the path for the save, or finds it open already; fails the save for the file i
    // where it cannot be opened.
    Folder* OpenFolder(int i, const String& path);
    // Takes the folder's lock, trying for a few seconds while another save holds it.
    void Lock(const Folder& folder);
    void Inspect(int i);
    // Refuses two paths that lead to one file: the second's bytes would replace the first's.
    void RefuseOneFileTwice();
    // Removes what saves of the file cut off earlier left beside it that holds no one's data: new files
    // never moved into place, and second names of the file itself, which would make it look shared.
    void Tidy(int i);
    // Makes a file beside the target that nothing else has the name of: open, its name in name.
    HANDLE MakeBeside(int i, const char* kind, DWORD access, DWORD flags, HANDLE like, String& name);
    // Tries names beside the target for the kind until make takes one; false (reason in the last error)
    // where make fails otherwise.
    template <class Make> bool TakeName(int i, const char* kind, String& name, Make make);
    // Decides how the file is saved and readies it: the new file whole beside the target, or the copy of
    // the old bytes beside it; a device is written.
    void Prepare(int i);
    // Writes the new file beside the target, made like the old one where it is given: false where no file
    // can be made like it.
    bool WriteBeside(int i, HANDLE like);
    void CopyOld(int i);
    // A file moved last needs its old one only where the move is made but not made durable.
    void KeepAside(int i, bool needed);
    void Place(int i);
    // Makes the names of the entry's folder durable: ERROR_SUCCESS, or the reason.
    DWORD SyncFolder(const Entry& entry);
    // Puts the files placed back; the part of the message that says what could not be.
    String PutBack();
    String PutBack(int i);

    const FileContents* files;
    int count;
    Array<Entry*> entries;
    // The folders of the save, each locked against other saves for as long as this one runs.
    Array<Folder*> folders;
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
        for (const String* name : {&entry->beside, &entry->secondName, &entry->copyName})
            if (name->GetLength() > 0)
                DeleteFileA(name->GetCString());
        delete entry;
    }
    // The folders are let go once every name this save made is gone.
    for (int i = 0; i < folders.GetCount(); ++i)
        delete folders[i];
}

Folder* NativeSave::OpenFolder(int i, const String& path)
{
    const String name = FolderOf(path);
    Folder* folder = new Folder();
    folder->path = name;
    folder->handle.Take(CreateFileA(name.GetCString(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    DWORD error = ERROR_SUCCESS;
    if (!folder->handle.IsOpen() || !GetFileInformationByHandle(folder->handle.Get(), &information))
        error = GetLastError();
    else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        error = ERROR_DIRECTORY;
    if (error)
    {
        delete folder;
        // A folder that is not there says so, as the file would.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY)
            Fail(files[i].path, error);
        // A folder one may write but not read (a drop box): neither locked nor made durable, a save there
        // could lose the old file, so none is made.
        Fail(files[i].path, "its folder " + name +
                                " cannot be opened to lock it and make its names durable: " + Reason(error));
    }
    folder->who = Identity(information);
    folder->file = i;
    for (int f = 0; f < folders.GetCount(); ++f)
        if (folders[f]->who == folder->who)
        {
            delete folder;
            return folders[f];
        }
    folders.Add(folder);
    return folder;
}

void NativeSave::Lock(const Folder& folder)
{
    const String& path = files[folder.file].path;
    for (int attempt = 0; attempt < LockTries; ++attempt)
    {
        if (attempt > 0)
            Sleep(LockPause);
        OVERLAPPED whole = {};
        if (LockFileEx(folder.handle.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                       0xFFFFFFFFu, 0xFFFFFFFFu, &whole))
            return;
        const DWORD error = GetLastError();
        // A file system without locks saves without.
        if (error == ERROR_NOT_SUPPORTED)
            return;
        if (error != ERROR_LOCK_VIOLATION)
            Fail(path,
                 "its folder " + folder.path + " could not be locked against another save: " + Reason(error));
    }
    Fail(path, "another save of its folder " + folder.path + " is under way");
}

void NativeSave::Inspect(int i)
{
    Entry& entry = *entries[i];
    const String& path = files[i].path;
    entry.target = path;
    // Opening the file for writing asks whether it may be written, and resolves a link as writing would.
    // A pipe without a reader is refused then.
    entry.file.Take(OpenExisting(path, GENERIC_WRITE));
    if (!entry.file.IsOpen())
    {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            Fail(path, error);
        // What a link that leads nowhere would make is not for a save to guess.
        if (GetFileAttributesA(path.GetCString()) == FILE_ATTRIBUTE_REPARSE_POINT)
            Fail(path, "it is a link to a file that is not there");
        entry.way = Way::New;
        // A new file is who its folder is and its name there.
        entry.who = entry.folder->who;
        return;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(entry.file.Get(), &information))
        Fail(path, GetLastError());
    entry.who = Identity(information);
    if (GetFileType(entry.file.Get()) != FILE_TYPE_DISK)
    {
        // A device or a pipe cannot be replaced, and keeps nothing of a failed write.
        entry.way = Way::Device;
        return;
    }
    entry.way = Way::Replace;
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
    // The old bytes are read for a copy of them, and the file's owner and permissions for the new file.
    entry.old.Take(OpenExisting(entry.target, GENERIC_READ));
    if (!entry.old.IsOpen())
    {
        const DWORD error = GetLastError();
        Fail(path, error == ERROR_ACCESS_DENIED ? "its old bytes may not be read: " + Reason(error)
                                                : Reason(error));
    }
}

void NativeSave::RefuseOneFileTwice()
{
    for (int i = 1; i < count; ++i)
        for (int j = 0; j < i; ++j)
        {
            const Entry &one = *entries[i], &other = *entries[j];
            const bool same = (one.way == Way::New) == (other.way == Way::New) && one.who == other.who &&
                              (one.way != Way::New || NameOf(one.target) == NameOf(other.target));
            if (same)
                Fail(files[i].path, "it is the same file as " + files[j].path);
        }
}

void NativeSave::Tidy(int i)
{
    const Entry& entry = *entries[i];
    const String name = NameOf(entry.target);
    const String folder = entry.target.SubString(0, NameStart(entry.target));
    // Every name beside starts with as much of the file's name as the longer kind leaves, which a search
    // finds them by, unless the name holds what the search would take for wildcards.
    const String common = name.SubString(0, KeptOfName(name.GetCString(), name.GetLength(), NewKind));
    const bool plain = std::strpbrk(common.GetCString(), "*?[\\") == nullptr;
    const String searched =
        (folder.GetLength() > 0 ? folder : String("./")) + (plain ? common + ".*" : String("*"));
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(searched.GetCString(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    Array<String> leftovers;
    do
    {
        const bool unfinished = IsBesideName(found.cFileName, name, NewKind);
        if (!unfinished && (entry.way == Way::New || !IsBesideName(found.cFileName, name, OldKind)))
            continue;
        const String candidate = folder + found.cFileName;
        // A link or a folder at such a name is someone else's.
        if (GetFileAttributesA(candidate.GetCString()) != FILE_ATTRIBUTE_NORMAL)
            continue;
        if (!unfinished)
        {
            // Whole copies of old bytes stay for the user; a second name of the file holds nothing else.
            // Asked of the name without opening what it is.
            Handle other;
            other.Take(CreateFileA(candidate.GetCString(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            BY_HANDLE_FILE_INFORMATION information;
            if (!other.IsOpen() || !GetFileInformationByHandle(other.Get(), &information) ||
                !(Identity(information) == entry.who))
                continue;
        }
        leftovers.Add(candidate);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // What cannot be removed (a file of another user in a folder of the sticky kind) stays.
    for (int l = 0; l < leftovers.GetCount(); ++l)
        DeleteFileA(leftovers[l].GetCString());
}

template <class Make> bool NativeSave::TakeName(int i, const char* kind, String& name, Make make)
{
    for (int attempt = 0; attempt < NamesTried; ++attempt)
    {
        const String tried = BesideName(entries[i]->target, kind);
        if (make(tried))
        {
            name = tried;
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return false;
    }
    Fail(files[i].path, ERROR_FILE_EXISTS);
}

HANDLE NativeSave::MakeBeside(int i, const char* kind, DWORD access, DWORD flags, HANDLE like, String& name)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    const bool made =
        TakeName(i, kind, name,
                 [&](const String& tried)
                 {
                     file = CreateFileA(tried.GetCString(), access, 0, nullptr, CREATE_NEW, flags, like);
                     return file != INVALID_HANDLE_VALUE;
                 });
    if (made)
        return file;
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED)
        Fail(files[i].path,
             "no file may be made in its folder " + FolderOf(entries[i]->target) + ": " + Reason(error));
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

void NativeSave::CopyOld(int i)
{
    Entry& entry = *entries[i];
    // Whoever may read the file may read the copy, as far as this process may make it so; it is its
    // owner's.
    entry.copy.Take(MakeBeside(i, OldKind, GENERIC_READ | GENERIC_WRITE, FILE_ATTRIBUTE_TEMPORARY,
                               entry.old.Get(), entry.copyName));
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
    made.Take(MakeBeside(i, NewKind, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, like, entry.beside));
    if (!made.IsOpen())
    {
        const DWORD error = GetLastError();
        if (like && (error == ERROR_PRIVILEGE_NOT_HELD || error == ERROR_NOT_SUPPORTED))
            return false;
        Fail(file.path, error);
    }
    DWORD error = WriteAll(made.Get(), file.data, file.length);
    // The bytes are on the disk before they count: a crash after the move finds them there.
    if (!error && !FlushFileBuffers(made.Get()))
        error = GetLastError();
    if (!made.Close() && !error)
        error = GetLastError();
    if (error)
        Fail(file.path, error);
    return true;
}

void NativeSave::Prepare(int i)
{
    Entry& entry = *entries[i];
    const FileContents& file = files[i];
    if (entry.way == Way::Device)
    {
        if (const DWORD error = WriteAll(entry.file.Get(), file.data, file.length))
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
    // Read once the leftovers are gone: a second name of a save cut off is no other name of the file.
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(entry.old.Get(), &information))
        Fail(file.path, GetLastError());
    // A file with other names keeps them only where it is written in place. Otherwise the new file has the
    // old one's owner, permissions and attributes before its first byte, where it can.
    if (information.nNumberOfLinks <= 1 && WriteBeside(i, entry.old.Get()))
    {
        entry.file.Close();
        return;
    }
    // No other file can be what this one is to its users: it is written in place, at its turn among the
    // moves, once the old bytes are safe beside it.
    entry.way = Way::InPlace;
    entry.otherNames = information.nNumberOfLinks > 1;
    CopyOld(i);
}

void NativeSave::KeepAside(int i, bool needed)
{
    Entry& entry = *entries[i];
    const bool linked =
        TakeName(i, OldKind, entry.secondName,
                 [&](const String& tried) {
                     return CreateHardLinkA(tried.GetCString(), entry.target.GetCString(), nullptr) != FALSE;
                 });
    if (linked)
        return;
    // A file system without second names (FAT): a copy made like the old file, which a move puts back.
    Handle copy;
    copy.Take(
        MakeBeside(i, OldKind, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, entry.old.Get(), entry.secondName));
    DWORD error = copy.IsOpen() ? CopyWhole(entry.old.Get(), copy.Get()) : GetLastError();
    if (!copy.Close() && !error)
        error = GetLastError();
    if (!error)
        return;
    if (entry.secondName.GetLength() > 0)
        DeleteFileA(entry.secondName.GetCString());
    entry.secondName = String();
    if (needed)
        Fail(files[i].path, "the old file could not be kept beside it: " + Reason(error));
}

DWORD NativeSave::SyncFolder(const Entry& entry)
{
    return FlushFileBuffers(entry.folder->handle.Get()) ? ERROR_SUCCESS : GetLastError();
}

void NativeSave::Place(int i)
{
    Entry& entry = *entries[i];
    DWORD error = ERROR_SUCCESS;
    if (entry.way == Way::InPlace)
    {
        entry.stage = Stage::Placed;
        error = Rewrite(entry.file.Get(), files[i].data, files[i].length);
    }
    else if (entry.way != Way::Device)
    {
        const DWORD flags = entry.way == Way::Replace ? MOVEFILE_REPLACE_EXISTING : 0;
        if (MoveFileExA(entry.beside.GetCString(), entry.target.GetCString(), flags))
        {
            entry.beside = String();
            entry.stage = Stage::Placed;
            // A move whose folder could not be made durable is taken back with the others.
            error = SyncFolder(entry);
        }
        else
            error = GetLastError();
    }
    if (!error)
        return;
    const String kept = PutBack();
    Fail(files[i].path, Reason(error) + kept);
}

String NativeSave::PutBack(int i)
{
    Entry& entry = *entries[i];
    const String& path = files[i].path;
    if (entry.way == Way::New)
    {
        if (!DeleteFileA(entry.target.GetCString()))
            return "; the new " + path + " could not be taken back";
        SyncFolder(entry);
        return String();
    }
    if (entry.way == Way::Replace)
    {
        if (entry.secondName.GetLength() == 0)
            return "; the new " + path + " is in place and its old one is gone";
        // A move made whose folder could not be made durable is back all the same.
        if (!MoveFileExA(entry.secondName.GetCString(), entry.target.GetCString(), MOVEFILE_REPLACE_EXISTING))
        {
            // The only old file left: not removed.
            const String kept = "; the old " + path + " is kept as " + entry.secondName;
            entry.secondName = String();
            return kept;
        }
        entry.secondName = String();
        SyncFolder(entry);
        return String();
    }
    // Written in place: the old bytes written back over it, or, where they cannot be (a disk that is full
    // now), its whole copy moved to its name, so that the name never holds a cut or mixed file.
    if (CopyWhole(entry.copy.Get(), entry.file.Get()) == ERROR_SUCCESS)
        return String();
    entry.copy.Close();
    if (MoveFileExA(entry.copyName.GetCString(), entry.target.GetCString(), MOVEFILE_REPLACE_EXISTING))
    {
        entry.copyName = String();
        SyncFolder(entry);
        return "; the old " + path + " is back from its copy, whose owner is the user who saved" +
               (entry.otherNames ? String(" (the file's other names hold what the write left)") : String());
    }
    const String kept = "; the old " + path + " is kept as " + entry.copyName;
    entry.copyName = String();
    return kept;
}

String NativeSave::PutBack()
{
    String told;
    for (int i = count - 1; i >= 0; --i)
        if (entries[i]->stage == Stage::Placed)
        {
            told = told + PutBack(i);
            entries[i]->stage = Stage::Old;
        }
    return told;
}

void NativeSave::Run()
{
    // No other save of these folders runs from the inspection to the last move, so that what this one
    // finds stays so and a put back touches only what this save made. The folders are locked in the order
    // of who they are, so that two saves that lock the same folders never wait for each other.
    for (int i = 0; i < count; ++i)
        entries[i]->folder = OpenFolder(i, files[i].path);
    std::sort(folders.GetData(), folders.GetData() + folders.GetCount(),
              [](const Folder* one, const Folder* other) { return one->who < other->who; });
    for (int f = 0; f < folders.GetCount(); ++f)
        Lock(*folders[f]);
    // Everything that can be told before anything is written.
    for (int i = 0; i < count; ++i)
        Inspect(i);
    RefuseOneFileTwice();
    // The folders that links lead into come after the others are held.
    for (int i = 0; i < count; ++i)
    {
        Entry& entry = *entries[i];
        if (entry.way != Way::Replace)
            continue;
        const int known = folders.GetCount();
        entry.folder = OpenFolder(i, entry.target);
        if (folders.GetCount() > known)
            Lock(*entry.folder);
    }
    for (int i = 0; i < count; ++i)
        if (entries[i]->way != Way::Device)
            Tidy(i);
    for (int i = 0; i < count; ++i)
        Prepare(i);
    // Alone, a file needs no old one to go back to: its move either happens or not.
    if (count > 1)
        for (int i = 0; i < count; ++i)
            if (entries[i]->way == Way::Replace)
                KeepAside(i, i < count - 1);
    for (int i = 0; i < count; ++i)
        Place(i);
    // Every new file is in place: the destructor lets the old ones go.
}

} // namespace

bool IsKeptCopyName(const String& name, const String& fileName)
{
    return IsBesideName(name, fileName, OldKind);
}

void SaveNativeFiles(const FileContents* files, int count)
{
    NativeSave save(files, count);
    save.Run();
}

} // namespace IO
} // namespace Korvan
