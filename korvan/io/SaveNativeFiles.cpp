// Native files saved beside their names and moved into place together, or written in place over a whole
// copy, on the platform's file calls.
#include "korvan/io/SaveNativeFiles.h"

#include "compat/win32/aclapi.h"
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
// A folder or file that another save holds is tried this many times, this many milliseconds apart (about
// five seconds) before the save gives up: a save takes a moment, and one that holds its folder longer is
// stuck (on a paused disk, say), which no user should wait for without a word.
const int LockTries = 500;
const DWORD LockPause = 10;
// Times the folders of a save are found and locked over before the save gives up: a link that leads
// into another folder once they are locked than before is changed under the save.
const int LockRounds = 4;
// The longest name a folder holds, in bytes, on the file systems saved to.
const int LongestName = 255;
// The random part of a name beside: its letters and their count.
const char RandomLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
const int RandomLength = 6;
// What a name beside a file holds: the new file, or a copy of the old one (or its second name).
const char* const NewKind = "part";
const char* const OldKind = "old";
// Every call of the save shares what it opens as every other program may.
const DWORD Shared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

// The folder a path names a file in: all of it up to its last '/', "." for a bare name.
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

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The part of a file's name that a name beside it for the kind starts with: all of it, or as much as
// leaves room for the kind and the random part, cut before a character of several bytes rather than
// inside it (its first byte is at most three before); a name that is no UTF-8 there is cut where the room
// ends, so that the part is never empty.
int KeptOfName(const String& name, const char* kind)
{
    const int room = LongestName - ((int)std::strlen(kind) + 2 + RandomLength);
    if (name.GetLength() <= room)
        return name.GetLength();
    int start = room;
    for (int back = 0; back < 3 && start > 0 && IsContinuation(name.GetChar(start)); ++back)
        --start;
    if (start < room && static_cast<unsigned char>(name.GetChar(start)) >= 0xC0)
        return start;
    return room;
}

// The start of every name beside the file of the name for the kind.
String BesidePrefix(const String& name, const char* kind)
{
    return name.SubString(0, KeptOfName(name, kind)) + "." + kind + "-";
}

