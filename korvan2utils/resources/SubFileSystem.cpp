// The sub-folder view: every path is put behind the view's prefix and handed to the parent.
#include "korvan2utils/resources/SubFileSystem.h"

namespace Korvan
{
namespace Utils
{

SubFileSystem::SubFileSystem(String prefix, Resource<IO::FileSystem, ResourceTypeFileSystem> parent)
    : prefix(prefix), parent(parent)
{
    // An empty prefix stays empty: a lone '/' would turn every path into an absolute one.
    int length = prefix.GetLength();
    if (length > 0 && prefix.GetChar(length - 1) != '/')
        this->prefix = prefix + String("/");
}

SubFileSystem::~SubFileSystem() {}

IO::Stream* SubFileSystem::OpenFile(String path, IO::FileMode mode)
{
    return parent.Get()->OpenFile(prefix + path, mode);
}

void SubFileSystem::GetFiles(String directory, Array<IO::FileInfo*>* files)
{
    parent.Get()->GetFiles(prefix + directory, files);
}

void SubFileSystem::DeleteFile(String path)
{
    parent.Get()->DeleteFile(prefix + path);
}

void SubFileSystem::MoveFile(String from, String to)
{
    parent.Get()->MoveFile(prefix + from, prefix + to);
}

void SubFileSystem::CreateDirectory(String path)
{
    parent.Get()->CreateDirectory(prefix + path);
}

void SubFileSystem::DeleteDirectory(String path)
{
    parent.Get()->DeleteDirectory(prefix + path);
}

void SubFileSystem::MoveDirectory(String from, String to)
{
    parent.Get()->MoveDirectory(prefix + from, prefix + to);
}

bool SubFileSystem::CanDeleteFiles()
{
    return parent.Get()->CanDeleteFiles();
}

bool SubFileSystem::CanMoveFiles()
{
    return parent.Get()->CanMoveFiles();
}

bool SubFileSystem::CanCreateDirectories()
{
    return parent.Get()->CanCreateDirectories();
}

bool SubFileSystem::CanDeleteDirectories()
{
    return parent.Get()->CanDeleteDirectories();
}

bool SubFileSystem::CanMoveDirectories()
{
    return parent.Get()->CanMoveDirectories();
}

} // namespace Utils
} // namespace Korvan
