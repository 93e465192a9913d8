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

String SubFileSystem::Inside(const String& path)
{
    // Resolved in the view first, so that ".." never reaches above the view's folder in the parent.
    return prefix + CheckContainedPath(path);
}

IO::Stream* SubFileSystem::OpenFile(String path, IO::FileMode mode)
{
    return parent.Get()->OpenFile(Inside(path), mode);
}

void SubFileSystem::GetFiles(String directory, Array<IO::FileInfo*>* files)
{
    parent.Get()->GetFiles(Inside(directory), files);
}

void SubFileSystem::DeleteFile(String path)
{
    parent.Get()->DeleteFile(Inside(path));
}

void SubFileSystem::MoveFile(String from, String to)
{
    parent.Get()->MoveFile(Inside(from), Inside(to));
}

void SubFileSystem::CreateDirectory(String path)
{
    parent.Get()->CreateDirectory(Inside(path));
}

void SubFileSystem::DeleteDirectory(String path)
{
    parent.Get()->DeleteDirectory(Inside(path));
}

void SubFileSystem::MoveDirectory(String from, String to)
{
    parent.Get()->MoveDirectory(Inside(from), Inside(to));
}

void SubFileSystem::SaveFiles(const IO::FileContents* files, int count)
{
    Array<IO::FileContents> inside;
    for (int i = 0; i < count; ++i)
        inside.Add(IO::FileContents{Inside(files[i].path), files[i].data, files[i].length});
    parent.Get()->SaveFiles(count > 0 ? &inside[0] : nullptr, count);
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