// A name beside the file of the name that no other save makes: the file's name, what it holds and a random
// part, so that a user who finds one left by a save cut off knows what it is.
String BesideName(const String& name, const char* kind)
{
    std::random_device source;
    char part[RandomLength + 1];
    for (int i = 0; i < RandomLength; ++i)
        part[i] = RandomLetters[source() % (sizeof RandomLetters - 1)];
    part[RandomLength] = '\0';
    return BesidePrefix(name, kind) + part;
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

// Opens what stands at the path with the access, a link followed; with neither read nor write access, only
// what it is may be asked. Where asked, what has the name itself, a link too, instead of what it leads to.
HANDLE OpenExisting(const String& path, DWORD access, bool itself = false)
{
    return CreateFileA(path.GetCString(), access, Shared, nullptr, OPEN_EXISTING,
                       itself ? FILE_FLAG_OPEN_REPARSE_POINT : FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The absolute path of what the handle is open on, every link resolved; empty (the reason in the last
// error) where it cannot be told.
String FinalPath(HANDLE file)
{
    // Asked again while it grows (it is read from the file, which may move meanwhile).
    Array<char> resolved;
    DWORD size = 1024;
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        resolved.SetCount((int)size);
        const DWORD answer = GetFinalPathNameByHandleA(file, resolved.GetData(), size, FILE_NAME_NORMALIZED);
        if (answer == 0)
            return String();
        if (answer < size)
            return String(resolved.GetData(), (int)answer);
        size = answer;
    }
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return String();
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

// The user who owns a file, or whose rights this process has.
class Owner
{
public:
    Owner() = default;
    ~Owner() { LocalFree(descriptor); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    // The owner of what the handle is open on; false (the reason in the last error) where it cannot be
    // told.
    bool Of(HANDLE file)
    {
        PSID found = nullptr;
        PSECURITY_DESCRIPTOR described = nullptr;
        if (const DWORD error = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &found,
                                                nullptr, nullptr, nullptr, &described))
        {
            SetLastError(error);
            return false;
        }
        LocalFree(descriptor);
        descriptor = described;
        sid = found;
        return true;
    }
    // This process's user; false where it cannot be told.
    bool OfThisProcess()
    {
        DWORD needed = 0;
        GetTokenInformation(GetCurrentProcessToken(), TokenUser, nullptr, 0, &needed);
        token.SetCount((int)needed);
        if (needed == 0 ||
            !GetTokenInformation(GetCurrentProcessToken(), TokenUser, token.GetData(), needed, &needed))
            return false;
        sid = reinterpret_cast<TOKEN_USER*>(token.GetData())->User.Sid;
        return true;
    }
    bool Is(const Owner& other) const { return sid && other.sid && EqualSid(sid, other.sid); }

private:
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    Array<char> token;
    PSID sid = nullptr;
};

// Takes the lock of the open file or folder, trying for a few seconds while another holds it.
enum class Locking
{
    Locked,
    // The file system has no locks.
    Unlocked,
    // Another held it all the while.
    Held,
    // The system refused, its reason in the last error.
    Refused,
};

Locking TakeLock(HANDLE handle)
{
    for (int attempt = 0; attempt < LockTries; ++attempt)
    {
        if (attempt > 0)
            Sleep(LockPause);
        OVERLAPPED whole = {};
        if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 0xFFFFFFFFu,
                       0xFFFFFFFFu, &whole))
            return Locking::Locked;
        const DWORD error = GetLastError();
        if (error == ERROR_NOT_SUPPORTED)
            return Locking::Unlocked;
        if (error != ERROR_LOCK_VIOLATION)
            return Locking::Refused;
    }
    return Locking::Held;
}

// A folder that the save makes names in: open once, for its lock against other saves, for making its
// names durable, and held, so that every name the save gives in it is looked up in it (compat's held
// folders: a path whose folder part is the path it was opened by), wherever it has been moved since.
struct Folder
{
    // As opened.
    String path;
    Handle handle;
    Identity who;
    bool locked = false;
    // The file of the save that the messages about the folder name.
    int file = 0;

    // The path of the name in the folder.
    String PathOf(const String& name) const
    {
        if (path == ".")
            return name;
        return path == "/" ? "/" + name : path + "/" + name;
    }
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
        // What the inspection found: where the file replaced or made stands (the path's folder and name,
        // or those of the file its link leads to), and whether a file is there, what it is and who.
        Folder* folder = nullptr;
        Folder* targetFolder = nullptr;
        String targetName;
        bool exists = false;
        bool plain = false;
        Identity who;
        Owner owner;
        // The file open for writing, while it may be written in place, and for reading: what the new file
        // is made like, and the copy's source.
        Handle file;
        Handle old;

        Way way = Way::New;
        Stage stage = Stage::Old;
        // The new file's name beside the target, while it stands there, and the file while it is written.
        String beside;
        Handle made;
        // A file replaced: the old file's second name (or, where its file system has none, a copy made
        // like it) while the save may need to put it back.
        String secondName;
        // A file written in place: the whole copy of its old bytes beside it, while it stands there, and
        // whether the file has other names, which a move of the copy to its name leaves as they are.
        String copyName;
        Handle copy;
        bool otherNames = false;

        // The path of the file replaced or made, and of a name beside it.
        String Target() const { return targetFolder->PathOf(targetName); }
        String Beside(const String& name) const { return targetFolder->PathOf(name); }
    };

    // Opens the folder for the save, or finds it open already; fails the save for the file i where it
    // cannot be opened.
    Folder* OpenFolder(int i, const String& path);
    // Finds every folder the save makes names in (those of the paths and of the files their links lead
    // to) and locks them all in the order of who they are, so that two saves of the same folders never
    // wait for each other.
    void LockFolders();
    void Lock(Folder& folder);
    // Where the file of the path stands: the folder and name of the file replaced or made.
    void Locate(int i);
    // What stands at the path, once its folders are held.
    void Inspect(int i);
    // Refuses two paths that lead to one file: the second's bytes would replace the first's.
    void RefuseOneFileTwice();
    // Whether the name beside the target is a leftover of an earlier save of the file that holds no one's
    // data, which the save removes (Tidy).
    bool IsLeftover(int i, const String& name);
    // Clears the leftovers beside the files of the folder, which it lists once for all of them.
    void Tidy(Folder& folder);
    // Decides how the file is saved: a new file made like the old one where it can be (and then made,
    // empty), else in place.
    void Decide(int i);
    // Locks the files written in place against other saves of them through other names, in one order.
    void LockInPlace();
    // Makes a file beside the target that nothing else has the name of: open, its name in name.
    HANDLE MakeBeside(int i, const char* kind, DWORD access, DWORD flags, HANDLE like, String& name);
    // Tries names beside the target for the kind until make takes one; false (reason in the last error)
    // where make fails otherwise.
    template <class Make> bool TakeName(int i, const char* kind, String& name, Make make);
    // Makes the new file beside the target, like the old one where it is given: false where no file can be
    // made like it.
    bool MakeNew(int i, HANDLE like);
    // Readies the file: the new file written whole beside the target, or the copy of the old bytes beside
    // it; a device is written.
    void Prepare(int i);
    // Makes a whole copy of the file's old bytes beside it, open in copy, its name in name: ERROR_SUCCESS,
    // or the reason, the copy then gone, and in made whether it was made before that.
    DWORD CopyBeside(int i, DWORD access, DWORD flags, Handle& copy, String& name, bool& made);
    void CopyOld(int i);
    // A file moved last needs its old one only where the move is made but not made durable.
    void KeepAside(int i, bool needed);
    void Place(int i);
    // Makes the names of the entry's folder durable: ERROR_SUCCESS, or the reason.
    DWORD SyncFolder(const Entry& entry);
    // The part of a message that says where the name in the folder stands: its path, or where its folder
    // was moved while the save ran.
    String Named(const Folder& folder, const String& name);
    // Puts the files placed back; the part of the message that says what could not be.
    String PutBack();
    String PutBack(int i);
    // The part of a message for a take-back of the entry that its folder could not make durable.
    String TakenBack(const Entry& entry, const String& what);

    const FileContents* files;
    int count;
    Array<Entry*> entries;
    // The folders of the save, each locked against other saves for as long as this one runs.
    Array<Folder*> folders;
    // Whose rights the save has: a leftover of another user's is not its to remove.
    Owner saver;
};

NativeSave::~NativeSave()
{
    for (int i = 0; i < count; ++i)
    {
        Entry* entry = entries[i];
        entry->file.Close();
        entry->old.Close();
        entry->made.Close();
        entry->copy.Close();
        // Only names this save made: a file that stood at a name before is someone else's.
        for (const String* name : {&entry->beside, &entry->secondName, &entry->copyName})
            if (name->GetLength() > 0)
                DeleteFileA(entry->Beside(*name).GetCString());
        delete entry;
    }
    // The folders are let go once every name this save made is gone.
    for (int i = 0; i < folders.GetCount(); ++i)
        delete folders[i];
}

Folder* NativeSave::OpenFolder(int i, const String& path)
{
    // A folder is opened by its path once: what stands at the path later (another folder moved there, a
    // link) is none of the save's.
    for (int f = 0; f < folders.GetCount(); ++f)
        if (folders[f]->path == path)
            return folders[f];
    Folder* folder = new Folder();
    folder->path = path;
    // Without FILE_SHARE_DELETE: held.
    folder->handle.Take(CreateFileA(path.GetCString(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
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
        Fail(files[i].path, "its folder " + path +
                                " cannot be opened to lock it and make its names durable: " + Reason(error));
    }
    folder->who = Identity(information);
    folder->file = i;
    // Met again by another path: the one held.
    for (int f = 0; f < folders.GetCount(); ++f)
        if (folders[f]->who == folder->who)
        {
            delete folder;
            return folders[f];
        }
    folders.Add(folder);
    return folder;
}

void NativeSave::Lock(Folder& folder)
{
    const String& path = files[folder.file].path;
    switch (TakeLock(folder.handle.Get()))
    {
    case Locking::Locked:
        folder.locked = true;
        return;
    case Locking::Unlocked:
        // A file system without locks saves without, and clears nothing beside its files.
        return;
    case Locking::Held:
        Fail(path, "its folder " + folder.path +
                       " is locked by another save or another program; nothing was written");
    case Locking::Refused:
        Fail(path, "its folder " + folder.path +
                       " could not be locked against another save: " + Reason(GetLastError()));
    }
}

void NativeSave::Locate(int i)
{
    Entry& entry = *entries[i];
    const String& path = files[i].path;
    entry.targetFolder = entry.folder;
    entry.targetName = NameOf(path);
    // Asked of what the path leads to without opening it: a pipe's reader sees no writer come and go.
    // Nothing at the name, or a plain file, is in the folder held; only a link is followed.
    Handle found;
    found.Take(OpenExisting(path, 0, true));
    if (!found.IsOpen() || GetFileType(found.Get()) == FILE_TYPE_DISK)
        return;
    found.Take(OpenExisting(path, 0));
    // Nothing there, or no plain file (written where it is): made or written by the path's name.
    if (!found.IsOpen() || GetFileType(found.Get()) != FILE_TYPE_DISK)
        return;
    const String final = FinalPath(found.Get());
    if (final.GetLength() == 0)
        Fail(path, GetLastError());
    entry.targetFolder = OpenFolder(i, FolderOf(final));
    entry.targetName = NameOf(final);
}

void NativeSave::LockFolders()
{
    for (int i = 0; i < count; ++i)
        entries[i]->folder = OpenFolder(i, FolderOf(files[i].path));
    // Found, locked, and found again under the locks: a folder found only then (a link changed meanwhile)
    // comes into its place in the order, every lock taken again.
    for (int round = 0;; ++round)
    {
        // The first file that led into a folder not found before.
        int changed = -1;
        for (int i = 0; i < count; ++i)
        {
            const int known = folders.GetCount();
            Locate(i);
            if (changed < 0 && folders.GetCount() > known)
                changed = i;
        }
        if (round > 0 && changed < 0)
            return;
        if (round == LockRounds)
            Fail(files[changed].path,
                 "its link was changed again and again while it was being saved; nothing was written");
        for (int f = 0; f < folders.GetCount(); ++f)
            if (folders[f]->locked)
            {
                OVERLAPPED whole = {};
                UnlockFileEx(folders[f]->handle.Get(), 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &whole);
                folders[f]->locked = false;
            }
        std::sort(folders.GetData(), folders.GetData() + folders.GetCount(),
                  [](const Folder* one, const Folder* other) { return one->who < other->who; });
        for (int f = 0; f < folders.GetCount(); ++f)
            Lock(*folders[f]);
    }
}

void NativeSave::Inspect(int i)
{
    Entry& entry = *entries[i];
    const String& path = files[i].path;
    const String moved = "it was moved or replaced while it was being saved; nothing was written";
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
        // A path that names no file in its folder ("", "dir/") has no name to make.
        if (entry.targetName.GetLength() == 0)
            Fail(path, ERROR_FILE_NOT_FOUND);
        // A file found there a moment ago and gone now.
        if (entry.targetFolder != entry.folder || !(entry.targetName == NameOf(path)))
            Fail(path, moved);
        return;
    }
    entry.exists = true;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(entry.file.Get(), &information))
        Fail(path, GetLastError());
    entry.who = Identity(information);
    // A device or a pipe cannot be replaced, and keeps nothing of a failed write.
    if (GetFileType(entry.file.Get()) != FILE_TYPE_DISK)
        return;
    entry.plain = true;
    // The old bytes are read for a copy of them, and the file's owner and permissions for the new file:
    // opened at the file's own name in the folder held, which must be the file the path leads to.
    if (GetFileAttributesA(entry.Target().GetCString()) == FILE_ATTRIBUTE_REPARSE_POINT)
        Fail(path, moved);
    entry.old.Take(OpenExisting(entry.Target(), GENERIC_READ, true));
    if (!entry.old.IsOpen())
    {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED)
            Fail(path, "its old bytes may not be read: " + Reason(error));
        Fail(path, error == ERROR_FILE_NOT_FOUND ? moved : Reason(error));
    }
    if (!GetFileInformationByHandle(entry.old.Get(), &information))
        Fail(path, GetLastError());
    if (!(Identity(information) == entry.who))
        Fail(path, moved);
    if (!entry.owner.Of(entry.old.Get()))
        Fail(path, GetLastError());
}

