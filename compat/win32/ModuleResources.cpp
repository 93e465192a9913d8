// The executable's resource tables and the lookups by id.
#include "compat/win32/ModuleResources.h"
#include "compat/win32/winuser.h"

namespace compat
{
namespace
{
// Serves resource lookups from one borrowed set of tables: SetModuleResources keeps the pointer
// without copying, and each lookup scans its table in order. While it is null, every lookup
// returns null.
const ModuleResources* installed = nullptr;

bool IsExecutable(HINSTANCE instance)
{
    return instance && instance == GetModuleHandleA(nullptr);
}

// The first entry wins if an id occurs twice. The result points into the table itself.
template <class Entry> const Entry* FindIn(const Entry* entries, int count, int id)
{
    for (int i = 0; i < count; ++i)
        if (entries[i].id == id)
            return &entries[i];
    return nullptr;
}
} // namespace

void SetModuleResources(const ModuleResources* resources)
{
    installed = resources;
}

const DialogTemplate* FindDialogTemplate(HINSTANCE instance, int id)
{
    if (!installed || !IsExecutable(instance))
        return nullptr;
    return FindIn(installed->dialogs, installed->dialogCount, id);
}

const ResourcePicture* FindBitmap(HINSTANCE instance, int id)
{
    if (!installed || !IsExecutable(instance))
        return nullptr;
    return FindIn(installed->bitmaps, installed->bitmapCount, id);
}

const ResourcePicture* FindIcon(HINSTANCE instance, int id)
{
    if (!installed || !IsExecutable(instance))
        return nullptr;
    return FindIn(installed->icons, installed->iconCount, id);
}

const ResourcePicture* IconOfHandle(HICON icon)
{
    if (!installed || !icon)
        return nullptr;
    // An icon handle is the address of its table entry, so addresses are compared and an unknown
    // handle is never dereferenced.
    for (int i = 0; i < installed->iconCount; ++i)
        if ((HICON)&installed->icons[i] == icon)
            return &installed->icons[i];
    return nullptr;
}
} // namespace compat
