// Finding the copies of a file's old bytes that a save kept beside it.
#include "korvan2utils/studio/KeptCopies.h"

#include "korvan/core/Exception.h"
#include "korvan/io/SaveNativeFiles.h"

#include <algorithm>
#include <cstring>

namespace Korvan
{
namespace Utils
{
namespace Studio
{

String KeptCopiesNote(IO::FileSystem* folder, const String& fileName)
{
    Array<IO::FileInfo*> entries;
    try
    {
        folder->GetFiles(String(), &entries);
    }
    catch (const Exception&)
    {
        // Nothing to tell of: the message it would end is the one that matters.
    }
    Array<String> copies;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        if (!entries[i]->IsDirectory() && IO::IsKeptCopyName(entries[i]->GetName(), fileName))
            copies.Add(entries[i]->GetName());
        delete entries[i];
    }
    if (copies.GetCount() == 0)
        return String();
    std::sort(copies.GetData(), copies.GetData() + copies.GetCount(),
              [](const String& a, const String& b)
              { return std::strcmp(a.GetCString(), b.GetCString()) < 0; });
    if (copies.GetCount() == 1)
        return "a copy of its old bytes that a save kept lies beside it: " + copies[0];
    String names = copies[0];
    for (int i = 1; i < copies.GetCount(); ++i)
        names = names + ", " + copies[i];
    return "copies of its old bytes that saves kept lie beside it: " + names;
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