void NativeSave::RefuseOneFileTwice()
{
    for (int i = 1; i < count; ++i)
        for (int j = 0; j < i; ++j)
        {
            const Entry &one = *entries[i], &other = *entries[j];
            // A file there is who it is; a new one is its folder's name.
            const bool same = one.exists ? other.exists && one.who == other.who
                                         : !other.exists && one.targetFolder == other.targetFolder &&
                                               one.targetName == other.targetName;
            if (same)
                Fail(files[i].path, "it is the same file as " + files[j].path);
        }
}

bool NativeSave::IsLeftover(int i, const String& name)
{
    const Entry& entry = *entries[i];
    // A new file that a save never moved into place, or a second name of the file itself that a save kept
    // aside; a whole copy of old bytes (another file of that name) stays for the user.
    const bool unfinished = IsBesideName(name, entry.targetName, NewKind);
    if (!unfinished && !(entry.exists && IsBesideName(name, entry.targetName, OldKind)))
        return false;
    // Never a file of this save: one of its paths, or a file its links lead to.
    for (int j = 0; j < count; ++j)
    {
        const Entry& other = *entries[j];
        if ((other.targetFolder == entry.targetFolder && other.targetName == name) ||
            (other.folder == entry.targetFolder && NameOf(files[j].path) == name))
            return false;
    }
    // Asked of the name itself, without following or opening it.
    Handle what;
    what.Take(OpenExisting(entry.Beside(name), 0, true));
    BY_HANDLE_FILE_INFORMATION information;
    if (!what.IsOpen() || !GetFileInformationByHandle(what.Get(), &information) ||
        GetFileType(what.Get()) != FILE_TYPE_DISK)
        return false;
    const Identity who(information);
    if (!unfinished)
        return who == entry.who;
    // A plain file of one name, which is then no file of this save (its only name is none of the save's),
    // whose owner is one a save gives its new file: the saver, or the owner of the file replaced. Anything
    // else (another user's file, a link to a file elsewhere, a pipe) is someone's.
    if (information.nNumberOfLinks != 1)
        return false;
    Owner owner;
    return owner.Of(what.Get()) && (owner.Is(saver) || (entry.exists && owner.Is(entry.owner)));
}

