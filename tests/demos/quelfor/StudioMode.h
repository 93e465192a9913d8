// What the tests of the demo's studio loop share: the demo's studio mode switched on, and the data archive
// with a "studio" folder that can be written.
#pragma once

#include "demos/quelfor/Demo.h"
#include "korvan/core/Array.h"
#include "korvan/core/Managed.h"
#include "korvan/io/FileSystem.h"

#include <string>

namespace
{

// The studio mode is the demo's own flag, which nothing in the program sets: the test reaches it through
// an explicit instantiation, where a private member may be named.
typedef bool Demo::*ModeFlag;
ModeFlag StudioModeFlag();
template <ModeFlag Flag> struct StudioModeAccess
{
    friend ModeFlag StudioModeFlag() { return Flag; }
};
template struct StudioModeAccess<&Demo::studioMode>;

// The data archive read-only, but its "studio" folder a native folder that can be written.
class ArchiveWithStudioFolder : public Korvan::IO::FileSystem
{
public:
    ArchiveWithStudioFolder(Korvan::IO::FileSystem* archive, Korvan::IO::FileSystem* studio)
        : archive(archive), studio(studio)
    {
        archive->AddRef();
        studio->AddRef();
    }

    Korvan::IO::Stream* OpenFile(Korvan::String path, Korvan::IO::FileMode mode) override
    {
        Korvan::String inside;
        return Studio(path, inside) ? studio->OpenFile(inside, mode) : archive->OpenFile(path, mode);
    }
    void GetFiles(Korvan::String directory, Korvan::Array<Korvan::IO::FileInfo*>* files) override
    {
        Korvan::String inside;
        if (Studio(directory, inside))
            studio->GetFiles(inside, files);
        else
            archive->GetFiles(directory, files);
    }
    // A save of the studio's files is the studio folder's, beside their names and moved into place there.
    void SaveFiles(const Korvan::IO::FileContents* files, int count) override
    {
        Korvan::Array<Korvan::IO::FileContents> inside;
        for (int i = 0; i < count; ++i)
        {
            Korvan::String path;
            if (!Studio(files[i].path, path))
                return Korvan::IO::FileSystem::SaveFiles(files, count);
            inside.Add(Korvan::IO::FileContents{path, files[i].data, files[i].length});
        }
        studio->SaveFiles(count > 0 ? &inside[0] : nullptr, count);
    }

private:
    static bool Studio(const Korvan::String& path, Korvan::String& inside)
    {
        Korvan::String normal;
        if (!NormalizePath(path, &normal))
            return false;
        std::string text = normal.GetCString();
        if (text != "studio" && text.rfind("studio/", 0) != 0)
            return false;
        inside = Korvan::String(text.size() > 7 ? text.substr(7).c_str() : "");
        return true;
    }

    Korvan::Managed<Korvan::IO::FileSystem> archive;
    Korvan::Managed<Korvan::IO::FileSystem> studio;
};

} // namespace
