// The table of folders held for the names in them, and the look-up of a path's name in its folder.
#include "compat/win32/HeldFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace compat
{

namespace
{

struct HeldEntry
{
    std::string path;
    int descriptor;
    // The thread that holds it: where one path is held twice (two saves of one folder in one process,
    // the folder perhaps moved in between), each thread's calls go to the folder it holds itself.
    std::thread::id holder;
};

struct HeldTable
{
    std::mutex lock;
    // Oldest first: a path held by other threads alone leads into the folder held first.
    std::vector<HeldEntry> folders;
};

HeldTable& Table()
{
    static HeldTable* table = new HeldTable();
    return *table;
}

} // namespace

void HoldFolder(const std::string& path, int descriptor)
{
    HeldTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.folders.push_back({path, descriptor, std::this_thread::get_id()});
}

void LetFolderGo(int descriptor)
{
    HeldTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    for (auto at = table.folders.begin(); at != table.folders.end(); ++at)
        if (at->descriptor == descriptor)
        {
            table.folders.erase(at);
            return;
        }
}

NameInFolder::NameInFolder(const char* path) : folder(AT_FDCWD), name(path ? path : "")
{
    const size_t slash = name.rfind('/');
    // A path that ends in '/' names a folder, which is looked up as it is.
    if (slash == name.size() - 1 && slash != std::string::npos)
        return;
    const std::string of = slash == std::string::npos ? std::string(".")
                           : slash == 0               ? std::string("/")
                                                      : name.substr(0, slash);
    HeldTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (table.folders.empty())
        return;
    const HeldEntry* found = nullptr;
    for (const HeldEntry& held : table.folders)
        if (held.path == of && (!found || held.holder == std::this_thread::get_id()))
        {
            found = &held;
            if (held.holder == std::this_thread::get_id())
                break;
        }
    if (!found)
        return;
    // A descriptor of the call's own: the handle may be closed, and its number taken again, while the
    // call runs.
    folder = fcntl(found->descriptor, F_DUPFD_CLOEXEC, 0);
    if (folder < 0)
        error = errno;
    held = true;
    name = name.substr(slash == std::string::npos ? 0 : slash + 1);
}

NameInFolder::~NameInFolder()
{
    if (held && folder >= 0)
        close(folder);
}

} // namespace compat