void NativeSave::Tidy(Folder& folder)
{
    Array<int> beside;
    for (int i = 0; i < count; ++i)
    {
        const Entry& entry = *entries[i];
        if (entry.targetFolder != &folder)
            continue;
        // Only under the folder's lock, while no other save makes names there; not beside a device.
        if (!entry.targetFolder->locked || (entry.exists && !entry.plain))
            continue;
        beside.Add(i);
    }
    if (beside.GetCount() == 0)
        return;
    // Every name beside a file ends in a kind and its random part after a dot: the listing describes only
    // those, however many other files the folder holds, and each is matched against the files' own names
    // before anything is asked of it.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(folder.PathOf("*.*-??????").GetCString(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    struct Leftover
    {
        int file;
        String name;
    };
    Array<Leftover> leftovers;
    do
        for (int b = 0; b < beside.GetCount(); ++b)
            if (IsLeftover(beside[b], found.cFileName))
            {
                leftovers.Add({beside[b], found.cFileName});
                break;
            }
    while (FindNextFileA(search, &found));
    FindClose(search);
    // Each name is judged again just before its removal, as it stands then. A removal the system refuses
    // (the file owner's leftover in a sticky folder, saved by another user) is ignored: the name stays.
    for (int l = 0; l < leftovers.GetCount(); ++l)
        if (IsLeftover(leftovers[l].file, leftovers[l].name))
            DeleteFileA(folder.PathOf(leftovers[l].name).GetCString());
}

