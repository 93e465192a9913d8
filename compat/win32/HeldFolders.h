// Folders held for the names in them. On the platform a folder opened without FILE_SHARE_DELETE cannot be
// renamed or removed while the handle is open, so a path through it leads into it for as long as it is
// held: a program that saves there may name its files by their paths. Here anyone may rename a folder
// at any time, so the calls on names look a name up in the folder held itself, through its descriptor,
// wherever the folder has been moved since and whatever stands at its old path now.
#pragma once

#include <string>

namespace compat
{

// Enters the open folder as held under the path it was opened by, until LetFolderGo.
void HoldFolder(const std::string& path, int descriptor);
void LetFolderGo(int descriptor);

// The folder in which a call is to look up a path's name, and the name there: a descriptor of its own of
// the folder held where the path's folder (all of it up to its last '/', "." for a bare name) is the path
// of a held folder (the one this thread holds, where another thread holds one of that path too), else the
// working folder and the whole path.
class NameInFolder
{
public:
    explicit NameInFolder(const char* path);
    ~NameInFolder();
    NameInFolder(const NameInFolder&) = delete;
    NameInFolder& operator=(const NameInFolder&) = delete;

    // For the *at calls: a descriptor, or AT_FDCWD.
    int Folder() const { return folder; }
    const char* Name() const { return name.c_str(); }
    bool Held() const { return held; }
    // Where the held folder could not be taken for the call (no descriptor left), the reason; the call
    // then fails rather than look the path up anew.
    int Error() const { return error; }

private:
    int folder;
    std::string name;
    bool held = false;
    int error = 0;
};

} // namespace compat
