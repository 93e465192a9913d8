// The table of folders held for the names in them, and the look-up of a path's name in its folder.
#include "compat/win32/HeldFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>

namespace compat
{

namespace
{

struct HeldTable
{
    std::mutex lock;
    // Oldest first: where one path is held twice (two saves of one folder in one process), the first.
    std::vector<std::pair<std::string, int>> folders;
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
    table.folders.emplace_back(path, descriptor);
}

void LetFolderGo(int descriptor)
{
    HeldTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    for (auto at = table.folders.begin(); at != table.folders.end(); ++at)
        if (at->second == descriptor)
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
    for (const auto& held : table.folders)
        if (held.first == of)
        {
            // A descriptor of the call's own: the handle may be closed, and its number taken again, while
            // the call runs.
            folder = fcntl(held.second, F_DUPFD_CLOEXEC, 0);
            if (folder < 0)
                error = errno;
            this->held = true;
            name = name.substr(slash == std::string::npos ? 0 : slash + 1);
            return;
        }
}

NameInFolder::~NameInFolder()
{
    if (held && folder >= 0)
        close(folder);
}

} // namespace compat