template <class Make> bool NativeSave::TakeName(int i, const char* kind, String& name, Make make)
{
    for (int attempt = 0; attempt < NamesTried; ++attempt)
    {
        const String tried = BesideName(entries[i]->targetName, kind);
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
    const Entry& entry = *entries[i];
    HANDLE file = INVALID_HANDLE_VALUE;
    const bool made = TakeName(i, kind, name,
                               [&](const String& tried)
                               {
                                   file = CreateFileA(entry.Beside(tried).GetCString(), access, 0, nullptr,
                                                      CREATE_NEW, flags, like);
                                   return file != INVALID_HANDLE_VALUE;
                               });
    if (made)
        return file;
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED)
        Fail(files[i].path,
             "no file may be made in its folder " + entry.targetFolder->path + ": " + Reason(error));
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

bool NativeSave::MakeNew(int i, HANDLE like)
{
    Entry& entry = *entries[i];
    entry.made.Take(MakeBeside(i, NewKind, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, like, entry.beside));
    if (entry.made.IsOpen())
        return true;
    const DWORD error = GetLastError();
    if (like && (error == ERROR_PRIVILEGE_NOT_HELD || error == ERROR_NOT_SUPPORTED))
        return false;
    Fail(files[i].path, error);
}

void NativeSave::Decide(int i)
{
    Entry& entry = *entries[i];
    if (!entry.exists)
    {
        entry.way = Way::New;
        MakeNew(i, nullptr);
        return;
    }
    if (!entry.plain)
    {
        entry.way = Way::Device;
        return;
    }
    // Counted once the leftovers are gone: a second name of a save cut off is no other name of the file.
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(entry.old.Get(), &information))
        Fail(files[i].path, GetLastError());
    // A file with other names keeps them only where it is written in place. Otherwise the new file has the
    // old one's owner, permissions and attributes before its first byte, where it can.
    if (information.nNumberOfLinks <= 1 && MakeNew(i, entry.old.Get()))
    {
        entry.way = Way::Replace;
        entry.file.Close();
        return;
    }
    // No other file can be what this one is to its users: it is written in place, at its turn among the
    // moves, once the old bytes are safe beside it.
    entry.way = Way::InPlace;
    entry.otherNames = information.nNumberOfLinks > 1;
}

