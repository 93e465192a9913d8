// Files written beside their names and moved into place together.
#include "korvan/io/SaveFiles.h"

#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"

namespace Korvan
{
namespace IO
{

namespace
{

// Saves a group of files through the FileSystem interface in two phases: write all the ".part"
// files, then move each over its final name. Without support for moves it writes straight to the
// final paths. WriteWhole closes the stream before it compares the byte count, so an error from
// the close is reported first.
void WriteWhole(Stream* stream, const FileContents& file)
{
    int written = file.length > 0 ? stream->Write(file.data, 1, file.length) : 0;
    stream->Close();
    if (written != file.length)
        throw Exception("Unable to write data to stream");
}

bool IsFolder(FileSystem* fileSystem, const String& given)
{
    String path = FileSystem::CheckContainedPath(given);
    int slash = path.GetLength() - 1;
    while (slash >= 0 && path.GetChar(slash) != '/')
        --slash;
    String name = path.SubString(slash + 1, path.GetLength() - slash - 1);
    Array<FileInfo*> entries;
    // The folder is found by listing its parent: "a/b" looks for "b" in "a/", and a bare name
    // looks in the root.
    fileSystem->GetFiles(path.SubString(0, slash + 1), &entries);
    bool folder = false;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        // The loop goes on after a match because each entry still has to be deleted.
        folder = folder || (entries[i]->IsDirectory() && entries[i]->GetName() == name);
        delete entries[i];
    }
    return folder;
}

} // namespace

void SaveFiles(FileSystem* fileSystem, const FileContents* files, int count)
{
    if (!fileSystem->CanMoveFiles())
    {
        for (int i = 0; i < count; ++i)
        {
            Managed<Stream> stream(fileSystem->OpenFile(files[i].path, FileModeWrite));
            WriteWhole(stream.Get(), files[i]);
        }
        return;
    }
    for (int i = 0; i < count; ++i)
        if (IsFolder(fileSystem, files[i].path))
            throw Exception("Could not save " + files[i].path + ": a folder of that name is in the way");

    // The files opened beside their names and not yet moved are deleted again when anything fails; one
    // that could not be opened is not this save's to delete.
    int opened = 0, moved = 0;
    try
    {
        while (opened < count)
        {
            Managed<Stream> stream(fileSystem->OpenFile(files[opened].path + ".part", FileModeWrite));
            // Counted before the write, so that a file that fails halfway is among those cleaned
            // up.
            ++opened;
            WriteWhole(stream.Get(), files[opened - 1]);
        }
        for (; moved < count; ++moved)
            fileSystem->MoveFile(files[moved].path + ".part", files[moved].path);
    }
    catch (...)
    {
        // Starts at the first file not moved: if the second of three moves fails, moved is 1 and
        // opened is 3, and the ".part" files at indexes 1 and 2 are deleted.
        for (int i = moved; i < opened; ++i)
        {
            // A failed deletion must neither stop the remaining ones nor replace the exception
            // that is rethrown below.
            try
            {
                fileSystem->DeleteFile(files[i].path + ".part");
            }
            catch (const Exception&)
            {
                // Already gone.
            }
        }
        throw;
    }
}

} // namespace IO
} // namespace Korvan