void NativeSave::LockInPlace()
{
    Array<int> written;
    for (int i = 0; i < count; ++i)
        if (entries[i]->way == Way::InPlace)
            written.Add(i);
    std::sort(written.GetData(), written.GetData() + written.GetCount(),
              [this](int one, int other) { return entries[one]->who < entries[other]->who; });
    for (int w = 0; w < written.GetCount(); ++w)
    {
        const int i = written[w];
        switch (TakeLock(entries[i]->file.Get()))
        {
        case Locking::Locked:
        case Locking::Unlocked:
            break;
        case Locking::Held:
            Fail(files[i].path, "it is locked by another save or another program; nothing was written");
        case Locking::Refused:
            Fail(files[i].path, "it could not be locked against another save: " + Reason(GetLastError()));
        }
    }
}

DWORD NativeSave::CopyBeside(int i, DWORD access, DWORD flags, Handle& copy, String& name, bool& made)
{
    Entry& entry = *entries[i];
    // Written and made durable as a new file, and only then given a copy's name, which nothing else is
    // given: a copy cut off (the process killed, the power gone) is a new file left, which the next save
    // clears, never a cut file under the name of a whole copy, which stays for the user. The copy's name is
    // durable before the file is written over.
    copy.Take(MakeBeside(i, NewKind, access, flags, entry.old.Get(), name));
    made = copy.IsOpen();
    if (!made)
        return GetLastError();
    DWORD error = CopyWhole(entry.old.Get(), copy.Get());
    String kept;
    if (!error && !TakeName(i, OldKind, kept,
                            [&](const String& tried) {
                                return MoveFileExA(entry.Beside(name).GetCString(),
                                                   entry.Beside(tried).GetCString(), 0) != FALSE;
                            }))
        error = GetLastError();
    if (!error)
    {
        name = kept;
        error = SyncFolder(entry);
    }
    if (error)
    {
        copy.Close();
        DeleteFileA(entry.Beside(name).GetCString());
        name = String();
    }
    return error;
}

void NativeSave::CopyOld(int i)
{
    Entry& entry = *entries[i];
    // Whoever may read the file may read the copy, as far as this process may make it so; it is its
    // owner's.
    bool made = false;
    const DWORD error = CopyBeside(i, GENERIC_READ | GENERIC_WRITE, FILE_ATTRIBUTE_TEMPORARY, entry.copy,
                                   entry.copyName, made);
    if (error && !made)
        Fail(files[i].path, error);
    if (error)
        Fail(files[i].path, "its old bytes could not be kept beside it: " + Reason(error));
}

void NativeSave::Prepare(int i)
{
    Entry& entry = *entries[i];
    const FileContents& file = files[i];
    if (entry.way == Way::InPlace)
    {
        CopyOld(i);
        return;
    }
    Handle& target = entry.way == Way::Device ? entry.file : entry.made;
    DWORD error = WriteAll(target.Get(), file.data, file.length);
    // The bytes are on the disk before they count: a crash after the move finds them there.
    if (!error && entry.way != Way::Device && !FlushFileBuffers(target.Get()))
        error = GetLastError();
    if (!target.Close() && !error)
        error = GetLastError();
    if (error)
        Fail(file.path, error);
}

void NativeSave::KeepAside(int i, bool needed)
{
    Entry& entry = *entries[i];
    const bool linked = TakeName(i, OldKind, entry.secondName,
                                 [&](const String& tried) {
                                     return CreateHardLinkA(entry.Beside(tried).GetCString(),
                                                            entry.Target().GetCString(), nullptr) != FALSE;
                                 });
    if (linked)
        return;
    // A file system without second names (FAT): a copy made like the old file, which a move puts back.
    Handle copy;
    bool made = false;
    DWORD error = CopyBeside(i, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, copy, entry.secondName, made);
    if (!copy.Close() && !error)
        error = GetLastError();
    if (!error)
        return;
    if (entry.secondName.GetLength() > 0)
        DeleteFileA(entry.Beside(entry.secondName).GetCString());
    entry.secondName = String();
    if (needed)
        Fail(files[i].path, "the old file could not be kept beside it: " + Reason(error));
}

DWORD NativeSave::SyncFolder(const Entry& entry)
{
    return FlushFileBuffers(entry.targetFolder->handle.Get()) ? ERROR_SUCCESS : GetLastError();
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
        if (MoveFileExA(entry.Beside(entry.beside).GetCString(), entry.Target().GetCString(), flags))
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

String NativeSave::Named(const Folder& folder, const String& name)
{
    // The folder's path still leads to the folder held: the name there.
    Handle now;
    now.Take(CreateFileA(folder.path.GetCString(), 0, Shared, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (now.IsOpen() && GetFileInformationByHandle(now.Get(), &information) &&
        Identity(information) == folder.who)
        return folder.PathOf(name);
    const String moved = FinalPath(folder.handle.Get());
    if (moved.GetLength() == 0)
        return name + " in its folder, which was moved away from " + folder.path +
               " while it was being saved";
    return (moved == "/" ? moved : moved + "/") + name + " (its folder was moved there from " + folder.path +
           " while it was being saved)";
}

String NativeSave::TakenBack(const Entry& entry, const String& what)
{
    const DWORD error = SyncFolder(entry);
    if (!error)
        return String();
    return "; " + what + ", but its folder " + entry.targetFolder->path +
           " could not be made durable: " + Reason(error);
}

String NativeSave::PutBack(int i)
{
    Entry& entry = *entries[i];
    const String& path = files[i].path;
    if (entry.way == Way::New)
    {
        if (!DeleteFileA(entry.Target().GetCString()))
            return "; the new " + path + " could not be taken back";
        return TakenBack(entry, "the new " + path + " is taken back");
    }
    if (entry.way == Way::Replace)
    {
        if (entry.secondName.GetLength() == 0)
            return "; the new " + path + " is in place and its old one is gone";
        // A move made whose folder could not be made durable is back all the same.
        if (!MoveFileExA(entry.Beside(entry.secondName).GetCString(), entry.Target().GetCString(),
                         MOVEFILE_REPLACE_EXISTING))
        {
            // The only old file left: not removed.
            const String kept =
                "; the old " + path + " is kept as " + Named(*entry.targetFolder, entry.secondName);
            entry.secondName = String();
            return kept;
        }
        entry.secondName = String();
        return TakenBack(entry, "the old " + path + " is back");
    }
    // Written in place: the old bytes written back over it, or, where they cannot be (a disk that is full
    // now), its whole copy moved to its name, so that the name never holds a cut or mixed file.
    if (CopyWhole(entry.copy.Get(), entry.file.Get()) == ERROR_SUCCESS)
        return String();
    entry.copy.Close();
    if (MoveFileExA(entry.Beside(entry.copyName).GetCString(), entry.Target().GetCString(),
                    MOVEFILE_REPLACE_EXISTING))
    {
        entry.copyName = String();
        const String back =
            "the old " + path + " is back from its copy, whose owner is the user who saved" +
            (entry.otherNames ? String(" (the file's other names hold what the write left)") : String());
        const String durable = TakenBack(entry, back);
        return durable.GetLength() > 0 ? durable : "; " + back;
    }
    const String kept = "; the old " + path + " is kept as " + Named(*entry.targetFolder, entry.copyName);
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
    // finds stays so and a put back touches only what this save made.
    LockFolders();
    // Everything that can be told before anything is written.
    for (int i = 0; i < count; ++i)
        Inspect(i);
    RefuseOneFileTwice();
    if (!saver.OfThisProcess())
        Fail(files[0].path, GetLastError());
    for (int f = 0; f < folders.GetCount(); ++f)
        Tidy(*folders[f]);
    for (int i = 0; i < count; ++i)
        Decide(i);
    LockInPlace();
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
